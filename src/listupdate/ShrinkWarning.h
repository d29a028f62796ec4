#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The warning before a list replaces the current one while having fewer than 95% of its entries,
// or lacking one of its prefectures: such a list is most often a part of Japan Post's, or another
// file chosen by mistake. Both lists (business and ordinary codes) are held to this one rule.
// Returns what a person is told (UTF-8), empty when the new list is not smaller in that way.
// The dropped prefectures are UTF-8, in the order first met in the current list.
std::string ShrinkWarning(std::size_t currentCount, std::size_t newCount,
                          const std::vector<std::string>& droppedPrefectures);
