#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "ExitStatus.h"
#include "LookupSession.h"

// What `labels` is asked: the list of addresses, the PDF to write and how to lay it out.
struct LabelsRequest {
    std::string Input;
    std::string Output;
    std::string Layout = "a4-12";
    std::string Honorific = "auto";
    int Start = 1;
};

// The `labels` subcommand: reads the rows of a list, gives each its customer barcode (or the reason
// it has none) and has the helper program miltea-labels, which lives beside this one, draw them into
// a PDF, so this tool itself never loads Qt. The rows go to the helper on its standard input. The
// helper ends with the tool, and an interruption passed on to it leaves the output as it was.
namespace LabelCommands {

void Add(CLI::App& app, LabelsRequest& request, std::function<void()> selected);
// The first problem of the request (Japanese and English), or the empty text: the output may be
// neither the list read nor something that is no regular file.
std::string Problem(const LabelsRequest& request);
void Run(LookupSession& session, const LabelsRequest& request, ExitStatus& status);

} // namespace LabelCommands
