#pragma once

#include <string>
#include <vector>

// The words of the command line as one text, a blank between each two.
std::string JoinedWords(const std::vector<std::string>& words);
