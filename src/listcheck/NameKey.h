#pragma once

#include <string>
#include <string_view>

#include "search/TextFolding.h"

// An addressee's name folded for matching: the search's folding without legal forms, and without
// what a list adds to the name itself: honorifics (御中, 様, 殿, 各位) and, after the first word,
// words naming a department (総務部, 第二営業課, 購買グループ …) or a person to attend to it.
// One object keeps scratch buffers and is used by one thread at a time.
class NameKey {
public:
    std::string Fold(std::string_view name);

private:
    TextFolding folding_;
    std::string word_;
};
