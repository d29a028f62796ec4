/*
 * Defines the two address subcommands and runs the chosen one. Add() binds the options to the
 * caller's AddressRequest, which parsing then fills. Selected() tells whether either subcommand
 * was used, Problem() checks the input, and Run() queries the list, prints the answer and returns
 * the exit code.
 */
#include "AddressCommands.h"

#include <iostream>

#include "AddressAnswers.h"
#include "AnswerWriter.h"
#include "ClosedOutput.h"
#include "CommandFailure.h"
#include "ExitStatus.h"
#include "InputCheck.h"
#include "JoinedWords.h"

namespace AddressCommands {
namespace {

int Answered(const Answer& answer, bool json) {
    AnswerWriter writer(std::cout, json ? AnswerWriter::Format::Json : AnswerWriter::Format::Text,
                        AnswerWriter::Layout::ItemPerLine);
    writer.Write(answer);
    // Checked after writing, since a failed write shows only in the stream state. A reader that
    // has gone gets its own exit code and no message.
    if (!std::cout.good()) {
        if (ClosedOutput::ReaderGone()) {
            return ClosedOutput::ExitCode();
        }
        std::cerr << "標準出力に書き込めません。(cannot write to standard output)" << std::endl;
        return ExitStatus::Failed;
    }
    // With JSON the message is left out, but the exit status below still records that nothing was
    // found.
    if (!answer.Found && !json) {
        std::cerr << "該当するデータが見つかりませんでした！ (nothing found)" << std::endl;
    }
    ExitStatus status;
    status.NoteAnswer(answer.Found);
    return status.Code();
}

} // namespace

// The options and callbacks keep references to the request, so it must outlive the parsing of app.
void Add(CLI::App& app, AddressRequest& request) {
    CLI::App* area = app.add_subcommand("area", "郵便番号の地域（都道府県・市区町村・町域をタブ区切り）/ every "
                                                "place of an ordinary postal code (prefecture, city, town area)");
    area->add_option("CODE", request.Code, "7 桁の郵便番号 / 7-digit postal code")->required();
    area->callback([&request] { request.Command = "area"; });
    CLI::App* address =
        app.add_subcommand("address", "住所の郵便番号（最も確かなものから。郵便番号、都道府県、市区町村、町域、確度）/ "
                                      "the postal code of an address, best first (code, prefecture, city, town "
                                      "area, confidence)");
    address
        ->add_option("TEXT", request.Words,
                     "住所（空白で区切られていても可）/ the address, words may be "
                     "separated by blanks")
        ->required();
    address->callback([&request] { request.Command = "address"; });
    for (CLI::App* subcommand : {area, address}) {
        subcommand->group("サブコマンド / Subcommands");
        subcommand->set_help_flag("-h,--help", "この説明を表示 / show this help");
    }
}

bool Selected(const AddressRequest& request) {
    return !request.Command.empty();
}

std::string Problem(const AddressRequest& request) {
    // Runs whichever subcommand was chosen; for address, parsing has not set the code.
    if (std::string problem = InputCheck::Problem(request.Code); !problem.empty()) {
        return "CODE: " + problem;
    }
    // Each word is checked before Run() joins them, and the first problem found is returned.
    for (const std::string& word : request.Words) {
        if (std::string problem = InputCheck::Problem(word); !problem.empty()) {
            return "TEXT: " + problem;
        }
    }
    return {};
}

int Run(const AddressRequest& request, const DataLocation& location, bool json) {
    // The query runs inside the lambda, so an exception from opening the list reaches
    // RunReportingFailure. Any command other than "area", even an empty one, is treated as an
    // address, so Selected() should be true before this call.
    return RunReportingFailure([&] {
        AddressAnswers answers(location);
        return Answered(
            request.Command == "area" ? answers.Area(request.Code) : answers.Address(JoinedWords(request.Words)), json);
    });
}

} // namespace AddressCommands
