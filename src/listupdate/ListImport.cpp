/*
 * Takes a new list from a downloaded body to its place in the data folder. FromDownload unpacks
 * the body, Check validates the list and compares it with the one in use, and Replace hands the
 * result to ListReplacement. Replace works from the CheckedList alone, so Check has to run first.
 */
#include "listupdate/ListImport.h"

#include <set>

#include "listupdate/AddressListImport.h"
#include "listupdate/EditionDate.h"
#include "listupdate/ListReplacement.h"
#include "listupdate/ListUpdateError.h"
#include "listupdate/ListValidation.h"
#include "listupdate/ShrinkWarning.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

namespace {

// The prefectures of the old records that no new record has.
std::vector<AnsiString> Dropped(const std::vector<ListRecord>& oldRecords, const std::vector<ListRecord>& newRecords) {
    // Both sets hold views into the records' own text, so the record vectors must stay unchanged
    // while they are in use.
    std::set<std::string_view> kept;
    for (const ListRecord& record : newRecords) {
        kept.insert(record.Prefecture());
    }
    std::vector<AnsiString> dropped;
    std::set<std::string_view> seen;
    for (const ListRecord& record : oldRecords) {
        // The second insert succeeds only the first time a prefecture is met, which keeps the
        // result free of duplicates and in list order.
        if (!kept.contains(record.Prefecture()) && seen.insert(record.Prefecture()).second) {
            dropped.emplace_back(record.Prefecture());
        }
    }
    return dropped;
}

} // namespace

std::string CheckedList::ShrinkWarning() const {
    std::vector<std::string> dropped;
    for (const AnsiString& prefecture : DroppedPrefectures) {
        dropped.push_back(CodePage::AnsiToUtf8(prefecture));
    }
    // The leading :: is needed, as the member of the same name hides the free function.
    return ::ShrinkWarning(Comparison.OldCount, Comparison.NewCount, dropped);
}

namespace ListImport {

ListSource FromDownload(const std::string& body, const std::string& url) {
    if (!ListSourceReader::LooksLikeZip(body)) {
        // A server that has moved its files often answers with a web page instead of the ZIP.
        throw EListUpdateError("データを取得できません。ZIP ファイルではないもの（Web ページなど）が返されました。" +
                               Download::MovedText(url));
    }
    return ListSourceReader::FromZip(body);
}

CheckedList Check(ListSource source, const UpdateTarget& target, const ListValidation::Cancelled& cancelled) {
    // The other list Japan Post publishes is told apart before its first line is called malformed.
    if (AddressListImport::IsAddressList(source.Bytes)) {
        throw EListUpdateError("このファイルは地域の郵便番号のデータ（ken_all.zip / KEN_ALL.CSV）です。ここでは事業所の"
                               "データ（jigyosyo.zip）だけを置き換えられます。地域の郵便番号のデータは miltea-lookup "
                               "update で置き換えてください。");
    }
    const std::vector<ListRecord> records = ListValidation::Validate(source.Bytes, cancelled);
    // After the check, so a list that cannot be used is told so first.
    ListSourceReader::RequireDate(source);
    const FileSystem::Path current = target.CurrentFolder() / ListReplacement::ListName;
    // A missing list is kept apart from an empty one: it has no bytes to compare, but it too gives
    // no records, so the whole new list counts as added.
    const std::optional<std::string> currentBytes =
        FileSystem::Exists(current) ? std::optional(FileSystem::ReadFile(current)) : std::nullopt;
    const std::vector<ListRecord> currentRecords =
        currentBytes ? RecordsOfBytes(*currentBytes) : std::vector<ListRecord>{};
    // Asked once more here, after the reading and before the comparison, whose steps do not ask.
    if (cancelled && cancelled()) {
        throw EListUpdateCancelled();
    }
    CheckedList checked;
    checked.RecordCount = records.size();
    // False when no list is in use, since an empty optional equals no string.
    checked.SameContent = currentBytes == source.Bytes;
    checked.Comparison = CompareLists(currentRecords, records);
    checked.DroppedPrefectures = Dropped(currentRecords, records);
    if (const std::optional<AnsiString> line = ListReplacement::DataLineInUse(target.CurrentFolder())) {
        // A line that names no edition leaves the date all zero, which means unknown.
        checked.CurrentEdition = EditionOfText(*line).value_or(EditionDate());
    }
    // Moved last, because the comparison of the bytes above still reads source.
    checked.Source = std::move(source);
    return checked;
}

// Check reads the list in CurrentFolder(), while the replacement works on Folder once Prepare has
// run.
ReplacementResult Replace(const CheckedList& list, const UpdateTarget& target) {
    target.Prepare();
    ListReplacement replacement(target.Folder);
    replacement.SetCacheFolder(target.CacheFolder);
    // The data line is made from the same checked list as the bytes, so the date and count it
    // states belong to them.
    return replacement.Replace(list.Source.Bytes, list.DataLine());
}

} // namespace ListImport
