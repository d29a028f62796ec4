#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A text broken into lines no wider than a width, by Japanese line-breaking rules: no line begins
// with a closing bracket, a comma or full stop, a small kana, a prolonged sound mark or an
// iteration mark (」）。、ー々 and the like) and none ends with an opening bracket; a run of Latin
// letters and digits (of either width, with the marks that join them, as in ＢＥＳＴＯ／Ｍ or
// 1-2-3) is never broken; a line breaks after a blank rather than before it, and drops the blanks
// at its ends. The last keepWithEnd characters (a blank and 様 or 御中) stay on the line of the
// character before them. A piece wider than the whole line is cut where it must be.
// advance(c) is a character's width in the width's units.
std::vector<std::u32string> BreakLines(std::u32string_view text, double width,
                                       const std::function<double(char32_t)>& advance, std::size_t keepWithEnd = 0);
