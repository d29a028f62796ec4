#pragma once

#include <string_view>

// How a row's name and an establishment's name relate as words, both folded as NameKey::Whole
// folds them (the search's folding without legal forms and honorifics). Names are compared by
// words, not characters: one name holding the other counts only when what it adds are words of a
// department or a branch (東京大学 and 東京大学 工学部); words that make another entity (駅, 前,
// 附属高等学校, 病院 …) make another name (東京大学前駅 is a station, 東京大学医学部附属病院 a
// hospital with its own code).
namespace NameWords {

enum class Relation {
    // Another entity, or names that do not agree.
    Other,
    // Two departments of one organisation: 東京大学 本部 and 東京大学 工学部.
    Sibling,
    // The establishment is a department of the organisation the row names: 獨協大学 for 獨協大学 入試部.
    RowIsWhole,
    // Nearly the same name, written with a slip.
    Near,
    // The row adds a department to the establishment's name: 例商事 東京支店 経理課 for 例商事 東京支店.
    RowIsDepartment,
    Same,
};

// similarity is Dice's coefficient of the two names' character pairs, used only for names
// neither of which begins the other.
Relation Relate(std::string_view row, std::string_view own, double similarity);

// True when the words added to a name are only department or branch words (or a part in brackets).
bool OnlyDepartmentWords(std::string_view added);
// True when the words added to a name make another entity.
bool MakesAnotherEntity(std::string_view added);

} // namespace NameWords
