/*
 * Makes the lists the benchmarks read and holds what they share until the end. ListFolder builds a
 * folder on the first call for each repeat count and returns the same one afterwards; counts other
 * than one go through WriteRepeatedList, which rewrites the list block by block. The error count,
 * folders and release callbacks are process-wide state, so ReleaseAll must come after the last use
 * of a folder.
 */
#include "BenchData.h"

#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "platform/EstablishmentFields.h"
#include "platform/StringList.h"
#include "support/FileBytes.h"
#include "support/RealList.h"

namespace BenchData {
namespace {

namespace fs = std::filesystem;

int errorBoxes = 0;

// The list's lines grouped into runs of one prefecture, in file order.
std::vector<std::vector<std::string_view>> PrefectureBlocks(std::string_view text) {
    // The views point into text, so the caller must keep it alive while it uses the blocks.
    std::vector<std::vector<std::string_view>> blocks;
    StringList fields;
    std::string current;
    for (const std::string_view line : SplitLines(text)) {
        fields.SetCommaText(line);
        const std::string prefecture = fields.Count() > EstablishmentFields::Prefecture
                                           ? std::string(fields[EstablishmentFields::Prefecture])
                                           : std::string();
        // The empty check matters when the first line has no prefecture: that equals the initial
        // current, yet blocks.back() below needs a block.
        if (blocks.empty() || prefecture != current) {
            blocks.emplace_back();
            current = prefecture;
        }
        blocks.back().push_back(line);
    }
    return blocks;
}

// The record with the last four digits of its code (a quoted field) shifted by copy.
std::string WithChangedCode(std::string_view line, int copy) {
    std::string changed(line);
    std::size_t field = 0;
    for (int commas = 0; field < changed.size() && commas < EstablishmentFields::Code; ++field) {
        commas += changed[field] == ',' ? 1 : 0;
    }
    // field now stands on the opening quote, so the last four of seven digits start at field + 4.
    // A line too short for that, or an unquoted code, comes back unchanged.
    if (field + 8 > changed.size() || changed[field] != '"') {
        return changed;
    }
    const int suffix = std::stoi(changed.substr(field + 4, 4));
    // Adding 10000 and dropping the first digit keeps leading zeros: 9001 with copy 1 gives 10238,
    // modulo 10000 is 238, and 10238 without its first digit is "0238".
    const std::string shifted = std::to_string(10000 + (suffix + copy * 1237) % 10000).substr(1);
    changed.replace(field + 4, 4, shifted);
    return changed;
}

} // namespace

std::optional<fs::path> RealList() {
    if (!HasRealList()) {
        return std::nullopt;
    }
    return RealListPath();
}

std::string MissingListMessage() {
    return "the real list is not at " + RealListPath().string() + "; put Japan Post's JIGYOSYO.CSV there";
}

void WriteRepeatedList(const fs::path& realList, const fs::path& target, int times) {
    const std::string text = ReadBytes(realList);
    std::ofstream out(target, std::ios::binary);
    for (const std::vector<std::string_view>& block : PrefectureBlocks(text)) {
        for (int copy = 0; copy < times; ++copy) {
            for (const std::string_view line : block) {
                out << (copy == 0 ? std::string(line) : WithChangedCode(line, copy)) << "\r\n";
            }
        }
    }
    if (!out) {
        throw std::runtime_error("cannot write " + target.string());
    }
}

DataErrorPresenter& ErrorCounter() {
    class Counter : public DataErrorPresenter {
    public:
        std::string Title() const override { return "ミルテア"; }
        void ShowErrorBox(ReportOwner, const std::string&, const std::string&) override { ++errorBoxes; }
        void RequestTermination() override {}
    };
    static Counter counter;
    return counter;
}

void CountErrorBoxes() {
    errorBoxes = 0;
}

int ErrorBoxes() {
    return errorBoxes;
}

namespace {

std::map<int, std::unique_ptr<TempFolder>>& Folders() {
    static std::map<int, std::unique_ptr<TempFolder>> folders;
    return folders;
}

std::vector<std::function<void()>>& Releases() {
    static std::vector<std::function<void()>> releases;
    return releases;
}

} // namespace

void AtRelease(std::function<void()> release) {
    Releases().push_back(std::move(release));
}

void ReleaseAll() {
    // A release must not call AtRelease: growing the vector would invalidate these iterators.
    for (auto release = Releases().rbegin(); release != Releases().rend(); ++release) {
        (*release)();
    }
    Releases().clear();
    Folders().clear();
}

const TempFolder* ListFolder(int times) {
    const std::optional<fs::path> real = RealList();
    if (!real) {
        return nullptr;
    }
    // The map makes an empty slot for a new count, so null means the folder is not made yet.
    std::unique_ptr<TempFolder>& folder = Folders()[times];
    if (!folder) {
        folder = std::make_unique<TempFolder>();
        folder->MakeDataFolder();
        if (times == 1) {
            fs::copy_file(*real, folder->List());
        } else {
            WriteRepeatedList(*real, folder->List(), times);
        }
    }
    return folder.get();
}

} // namespace BenchData
