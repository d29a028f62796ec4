#include "labels/LineBreaks.h"

#include <algorithm>

namespace {

bool IsIn(std::u32string_view set, char32_t c) {
    return std::find(set.begin(), set.end(), c) != set.end();
}

// What may not begin a line.
constexpr std::u32string_view NoStart =
    U"、。，．,.）)」』】〕〉》］]｝}〙〗〟’”｠»!！?？‼⁇⁈⁉:：;；・‥…ー‐゠–〜～々〻ゝゞヽヾ"
    U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿｧｨｩｪｫｯｬｭｮｰ％%";

bool NoLineStart(char32_t c) {
    return IsIn(NoStart, c);
}

// What may not end a line.
constexpr std::u32string_view NoEnd = U"（(「『【〔〈《［[｛{〘〖〝‘“｟«￥¥＄$＃#〒";

bool NoLineEnd(char32_t c) {
    return IsIn(NoEnd, c);
}

bool IsLatinOrDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
           (c >= U'０' && c <= U'９') || (c >= U'Ａ' && c <= U'Ｚ') || (c >= U'ａ' && c <= U'ｚ');
}

// The marks that join letters and digits into one word: ＢＥＳＴＯ／Ｍ, Ｏ’Ｈａｒａ, 1-2-3, A&B.
constexpr std::u32string_view Joiners = U"/／.．-－‐‑−&＆'’+＋_＿";

bool IsWordJoiner(char32_t c) {
    return IsIn(Joiners, c);
}

bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\u3000' || c == U'\t';
}

bool InWord(std::u32string_view text, std::size_t at) {
    const char32_t before = text[at - 1];
    const char32_t after = text[at];
    if (IsLatinOrDigit(before) && IsLatinOrDigit(after)) {
        return true;
    }
    return (IsLatinOrDigit(before) && IsWordJoiner(after)) || (IsWordJoiner(before) && IsLatinOrDigit(after));
}

// May a line end before text[at] (0 < at < size)?
bool BreakBefore(std::u32string_view text, std::size_t at, std::size_t keepFrom) {
    if (at >= keepFrom || IsBlank(text[at])) {
        return false;
    }
    if (IsBlank(text[at - 1])) {
        return true;
    }
    return !NoLineStart(text[at]) && !NoLineEnd(text[at - 1]) && !InWord(text, at);
}

std::u32string_view Trimmed(std::u32string_view line) {
    while (!line.empty() && IsBlank(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && IsBlank(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

} // namespace

std::vector<std::u32string> BreakLines(std::u32string_view text, double width,
                                       const std::function<double(char32_t)>& advance, std::size_t keepWithEnd) {
    const std::size_t keepFrom = text.size() - std::min(keepWithEnd, text.size());
    std::vector<std::u32string> lines;
    std::size_t start = 0;
    std::size_t lastBreak = 0;
    double used = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (at > start && BreakBefore(text, at, keepFrom)) {
            lastBreak = at;
        }
        used += advance(text[at]);
        if (used <= width || at == start || IsBlank(text[at])) {
            continue;
        }
        // Past the width: end the line at the last place allowed, or cut before this character,
        // and read the next line from its first character that is no blank.
        const std::size_t end = lastBreak > start ? lastBreak : at;
        if (const std::u32string_view line = Trimmed(text.substr(start, end - start)); !line.empty()) {
            lines.emplace_back(line);
        }
        for (start = end; start < text.size() && IsBlank(text[start]);) {
            ++start;
        }
        lastBreak = start;
        used = 0;
        at = start - 1;
    }
    if (const std::u32string_view line = Trimmed(text.substr(start)); !line.empty()) {
        lines.emplace_back(line);
    }
    return lines;
}
