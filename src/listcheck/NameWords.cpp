#include "listcheck/NameWords.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "search/TextFolding.h"

namespace {

// Words that end a department's or a branch's name, as written; folded before use.
constexpr std::array<std::string_view, 42> DepartmentEnds{
    "本社",   "支社",       "本店",     "支店",   "営業所",   "出張所", "事業所", "事業部", "工場",
    "製造所", "研究所",     "学部",     "学科",   "研究科",   "大学院", "学群",   "学類",   "学府",
    "研究院", "キャンパス", "校舎",     "地区",   "事務局",   "事務所", "本部",   "支部",   "部",
    "課",     "係",         "室",       "局",     "センター", "組織",   "分室",   "支所",   "分館",
    "校",     "教室",       "グループ", "チーム", "本館",     "担当"};
// Words that, added to a name, make another entity with its own code.
constexpr std::array<std::string_view, 31> EntityWords{
    "駅",       "附属",   "付属",       "高等学校", "高校",   "中学校",     "小学校", "幼稚園",
    "保育園",   "保育所", "こども園",   "病院",     "医院",   "クリニック", "診療所", "短期大学",
    "専門学校", "空港",   "ターミナル", "ビル",     "会館",   "ホテル",     "図書館", "博物館",
    "美術館",   "組合",   "協会",       "後援会",   "同窓会", "学園",       "生協"};

struct Folded {
    std::vector<std::string> DepartmentEnds;
    std::vector<std::string> EntityWords;
    std::string University, Graduate, Before, Shop, HeadShop, BranchShop, Agency;
};

const Folded& Words() {
    static const Folded folded = [] {
        TextFolding folding;
        Folded made;
        for (const std::string_view word : DepartmentEnds) {
            made.DepartmentEnds.push_back(folding.FoldWithoutLegalForms(word));
        }
        for (const std::string_view word : EntityWords) {
            made.EntityWords.push_back(folding.FoldWithoutLegalForms(word));
        }
        made.University = folding.Fold("大学");
        made.Graduate = folding.Fold("大学院");
        made.Before = folding.Fold("前");
        made.Shop = folding.Fold("店");
        made.HeadShop = folding.Fold("本店");
        made.BranchShop = folding.Fold("支店");
        made.Agency = folding.Fold("代理店");
        return made;
    }();
    return folded;
}

// The text without its parts in brackets: 名古屋大学(理,工を除く東山地区) is 名古屋大学.
std::string WithoutBrackets(std::string_view text) {
    std::string kept;
    int depth = 0;
    for (const char c : text) {
        depth += c == '(' ? 1 : 0;
        if (depth == 0) {
            kept += c;
        }
        depth -= c == ')' && depth > 0 ? 1 : 0;
    }
    return kept;
}

bool HasUniversity(std::string_view text) {
    const Folded& words = Words();
    for (std::size_t at = text.find(words.University); at != std::string_view::npos;
         at = text.find(words.University, at + 1)) {
        if (!text.substr(at).starts_with(words.Graduate)) {
            return true;
        }
    }
    return false;
}

// The length in characters of the longest start two texts share, in bytes, cut at a character.
std::size_t CommonStart(std::string_view a, std::string_view b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) {
        ++n;
    }
    while (n > 0 && n < a.size() && (static_cast<unsigned char>(a[n]) & 0xC0) == 0x80) {
        --n;
    }
    return n;
}

std::size_t PreviousCharacter(std::string_view text, std::size_t at) {
    do {
        --at;
    } while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
    return at;
}

// A shared start shorter than this (in bytes: two kana or kanji) is too common to make two names one
// organisation's.
constexpr std::size_t LeastBase = 6;

} // namespace

bool NameWords::MakesAnotherEntity(std::string_view added) {
    const Folded& words = Words();
    if (added.starts_with(words.Before) || HasUniversity(added)) {
        return true;
    }
    const std::string bare = WithoutBrackets(added);
    if (std::string_view(bare).ends_with(words.Shop) && !bare.ends_with(words.HeadShop) &&
        !bare.ends_with(words.BranchShop) && !bare.ends_with(words.Agency)) {
        return true;
    }
    return std::any_of(words.EntityWords.begin(), words.EntityWords.end(),
                       [&](const std::string& word) { return added.find(word) != std::string_view::npos; });
}

bool NameWords::OnlyDepartmentWords(std::string_view added) {
    if (MakesAnotherEntity(added)) {
        return false;
    }
    const std::string bare = WithoutBrackets(added);
    const Folded& words = Words();
    return bare.empty() || std::any_of(words.DepartmentEnds.begin(), words.DepartmentEnds.end(),
                                       [&](const std::string& word) { return bare.ends_with(word); });
}

NameWords::Relation NameWords::Relate(std::string_view row, std::string_view own, double similarity) {
    if (row == own) {
        return Relation::Same;
    }
    if (row.starts_with(own)) {
        return !own.empty() && OnlyDepartmentWords(row.substr(own.size())) ? Relation::RowIsDepartment
                                                                           : Relation::Other;
    }
    if (own.starts_with(row)) {
        return !row.empty() && OnlyDepartmentWords(own.substr(row.size())) ? Relation::RowIsWhole : Relation::Other;
    }
    // An entity's name after its operator's: 南和広域医療企業団 五條病院 is 五條病院.
    const auto operated = [](std::string_view longer, std::string_view shorter) {
        return shorter.size() >= 2 * LeastBase && longer.ends_with(shorter) && MakesAnotherEntity(shorter);
    };
    if (operated(row, own) || operated(own, row)) {
        return Relation::Near;
    }
    if (row.find(own) != std::string_view::npos || own.find(row) != std::string_view::npos) {
        return Relation::Other;
    }
    // Two departments of one organisation share its name and then differ by department words only;
    // the shared start is cut back until they do (例商事本店 and 例商事本町支店 share 例商事).
    for (std::size_t base = CommonStart(row, own); base >= LeastBase; base = PreviousCharacter(row, base)) {
        if (OnlyDepartmentWords(row.substr(base)) && OnlyDepartmentWords(own.substr(base))) {
            return Relation::Sibling;
        }
    }
    constexpr double NearlyTheSame = 0.75;
    return similarity >= NearlyTheSame && MakesAnotherEntity(row) == MakesAnotherEntity(own) ? Relation::Near
                                                                                             : Relation::Other;
}
