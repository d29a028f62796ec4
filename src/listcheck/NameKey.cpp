/*
 * Folds an addressee's name word by word into two keys, Whole and Base. Each word is folded and
 * loses the honorifics at its end; what is left goes into Whole, and into Base too unless it is a
 * later word that ends as a department does. The one-argument Fold runs the other and hands back
 * Base alone.
 */
#include "listcheck/NameKey.h"

#include <array>
#include <utility>
#include <vector>

namespace {

// Folded as names are (long-vowel marks left out), so in katakana where the written form may be hiragana.
constexpr std::array<std::string_view, 9> Honorifics{"御中",     "様",     "殿",     "各位",  "サマ",
                                                     "ゴ担当者", "ゴ担当", "担当者", "ゴ一同"};
constexpr std::array<std::string_view, 6> DepartmentEnds{"部", "課", "係", "室", "グルプ", "チム"};
// Words naming whom to give it to, not the addressee.
constexpr std::array<std::string_view, 3> AttendingEnds{"担当", "宛", "気付"};

bool EndsWithAny(std::string_view text, auto words) {
    for (const std::string_view word : words) {
        if (text.ends_with(word)) {
            return true;
        }
    }
    return false;
}

void RemoveHonorificEnds(std::string& word) {
    // Passes repeat until one removes nothing, since a cut can bare an honorific already tried:
    // 御中様 loses 様 first and 御中 in the next pass.
    for (bool removed = true; removed && !word.empty();) {
        removed = false;
        for (const std::string_view honorific : Honorifics) {
            if (word.ends_with(honorific)) {
                word.resize(word.size() - honorific.size());
                removed = true;
            }
        }
    }
}

} // namespace

std::string NameKey::Fold(std::string_view name) {
    Keys keys;
    Fold(name, keys);
    return std::move(keys.Base);
}

void NameKey::Fold(std::string_view name, Keys& keys) {
    keys.Base.clear();
    keys.Whole.clear();
    bool first = true;
    for (const std::string_view written : TextFolding::Words(name)) {
        word_.clear();
        folding_.AppendWithoutLegalForms(written, word_);
        RemoveHonorificEnds(word_);
        // The first word kept is exempt from both end tests, so a name that is only 総務部 still
        // gives a Base.
        if (word_.empty() || (!first && EndsWithAny(word_, AttendingEnds))) {
            continue;
        }
        keys.Whole += word_;
        if (!first && EndsWithAny(word_, DepartmentEnds)) {
            continue;
        }
        first = false;
        keys.Base += word_;
    }
}
