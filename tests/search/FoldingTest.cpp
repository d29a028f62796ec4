/*
 * Checks how text is folded to one comparable spelling, from single characters up to whole search
 * queries. Tables of cases cover widths, kana, dashes, variant kanji, address numbers and legal
 * forms, each calling TextFolding and comparing the result with a literal or with another
 * spelling's folding. Folding has two paths, by table and by ICU's normaliser, and the broader
 * tests run both over large ranges of characters to show that they agree. The last tests give
 * words to SearchQuery, which uses the same folding to split a query and to recognise postal
 * codes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "addresses/FoldingTables.h"
#include "search/LegalForms.h"
#include "search/SearchQuery.h"
#include "search/TextFolding.h"
#include "support/NamedCase.h"

namespace {

// Writes one code point with ICU's unchecked macro, which moves length on as it goes. The caller
// must pass a valid code point that is not a surrogate; the loop over whole planes below leaves
// the surrogates out for this reason.
std::string Utf8(char32_t c) {
    char bytes[U8_MAX_LENGTH];
    std::size_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, c);
    return std::string(bytes, length);
}

// The views point at string literals, which live as long as the program, so the cases can be
// copied freely.
struct FoldingCase : NamedCase {
    std::string_view Input;
    std::string_view Folded;
};

class FoldingTest : public testing::TestWithParam<FoldingCase> {};

TEST_P(FoldingTest, FoldsAsAPersonReads) {
    TextFolding folding;
    EXPECT_EQ(folding.Fold(GetParam().Input), GetParam().Folded);
}

// Some rows mark limits. ワ with a voicing mark becomes ヷ, but hiragana わ has no such voiced
// character, so its mark stays behind after ワ. The small っ likewise keeps its mark apart, as ツ
// followed by the mark and not as ヅ. Of the ill-formed bytes, FF and the unfinished C3 give one
// replacement character each.
INSTANTIATE_TEST_SUITE_P(
    Cases, FoldingTest,
    testing::Values(FoldingCase{"FullWidthLatinAndDigits", "ＪＲ東日本１２３", "jr東日本123"},
                    FoldingCase{"Capitals", "Sony ＮＴＴ", "sonyntt"},
                    FoldingCase{"HalfWidthKanaWithVoicing", "ｶﾞｯｺｳ ﾎﾟｽﾄ", "ガツコウポスト"},
                    FoldingCase{"HiraganaAsKatakana", "がっこう", "ガツコウ"},
                    FoldingCase{"SmallKanaAsLarge", "シャッチョウ ヮヵヶ ㇰ", "シヤツチヨウワカケク"},
                    FoldingCase{"HalfWidthSmallKana", "ｼｬｯﾁｮｳ", "シヤツチヨウ"},
                    FoldingCase{"VoicedU", "ゔ ｳﾞ ヴ", "ヴヴヴ"},
                    FoldingCase{"VoicedWaOnlyInKatakana", "ワ\u3099 わ\u3099", "ヷワ\u3099"},
                    FoldingCase{"SmallTsuTakesNoVoicing", "っ\u3099", "ツ\u3099"},
                    FoldingCase{"DashesAndLongVowel", "ー-‐－―−─ｰ", "--------"},
                    FoldingCase{"BlanksAndMiddleDotsDropped", " 日本\u3000経済\t新聞・社･", "日本経済新聞社"},
                    FoldingCase{"EnclosedForms", "㈱日立 ㍿", "(株)日立株式会社"},
                    FoldingCase{"CompatibilityIdeograph", "\uF929", "\u6717"},
                    FoldingCase{"IllFormedBytes", "a\xFF\xC3", "a\uFFFD\uFFFD"}, FoldingCase{"Empty", "", ""}),
    CaseName());

// Each rule of the kana folding spelled out, every kana it covers, as a person reads them: the
// characters of Input fold one by one (in pairs where Pairs is set) to the characters of Folded.
struct KanaRuleCase : NamedCase {
    // In UTF-32, so that one element is one character and the two strings can be walked side by
    // side.
    std::u32string_view Input;
    std::u32string_view Folded;
    // For input written as a kana followed by a separate voicing mark, two characters that fold to
    // one.
    bool Pairs = false;
};

// The same for a whole string, one character at a time.
std::string Utf8(std::u32string_view text) {
    std::string utf8;
    for (const char32_t c : text) {
        utf8 += Utf8(c);
    }
    return utf8;
}

class KanaRuleTest : public testing::TestWithParam<KanaRuleCase> {};

TEST_P(KanaRuleTest, FoldsEveryKanaOfTheRule) {
    TextFolding folding;
    const std::size_t step = GetParam().Pairs ? 2 : 1;
    // Guards the walk below: one character missing from a row would shift the comparisons after
    // it, and reading past the end would throw.
    ASSERT_EQ(GetParam().Input.size(), GetParam().Folded.size() * step);
    for (std::size_t i = 0; i < GetParam().Folded.size(); ++i) {
        // With Pairs set, i = 1 takes characters 2 and 3, so ｷﾞ is compared with ギ. Folding each
        // piece on its own lets a failure name the kana concerned.
        const std::string input = Utf8(GetParam().Input.substr(i * step, step));
        EXPECT_EQ(folding.Fold(input), Utf8(GetParam().Folded.substr(i, 1))) << input;
    }
}

// The row CombiningVoicingMarks looks like five characters but must hold ten, each kana followed
// by its combining mark. An editor that composes them on saving would make the length check fail.
// In the half-width row the long vowel mark is expected as a hyphen, as with the full-width one.
INSTANTIATE_TEST_SUITE_P(
    Rules, KanaRuleTest,
    testing::Values(
        KanaRuleCase{
            "Hiragana",
            U"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわゐゑをん",
            U"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヰヱヲン"},
        KanaRuleCase{"VoicedHiragana", U"がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽゔゝゞ",
                     U"ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポヴヽヾ"},
        KanaRuleCase{"SmallHiragana", U"ぁぃぅぇぉっゃゅょゎゕゖ", U"アイウエオツヤユヨワカケ"},
        KanaRuleCase{"SmallKatakana", U"ァィゥェォッャュョヮヵヶ", U"アイウエオツヤユヨワカケ"},
        KanaRuleCase{"SmallAinuKatakana", U"ㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ", U"クシストヌハヒフヘホムラリルレロ"},
        KanaRuleCase{"HalfWidthKatakana", U"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝｰ",
                     U"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン-"},
        KanaRuleCase{"HalfWidthSmallKatakana", U"ｧｨｩｪｫｯｬｭｮ", U"アイウエオツヤユヨ"},
        KanaRuleCase{"HalfWidthVoiced", U"ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟｳﾞ",
                     U"ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポヴ", true},
        KanaRuleCase{"CombiningVoicingMarks", U"がパゔヷヺ", U"ガパヴヷヺ", true},
        KanaRuleCase{"HalfWidthPunctuation", U"｡｢｣､", U"。「」、"}),
    CaseName());

// Every dash and hyphen look-alike is one hyphen; what only resembles a line (the ideograph 一,
// the underscore, the tilde) is not.
TEST(DashFoldingTest, EveryDashIsOneHyphen) {
    TextFolding folding;
    const std::u32string_view dashes = U"-‐‑‒–—―⁃−➖─━"
                                       U"ーｰ－﹘﹣〜゠۔";
    for (const char32_t c : dashes) {
        // Prints the code point, because the dashes can hardly be told apart in a message.
        EXPECT_EQ(folding.Fold(Utf8(c)), "-") << "U+" << std::hex << static_cast<unsigned>(c);
    }
    // These must only differ from the hyphen; what they do fold to is not checked here.
    for (const std::string_view other : {"一", "_", "~", "=", "ニ"}) {
        EXPECT_NE(folding.Fold(other), "-") << other;
    }
}

struct VariantCase : NamedCase {
    std::string_view Variant;
    std::string_view Standard;
};

class VariantKanjiTest : public testing::TestWithParam<VariantCase> {};

TEST_P(VariantKanjiTest, VariantsFoldAsTheirStandardCharacter) {
    TextFolding folding;
    EXPECT_EQ(folding.Fold(GetParam().Variant), folding.Fold(GetParam().Standard));
    // Without this, a variant and its standard character could both fold to some third character
    // and still pass.
    EXPECT_EQ(folding.Fold(GetParam().Standard), GetParam().Standard);
}

// The last row puts two variants inside a longer name, to show that the ordinary characters around
// them stay as they are.
INSTANTIATE_TEST_SUITE_P(Names, VariantKanjiTest,
                         testing::Values(VariantCase{"Kuni", "國", "国"}, VariantCase{"Taka", "髙", "高"},
                                         VariantCase{"SakiCompatibility", "﨑", "崎"}, VariantCase{"Toku", "德", "徳"},
                                         VariantCase{"Hama", "濵", "浜"}, VariantCase{"HamaOld", "濱", "浜"},
                                         VariantCase{"Be", "邊", "辺"}, VariantCase{"BeOther", "邉", "辺"},
                                         VariantCase{"Sai", "齋", "斎"}, VariantCase{"Sei", "齊", "斉"},
                                         VariantCase{"Sakura", "櫻", "桜"}, VariantCase{"Sawa", "澤", "沢"},
                                         VariantCase{"Hiro", "廣", "広"},
                                         VariantCase{"InAName", "髙島屋長﨑店", "高島屋長崎店"}),
                         CaseName());

// Characters the sources list near each other but that are written for different words stay apart.
TEST(VariantKanjiTest, RelatedCharactersStayDistinct) {
    TextFolding folding;
    // 斎 and 斉 are each the standard character of a variant in the cases above, 齋 and 齊, so a merge
    // of the two would also join those names.
    const std::pair<std::string_view, std::string_view> distinct[] = {
        {"広", "弘"}, {"広", "宏"}, {"崎", "埼"}, {"斎", "斉"}, {"一", "壱"}, {"陰", "蔭"}, {"浜", "瀕"}};
    for (const auto& [a, b] : distinct) {
        EXPECT_NE(folding.Fold(a), folding.Fold(b)) << a << " " << b;
    }
}

// Every variant folds to a standard character that folds to itself, whichever way it is folded.
TEST(VariantKanjiTest, TableFoldsOnceAndAgreesOnBothPaths) {
    TextFolding folding;
    // An empty or truncated table would let the loop pass without checking much.
    ASSERT_GT(FoldingTables::VariantKanji().size(), 100u);
    for (const auto& [variant, standard] : FoldingTables::VariantKanji()) {
        // A standard character must not be a variant itself. If A led to B and B to C, text folded
        // once would differ from text folded twice, and an index and a query could disagree.
        EXPECT_EQ(FoldingTables::StandardKanji(standard), standard) << Utf8(variant);
        std::string byNormalizer;
        // Calls the normaliser's path directly, whichever path Fold picks for this text. The
        // method appends, so the string has to be new for each variant.
        folding.AppendByNormalizer(Utf8(variant), byNormalizer);
        EXPECT_EQ(folding.Fold(Utf8(variant)), Utf8(standard));
        EXPECT_EQ(byNormalizer, Utf8(standard));
    }
}

struct AddressCase : NamedCase {
    std::string_view Address;
    std::string_view Folded;
};

class AddressWordsTest : public testing::TestWithParam<AddressCase> {};

TEST_P(AddressWordsTest, WritesNumbersOneWay) {
    TextFolding folding;
    std::string folded;
    // Appends to the string it is given, which therefore starts empty.
    folding.AppendAddress(GetParam().Address, folded);
    EXPECT_EQ(folded, GetParam().Folded);
}

// After a number, 丁目, 番地, 番 and 号 each become a hyphen, and hyphens that meet run together, so
// １丁目－３ gives 1-3. A hyphen at the end stays, as in 大手町1-. Kanji numbers are read only before 丁目:
// 二十三丁目十 gives 23-十, where the last 十 is left alone, and 一番町 remains a name.
INSTANTIATE_TEST_SUITE_P(Cases, AddressWordsTest,
                         testing::Values(AddressCase{"ChomeAndHyphen", "大手町１丁目３－７", "大手町1-3-7"},
                                         AddressCase{"BanchiAndGo", "大手町１丁目３番地７号", "大手町1-3-7-"},
                                         AddressCase{"Ban", "本町３番７", "本町3-7"},
                                         AddressCase{"AlreadyHyphens", "大手町1-3-7", "大手町1-3-7"},
                                         AddressCase{"KanjiBeforeChome", "大手町一丁目", "大手町1-"},
                                         AddressCase{"KanjiTensBeforeChome", "西新宿二十三丁目十", "西新宿23-十"},
                                         AddressCase{"KanjiTenBeforeChome", "北十丁目", "北10-"},
                                         AddressCase{"KanjiTwelveBeforeChome", "南十二丁目", "南12-"},
                                         AddressCase{"KanjiNotBeforeChomeStays", "北一条西２丁目", "北一条西2-"},
                                         AddressCase{"BanchoIsAPlace", "一番町", "一番町"},
                                         AddressCase{"ChomeWithoutNumber", "丁目", "丁目"},
                                         AddressCase{"HyphensRunAsOne", "１丁目－３", "1-3"},
                                         AddressCase{"Empty", "", ""}),
                         CaseName());

struct LegalFormCase : NamedCase {
    std::string_view Input;
    std::string_view Folded;
};

class LegalFormTest : public testing::TestWithParam<LegalFormCase> {};

TEST_P(LegalFormTest, TakesOutEveryLegalForm) {
    TextFolding folding;
    EXPECT_EQ(folding.FoldWithoutLegalForms(GetParam().Input), GetParam().Folded);
}

// What is left is folded as well, so あおば会 comes out as アオバ会. In LongestFirst, taking out a shorter
// form inside 一般社団法人 first would leave 一般 behind. A name made only of forms folds to nothing,
// while an incomplete form such as (株 is kept as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, LegalFormTest,
    testing::Values(
        LegalFormCase{"WordBefore", "株式会社　日本", "日本"}, LegalFormCase{"WordAfter", "日本株式会社", "日本"},
        LegalFormCase{"ShortForm", "(株)日本", "日本"}, LegalFormCase{"FullWidthShortForm", "日本（株）", "日本"},
        LegalFormCase{"EnclosedShortForm", "㈱日本", "日本"}, LegalFormCase{"ReadingWord", "ｶﾌﾞｼｷｶﾞｲｼﾔ ﾆﾎﾝ", "ニホン"},
        LegalFormCase{"ReadingShortForm", "(ｶﾌﾞ) ﾆﾎﾝ", "ニホン"},
        LegalFormCase{"ReadingTypedInHiragana", "かぶしきがいしゃにほん", "ニホン"},
        LegalFormCase{"Limited", "有限会社さくら (有)", "サクラ"},
        LegalFormCase{"Foundations", "一般財団法人 公益社団法人 (公財) 社会福祉法人 学校法人ａ", "a"},
        LegalFormCase{"LongestFirst", "一般社団法人あおば会", "アオバ会"},
        LegalFormCase{"OnlyForms", "株式会社（株）", ""}, LegalFormCase{"PartOfAFormStays", "株式市場", "株式市場"},
        LegalFormCase{"UnclosedShortFormStays", "(株", "(株"},
        LegalFormCase{"PublicCorporations", "国立大学法人 奈良教育大学 ｺｳﾘﾂﾀﾞｲｶﾞｸﾎｳｼﾞﾝ", "奈良教育大学"}),
    CaseName());

// A name holding a legal form, as people and Japan Post's list write it, is an organisation's; a
// person's name, even one holding a form's characters, is not.
TEST(OrganisationNameTest, HoldsALegalForm) {
    TextFolding folding;
    for (const std::string_view name : {"株式会社見本商事", "見本商事（株）", "㈱見本", "ｶﾌﾞｼｷｶﾞｲｼﾔ ﾐﾎﾝｼﾖｳｼﾞ",
                                        "医療法人社団 見本会", "学校法人見本学園", "見本工業 (有)", "ﾐﾎﾝ(ｶﾌﾞ)"}) {
        EXPECT_TRUE(folding.HoldsLegalForm(name)) << name;
    }
    // Near misses: 株式 without 会社, 有 and 合同 as parts of personal names, and a bracket that is never
    // closed. An empty name is not an organisation either.
    for (const std::string_view name : {"見本太郎", "株式 花子", "有田 有子", "合同 一郎", "ﾐﾎﾝ ﾀﾛｳ", "(株", ""}) {
        EXPECT_FALSE(folding.HoldsLegalForm(name)) << name;
    }
}

// Names are compared without the dashes and middle dots between their words and without long-vowel
// marks, as Japan Post's list and people write them either way; a hyphen between digits stays.
struct NameDashCase : NamedCase {
    // Two ways to write one name; neither has to be the folded form.
    std::string_view Written;
    std::string_view Other;
};

class NameDashTest : public testing::TestWithParam<NameDashCase> {};

TEST_P(NameDashTest, FoldsTheSame) {
    TextFolding folding;
    // Compares the two foldings with each other, so a row states only that the spellings match and
    // not what they become.
    EXPECT_EQ(folding.FoldWithoutLegalForms(GetParam().Written), folding.FoldWithoutLegalForms(GetParam().Other));
}

// Plain Fold turns dashes and long vowel marks into hyphens and keeps them; it is
// FoldWithoutLegalForms that drops them between letters. So ｶ-ﾄﾞ, where the reading has a hyphen
// for the long vowel, meets カード, and ｾﾝﾀ- meets センタ.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameDashTest,
    testing::Values(NameDashCase{"ListName", "株式会社　セブン―イレブン・ジャパン", "セブンイレブンジャパン"},
                    NameDashCase{"ListReading", "ｶﾌﾞｼｷｶﾞｲｼﾔ ｾﾌﾞﾝ-ｲﾚﾌﾞﾝ･ｼﾞﾔﾊﾟﾝ", "せぶんいれぶんじゃぱん"},
                    NameDashCase{"HalfWidthTyped", "ｾﾌﾞﾝｲﾚﾌﾞﾝ", "セブン－イレブン"},
                    NameDashCase{"LongVowelInTheReading", "ｶ-ﾄﾞ", "カード"},
                    NameDashCase{"LongVowelLeftOut", "ｾﾝﾀ-", "センタ"}),
    CaseName());

// Between digits the hyphen carries meaning: without it 2-3 would read the same as 23.
TEST(NameDashTest, HyphenBetweenDigitsStays) {
    TextFolding folding;
    EXPECT_EQ(folding.FoldWithoutLegalForms("０６０－０９０６"), "060-0906");
    EXPECT_EQ(folding.FoldWithoutLegalForms("ビル２－３"), "ビル2-3");
}

TEST(LegalFormTableTest, EveryFormFoldsToNothing) {
    TextFolding folding;
    // Goes through the table itself, so a form added there is tested without a new case here. Both
    // the full word and each of its other spellings must vanish.
    for (const LegalForm& form : LegalForms()) {
        EXPECT_EQ(folding.FoldWithoutLegalForms(form.Word), "") << form.Word;
        for (const std::string_view spelling : form.Forms) {
            EXPECT_EQ(folding.FoldWithoutLegalForms(spelling), "") << spelling;
        }
    }
}

// The tables fold exactly as the Unicode normaliser does: every character they cover alone, and
// every kana followed by each voicing mark, full-width or half-width.
TEST(FoldingTablesTest, AgreeWithTheNormaliser) {
    TextFolding folding;
    std::vector<std::string> texts;
    // Covers the first two planes, some 129,000 characters. Surrogates are skipped because they
    // have no valid UTF-8 form.
    for (char32_t c = 1; c < 0x20000; ++c) {
        if (c < 0xD800 || c > 0xDFFF) {
            texts.push_back(Utf8(c));
        }
    }
    // Tries each mark after each character of the hiragana and katakana blocks, 191 by 4,
    // including pairs that have no voiced form and must keep the mark.
    for (char32_t kana = 0x3041; kana <= 0x30FF; ++kana) {
        for (const std::string_view mark : {"\u3099", "\u309A", "\uFF9E", "\uFF9F"}) {
            texts.push_back(Utf8(kana) + std::string(mark));
        }
    }
    // The mark is doubled here: the first may join the kana, and the second must then be treated
    // alike on both paths.
    for (char32_t kana = 0xFF61; kana <= 0xFF9F; ++kana) {
        for (const std::string_view mark : {"\u3099", "\u309A", "\uFF9E", "\uFF9F"}) {
            texts.push_back(Utf8(kana) + std::string(mark) + std::string(mark));
        }
    }
    std::size_t covered = 0;
    for (const std::string& text : texts) {
        std::string byTable;
        // False means that the tables do not cover this text, so there is nothing to compare.
        if (!folding.AppendByTable(text, byTable)) {
            continue;
        }
        ++covered;
        std::string byNormalizer;
        folding.AppendByNormalizer(text, byNormalizer);
        // Stops at the first difference, since one wrong rule could otherwise print thousands of
        // messages.
        ASSERT_EQ(byTable, byNormalizer) << "text " << text;
    }
    // Tables that turned down nearly everything would pass the loop above; the lower limit makes
    // sure that most of their range was really compared.
    EXPECT_GT(covered, 28000u);
}

// Hiragana fold as ICU's transliterator writes them in katakana.
TEST(FoldingTablesTest, HiraganaFoldAsTheirKatakana) {
    // ICU functions do nothing when the status they are given already holds an error, so it has to
    // start as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> toKatakana(
        icu::Transliterator::createInstance("Hiragana-Katakana", UTRANS_FORWARD, status));
    // A failed creation returns no transliterator, and the loop would then use a null pointer.
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    TextFolding folding;
    for (char32_t c = 0x3041; c <= 0x309F; ++c) {
        icu::UnicodeString katakana = icu::UnicodeString::fromUTF8(Utf8(c));
        toKatakana->transliterate(katakana);
        std::string utf8;
        katakana.toUTF8String(utf8);
        // The katakana is folded too, because the transliterator keeps small kana small: ぁ becomes
        // ァ, and both sides then fold to ア.
        EXPECT_EQ(folding.Fold(Utf8(c)), folding.Fold(utf8)) << "U+" << std::hex << static_cast<unsigned>(c);
    }
}

// Has no case name of its own, so the instantiation below passes no name function and GoogleTest
// numbers the cases.
struct CodeCase {
    std::string_view Word;
    // The digits without hyphen or postal mark, or empty when the word is not read as a code.
    std::string_view Digits;
};

class CodeWordTest : public testing::TestWithParam<CodeCase> {};

TEST_P(CodeWordTest, TakesCodesAndTheirStarts) {
    TextFolding folding;
    const SearchQuery query(GetParam().Word, folding);
    // Has to hold before front() is called.
    ASSERT_EQ(query.Words().size(), 1u);
    EXPECT_EQ(query.Words().front().CodeDigits, GetParam().Digits);
}

// The accepted words have three, five or seven digits, with or without a hyphen after the third,
// even with nothing behind it. Two digits, eight digits, a hyphen in another place, a second
// hyphen or a letter make the word ordinary text. The long vowel mark ー counts as a hyphen here
// because folding makes it one.
INSTANTIATE_TEST_SUITE_P(Cases, CodeWordTest,
                         testing::Values(CodeCase{"1008798", "1008798"}, CodeCase{"100-8798", "1008798"},
                                         CodeCase{"〒100-87", "10087"}, CodeCase{"〒１００ー８７", "10087"},
                                         CodeCase{"100", "100"}, CodeCase{"100-", "100"}, CodeCase{"10", ""},
                                         CodeCase{"10087981", ""}, CodeCase{"1008-798", ""}, CodeCase{"100-87-1", ""},
                                         CodeCase{"100a", ""}));

TEST(SearchQueryTest, SplitsAtBlanksAndLeavesOutWordsThatFoldToNothing) {
    TextFolding folding;
    // Five pieces between blanks, of which the legal form, the postal mark and the middle dot fold
    // to nothing, leaving two words.
    const SearchQuery query(" 株式会社　ニホン\t〒 ・ 札幌　", folding);
    ASSERT_EQ(query.Words().size(), 2u);
    EXPECT_EQ(query.Words()[0].Text, "ニホン");
    EXPECT_EQ(query.Words()[1].Text, "札幌");
    // The words are joined without a blank, in the form in which a folded name holds them.
    EXPECT_EQ(query.Joined(), "ニホン札幌");
    // A query made only of legal forms counts as empty, just like one with no text.
    EXPECT_TRUE(SearchQuery("（株） ㈱ ｶﾌﾞｼｷｶﾞｲｼﾔ", folding).Empty());
    EXPECT_TRUE(SearchQuery("", folding).Empty());
}

} // namespace
