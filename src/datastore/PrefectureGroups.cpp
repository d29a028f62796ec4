/*
 * Gathers records by prefecture without sorting them: Enter switches the current entry, Add
 * appends to its buffer, and closing a group marks how much of the buffer is complete. A
 * prefecture that comes back reuses its entry, so its groups are joined. Enter has to come before
 * the Add of its record, and CloseLast after the last one, or the final group stays outside
 * ClosedLength.
 */
#include "datastore/PrefectureGroups.h"

namespace {

constexpr std::string_view IdeographicSpace = "\x81\x40";

} // namespace

void PrefectureGroups::CodeRange::Widen(std::string_view code) {
    if (Lowest.empty() && Highest.empty()) {
        Lowest = Highest = code;
        return;
    }
    if (Lowest > code) {
        Lowest = code;
    }
    if (Highest < code) {
        Highest = code;
    }
}

PrefectureGroups::Prefecture& PrefectureGroups::Current() {
    // Before any record the empty name becomes current, so CloseLast and Prefectures also work on
    // an empty list.
    if (current_ == SIZE_MAX) {
        Enter({});
    }
    return prefectures_[current_];
}

bool PrefectureGroups::Enter(std::string_view prefecture) {
    const bool started = current_ != SIZE_MAX;
    if (started && prefectures_[current_].Name == prefecture) {
        return false;
    }
    if (started) {
        Close();
    }
    const AnsiString name(prefecture);
    // The empty name current before the first record is no change of prefecture.
    if ((started || !name.empty()) && listed_.insert(name).second) {
        names_ += name;
        names_ += '\n';
    }
    // The map holds indexes, not pointers, because push_back may move the entries.
    const auto [found, added] = indexOf_.try_emplace(name, prefectures_.size());
    if (added) {
        prefectures_.push_back({name, {}, {}, 0, false, names_.size()});
    }
    current_ = found->second;
    // For groups A, B, A with 100 bytes in the first A group, the second starts at 100, and
    // LastGroupLines leaves out the first.
    groupStart_ = prefectures_[current_].Lines.size();
    return started;
}

void PrefectureGroups::Add(std::string_view code, std::string_view city, std::string_view town, std::string_view detail,
                           std::string_view name) {
    Prefecture& prefecture = Current();
    prefecture.Range.Widen(code);
    std::string& lines = prefecture.Lines;
    lines.append(code).append(1, ',').append(city).append(1, ',');
    lines.append(town).append(detail).append(IdeographicSpace).append(name).append("\r\n");
}

void PrefectureGroups::Close() {
    Prefecture& prefecture = prefectures_[current_];
    prefecture.ClosedLength = prefecture.Lines.size();
    prefecture.HasClosedGroup = true;
}

void PrefectureGroups::CloseLast() {
    Current();
    Close();
}

std::string_view PrefectureGroups::LastGroupLines() const {
    if (current_ == SIZE_MAX) {
        return {};
    }
    return std::string_view(prefectures_[current_].Lines).substr(groupStart_);
}

const std::vector<PrefectureGroups::Prefecture>& PrefectureGroups::Prefectures() {
    Current();
    return prefectures_;
}
