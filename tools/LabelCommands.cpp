#include "LabelCommands.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "BarcodeAnswers.h"
#include "DataListOutput.h"
#include "Interruption.h"
#include "LabelCodeLookup.h"
#include "labels/BarcodeGeometry.h"
#include "labels/LabelLayout.h"
#include "labels/LabelRecord.h"
#include "labels/LabelRowText.h"
#include "labels/LabelSheetRows.h"
#include "listcheck/ListCheck.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/PostalCode.h"
#include "search/TextFolding.h"
#include "sheets/SheetFile.h"

extern char** environ;

namespace {

const char* const HelperName = "miltea-labels";

// The rows of the list, CSV (UTF-8 or code page 932) or XLSX, with their columns from the header.
bool ReadRows(const std::string& path, std::vector<LabelRecord>& labels, std::string& problem) {
    try {
        labels = LabelSheetRows(SheetFile::Read(path, {}).Rows(), ListCheck::AddedHeaders[1]);
        return true;
    } catch (const EFOpenError&) {
        problem = "「" + path + "」を開けません。ファイル名と読み取りの権限を確かめてください。(cannot open the input)";
    } catch (const Exception& error) {
        problem = error.Message() + " (" + path + ")";
    }
    return false;
}

// Starts the helper with its standard input on the pipe's reading end, with the default actions
// for the signals that end it and none blocked. Its process id, or -1.
pid_t StartHelper(const std::vector<std::string>& arguments, int input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signalNumber : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&defaults, signalNumber);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned == 0 ? pid : -1;
}

// Writes the lines to the helper in large writes, until the tool is interrupted or the helper stops
// reading.
void SendLines(int output, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text.append(line).push_back('\n');
    }
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t n = write(output, text.data() + written, text.size() - written);
        if (Interruption::Signal() != 0 || (n < 0 && errno != EINTR) || n == 0) {
            return;
        }
        written += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
}

// The helper is told to stop, once, when the tool is interrupted.
void PassOnInterruption(pid_t helper, bool& passed) {
    if (!passed && Interruption::Signal() != 0) {
        kill(helper, SIGTERM);
        passed = true;
    }
}

// Waits for the helper's end. The signals that interrupt the tool are let in only while it waits
// (ppoll on the process's descriptor), so one that comes at any moment is passed on to the helper,
// which then stops and leaves the output as it was. Its status as the shell gives it.
int WaitForHelper(pid_t helper) {
    sigset_t ending;
    sigset_t previous;
    sigemptyset(&ending);
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&ending, signalNumber);
    }
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    bool passed = false;
    const int process = static_cast<int>(syscall(SYS_pidfd_open, helper, 0));
    for (pollfd ended{process, POLLIN, 0}; process >= 0;) {
        PassOnInterruption(helper, passed);
        if (ppoll(&ended, 1, nullptr, &previous) != -1 || errno != EINTR) {
            break;
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (process >= 0) {
        close(process);
    }
    int waitStatus = 0;
    while (waitpid(helper, &waitStatus, 0) < 0 && errno == EINTR) {
        PassOnInterruption(helper, passed);
    }
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// Runs the helper with the arguments and writes the lines to its standard input. Its exit status,
// or -1 when it could not be started.
int RunHelper(std::vector<std::string> arguments, const std::vector<std::string>& lines) {
    arguments.insert(arguments.end(), {"--parent", std::to_string(getpid()), "--count", std::to_string(lines.size())});
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t helper = StartHelper(arguments, pipeEnds[0]);
    close(pipeEnds[0]);
    if (helper < 0) {
        close(pipeEnds[1]);
        return -1;
    }
    SendLines(pipeEnds[1], lines);
    close(pipeEnds[1]);
    return WaitForHelper(helper);
}

const char* const NotPlaced = "住所から番号を決められません";
const char* const NotSure = "住所から調べた番号が確かではありません（確かめてください）";
const char* const TooNarrow = "ラベルの幅が狭く、バーコードが入りません";

// The barcode of a label. A row without a code of seven digits gets the one the list check would
// give it, printed on the label, and a barcode only when that code is sure.
CustomerBarcode LabelBarcode(LookupSession& session, LabelCodeLookup& lookup, LabelRecord& label, bool& lookedUp) {
    if (!PostalCode::SevenDigits(label.Code).empty()) {
        return BarcodeAnswers::Make(session, label.Code, label.Address);
    }
    const LabelCodeLookup::Found found = lookup.Find(label.Name, label.Address);
    lookedUp = !found.Code.empty();
    if (!lookedUp) {
        return CustomerBarcode{{}, {}, {}, NotPlaced, {}};
    }
    label.Code = found.Code;
    if (!found.Sure) {
        return CustomerBarcode{found.Code, {}, {}, NotSure, {}};
    }
    return BarcodeAnswers::Make(session, found.Code, label.Address);
}

// How many labels have no barcode for each reason, in the order the reasons were first met.
class MissingBarcodes {
public:
    void Add(const std::string& reason) {
        for (auto& [known, count] : counts_) {
            if (known == reason) {
                ++count;
                return;
            }
        }
        counts_.emplace_back(reason, 1);
    }
    bool Empty() const { return counts_.empty(); }
    // One line per reason: 「12 件はバーコードなし: 住所から番号を決められません」.
    void Write(std::ostream& out) const {
        for (const auto& [reason, count] : counts_) {
            out << count << " 件はバーコードなし: " << reason << " (" << count << " without a barcode)\n";
        }
    }

private:
    std::vector<std::pair<std::string, std::size_t>> counts_;
};

// Gives each label its barcode (or the reason it has none) and its line for the helper; false
// when interrupted.
bool PrepareLabels(LookupSession& session, LabelCodeLookup& lookup, std::vector<LabelRecord>& labels, bool barcodeFits,
                   std::vector<std::string>& lines, MissingBarcodes& missing, std::size_t& lookedUp) {
    TextFolding folding;
    for (LabelRecord& label : labels) {
        if (Interruption::Signal() != 0) {
            return false;
        }
        bool found = false;
        label.Barcode = LabelBarcode(session, lookup, label, found);
        lookedUp += found ? 1 : 0;
        // A barcode without an address split is an establishment's own code: the list knows the addressee.
        const bool establishmentCode = !label.Barcode.Symbols.empty() && !label.Barcode.Split;
        label.Organisation = establishmentCode || folding.HoldsLegalForm(label.Name);
        if (label.Barcode.Symbols.empty()) {
            missing.Add(label.Barcode.Reason);
        } else if (!barcodeFits) {
            missing.Add(TooNarrow);
        }
        lines.push_back(LabelRowLine(label));
    }
    return true;
}

// Why the output cannot be written, checked before any label is made: it is the list read
// (however its path is written), or something that is no regular file stands at its name.
std::string OutputProblem(const LabelsRequest& request) {
    if (FileSystem::SameFile(request.Output, request.Input)) {
        return "--output: 読み込む住所録と同じファイルです。別の名前を指定してください。(the output is the input)";
    }
    try {
        FileSystem::CheckReplaceable(request.Output);
    } catch (const Exception& error) {
        return "--output: " + error.Message();
    }
    return {};
}

} // namespace

namespace LabelCommands {

void Add(CLI::App& app, LabelsRequest& request, std::function<void()> selected) {
    CLI::App* labels = app.add_subcommand(
        "labels", "宛名ラベルの PDF を作る（カスタマバーコード付き）/ make a PDF of address labels with barcodes");
    labels
        ->add_option("INPUT", request.Input,
                     "住所録（CSV か Excel の .xlsx）。check の結果の「郵便番号（確認後）」の列があればその番号を使い、"
                     "番号のない行は住所と名前から調べる / address list (CSV or .xlsx); a checked list's "
                     "郵便番号（確認後） column is used, rows without a code are looked up")
        ->required();
    labels->add_option("--output", request.Output, "書き出す PDF / the PDF to write")->required()->type_name("OUT.pdf");
    std::string layouts;
    for (const LabelLayout& layout : LabelLayouts()) {
        layouts.append(layouts.empty() ? "" : ", ").append(layout.Name);
    }
    labels->add_option("--layout", request.Layout, "用紙 / sheet: " + layouts + "（既定 / default a4-12）")
        ->type_name("NAME");
    labels
        ->add_option("--honorific", request.Honorific,
                     "敬称 / honorific: auto（会社・団体は御中、個人は様 / 御中 for companies and organisations, "
                     "様 for people）, 御中, 様, none（既定 / default auto）")
        ->type_name("auto|御中|様|none");
    labels->add_option("--start", request.Start, "1 枚目で最初に使うラベルの位置 / first free label on the first sheet")
        ->type_name("N");
    labels->callback(std::move(selected));
}

std::string Problem(const LabelsRequest& request) {
    const LabelLayout* layout = FindLabelLayout(request.Layout);
    if (layout == nullptr) {
        return "--layout: 「" + request.Layout +
               "」という用紙はありません。--help の一覧から選んでください。(unknown layout)";
    }
    Honorific honorific = Honorific::None;
    if (!ParseHonorific(request.Honorific, honorific)) {
        return "--honorific: auto、御中、様、none のどれかを指定してください。(use auto, 御中, 様 or none)";
    }
    if (request.Start < 1 || request.Start > layout->LabelsPerSheet()) {
        return "--start: 1 から " + std::to_string(layout->LabelsPerSheet()) +
               " までの位置を指定してください。(the start is outside the sheet)";
    }
    if (request.Output.empty()) {
        return "--output: ファイル名が空です。(the output name is empty)";
    }
    return OutputProblem(request);
}

void Run(LookupSession& session, const LabelsRequest& request, ExitStatus& status) {
    std::vector<LabelRecord> labels;
    std::string problem = DataListOutput::Problem(session.Where(), request.Output);
    if (!problem.empty() || !ReadRows(request.Input, labels, problem)) {
        std::cerr << problem << std::endl;
        status.Note(ExitStatus::Failed);
        return;
    }
    const LabelLayout& layout = *FindLabelLayout(request.Layout);
    const bool barcodeFits = FitBarcode(layout.LabelWidth - 2 * LabelPaddingX).has_value();
    if (!barcodeFits) {
        std::cerr << "用紙 " << request.Layout
                  << " のラベルは幅が狭く、バーコードが入りません。バーコードを付けるには幅の広い用紙を選んでください。"
                     "(the labels of this sheet are too narrow for the barcode)"
                  << std::endl;
    }
    std::vector<std::string> lines;
    MissingBarcodes missing;
    std::size_t lookedUp = 0;
    LabelCodeLookup lookup(session.Where());
    if (!PrepareLabels(session, lookup, labels, barcodeFits, lines, missing, lookedUp)) {
        return;
    }
    const std::string helper = FileSystem::ExecutableDir() + "/" + HelperName;
    const int helperStatus = RunHelper({helper, "--output", request.Output, "--layout", request.Layout, "--honorific",
                                        request.Honorific, "--start", std::to_string(request.Start)},
                                       lines);
    if (helperStatus == -1) {
        std::cerr << "ラベルを描くプログラム " << helper
                  << " を起動できません。ミルテアを入れ直してください。(cannot start the label helper)" << std::endl;
        status.Note(ExitStatus::Failed);
        return;
    }
    // Interrupted, the helper has left the output as it was; the tool says it was interrupted.
    if (helperStatus != 0 || Interruption::Signal() != 0) {
        status.Note(ExitStatus::Failed);
        return;
    }
    std::cerr << labels.size() << " 枚のラベルを " << request.Output << " に書き出しました。(" << labels.size()
              << " labels written)" << std::endl;
    if (lookedUp != 0) {
        std::cerr << lookedUp << " 件の郵便番号を住所と名前から調べました。(" << lookedUp << " codes looked up)\n";
    }
    missing.Write(std::cerr);
    if (const std::string limits = lookup.Limits(); !limits.empty()) {
        std::cerr << limits << std::endl;
    }
    status.NoteAnswer(missing.Empty());
}

} // namespace LabelCommands
