/*
 * Compares a new list of area postal codes with the one in use, then puts it in place. Check comes
 * first: it tests the first line, parses the bytes, groups both lists' places by code and walks
 * the two groups together to count the differences. Its result also carries the new bytes and the
 * file name they belong under, which Replace needs to swap the files. A new list in the wrong form
 * ends in EListUpdateError, while a current list that cannot be read counts as empty.
 */
#include "listupdate/AddressListImport.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "addresses/AddressList.h"
#include "addresses/AddressListError.h"
#include "listupdate/BundledSamples.h"
#include "listupdate/EditionDate.h"
#include "listupdate/ListUpdateError.h"
#include "listupdate/ShrinkWarning.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"

namespace AddressListImport {
namespace {

using Places = std::map<std::string, std::vector<std::string>>;

// The places of each code, in the list's order.
Places PlacesByCode(const std::vector<AddressRecord>& records) {
    Places places;
    for (const AddressRecord& record : records) {
        // The tabs keep the borders between the names when places are compared: without them, city
        // A with town BC would equal city AB with town C.
        places[record.Code].push_back(record.Prefecture + "\t" + record.City + "\t" + record.Town);
    }
    return places;
}

// The places as a person reads them: each one's names run together, the places joined by "、".
std::string PlacesText(const std::vector<std::string>& places) {
    std::string text;
    for (const std::string& place : places) {
        text += (text.empty() ? "" : "、") + place;
    }
    // The tabs serve the comparison only, so they are taken out of the text to be shown.
    std::erase(text, '\t');
    return text;
}

// Counts and lists the codes the new list adds, removes and changes, walking both in code order.
void Compare(const Places& current, const Places& fresh, CheckedAddressList& checked) {
    AddressListChanges& changes = checked.Changes;
    auto old = current.begin();
    auto now = fresh.begin();
    while (old != current.end() || now != fresh.end()) {
        // Both maps are sorted by code, so the smaller code is missing from the other list. With
        // codes 1 and 2 in the old list and 2 and 3 in the new, 1 is removed, 2 is compared and 3
        // is added. The end tests come before each first is read.
        if (now == fresh.end() || (old != current.end() && old->first < now->first)) {
            ++changes.Removed;
            checked.ChangedCodes.push_back({old->first, PlacesText(old->second), {}});
            ++old;
        } else if (old == current.end() || now->first < old->first) {
            ++changes.Added;
            checked.ChangedCodes.push_back({now->first, {}, PlacesText(now->second)});
            ++now;
        } else {
            // The vectors are compared in order, so the same places listed in another order also
            // count as a change.
            if (old->second != now->second) {
                ++changes.Changed;
                checked.ChangedCodes.push_back({now->first, PlacesText(old->second), PlacesText(now->second)});
            }
            ++old;
            ++now;
        }
    }
}

// The prefectures of the current records that no new record has, in the order first met.
std::vector<std::string> Dropped(const std::vector<AddressRecord>& current, const std::vector<AddressRecord>& fresh) {
    // Both sets hold views into the callers' records, which stay alive and unchanged during the
    // call.
    std::set<std::string_view> kept;
    for (const AddressRecord& record : fresh) {
        kept.insert(record.Prefecture);
    }
    std::vector<std::string> dropped;
    std::set<std::string_view> seen;
    for (const AddressRecord& record : current) {
        if (!kept.contains(record.Prefecture) && seen.insert(record.Prefecture).second) {
            dropped.push_back(record.Prefecture);
        }
    }
    return dropped;
}

std::vector<AddressRecord> Read(std::string_view bytes, const std::string& shownPath) {
    try {
        return ReadAddressList(bytes, shownPath);
    } catch (const EAddressListError& error) {
        // Gives the parser's error the type and opening words that Check uses for its own refusal;
        // other exceptions pass through.
        throw EListUpdateError("新しいデータを使えません。" + error.Message());
    }
}

// The list in use: the target folder's own, else the one beside the list in use.
FileSystem::Path CurrentList(const UpdateTarget& target) {
    // The folder decides before the name: either file in the target folder wins over both in the
    // folder in use, and within a folder KenAllName is tried first. An empty path means there is
    // no list.
    for (const FileSystem::Path& folder : {target.Folder, target.InUseFolder}) {
        for (const char* name : {KenAllName, UtfKenAllName}) {
            if (const FileSystem::Path path = folder / name; FileSystem::Exists(path)) {
                return path;
            }
        }
    }
    return {};
}

// The bytes of the list in use, read once.
std::optional<std::string> CurrentBytes(const UpdateTarget& target) {
    const FileSystem::Path path = CurrentList(target);
    try {
        return path.empty() ? std::nullopt : std::optional(FileSystem::ReadFile(path));
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// The records of the list in use; none when it is missing or cannot be read, so that a good list
// can always replace a broken one.
std::vector<AddressRecord> CurrentRecords(const std::optional<std::string>& bytes) {
    try {
        // With no records here, Compare counts every fresh code as added and Dropped names no
        // prefecture.
        return bytes ? ReadAddressList(*bytes, "の使用中のデータ") : std::vector<AddressRecord>{};
    } catch (const Exception&) {
        return {};
    }
}

bool ValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte's high bits give the length: 0xE6 starts three bytes, while 0x93, the
        // first byte of 東 in Shift_JIS, cannot start a character and gives 0.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        // The length is tested against the end here, so the loop below can read the following
        // bytes without going past it.
        if (length == 0 || i + length > bytes.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 2) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

} // namespace

bool IsAddressList(std::string_view bytes) {
    const std::string_view line = bytes.substr(0, bytes.find_first_of("\r\n"));
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t comma = line.find(','); comma != std::string_view::npos; comma = line.find(',', start)) {
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    // No comma follows the last field, so it is added after the loop: 14 commas make 15 fields,
    // and an empty text makes one empty field.
    fields.push_back(line.substr(start));
    if (fields.size() != 15) {
        return false;
    }
    // The third field is the postal code, there to be read only because the count was tested
    // above. Quotes are optional: "1000001" in quotes is 9 characters and becomes 7.
    std::string_view code = fields[2];
    if (code.size() >= 2 && code.front() == '"' && code.back() == '"') {
        code = code.substr(1, code.size() - 2);
    }
    return code.size() == 7 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

CheckedAddressList Check(ListSource source, const UpdateTarget& target) {
    if (!IsAddressList(source.Bytes)) {
        throw EListUpdateError("新しいデータを使えません。1 行目が、日本郵便の KEN_ALL.CSV / utf_ken_all.csv の形式ではありません。");
    }
    const std::vector<AddressRecord> freshRecords = Read(source.Bytes, "の新しいデータ");
    ListSourceReader::RequireDate(source);
    const std::optional<std::string> currentBytes = CurrentBytes(target);
    const std::vector<AddressRecord> currentRecords = CurrentRecords(currentBytes);
    const Places fresh = PlacesByCode(freshRecords);
    const Places current = PlacesByCode(currentRecords);
    CheckedAddressList checked;
    checked.DroppedPrefectures = Dropped(currentRecords, freshRecords);
    checked.Changes.OldCount = current.size();
    checked.Changes.NewCount = fresh.size();
    checked.CurrentRecords = currentRecords.size();
    checked.Changes.NewRecords = freshRecords.size();
    Compare(current, fresh, checked);
    // The name follows from the bytes, not from what the source was called. Text in plain ASCII is
    // valid UTF-8 too and gets UtfKenAllName.
    checked.FileName = ValidUtf8(source.Bytes) ? UtfKenAllName : KenAllName;
    // Compares byte for byte, so the same records in another encoding are not the same content.
    // Without a current list this is false.
    checked.SameContent = currentBytes == source.Bytes;
    checked.CurrentIsSample = currentBytes && BundledSamples::IsSample(*currentBytes);
    // The move comes last because the lines above still read source.Bytes.
    checked.Source = std::move(source);
    return checked;
}

std::string Replace(const CheckedAddressList& list, const UpdateTarget& target) {
    target.Prepare();
    // FileName is compared by its characters, not by its address.
    const bool utf8 = std::string_view(list.FileName) == UtfKenAllName;
    const ListReplacement::SideName kenAll{KenAllName, "KEN_ALL.previous.CSV"};
    const ListReplacement::SideName utfKenAll{UtfKenAllName, "utf_ken_all.previous.csv"};
    const ListReplacement::SideName& own = utf8 ? utfKenAll : kenAll;
    const ListReplacement::SideName& other = utf8 ? kenAll : utfKenAll;
    // Chosen before ReplaceSideList runs, while the folder still holds the earlier list. When a
    // UTF-8 list comes into a folder that has only KenAllName, the name reported is
    // KEN_ALL.previous.CSV.
    const char* kept = FileSystem::Exists(target.Folder / own.Name) ? own.PreviousName : other.PreviousName;
    ListReplacement replacement(target.Folder);
    replacement.SetCacheFolder(target.CacheFolder);
    return replacement.ReplaceSideList(own, list.Source.Bytes, other).PreviousKept ? kept : "";
}

// The first three counts are codes, not records. The total gives both, since one code can stand
// for several places and so have several records.
std::string Summary(const AddressListChanges& changes) {
    return "地域の郵便番号：追加 " + GroupedDigits(changes.Added) + "、削除 " + GroupedDigits(changes.Removed) +
           "、変更 " + GroupedDigits(changes.Changed) + "（全 " + GroupedDigits(changes.NewRecords) + " 件、" +
           GroupedDigits(changes.NewCount) + " 番号）";
}

} // namespace AddressListImport

std::string CheckedAddressList::ShrinkWarning() const {
    // The leading :: is needed: inside the member, the plain name would find the member itself.
    // The sizes compared are counts of codes, as Check filled them in.
    return ::ShrinkWarning(Changes.OldCount, Changes.NewCount, DroppedPrefectures);
}
