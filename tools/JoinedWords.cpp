/*
 * Appends the words in order in one pass; no words give an empty text.
 */
#include "JoinedWords.h"

std::string JoinedWords(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& word : words) {
        joined += joined.empty() ? "" : " ";
        joined += word;
    }
    return joined;
}
