/*
 * Holds the constant lists of spellings that TextFolding folds once, sorts and then cuts out of
 * names. Each type of organisation has its own array, and one table ties the arrays to their full
 * word. The order of rows and spellings does not matter to that use, since the folded forms are
 * sorted by first character and then longest first.
 */
#include "search/LegalForms.h"

#include <array>

namespace {

// Each list holds the word itself, its short forms, and its readings as the list writes them
// (small kana as large ones, half-width or full-width, with or without voicing).
constexpr std::array<std::string_view, 8> KabushikiGaisha{"株式会社",   "(株)",      "㈱",    "㍿",
                                                          "ｶﾌﾞｼｷｶﾞｲｼﾔ", "ｶﾌﾞｼｷｶｲｼﾔ", "(ｶﾌﾞ)", "(ｶﾌ)"};
constexpr std::array<std::string_view, 5> YugenGaisha{"有限会社", "(有)", "㈲", "ﾕｳｹﾞﾝｶﾞｲｼﾔ", "(ﾕｳ)"};
constexpr std::array<std::string_view, 4> GodoGaisha{"合同会社", "(同)", "ｺﾞｳﾄﾞｳｶﾞｲｼﾔ", "ｺﾞｳﾄﾞｳｶｲｼﾔ"};
constexpr std::array<std::string_view, 4> GoshiGaisha{"合資会社", "(資)", "㈾", "ｺﾞｳｼｶﾞｲｼﾔ"};
constexpr std::array<std::string_view, 4> GomeiGaisha{"合名会社", "(名)", "㈴", "ｺﾞｳﾒｲｶﾞｲｼﾔ"};
// The longer names need lists of their own although they end in 社団法人 or 財団法人: matching runs from
// left to right, and without them 一般 would stay behind in the name.
constexpr std::array<std::string_view, 3> IppanShadan{"一般社団法人", "(一社)", "ｲﾂﾊﾟﾝｼﾔﾀﾞﾝﾎｳｼﾞﾝ"};
constexpr std::array<std::string_view, 3> IppanZaidan{"一般財団法人", "(一財)", "ｲﾂﾊﾟﾝｻﾞｲﾀﾞﾝﾎｳｼﾞﾝ"};
constexpr std::array<std::string_view, 3> KoekiShadan{"公益社団法人", "(公社)", "ｺｳｴｷｼﾔﾀﾞﾝﾎｳｼﾞﾝ"};
constexpr std::array<std::string_view, 3> KoekiZaidan{"公益財団法人", "(公財)", "ｺｳｴｷｻﾞｲﾀﾞﾝﾎｳｼﾞﾝ"};
constexpr std::array<std::string_view, 4> Shadan{"社団法人", "(社)", "㈳", "ｼﾔﾀﾞﾝﾎｳｼﾞﾝ"};
constexpr std::array<std::string_view, 5> Zaidan{"財団法人", "(財)", "㈶", "ｻﾞｲﾀﾞﾝﾎｳｼﾞﾝ", "(ｻﾞｲ)"};
constexpr std::array<std::string_view, 3> Iryo{"医療法人", "(医)", "ｲﾘﾖｳﾎｳｼﾞﾝ"};
constexpr std::array<std::string_view, 4> ShakaiFukushi{"社会福祉法人", "(福)", "(社福)", "ｼﾔｶｲﾌｸｼﾎｳｼﾞﾝ"};
constexpr std::array<std::string_view, 4> Gakko{"学校法人", "(学)", "㈻", "ｶﾞﾂｺｳﾎｳｼﾞﾝ"};

constexpr std::array<std::string_view, 2> KokuritsuDaigaku{"国立大学法人", "ｺｸﾘﾂﾀﾞｲｶﾞｸﾎｳｼﾞﾝ"};
constexpr std::array<std::string_view, 2> KoritsuDaigaku{"公立大学法人", "ｺｳﾘﾂﾀﾞｲｶﾞｸﾎｳｼﾞﾝ"};
constexpr std::array<std::string_view, 2> DokuritsuGyosei{"独立行政法人", "ﾄﾞｸﾘﾂｷﾞﾖｳｾｲﾎｳｼﾞﾝ"};
constexpr std::array<std::string_view, 2> ChihoDokuritsuGyosei{"地方独立行政法人", "ﾁﾎｳﾄﾞｸﾘﾂｷﾞﾖｳｾｲﾎｳｼﾞﾝ"};
constexpr std::array<std::string_view, 2> ShakaiIryo{"社会医療法人", "ｼﾔｶｲｲﾘﾖｳﾎｳｼﾞﾝ"};

// The size is written out: a row too many does not compile, while a row too few leaves an entry
// with no word and no forms.
constexpr std::array<LegalForm, 19> Table{{
    {"株式会社", KabushikiGaisha},
    {"有限会社", YugenGaisha},
    {"合同会社", GodoGaisha},
    {"合資会社", GoshiGaisha},
    {"合名会社", GomeiGaisha},
    {"一般社団法人", IppanShadan},
    {"一般財団法人", IppanZaidan},
    {"公益社団法人", KoekiShadan},
    {"公益財団法人", KoekiZaidan},
    {"社団法人", Shadan},
    {"財団法人", Zaidan},
    {"医療法人", Iryo},
    {"社会福祉法人", ShakaiFukushi},
    {"学校法人", Gakko},
    {"国立大学法人", KokuritsuDaigaku},
    {"公立大学法人", KoritsuDaigaku},
    {"独立行政法人", DokuritsuGyosei},
    {"地方独立行政法人", ChihoDokuritsuGyosei},
    {"社会医療法人", ShakaiIryo},
}};

} // namespace

// The spans lead to constants that last as long as the program, so callers need no copy.
std::span<const LegalForm> LegalForms() {
    return Table;
}
