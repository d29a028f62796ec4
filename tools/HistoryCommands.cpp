/*
 * Provides the history subcommand. Add declares the options, which fill a HistoryRequest during
 * parsing; Selected tells whether the subcommand was used; Run checks the request and does exactly
 * one of four things: show a code's history, list the editions, show the changes since a date, or
 * add files. Results go to standard output and remarks to standard error. An edition that cannot
 * be read does not stop a query: it is collected in an Unread list, reported, and makes the status
 * Failed.
 */
#include "HistoryCommands.h"

#include <algorithm>
#include <iostream>

#include <nlohmann/json.hpp>

#include "ExitStatus.h"
#include "HistoryAnswers.h"
#include "InputCheck.h"
#include "Interruption.h"
#include "editions/BothListsHistory.h"
#include "editions/DateText.h"
#include "editions/EditionStore.h"
#include "editions/UpdateEditions.h"
#include "platform/Exception.h"

namespace HistoryCommands {
namespace {

using Json = nlohmann::ordered_json;

const char* const NoEditions =
    "記録された版がありません。miltea-lookup history add で日本郵便の ZIP ファイルを追加してください。"
    "(no editions kept; add Japan Post's ZIP files with `history add`)";

// The code is checked and kept as text, since as a number it would lose leading zeros.
bool IsCode(const std::string& code) {
    return code.size() == 7 && code.find_first_not_of("0123456789") == std::string::npos;
}

// The stores of both lists beside the list in use: the establishments' first.
using Stores = std::vector<EditionStore>;
using BothListsHistory::Merged;

// Text lines: the edition, the change, the side, the record and, last, the list.
void WriteEventText(std::ostream& out, const ListEvent& event) {
    const DatedEvent& dated = event.Dated;
    // The start and end are the same for each record of the event. One old and two new records
    // give three lines, each complete without the others.
    const std::string head = DateText(dated.Edition) + "\t" + std::string(ChangeName(dated.Event.Change)) + "\t";
    const std::string tail = "\t" + std::string(event.Kind->Folder) + "\n";
    for (const std::string& line : dated.Event.Before) {
        out << head << "before\t" << HistoryAnswers::RecordText(line, *event.Kind) << tail;
    }
    for (const std::string& line : dated.Event.After) {
        out << head << "after\t" << HistoryAnswers::RecordText(line, *event.Kind) << tail;
    }
}

// Expects the editions in date order, because it takes the first and last elements as the span.
// Without editions both dates are null, so the keys are present either way.
Json EditionsJson(const std::vector<KeptEdition>& editions) {
    Json object = {{"editions_known", editions.size()}};
    object["first_edition"] = editions.empty() ? Json(nullptr) : Json(DateText(editions.front().Date));
    object["last_edition"] = editions.empty() ? Json(nullptr) : Json(DateText(editions.back().Date));
    return object;
}

// The editions whose changes could not be read, said on the error stream and in the JSON answer.
using Unread = std::vector<std::pair<const ListKind*, UnreadEdition>>;

// Adapts a question that also reports unread editions to the form with one argument that Merged is
// given. The result refers to unread, which must outlive it, but holds its own copy of ask.
std::function<std::vector<DatedEvent>(const EditionStore&)>
Noting(Unread& unread, const std::function<std::vector<DatedEvent>(const EditionStore&, EditionStore::Unread*)>& ask) {
    return [&unread, ask](const EditionStore& store) {
        EditionStore::Unread found;
        std::vector<DatedEvent> events = ask(store, &found);
        for (UnreadEdition& edition : found) {
            // The list kind is stored beside the edition because the date alone does not tell
            // which list it belongs to.
            unread.emplace_back(&store.Kind(), std::move(edition));
        }
        return events;
    };
}

Json UnreadJson(const Unread& unread) {
    Json list = Json::array();
    for (const auto& [kind, edition] : unread) {
        list.push_back(
            {{"edition", DateText(edition.Date)}, {"list", std::string(kind->Folder)}, {"error", edition.Message}});
    }
    return list;
}

// Tells which editions were left out; the answer is then incomplete, so the status says failed.
int TellUnread(const Unread& unread, int status) {
    for (const auto& [kind, edition] : unread) {
        std::cerr << DateText(edition.Date) << " の版（" << kind->Title
                  << "）の変更は読めなかったので、答えに含めていません。" << edition.Message
                  << "\n(the changes of this edition could not be read)" << std::endl;
    }
    // One unread edition overrides even a status of AllFound, since the answer may lack changes.
    return unread.empty() ? status : ExitStatus::Failed;
}

// The editions of both stores in date order; each store's first and last go into lists.
std::vector<KeptEdition> AllEditions(const Stores& stores, Json& lists) {
    std::vector<KeptEdition> all;
    for (const EditionStore& store : stores) {
        const std::vector<KeptEdition> editions = store.Editions();
        // A store without editions gets no entry in lists, so a reader of the JSON must not expect
        // both lists there.
        if (!editions.empty()) {
            Json list = {{"list", std::string(store.Kind().Folder)}};
            list.update(EditionsJson(editions));
            lists.push_back(std::move(list));
        }
        all.insert(all.end(), editions.begin(), editions.end());
    }
    // The stores were appended one after the other, so the dates have to be merged for
    // EditionsJson to find the true first and last. The stable sort keeps editions of the same
    // date in the order of the stores.
    std::stable_sort(all.begin(), all.end(),
                     [](const KeptEdition& a, const KeptEdition& b) { return DateBefore(a.Date, b.Date); });
    return all;
}

// The editions kept, counted per list, as "事業所の個別郵便番号の 2025-12-24 から 2026-02-25 までの 3 版、…":
// each list has editions of its own, so one count over both would say neither list's span.
std::string EditionsText(const Stores& stores) {
    std::string text;
    for (const EditionStore& store : stores) {
        const std::vector<KeptEdition> editions = store.Editions();
        if (editions.empty()) {
            continue;
        }
        text += (text.empty() ? "" : "、") + std::string(store.Kind().Title) + "の ";
        // A single edition is named by its date alone, as a span from a date to itself would say
        // nothing.
        text += editions.size() == 1 ? DateText(editions.front().Date) + " の 1 版"
                                     : DateText(editions.front().Date) + " から " + DateText(editions.back().Date) +
                                           " までの " + std::to_string(editions.size()) + " 版";
    }
    return text;
}

int CodeHistory(const Stores& stores, const std::string& code, bool json) {
    Json lists = Json::array();
    // Needed in both output forms: the JSON gives the span, and the remarks below depend on
    // whether there are editions at all. lists is filled on the way.
    const std::vector<KeptEdition> all = AllEditions(stores, lists);
    Unread unread;
    // unread is filled while Merged puts the question to the stores, so it can be looked at only
    // after this call.
    const std::vector<ListEvent> history = Merged(
        stores,
        Noting(unread, [&code](const EditionStore& store, EditionStore::Unread* u) { return store.History(code, u); }));
    if (json) {
        Json object = {{"code", code}};
        object.update(EditionsJson(all));
        object["events"] = Json::array();
        for (const ListEvent& event : history) {
            object["events"].push_back(HistoryAnswers::EventJson(event.Dated, false, *event.Kind));
        }
        object["lists"] = std::move(lists);
        if (!unread.empty()) {
            object["unread"] = UnreadJson(unread);
        }
        // Bytes that are not valid UTF-8 are replaced, where the default handler would throw and
        // lose the whole answer. The indent of -1 keeps the object on one line.
        std::cout << object.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
    } else {
        for (const ListEvent& event : history) {
            WriteEventText(std::cout, event);
        }
        std::cout.flush();
    }
    // Comes after the answer is written and flushed, so what could be read is out before the
    // warnings appear.
    const int status = TellUnread(unread, history.empty() ? ExitStatus::SomeNotFound : ExitStatus::AllFound);
    // Says why an answer is empty. That no change is recorded is claimed only when each edition
    // could be read; with an unread one, the change might be in it. In JSON the empty events array
    // already says it.
    if (all.empty()) {
        std::cerr << NoEditions << std::endl;
    } else if (history.empty() && unread.empty() && !json) {
        std::cerr << EditionsText(stores) << "で、" << code << " の変更は記録されていません。(no change recorded in "
                  << all.size() << " editions)" << std::endl;
    }
    return status;
}

// Lists store by store, not merged by date. Text rows are written as they are found, while the
// JSON form needs the whole array before it can be printed.
int ListEditions(const Stores& stores, bool json) {
    Json list = Json::array();
    bool any = false;
    for (const EditionStore& store : stores) {
        const std::string kind(store.Kind().Folder);
        for (const KeptEdition& edition : store.Editions()) {
            any = true;
            if (json) {
                list.push_back({{"edition", DateText(edition.Date)}, {"records", edition.Records}, {"list", kind}});
            } else {
                std::cout << DateText(edition.Date) << "\t" << edition.Records << "\t" << kind << "\n";
            }
        }
    }
    if (json) {
        std::cout << Json{{"editions", list}}.dump() << std::endl;
    }
    // Goes to standard error in both forms, so the JSON on standard output stays parseable, with
    // an empty editions array.
    if (!any) {
        std::cerr << NoEditions << std::endl;
    }
    return any ? ExitStatus::AllFound : ExitStatus::SomeNotFound;
}

int ChangesSince(const Stores& stores, const EditionDate& since, bool json) {
    Unread unread;
    const std::vector<ListEvent> changes = Merged(
        stores,
        Noting(unread, [&since](const EditionStore& store, EditionStore::Unread* u) { return store.Since(since, u); }));
    if (json) {
        Json object = {{"since", DateText(since)}, {"events", Json::array()}};
        for (const ListEvent& event : changes) {
            // The code is included here because these events can be of many codes; in the history
            // of one code it stands once at the top.
            object["events"].push_back(HistoryAnswers::EventJson(event.Dated, true, *event.Kind));
        }
        if (!unread.empty()) {
            object["unread"] = UnreadJson(unread);
        }
        std::cout << object.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
    } else {
        for (const ListEvent& event : changes) {
            WriteEventText(std::cout, event);
        }
        std::cout.flush();
    }
    return TellUnread(unread, changes.empty() ? ExitStatus::SomeNotFound : ExitStatus::AllFound);
}

// Tells what an addition did, on the error stream and in the JSON line.
void TellAdded(const std::string& file, const AddResult& result, const ListKind& kind, Json& line) {
    line["edition"] = DateText(result.Date);
    line["added"] = result.Added;
    line["records"] = result.Records;
    if (result.Added) {
        std::cerr << file << ": " << kind.Title << "の " << DateText(result.Date) << " 版（" << result.Records
                  << " 件）を追加しました。(added)" << std::endl;
    } else {
        // Nothing was added because the same content is kept already. edition is the date of the
        // file offered and kept_as that of the edition holding the content; the two can differ.
        line["kept_as"] = DateText(result.KeptAs);
        std::cerr << file << ": 同じ内容の " << DateText(result.KeptAs)
                  << " 版が既にあるので、飛ばしました。(already kept; skipped)" << std::endl;
    }
    // Tested apart from the outcome above, so a repair is reported for a skipped file as well as
    // for an added one.
    if (result.Repaired) {
        line["repaired"] = true;
        std::cerr << file
                  << ": 壊れていた履歴データのファイルを作り直しました。(damaged files of the store were written again)"
                  << std::endl;
    }
    line["list"] = std::string(kind.Folder);
}

// Adds each file in turn to the store of its list, told by its content; a file that cannot be
// added is reported and the others still are. A plain CSV file takes the date stated.
int AddFiles(const UpdateTarget& target, const HistoryRequest& request, bool json) {
    // With no date given the parse yields nothing and a default EditionDate is passed on. A
    // malformed date does not get this far, since RequestProblem refuses it.
    const EditionDate stated = ParseDateText(request.Date).value_or(EditionDate());
    ExitStatus status;
    for (const std::string& file : request.Files) {
        // Looked at between files, so a file in progress is finished or fails by itself, and the
        // next one is not begun.
        if (Interruption::Signal() != 0) {
            break;
        }
        Json line = {{"file", file}};
        try {
            const ListKind* kind = nullptr;
            const ListSource source = ListSourceReader::WithStatedDate(ListSourceReader::ReadFile(file), stated);
            // AddPast sets kind to the list it chose, so kind may be dereferenced only after the
            // call has returned; if it throws, the handler does not touch kind.
            const AddResult result = UpdateEditions::AddPast(target, source, kind);
            TellAdded(file, result, *kind, line);
            status.Note(ExitStatus::AllFound);
        } catch (const Exception& error) {
            line["added"] = false;
            line["error"] = error.Message();
            std::cerr << file << ": " << error.Message() << " 追加しませんでした。(not added)" << std::endl;
            // Note keeps the worst status: after this 2, a later file noting 0 leaves it at 2.
            status.Note(ExitStatus::Failed);
        }
        if (json) {
            // Written and flushed per file, so a reader can follow a long run and keeps the
            // finished lines if it is interrupted.
            std::cout << line.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
        }
    }
    // Asked again because the signal may have come during the last file, when the loop ends
    // without another check. Editions added so far are not undone, and the lists in use are not
    // kept in this run.
    if (Interruption::Signal() != 0) {
        std::cerr << "中断しました。(interrupted)" << std::endl;
        return Interruption::ExitCode();
    }
    // The past editions reach up to the list in use only when it is kept too.
    for (const ListKind* kind : {&ListKinds::Establishments(), &ListKinds::OrdinaryCodes()}) {
        // What is told here is only printed and does not change the status of the additions.
        if (const std::string told = UpdateEditions::KeepInUse(target, *kind); !told.empty()) {
            std::cerr << told << std::endl;
        }
    }
    return status.Code();
}

// The one thing asked, or the empty text when the request asks for exactly one.
std::string RequestProblem(const HistoryRequest& request) {
    // Each flag counts as 0 or 1. A code together with --editions gives 2 and a bare history gives
    // 0; both are refused.
    const int asked = static_cast<int>(!request.Code.empty()) + static_cast<int>(request.Editions) +
                      static_cast<int>(!request.Since.empty()) + static_cast<int>(request.AddSelected);
    if (asked != 1) {
        return "history: CODE、--editions、--since、add のどれか一つを指定してください。"
               "(give one of CODE, --editions, --since or add)";
    }
    if (!request.Code.empty() && !IsCode(request.Code)) {
        return "history: 郵便番号は 7 桁の数字で指定してください（例: 1008798）。(CODE must be 7 digits)";
    }
    if (!request.Date.empty() && !ParseDateText(request.Date)) {
        return "history add: --date の日付は YYYY-MM-DD の形で指定してください（例: 2026-02-25）。"
               "(the date must be YYYY-MM-DD)";
    }
    if (!request.Since.empty() && !ParseDateText(request.Since)) {
        return "history: --since の日付は YYYY-MM-DD の形で指定してください（例: 2026-01-01）。"
               "(the date must be YYYY-MM-DD)";
    }
    // All files are checked before the first is added, so one bad path refuses the request while
    // the store is still untouched.
    for (const std::string& file : request.Files) {
        if (const std::string problem = InputCheck::Problem(file); !problem.empty()) {
            return "history add: " + problem;
        }
    }
    return {};
}

// Must run only after RequestProblem has returned the empty text: the choices below rely on
// exactly one thing being asked and on its dates being readable.
int RunChecked(const HistoryRequest& request, const DataLocation& location, bool json) {
    const UpdateTarget target = UpdateTarget::For(location);
    Stores stores = BothListsHistory::Stores(EditionStore::FolderFor(target));
    if (request.AddSelected) {
        // Only adding prepares the target; the queries do without this step.
        target.Prepare();
        return AddFiles(target, request, json);
    }
    if (request.Editions) {
        return ListEditions(stores, json);
    }
    if (!request.Since.empty()) {
        // Dereferenced without a test because RequestProblem has already parsed the same text.
        return ChangesSince(stores, *ParseDateText(request.Since), json);
    }
    // With the other three ruled out, a code is what was asked.
    return CodeHistory(stores, request.Code, json);
}

} // namespace

// The options and callbacks hold references into the request, so it must stay alive and in place
// until the app has finished parsing.
void Add(CLI::App& app, HistoryRequest& request) {
    CLI::App* history = app.add_subcommand(
        "history", "郵便番号の変更の履歴（記録した版の間の追加・廃止・変更）/ what changed for a code and when, "
                   "across the editions kept");
    history->add_option("CODE", request.Code, "7 桁の郵便番号 / 7-digit postal code");
    history->add_flag("--editions", request.Editions, "記録した版と件数 / the editions kept, with counts");
    history->add_option("--since", request.Since, "この日付以降の版のすべての変更 / every change since the date")
        ->type_name("YYYY-MM-DD");
    // Options the subcommand does not know are passed up to the parent, so the tool's general
    // options may also follow the word history.
    history->fallthrough();
    history->group("サブコマンド / Subcommands");
    history->set_help_flag("-h,--help", "この説明を表示 / show this help");
    history->callback([&request] { request.Selected = true; });
    CLI::App* add = history->add_subcommand("add", "日本郵便の ZIP（か CSV）を版として記録する（jigyosyo.zip も "
                                                   "ken_all.zip も）/ keep Japan Post's ZIP files (or CSV "
                                                   "files; business or ordinary codes) as editions");
    // With required, parsing itself refuses an add without files, so RequestProblem does not test
    // for it.
    add->add_option("FILES", request.Files, "ZIP か CSV / ZIP or CSV files")->required();
    add->add_option("--date", request.Date,
                    "CSV ファイルの版の日付（ZIP は日本郵便の日付）/ the edition date of CSV files (a ZIP carries "
                    "Japan Post's)")
        ->type_name("YYYY-MM-DD");
    add->set_help_flag("-h,--help", "この説明を表示 / show this help");
    add->fallthrough();
    add->callback([&request] { request.AddSelected = true; });
}

bool Selected(const HistoryRequest& request) {
    return request.Selected || request.AddSelected;
}

// A refused request and a failure thrown as Exception both end in a message and Failed. Exceptions
// of other types pass through to the caller.
int Run(const HistoryRequest& request, const DataLocation& location, bool json) {
    if (const std::string problem = RequestProblem(request); !problem.empty()) {
        std::cerr << problem << std::endl;
        return ExitStatus::Failed;
    }
    try {
        return RunChecked(request, location, json);
    } catch (const Exception& error) {
        std::cerr << error.Message() << std::endl;
    }
    return ExitStatus::Failed;
}

} // namespace HistoryCommands
