#pragma once

#include <string>
#include <string_view>

#include "search/TextFolding.h"

// An addressee's name folded for matching: the search's folding without legal forms, and without
// what a list adds to the name itself: honorifics (御中, 様, 殿, 各位) and words naming a person to
// attend to it (ご担当者, 宛, 気付). Two keys are made: the whole name, which NameWords compares word
// by word, and the name without the words after the first that name a department (総務部, 第二営業課,
// 購買グループ …), through which names are found.
// One object keeps scratch buffers and is used by one thread at a time.
class NameKey {
public:
    struct Keys {
        std::string Base;
        std::string Whole;
    };

    // The name without department words.
    std::string Fold(std::string_view name);
    void Fold(std::string_view name, Keys& keys);

private:
    TextFolding folding_;
    std::string word_;
};
