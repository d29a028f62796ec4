/*
 * Sets up the `update` and `diff` subcommands and carries them out. Parsing only fills the
 * ListUpdateRequest; Run later acts on its Command and turns exceptions into a message and an exit
 * status. An update takes its list from a file or a download, tells by the bytes which of the two
 * lists it is, and checks it against the one in the target folder. It replaces that one only if no
 * signal, dry run, refusal or identical content stands in the way. Results and JSON go to standard
 * output, notices and errors to standard error.
 */
#include "ListUpdateCommands.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <unistd.h>

#include "ComparisonWriter.h"
#include "ExitStatus.h"
#include "FetchHelper.h"
#include "Interruption.h"
#include "datastore/CacheSharing.h"
#include "editions/DateText.h"
#include "editions/UpdateEditions.h"
#include "listupdate/AddressListImport.h"
#include "listupdate/ListImport.h"
#include "listupdate/ListUpdateError.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

namespace ListUpdateCommands {
namespace {

using Clock = std::chrono::steady_clock;

// Shows the download's progress on a terminal, at most a few times a second, and cancels it
// when a signal arrives.
Download::Progress ProgressOnTerminal() {
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    // Mutable because `shown`, the time of the last print, lives in the lambda between calls. The
    // amounts are cut to whole KB: 1536 bytes received show as 1 KB.
    return [terminal, shown = Clock::time_point()](std::uint64_t received, std::uint64_t total) mutable {
        if (terminal && Clock::now() - shown > std::chrono::milliseconds(250)) {
            shown = Clock::now();
            std::cerr << "\r取得中 (downloading) " << received / 1024 << " KB";
            if (total > 0) {
                std::cerr << " / " << total / 1024 << " KB";
            }
            std::cerr << std::flush;
        }
        return Interruption::Signal() == 0;
    };
}

// Japan Post's ZIP from the address, with progress on a terminal.
ListSource DownloadList(const std::string& url) {
    Download::Request download;
    download.Url = url;
    download.OnProgress = ProgressOnTerminal();
    std::cerr << "取得します (downloading): " << download.Url << std::endl;
    ListSource source = ListImport::FromDownload(FetchHelper::Fetch(download), download.Url);
    // The progress line is redrawn with \r and has no line end, so one is written here; otherwise
    // the next message would start on the same line.
    if (::isatty(STDERR_FILENO)) {
        std::cerr << "\n";
    }
    return source;
}

// The address of the business list to download: the source given as an address, --url, or Japan Post's.
std::string BusinessAddress(const ListUpdateRequest& request) {
    if (Download::IsWebAddress(request.Source)) {
        return request.Source;
    }
    return request.Url.empty() ? std::string(Download::JapanPostAddress) : request.Url;
}

ListSource ReadSource(const ListUpdateRequest& request) {
    const bool sourceIsAddress = Download::IsWebAddress(request.Source);
    if (!request.FromJapanPost && !sourceIsAddress) {
        // The stated date goes to a list read from a file, not to a download. Update has already
        // refused a date that does not parse, so the default EditionDate stands in only for an
        // absent one.
        return ListSourceReader::WithStatedDate(ListSourceReader::ReadFile(request.Source),
                                                ParseDateText(request.Date).value_or(EditionDate()));
    }
    return DownloadList(BusinessAddress(request));
}

int UpdateBusinessList(ListSource source, const ListUpdateRequest& request, const UpdateTarget& target,
                       const DataLocation& location, bool json);

void TellReplaced(const UpdateTarget& target, const DataLocation& location, const ReplacementResult& result) {
    const std::string folder = target.Folder.native();
    if (result.PreviousKept) {
        std::cerr << folder << "/JIGYOSYO.CSV を置き換えました。以前のデータは " << folder
                  << "/JIGYOSYO.previous.CSV にあります。\n(replaced; the previous list is kept as " << folder
                  << "/JIGYOSYO.previous.CSV)" << std::endl;
    } else {
        std::cerr << folder << "/JIGYOSYO.CSV に新しいデータを置きました。\n(the new list is in place)" << std::endl;
    }
    if (CacheSharing::SharedByOthers(location.CacheFolder, false)) {
        std::cerr << "実行中のミルテアがあります。新しいデータは、それらを終了して起動し直すと使われます。\n"
                     "(Miltea is running: it uses the new list once it is started again)"
                  << std::endl;
    }
}

// The list in use has the new list's bytes already: the folder, its previous list included, is left as it
// is; the edition is kept when the history lacks it.
void TellSame(const UpdateTarget& target, const ListSource& list) {
    if (const std::string notKept = UpdateEditions::KeepUnreplaced(target, list); !notKept.empty()) {
        std::cerr << notKept << std::endl;
    }
    std::cerr << ListImport::SameContentText << "(the list in use has the same content; nothing was replaced)"
              << std::endl;
}

// Tells why a much smaller list is not put in place, or that it is put in place anyway; true when refused.
bool RefuseSmaller(const std::string& warning, const ListUpdateRequest& request) {
    if (warning.empty()) {
        return false;
    }
    std::cerr << warning << "\n(the new list is much smaller than the current one or lacks prefectures)" << std::endl;
    // The warning above is printed even with --force or --dry-run; only the refusal depends on
    // them. A dry run replaces nothing, so a small list does not make it end as Failed.
    const bool refused = !request.Force && !request.DryRun;
    if (refused) {
        std::cerr << "置き換えていません。このデータで置き換えるときは --force を付けてください。"
                     "(not replaced; add --force to replace anyway)"
                  << std::endl;
    }
    return refused;
}

// Handles the ordinary codes' list, given as SOURCE or fetched after the business list. The signal
// and the refusal are looked at before Replace, so giving up at either leaves this list's files
// untouched. A refusal is returned as Failed; other failures leave as exceptions.
int UpdateAddressList(ListSource source, const ListUpdateRequest& request, const UpdateTarget& target, bool json) {
    const CheckedAddressList checked = AddressListImport::Check(std::move(source), target);
    const AddressListChanges& c = checked.Changes;
    if (!json) {
        std::cout << AddressListImport::Summary(c) << "\n(ordinary codes: added " << c.Added << ", removed "
                  << c.Removed << ", changed " << c.Changed << ", " << c.NewRecords << " records, " << c.NewCount
                  << " codes)\n";
    }
    if (Interruption::Signal() != 0) {
        throw EListUpdateCancelled();
    }
    // A much smaller list is put in place only when asked for by --force, as the business list.
    const std::string warning = checked.ShrinkWarning();
    const bool refused = RefuseSmaller(warning, request);
    // All three must hold. With --force a much smaller list is not refused and goes in; with
    // --dry-run it is not refused either, but the first condition still stops it.
    const bool replace = !request.DryRun && !refused && !checked.SameContent;
    // The file name under which the previous list was kept. It stays empty when nothing is
    // replaced; empty after a replacement, it leads to the message that names no older file.
    const std::string kept = replace ? AddressListImport::Replace(checked, target) : std::string();
    if (replace) {
        if (const std::string notKept = UpdateEditions::KeepAddressList(target, checked.Source, kept);
            !notKept.empty()) {
            std::cerr << notKept << std::endl;
        }
    }
    // Written after the replacement, so a Replace that throws leaves no object claiming success.
    // Readers must expect same_content and warning to be absent when they do not apply.
    if (json) {
        nlohmann::ordered_json object{{"list", checked.FileName},    {"current", c.OldCount}, {"new", c.NewCount},
                                      {"new_records", c.NewRecords}, {"added", c.Added},      {"removed", c.Removed},
                                      {"changed", c.Changed},        {"replaced", replace}};
        if (checked.SameContent) {
            object["same_content"] = true;
        }
        if (!warning.empty()) {
            object["warning"] = warning;
        }
        std::cout << object.dump() << std::endl;
    }
    const std::string folder = target.Folder.native();
    // The order matters: a dry run is answered first and so never reaches TellSame, which may add
    // to the edition history.
    if (request.DryRun) {
        std::cerr << "--dry-run: 置き換えていません。(the list was not replaced)" << std::endl;
    } else if (checked.SameContent) {
        TellSame(target, checked.Source);
    } else if (refused) {
        return ExitStatus::Failed;
    } else if (!kept.empty()) {
        std::cerr << folder << "/" << checked.FileName << " を置き換えました。以前のデータは " << folder << "/" << kept
                  << " にあります。\n(replaced; the previous list is kept as " << folder << "/" << kept << ")" << std::endl;
    } else {
        std::cerr << folder << "/" << checked.FileName << " に新しいデータを置きました。\n(the new list is in place)"
                  << std::endl;
    }
    return ExitStatus::AllFound;
}

// After the business list, Japan Post's list of ordinary codes. Its failure leaves the business
// list as the first step left it, and says which of the two was updated.
int DownloadAddressList(const ListUpdateRequest& request, const UpdateTarget& target, bool json, int businessStatus) {
    // Derived from the business list's address, so a --url naming another server is followed for
    // both lists. It is empty when no address can be derived.
    const std::string url = Download::AddressListAddress(BusinessAddress(request));
    const bool businessReplaced = businessStatus == ExitStatus::AllFound && !request.DryRun;
    const std::string business = businessReplaced ? "事業所の郵便番号のデータは更新しました。(the business list was updated)"
                                                  : "事業所の郵便番号のデータは更新していません。(the business list was not updated)";
    if (url.empty()) {
        std::cerr << "地域の郵便番号のデータ（ken_all.zip）は取得していません。取得先のアドレスが …/office/zip/jigyosyo.zip "
                     "で終わらないため、その場所がわかりません。(the ordinary codes' list was not downloaded: its address "
                     "is not known for this --url)"
                  << std::endl;
        // An address that cannot be derived is no failure of its own: the result of the business
        // list stands, AllFound included.
        return businessStatus;
    }
    try {
        const int status = UpdateAddressList(DownloadList(url), request, target, json);
        // The larger status wins, so a refused business list still shows when this one succeeds.
        // That relies on Failed being numbered above AllFound.
        return std::max(status, businessStatus);
    } catch (const EListUpdateCancelled&) {
        // Passed on ahead of the handler below, which would turn it into Failed; Run must see it
        // to return the interruption's exit code.
        throw;
    } catch (const Exception& error) {
        std::cerr << error.Message() << "\n地域の郵便番号のデータ（KEN_ALL）は更新できませんでした。" << business
                  << "\n(the ordinary codes' list was not updated)" << std::endl;
    }
    return ExitStatus::Failed;
}

int Update(const ListUpdateRequest& request, const DataLocation& location, bool json, bool namedFolder) {
    // Exactly one of the two must be given. The test compares "--download given" with "SOURCE
    // given": both false or both true are equal and refused, while one true and one false go on.
    if (request.FromJapanPost == !request.Source.empty()) {
        std::cerr << "update: SOURCE と --download のどちらか一方を指定してください。(give either SOURCE or --download)"
                  << std::endl;
        return ExitStatus::Failed;
    }
    if (!request.Date.empty() && !ParseDateText(request.Date)) {
        std::cerr << "update: --date の日付は YYYY-MM-DD の形で指定してください（例: 2026-02-25）。"
                     "(the date must be YYYY-MM-DD)"
                  << std::endl;
        return ExitStatus::Failed;
    }
    const UpdateTarget target =
        namedFolder ? UpdateTarget(location.ListPath.parent_path()) : UpdateTarget::For(location);
    ListSource source = ReadSource(request);
    // The bytes decide, not the file name or the option, so the ordinary codes' list can be given
    // as SOURCE. If --download yields that list, this returns before the second download.
    if (AddressListImport::IsAddressList(source.Bytes)) {
        return UpdateAddressList(std::move(source), request, target, json);
    }
    const int status = UpdateBusinessList(std::move(source), request, target, location, json);
    // Only --download goes on to the second list; an address given as SOURCE fetches just that
    // one. The second is tried even if the first was refused, but not if it threw.
    return request.FromJapanPost ? DownloadAddressList(request, target, json, status) : status;
}

int UpdateBusinessList(ListSource source, const ListUpdateRequest& request, const UpdateTarget& target,
                       const DataLocation& location, bool json) {
    // Check gets a test for a signal, so it can stop while it runs; the signal is looked at again
    // before Replace.
    const CheckedList checked = ListImport::Check(std::move(source), target, [] { return Interruption::Signal() != 0; });
    // The line is in the ANSI code page, while the JSON library needs UTF-8: its dump() throws on
    // text that is not valid UTF-8.
    const std::string edition = CodePage::AnsiToUtf8(checked.DataLine());
    if (!json) {
        std::cout << edition << "\n";
        ComparisonWriter::Summary(std::cout, checked.Comparison);
    }
    if (Interruption::Signal() != 0) {
        throw EListUpdateCancelled();
    }
    // A much smaller list is put in place only when asked for by --force.
    const std::string warning = checked.ShrinkWarning();
    const bool refused = RefuseSmaller(warning, request);
    const bool replace = !request.DryRun && !refused && !checked.SameContent;
    ReplacementResult result;
    if (replace) {
        result = ListImport::Replace(checked, target);
        if (const std::string kept = UpdateEditions::Keep(target, checked.Source, checked.CurrentEdition);
            !kept.empty()) {
            std::cerr << kept << std::endl;
        }
    }
    if (json) {
        nlohmann::ordered_json object = ComparisonWriter::JsonObject(checked.Comparison);
        object["edition"] = edition;
        object["replaced"] = replace;
        if (checked.SameContent) {
            object["same_content"] = true;
        }
        if (!warning.empty()) {
            object["warning"] = warning;
        }
        std::cout << object.dump() << std::endl;
    }
    // A refusal has no branch here because RefuseSmaller has already explained it. `result` is
    // read only after a replacement and otherwise keeps its defaults.
    if (replace) {
        TellReplaced(target, location, result);
    } else if (request.DryRun) {
        std::cerr << "--dry-run: 置き換えていません。(the list was not replaced)" << std::endl;
    } else if (checked.SameContent) {
        TellSame(target, checked.Source);
    }
    return refused ? ExitStatus::Failed : ExitStatus::AllFound;
}

std::vector<ListRecord> RecordsOfFile(const FileSystem::Path& path) {
    return RecordsOfBytes(ListSourceReader::ReadFile(path).Bytes);
}

// Differences do not affect the status: equal and unequal lists both end as AllFound. An Exception
// from reading a file goes to Run, which returns Failed.
int Diff(const ListUpdateRequest& request, bool json) {
    // Read in order, so that when both are missing the message names the first.
    const std::vector<ListRecord> oldRecords = RecordsOfFile(request.Old);
    const std::vector<ListRecord> newRecords = RecordsOfFile(request.New);
    const ListComparison comparison = CompareLists(oldRecords, newRecords);
    if (json) {
        std::cout << ComparisonWriter::JsonObject(comparison).dump() << std::endl;
    } else {
        ComparisonWriter::Text(std::cout, comparison, ComparisonWriter::DiffSides);
    }
    return ExitStatus::AllFound;
}

} // namespace

// Options are bound to the fields of `request` by reference, so it must outlive the parsing. The
// callbacks only note which subcommand was given, and the work waits for Run.
void Add(CLI::App& app, ListUpdateRequest& request) {
    CLI::App* update = app.add_subcommand(
        "update", "新しいデータを確かめ、変更点を表示して data/JIGYOSYO.CSV（ken_all.zip なら data/KEN_ALL.CSV）を"
                  "置き換える。--download は両方を取得 / validate a new list (jigyosyo.zip or ken_all.zip), show what it "
                  "changes and put it in place; --download fetches both");
    update->add_option("SOURCE", request.Source,
                       "日本郵便の ZIP か CSV、または https:// のアドレス / Japan Post's ZIP, a CSV file or an https:// "
                       "address");
    update->add_flag("--download", request.FromJapanPost, "日本郵便から取得 / download from Japan Post");
    // default_str only sets what the help shows. Without --url the field stays empty, and
    // BusinessAddress supplies the same address then.
    update->add_option("--url", request.Url, "取得するアドレス / address to download from")
        ->default_str(Download::JapanPostAddress);
    update->add_option("--date", request.Date,
                       "CSV ファイルの版の日付（ZIP は日本郵便の日付）/ the edition date of a CSV file (a ZIP carries "
                       "Japan Post's)")
        ->type_name("YYYY-MM-DD");
    update->add_flag("--dry-run", request.DryRun, "比べるだけで置き換えない / compare only");
    update->add_flag("--force", request.Force,
                     "大幅に少ないデータでも置き換える / replace even with a much smaller list");
    update->callback([&request] { request.Command = "update"; });
    CLI::App* diff = app.add_subcommand("diff", "二つのデータの違い / compare two lists");
    diff->add_option("OLD", request.Old, "古いデータ（ZIP か CSV）/ the old list (ZIP or CSV)")->required();
    diff->add_option("NEW", request.New, "新しいデータ（ZIP か CSV）/ the new list (ZIP or CSV)")->required();
    diff->callback([&request] { request.Command = "diff"; });
}

bool Selected(const ListUpdateRequest& request) {
    return !request.Command.empty();
}

// Call it only when Selected is true: a Command other than "diff", even an empty one, is run as an
// update. Exceptions of types other than the two caught here escape to the caller.
int Run(const ListUpdateRequest& request, const DataLocation& location, bool json, bool namedFolder) {
    try {
        return request.Command == "diff" ? Diff(request, json) : Update(request, location, json, namedFolder);
    } catch (const EListUpdateCancelled&) {
        std::cerr << "更新を中止しました。データは変わっていません。(update cancelled; nothing was changed)" << std::endl;
        return Interruption::ExitCode();
    } catch (const Exception& error) {
        std::cerr << error.Message() << std::endl;
    }
    return ExitStatus::Failed;
}

} // namespace ListUpdateCommands
