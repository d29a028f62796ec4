#include "HistoryCommands.h"

#include <algorithm>
#include <functional>
#include <iostream>

#include <nlohmann/json.hpp>

#include "ExitStatus.h"
#include "HistoryAnswers.h"
#include "InputCheck.h"
#include "Interruption.h"
#include "editions/DateText.h"
#include "editions/EditionStore.h"
#include "platform/Exception.h"

namespace HistoryCommands {
namespace {

using Json = nlohmann::ordered_json;

const char* const NoEditions =
    "記録された版がありません。miltea-lookup history add で日本郵便の ZIP ファイルを追加してください。"
    "(no editions kept; add Japan Post's ZIP files with `history add`)";

bool IsCode(const std::string& code) {
    return code.size() == 7 && code.find_first_not_of("0123456789") == std::string::npos;
}

// The stores of both lists beside the list in use: the establishments' first.
using Stores = std::vector<EditionStore>;

Stores BothStores(const FileSystem::Path& folder) {
    Stores stores;
    stores.emplace_back(folder, ListKinds::Establishments());
    stores.emplace_back(folder, ListKinds::OrdinaryCodes());
    return stores;
}

// An event with the list it is of.
struct ListEvent {
    DatedEvent Dated;
    const ListKind* Kind;
};

// The events of both lists, in date order; on one date the establishments' come first.
std::vector<ListEvent> Merged(const Stores& stores,
                              const std::function<std::vector<DatedEvent>(const EditionStore&)>& of) {
    std::vector<ListEvent> events;
    for (const EditionStore& store : stores) {
        for (DatedEvent& event : of(store)) {
            events.push_back({std::move(event), &store.Kind()});
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const ListEvent& a, const ListEvent& b) {
        return DateBefore(a.Dated.Edition, b.Dated.Edition);
    });
    return events;
}

// Text lines: the edition, the change, the side, the record and, last, the list.
void WriteEventText(std::ostream& out, const ListEvent& event) {
    const DatedEvent& dated = event.Dated;
    const std::string head = DateText(dated.Edition) + "\t" + std::string(ChangeName(dated.Event.Change)) + "\t";
    const std::string tail = "\t" + std::string(event.Kind->Folder) + "\n";
    for (const std::string& line : dated.Event.Before) {
        out << head << "before\t" << HistoryAnswers::RecordText(line, *event.Kind) << tail;
    }
    for (const std::string& line : dated.Event.After) {
        out << head << "after\t" << HistoryAnswers::RecordText(line, *event.Kind) << tail;
    }
}

Json EditionsJson(const std::vector<KeptEdition>& editions) {
    Json object = {{"editions_known", editions.size()}};
    object["first_edition"] = editions.empty() ? Json(nullptr) : Json(DateText(editions.front().Date));
    object["last_edition"] = editions.empty() ? Json(nullptr) : Json(DateText(editions.back().Date));
    return object;
}

int CodeHistory(const Stores& stores, const std::string& code, bool json) {
    std::vector<KeptEdition> all;
    Json lists = Json::array();
    for (const EditionStore& store : stores) {
        const std::vector<KeptEdition> editions = store.Editions();
        if (!editions.empty()) {
            Json list = {{"list", std::string(store.Kind().Folder)}};
            list.update(EditionsJson(editions));
            lists.push_back(std::move(list));
        }
        all.insert(all.end(), editions.begin(), editions.end());
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const KeptEdition& a, const KeptEdition& b) { return DateBefore(a.Date, b.Date); });
    const std::vector<ListEvent> history =
        Merged(stores, [&code](const EditionStore& store) { return store.History(code); });
    if (json) {
        Json object = {{"code", code}};
        object.update(EditionsJson(all));
        object["events"] = Json::array();
        for (const ListEvent& event : history) {
            object["events"].push_back(HistoryAnswers::EventJson(event.Dated, false, *event.Kind));
        }
        object["lists"] = std::move(lists);
        std::cout << object.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
    } else {
        for (const ListEvent& event : history) {
            WriteEventText(std::cout, event);
        }
        std::cout.flush();
    }
    if (all.empty()) {
        std::cerr << NoEditions << std::endl;
    } else if (history.empty() && !json) {
        std::cerr << DateText(all.front().Date) << " から " << DateText(all.back().Date) << " までの " << all.size()
                  << " 版で、" << code << " の変更は記録されていません。(no change recorded in " << all.size()
                  << " editions)" << std::endl;
    }
    return history.empty() ? ExitStatus::SomeNotFound : ExitStatus::AllFound;
}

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
    if (!any) {
        std::cerr << NoEditions << std::endl;
    }
    return any ? ExitStatus::AllFound : ExitStatus::SomeNotFound;
}

int ChangesSince(const Stores& stores, const EditionDate& since, bool json) {
    const std::vector<ListEvent> changes =
        Merged(stores, [&since](const EditionStore& store) { return store.Since(since); });
    if (json) {
        Json object = {{"since", DateText(since)}, {"events", Json::array()}};
        for (const ListEvent& event : changes) {
            object["events"].push_back(HistoryAnswers::EventJson(event.Dated, true, *event.Kind));
        }
        std::cout << object.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
    } else {
        for (const ListEvent& event : changes) {
            WriteEventText(std::cout, event);
        }
        std::cout.flush();
    }
    return changes.empty() ? ExitStatus::SomeNotFound : ExitStatus::AllFound;
}

// Adds each file in turn to the store of its list, told by its content; a file that cannot be
// added is reported and the others still are.
int AddFiles(const Stores& stores, const std::vector<std::string>& files, bool json) {
    ExitStatus status;
    for (const std::string& file : files) {
        if (Interruption::Signal() != 0) {
            break;
        }
        Json line = {{"file", file}};
        try {
            const ListKind* kind = nullptr;
            const AddResult result = EditionStore::AddToItsStore(stores.front().Folder(), file, kind);
            line["edition"] = DateText(result.Date);
            line["added"] = result.Added;
            line["records"] = result.Records;
            if (result.Added) {
                std::cerr << file << ": " << kind->Title << "の " << DateText(result.Date) << " 版（" << result.Records
                          << " 件）を追加しました。(added)" << std::endl;
            } else {
                line["kept_as"] = DateText(result.KeptAs);
                std::cerr << file << ": 同じ内容の " << DateText(result.KeptAs)
                          << " 版が既にあるので、飛ばしました。(already kept; skipped)" << std::endl;
            }
            line["list"] = std::string(kind->Folder);
            status.Note(ExitStatus::AllFound);
        } catch (const Exception& error) {
            line["added"] = false;
            line["error"] = error.Message();
            std::cerr << file << ": " << error.Message() << " 追加しませんでした。(not added)" << std::endl;
            status.Note(ExitStatus::Failed);
        }
        if (json) {
            std::cout << line.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
        }
    }
    if (Interruption::Signal() != 0) {
        std::cerr << "中断しました。(interrupted)" << std::endl;
        return Interruption::ExitCode();
    }
    return status.Code();
}

// The one thing asked, or the empty text when the request asks for exactly one.
std::string RequestProblem(const HistoryRequest& request) {
    const int asked = static_cast<int>(!request.Code.empty()) + static_cast<int>(request.Editions) +
                      static_cast<int>(!request.Since.empty()) + static_cast<int>(request.AddSelected);
    if (asked != 1) {
        return "history: CODE、--editions、--since、add のどれか一つを指定してください。"
               "(give one of CODE, --editions, --since or add)";
    }
    if (!request.Code.empty() && !IsCode(request.Code)) {
        return "history: 郵便番号は 7 桁の数字で指定してください（例: 1008798）。(CODE must be 7 digits)";
    }
    if (!request.Since.empty() && !ParseDateText(request.Since)) {
        return "history: --since の日付は YYYY-MM-DD の形で指定してください（例: 2026-01-01）。"
               "(the date must be YYYY-MM-DD)";
    }
    for (const std::string& file : request.Files) {
        if (const std::string problem = InputCheck::Problem(file); !problem.empty()) {
            return "history add: " + problem;
        }
    }
    return {};
}

int RunChecked(const HistoryRequest& request, const DataLocation& location, bool json) {
    const UpdateTarget target = UpdateTarget::For(location);
    Stores stores = BothStores(EditionStore::FolderFor(target));
    if (request.AddSelected) {
        target.Prepare();
        return AddFiles(stores, request.Files, json);
    }
    if (request.Editions) {
        return ListEditions(stores, json);
    }
    if (!request.Since.empty()) {
        return ChangesSince(stores, *ParseDateText(request.Since), json);
    }
    return CodeHistory(stores, request.Code, json);
}

} // namespace

void Add(CLI::App& app, HistoryRequest& request) {
    CLI::App* history = app.add_subcommand(
        "history", "郵便番号の変更の履歴（記録した版の間の追加・廃止・変更）/ what changed for a code and when, "
                   "across the editions kept");
    history->add_option("CODE", request.Code, "7 桁の郵便番号 / 7-digit postal code");
    history->add_flag("--editions", request.Editions, "記録した版と件数 / the editions kept, with counts");
    history->add_option("--since", request.Since, "この日付以降の版のすべての変更 / every change since the date")
        ->type_name("YYYY-MM-DD");
    history->fallthrough();
    history->group("サブコマンド / Subcommands");
    history->set_help_flag("-h,--help", "この説明を表示 / show this help");
    history->callback([&request] { request.Selected = true; });
    CLI::App* add = history->add_subcommand("add", "日本郵便の ZIP（か CSV）を版として記録する（jigyosyo.zip も "
                                                   "ken_all.zip も）/ keep Japan Post's ZIP files (or CSV "
                                                   "files; business or ordinary codes) as editions");
    add->add_option("FILES", request.Files, "ZIP か CSV / ZIP or CSV files")->required();
    add->set_help_flag("-h,--help", "この説明を表示 / show this help");
    add->fallthrough();
    add->callback([&request] { request.AddSelected = true; });
}

bool Selected(const HistoryRequest& request) {
    return request.Selected || request.AddSelected;
}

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
