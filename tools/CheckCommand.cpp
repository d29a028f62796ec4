/*
 * Checks the rows of a customer list and reports the results on standard output or in a file.
 * Check reads the sheet, settles its columns, loads the lists to compare with, and then streams:
 * ListCheck::Each hands over one checked row at a time, which is counted and written at once. The
 * counts give the summary and the exit status. A signal makes the progress callback return false,
 * and the run then ends before the output file is committed. Add only ties the options to the
 * request; Run does the work after parsing.
 */
#include "CheckCommand.h"

#include <array>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <numeric>
#include <unistd.h>

#include "CommandFailure.h"
#include "DataListOutput.h"
#include "ExitStatus.h"
#include "Interruption.h"
#include "editions/EditionStore.h"
#include "listcheck/AddressBookAreaCodes.h"
#include "listcheck/AreaCodeLookup.h"
#include "listcheck/EstablishmentMatcher.h"
#include "listcheck/ListCheck.h"
#include "listcheck/StoreCodeHistory.h"
#include "listupdate/UpdateTarget.h"
#include "platform/Exception.h"
#include "platform/StringList.h"
#include "sheets/AnswerWriter.h"
#include "sheets/Columns.h"
#include "sheets/SheetFile.h"

namespace {

// No value means that no encoding was named, since the option accepts only the two names below;
// the encoding is then left to be detected.
std::optional<SheetFormat::Encoding> EncodingOf(const std::string& name) {
    if (name == "cp932") {
        return SheetFormat::Encoding::CodePage932;
    }
    if (name == "utf-8") {
        return SheetFormat::Encoding::Utf8;
    }
    return std::nullopt;
}

Columns ColumnsOf(const Table& table, const CheckRequest& request) {
    // Naming any one column turns detection off for all three, so with only --code-column given,
    // Named gets an empty name header and no address headers.
    if (!request.NameColumn.empty() || !request.AddressColumns.empty() || !request.CodeColumn.empty()) {
        return Columns::Named(table, request.NameColumn, request.AddressColumns, request.CodeColumn);
    }
    if (const std::optional<Columns> detected = Columns::Detect(table)) {
        return *detected;
    }
    throw Exception("住所の列の見出し（住所、所在地、都道府県など）が見つかりません。--address-columns で見出しを"
                    "指定してください。(no address column found: name it with --address-columns)");
}

nlohmann::ordered_json JsonOf(const ListCheck::CheckedRow& row) {
    const RowAnswer& answer = row.Answer;
    nlohmann::ordered_json candidates = nlohmann::ordered_json::array();
    for (const RowAnswer::Candidate& candidate : answer.Candidates) {
        // A braced list whose entries are all pairs starting with a string becomes a JSON object,
        // here and in the returned row. An entry of another shape would turn the whole into an
        // array.
        candidates.push_back({{"code", candidate.Code},
                              {"code_kind", RowAnswer::KindName(candidate.CodeKind)},
                              {"name", candidate.Name},
                              {"address", candidate.Address}});
    }
    // An empty text becomes null for the row's own codes and kind; the candidates above keep empty
    // texts as "".
    const auto orNull = [](std::string_view text) {
        return text.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(text);
    };
    return {{"row", row.DataRow},
            {"status", RowAnswer::StatusName(answer.RowStatus)},
            {"code", orNull(answer.Code)},
            {"code_kind", orNull(RowAnswer::KindName(answer.CodeKind))},
            {"confidence", answer.Confidence},
            {"reasons", answer.Reasons},
            {"candidates", candidates},
            {"given_code", orNull(answer.GivenCode)}};
}

void WriteAnswer(const ListCheck::CheckedRow& row, bool json) {
    if (json) {
        std::cout << JsonOf(row).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
        return;
    }
    const RowAnswer& answer = row.Answer;
    std::cout << row.DataRow << '\t' << RowAnswer::StatusName(answer.RowStatus) << '\t' << answer.Code << '\t'
              << answer.Confidence << '\t' << answer.JoinedReasons() << '\n';
}

// The rows per status, for a person reading the terminal.
void WriteSummary(const std::array<std::size_t, 6>& counts) {
    std::size_t rows = 0;
    for (const std::size_t count : counts) {
        rows += count;
    }
    std::cerr << rows << " 行を確認しました:";
    // The index is a Status value, so the array's size has to cover the enumeration, and the
    // labels come out in its order.
    for (std::size_t status = 0; status < counts.size(); ++status) {
        std::cerr << " " << RowAnswer::StatusLabel(static_cast<RowAnswer::Status>(status)) << " " << counts[status];
    }
    std::cerr << std::endl;
}

// The output file with the answer columns' headers, or none when the answers go to standard output.
std::unique_ptr<AnswerWriter> OpenOutput(const CheckRequest& request, const SheetFile& file, const Columns& columns) {
    if (request.Output.empty()) {
        return nullptr;
    }
    std::vector<std::size_t> codeColumns;
    if (columns.Code) {
        codeColumns.push_back(*columns.Code);
    }
    // The added columns hold a code too. With 5 columns in the list this number is 6, past the
    // list's own; it has to follow the place of the code among AddedHeaders.
    codeColumns.push_back(file.Rows().ColumnCount() + 1);
    auto output = std::make_unique<AnswerWriter>(file, request.Output.native(), codeColumns, request.Overwrite);
    output->Add(columns.HeaderRow, {ListCheck::AddedHeaders.begin(), ListCheck::AddedHeaders.end()});
    return output;
}

ListCheck::Progress TerminalProgress() {
    // Asked once and captured. Without a terminal no progress is written, so a log does not fill
    // with carriage returns, but the signal is still looked at on each call.
    const bool terminal = isatty(STDERR_FILENO) != 0;
    return [terminal](std::size_t done, std::size_t total) {
        if (terminal) {
            std::cerr << "\r確認中 " << done << " / " << total << " 行" << std::flush;
        }
        return Interruption::Signal() == 0;
    };
}

int Check(const CheckRequest& request, const DataLocation& location, bool json) {
    if (const std::string problem = DataListOutput::Problem(location, request.Output); !problem.empty()) {
        std::cerr << problem << std::endl;
        return ExitStatus::Failed;
    }
    // The sheet and its columns come before the lists, so a wrong header is reported without
    // loading them.
    const SheetFile file = SheetFile::Read(request.Input.native(), {EncodingOf(request.Encoding), request.Sheet});
    const Columns columns = ColumnsOf(file.Rows(), request);
    // Locals are destroyed in reverse order, so the list, the matcher and the history declared
    // from here on outlive the checker built on them.
    StringList lines;
    lines.LoadFromFile(location.ListPath);
    const EstablishmentMatcher establishments(lines);
    const OpenedAreaCodes opened = OpenAreaCodes(location);
    // The problem is only reported and the check goes on. Lookup is dereferenced below, so it must
    // be set even then.
    if (!opened.Problem.empty()) {
        std::cerr << opened.Problem << std::endl;
    }
    const std::unique_ptr<AreaCodeLookup>& areas = opened.Lookup;
    // The editions kept beside the list tell when a gone code went and what replaced it.
    const EditionStore editions(EditionStore::FolderFor(UpdateTarget::For(location)));
    const StoreCodeHistory history(editions);
    ListChecker checker(establishments, *areas, history);
    // Each answer is written as it is made, to standard output or into the output file, so no
    // answer is kept.
    const std::unique_ptr<AnswerWriter> output = OpenOutput(request, file, columns);
    std::array<std::size_t, 6> counts{};
    const bool terminal = isatty(STDERR_FILENO) != 0;
    ListCheck::Each(file.Rows(), columns, checker, TerminalProgress(), [&](const ListCheck::CheckedRow& row) {
        ++counts[static_cast<std::size_t>(row.Answer.RowStatus)];
        if (output) {
            output->Add(row.TableRow, ListCheck::AnswerCells(row.Answer));
        } else {
            WriteAnswer(row, json);
        }
    });
    // Flushed first so that the answers come before the messages below when both streams go to one
    // place.
    std::cout.flush();
    if (terminal) {
        std::cerr << '\n';
    }
    // Stands before Commit and the summary: after an interruption the counts may cover only part
    // of the rows, and the output is not committed.
    if (Interruption::Signal() != 0) {
        std::cerr << "中断しました。(interrupted)" << std::endl;
        return Interruption::ExitCode();
    }
    if (!areas->Available()) {
        std::cerr << "地域の郵便番号の一覧（KEN_ALL.CSV）がないため、事業所以外の行は「不明」になります。"
                     "(no KEN_ALL.CSV: rows without an establishment code stay unknown)"
                  << std::endl;
    }
    if (output) {
        output->Commit();
        WriteSummary(counts);
    }
    // With 10 rows of which 7 are Ok this is 3, which gives SomeNotFound. A list without data rows
    // gives 0 and so AllFound.
    const std::size_t notOk = std::accumulate(counts.begin(), counts.end(), std::size_t{0}) -
                              counts[static_cast<std::size_t>(RowAnswer::Status::Ok)];
    return notOk == 0 ? ExitStatus::AllFound : ExitStatus::SomeNotFound;
}

} // namespace

namespace CheckCommand {

// The options keep references to the request's fields and write into them during parsing, so the
// request has to live at least that long.
void Add(CLI::App& app, CheckRequest& request) {
    CLI::App* check = app.add_subcommand(
        "check", "顧客リスト（CSV・XLSX）の郵便番号を確認する / check the postal codes of a customer list");
    check->group("サブコマンド / Subcommands");
    check->set_help_flag("-h,--help", "この説明を表示 / show this help");
    check->add_option("INPUT", request.Input, "顧客リストのファイル / the customer list (.csv, .xlsx)")->required();
    check
        ->add_option("--output", request.Output,
                     "確認結果の列を加えたファイルを書く（.xlsx または .csv）/ write the checked file")
        ->type_name("OUTPUT");
    check->add_option("--name-column", request.NameColumn, "会社名・氏名の列の見出し / header of the name column")
        ->type_name("H");
    check
        ->add_option("--address-columns", request.AddressColumns,
                     "住所の列の見出し（順に、カンマ区切り）/ headers of the address columns, in order")
        ->type_name("H,...")
        ->delimiter(',');
    check->add_option("--code-column", request.CodeColumn, "郵便番号の列の見出し / header of the postal code column")
        ->type_name("H");
    // The empty description keeps the validator's own list out of the help, where type_name
    // already shows both names.
    check->add_option("--encoding", request.Encoding, "CSV の文字コード（既定は自動判別）/ CSV encoding")
        ->type_name("utf-8|cp932")
        ->check(CLI::IsMember({"utf-8", "cp932"}).description(""));
    check->add_option("--sheet", request.Sheet, "XLSX のシート名（既定は最初のシート）/ worksheet name")
        ->type_name("NAME");
    check->add_flag("--overwrite", request.Overwrite, "入力ファイルへの上書きを許す / allow --output to be INPUT");
    check->callback([&request] { request.Selected = true; });
}

int Run(const CheckRequest& request, const std::string& problem, const DataLocation& location, bool json) {
    if (!problem.empty()) {
        std::cerr << problem << std::endl;
        return ExitStatus::Failed;
    }
    // Exceptions from Check, such as the one ColumnsOf throws when it finds no address column, end
    // up in RunReportingFailure.
    return RunReportingFailure([&] { return Check(request, location, json); });
}

} // namespace CheckCommand
