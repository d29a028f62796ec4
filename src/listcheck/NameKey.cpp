#include "listcheck/NameKey.h"

#include <array>
#include <vector>

namespace {

// Folded, so in katakana where the written form may be hiragana.
constexpr std::array<std::string_view, 9> Honorifics{"御中", "様", "殿", "各位", "サマ", "ゴ担当者", "ゴ担当", "担当者",
                                                     "ゴ一同"};
constexpr std::array<std::string_view, 9> DepartmentEnds{"部", "課", "係", "室", "グル-プ", "チ-ム", "担当", "宛", "気付"};

bool EndsWithAny(std::string_view text, auto words) {
    for (const std::string_view word : words) {
        if (text.ends_with(word)) {
            return true;
        }
    }
    return false;
}

void RemoveHonorificEnds(std::string& word) {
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
    std::string key;
    bool first = true;
    for (const std::string_view written : TextFolding::Words(name)) {
        word_.clear();
        folding_.AppendWithoutLegalForms(written, word_);
        RemoveHonorificEnds(word_);
        if (word_.empty() || (!first && EndsWithAny(word_, DepartmentEnds))) {
            continue;
        }
        first = false;
        key += word_;
    }
    return key;
}
