/*
 * Writes a text as line operations against a base text, and rebuilds it from them. Make notes
 * where each base line first occurs, then walks the target, stretching a run of consecutive base
 * lines as far as it goes and writing it out when it breaks. Apply splits the base the same way
 * and replays the operations in order. Line numbers count from zero and mean something only
 * against the same base.
 */
#include "editions/ListDelta.h"

#include <charconv>
#include <unordered_map>
#include <vector>

#include "editions/EditionError.h"
#include "platform/TextSplit.h"

namespace ListDelta {
namespace {

// Each operation is one line: "C<first> <count>" copies lines of the base, "L<line>" is a new line.
void Copy(std::string& delta, std::size_t first, std::size_t count) {
    // The count is zero at the start and after a new line, when there is no run to write.
    if (count > 0) {
        delta += 'C' + std::to_string(first) + ' ' + std::to_string(count) + '\n';
    }
}

[[noreturn]] void Damaged() {
    throw EEditionError("履歴データの差分のファイルが壊れています。過去のデータを追加し直してください。");
}

std::size_t Number(std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number: empty text, a sign, trailing characters as in "12x" and a
    // value too large for size_t are all refused.
    if (error != std::errc() || end != text.data() + text.size()) {
        Damaged();
    }
    return value;
}

} // namespace

std::string Make(std::string_view base, std::string_view target) {
    const std::vector<std::string_view> baseLines = SplitOn(base, "\n");
    std::unordered_map<std::string_view, std::size_t> where;
    where.reserve(baseLines.size());
    // Going backwards lets the earliest occurrence win: for a, b, a the entry for a is first 2,
    // then 0.
    for (std::size_t i = baseLines.size(); i-- > 0;) {
        where[baseLines[i]] = i;
    }
    std::string delta;
    std::size_t runFirst = 0;
    std::size_t runCount = 0;
    for (const std::string_view line : SplitOn(target, "\n")) {
        const std::size_t next = runFirst + runCount;
        // The run is tried before the map, since a repeated line would otherwise jump back to its
        // first occurrence and break the run. With base a, b, c, d and target a, b, x, d the delta
        // is "C0 2", "Lx", "C3 1".
        if (runCount > 0 && next < baseLines.size() && baseLines[next] == line) {
            ++runCount;
            continue;
        }
        Copy(delta, runFirst, runCount);
        runCount = 0;
        if (const auto found = where.find(line); found != where.end()) {
            runFirst = found->second;
            runCount = 1;
        } else {
            delta += 'L';
            delta += line;
            delta += '\n';
        }
    }
    Copy(delta, runFirst, runCount);
    return delta;
}

std::string Apply(std::string_view base, std::string_view delta) {
    const std::vector<std::string_view> baseLines = SplitOn(base, "\n");
    std::vector<std::string_view> operations = SplitOn(delta, "\n");
    // Every operation ends in a line feed, so the last piece must be empty; otherwise the delta
    // was cut short.
    if (operations.empty() || !operations.back().empty()) {
        Damaged();
    }
    operations.pop_back();
    std::string target;
    target.reserve(base.size() + delta.size());
    bool first = true;
    const auto append = [&target, &first](std::string_view line) {
        // A flag, not a test for an empty target: an empty first line adds no bytes but still
        // needs the line feed after it.
        if (!first) {
            target += '\n';
        }
        target += line;
        first = false;
    };
    for (const std::string_view operation : operations) {
        if (operation.starts_with('L')) {
            append(operation.substr(1));
            continue;
        }
        const std::size_t space = operation.find(' ');
        if (!operation.starts_with('C') || space == std::string_view::npos) {
            Damaged();
        }
        const std::size_t from = Number(operation.substr(1, space - 1));
        const std::size_t count = Number(operation.substr(space + 1));
        // Subtracting avoids the overflow that from + count could have, and the first test keeps
        // the subtraction from wrapping. With 5 base lines "C3 2" passes and "C3 3" does not.
        if (from > baseLines.size() || count > baseLines.size() - from) {
            Damaged();
        }
        for (std::size_t i = from; i < from + count; ++i) {
            append(baseLines[i]);
        }
    }
    return target;
}

} // namespace ListDelta
