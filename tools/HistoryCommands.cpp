#include "HistoryCommands.h"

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

// One record's line for text output: the code, the name and the whole address.
std::string RecordText(const std::string& line) {
    const Json record = HistoryAnswers::RecordJson(line);
    return record["code"].get<std::string>() + "\t" + record["name"].get<std::string>() + "\t" +
           record["address"].get<std::string>();
}

void WriteEventText(std::ostream& out, const DatedEvent& event) {
    const std::string head = DateText(event.Edition) + "\t" + std::string(ChangeName(event.Event.Change)) + "\t";
    for (const std::string& line : event.Event.Before) {
        out << head << "before\t" << RecordText(line) << "\n";
    }
    for (const std::string& line : event.Event.After) {
        out << head << "after\t" << RecordText(line) << "\n";
    }
}

int CodeHistory(const EditionStore& store, const std::string& code, bool json) {
    const std::vector<KeptEdition> editions = store.Editions();
    const std::vector<DatedEvent> history = store.History(code);
    if (json) {
        Json object = {{"code", code}, {"editions_known", editions.size()}};
        object["first_edition"] = editions.empty() ? Json(nullptr) : Json(DateText(editions.front().Date));
        object["last_edition"] = editions.empty() ? Json(nullptr) : Json(DateText(editions.back().Date));
        object["events"] = Json::array();
        for (const DatedEvent& event : history) {
            object["events"].push_back(HistoryAnswers::EventJson(event, false));
        }
        std::cout << object.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
    } else {
        for (const DatedEvent& event : history) {
            WriteEventText(std::cout, event);
        }
        std::cout.flush();
    }
    if (editions.empty()) {
        std::cerr << NoEditions << std::endl;
    } else if (history.empty() && !json) {
        std::cerr << DateText(editions.front().Date) << " から " << DateText(editions.back().Date) << " までの "
                  << editions.size() << " 版で、" << code << " の変更は記録されていません。(no change recorded in "
                  << editions.size() << " editions)" << std::endl;
    }
    return history.empty() ? ExitStatus::SomeNotFound : ExitStatus::AllFound;
}

int ListEditions(const EditionStore& store, bool json) {
    const std::vector<KeptEdition> editions = store.Editions();
    Json list = Json::array();
    for (const KeptEdition& edition : editions) {
        if (json) {
            list.push_back({{"edition", DateText(edition.Date)}, {"records", edition.Records}});
        } else {
            std::cout << DateText(edition.Date) << "\t" << edition.Records << "\n";
        }
    }
    if (json) {
        std::cout << Json{{"editions", list}}.dump() << std::endl;
    }
    if (editions.empty()) {
        std::cerr << NoEditions << std::endl;
    }
    return editions.empty() ? ExitStatus::SomeNotFound : ExitStatus::AllFound;
}

int ChangesSince(const EditionStore& store, const EditionDate& since, bool json) {
    const std::vector<DatedEvent> changes = store.Since(since);
    if (json) {
        Json object = {{"since", DateText(since)}, {"events", Json::array()}};
        for (const DatedEvent& event : changes) {
            object["events"].push_back(HistoryAnswers::EventJson(event, true));
        }
        std::cout << object.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
    } else {
        for (const DatedEvent& event : changes) {
            WriteEventText(std::cout, event);
        }
        std::cout.flush();
    }
    return changes.empty() ? ExitStatus::SomeNotFound : ExitStatus::AllFound;
}

// Adds each file in turn; a file that cannot be added is reported and the others still are.
int AddFiles(EditionStore& store, const std::vector<std::string>& files, bool json) {
    ExitStatus status;
    for (const std::string& file : files) {
        if (Interruption::Signal() != 0) {
            break;
        }
        Json line = {{"file", file}};
        try {
            const AddResult result = store.AddFile(file);
            line["edition"] = DateText(result.Date);
            line["added"] = result.Added;
            line["records"] = result.Records;
            if (result.Added) {
                std::cerr << file << ": " << DateText(result.Date) << " 版（" << result.Records
                          << " 件）を追加しました。(added)" << std::endl;
            } else {
                line["kept_as"] = DateText(result.KeptAs);
                std::cerr << file << ": 同じ内容の " << DateText(result.KeptAs)
                          << " 版が既にあるので、飛ばしました。(already kept; skipped)" << std::endl;
            }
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
    EditionStore store(EditionStore::FolderFor(target));
    if (request.AddSelected) {
        target.Prepare();
        return AddFiles(store, request.Files, json);
    }
    if (request.Editions) {
        return ListEditions(store, json);
    }
    if (!request.Since.empty()) {
        return ChangesSince(store, *ParseDateText(request.Since), json);
    }
    return CodeHistory(store, request.Code, json);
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
    CLI::App* add = history->add_subcommand(
        "add", "日本郵便の ZIP（か CSV）を版として記録する / keep Japan Post's ZIP files (or CSV files) as editions");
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
