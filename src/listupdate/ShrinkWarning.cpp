/*
 * Builds the warning text from one or both findings, a count below 95% and missing prefectures,
 * and returns nothing when neither applies.
 */
#include "listupdate/ShrinkWarning.h"

#include "listupdate/EditionDate.h"

std::string ShrinkWarning(std::size_t currentCount, std::size_t newCount,
                          const std::vector<std::string>& droppedPrefectures) {
    // Multiplying both sides keeps the 95% test in whole numbers: from 100 entries, 95 gives 1900
    // < 1900 and passes, while 94 gives 1880 and warns.
    const bool fewer = newCount * 20 < currentCount * 19;
    if (!fewer && droppedPrefectures.empty()) {
        return {};
    }
    std::string text = "新しいデータは現在のデータより";
    text += fewer ? "大幅に少なくなっています（現在 " + GroupedDigits(currentCount) + " 件 → 新しいデータ " +
                        GroupedDigits(newCount) + " 件）。"
                  : "少なくなっています。";
    if (!droppedPrefectures.empty()) {
        std::string names;
        for (const std::string& prefecture : droppedPrefectures) {
            names += (names.empty() ? "" : "、") + prefecture;
        }
        text += "新しいデータには " + names + " のデータがありません。";
    }
    return text + "日本郵便の全国のデータか確かめてください。";
}
