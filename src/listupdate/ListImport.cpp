#include "listupdate/ListImport.h"

#include "listupdate/ListReplacement.h"
#include "listupdate/ListUpdateError.h"
#include "listupdate/ListValidation.h"
#include "platform/FileSystem.h"

namespace ListImport {

ListSource DownloadSource(const Download::Request& request) {
    const std::string body = Download::Fetch(request);
    if (!ListSourceReader::LooksLikeZip(body)) {
        // A server that has moved its files often answers with a web page instead of the ZIP.
        throw EListUpdateError("データを取得できません。ZIP ファイルではないもの（Web ページなど）が返されました。" +
                               Download::MovedText(request.Url));
    }
    return ListSourceReader::FromZip(body);
}

CheckedList Check(ListSource source, const UpdateTarget& target, const ListValidation::Cancelled& cancelled) {
    const std::vector<ListRecord> records = ListValidation::Validate(source.Bytes, cancelled);
    const AnsiString current = target.CurrentFolder() + "/" + ListReplacement::ListName;
    const std::vector<ListRecord> currentRecords =
        FileSystem::Exists(current) ? ReadRecords(current) : std::vector<ListRecord>{};
    if (cancelled && cancelled()) {
        throw EListUpdateCancelled();
    }
    CheckedList checked;
    checked.RecordCount = records.size();
    checked.Comparison = CompareLists(currentRecords, records);
    checked.Source = std::move(source);
    return checked;
}

ReplacementResult Replace(const CheckedList& list, const UpdateTarget& target) {
    target.Prepare();
    return ListReplacement(target.Folder).Replace(list.Source.Bytes, list.DataLine());
}

} // namespace ListImport
