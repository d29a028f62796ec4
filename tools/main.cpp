// miltea-lookup: the command-line tool on the data store of ミルテア.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "AddressCommands.h"
#include "AnswerWriter.h"
#include "BarcodeAnswers.h"
#include "BatchRunner.h"
#include "CheckCommand.h"
#include "ClosedOutput.h"
#include "CommandFailure.h"
#include "DataErrorRecorder.h"
#include "ExitStatus.h"
#include "GoneAnswers.h"
#include "HistoryCommands.h"
#include "InputCheck.h"
#include "Interruption.h"
#include "JoinedWords.h"
#include "LabelCommands.h"
#include "ListUpdateCommands.h"
#include "LookupSession.h"
#include "SearchAnswers.h"
#include "StandardInput.h"
#include "VersionText.h"
#include "addresses/AddressListError.h"
#include "datastore/AddressListLocation.h"
#include "platform/Exception.h"
#include "platform/PostalCode.h"
#include "platform/FileSystem.h"

namespace {

// What the command line asks for.
struct ToolRequest {
    std::string Command;
    std::string Prefecture;
    std::string City;
    std::string Place;
    std::string Code;
    std::string Address;
    std::vector<std::string> Words;
    std::size_t Limit = 0;
    std::string Dir;
    bool DirGiven = false;
    bool Json = false;
    LabelsRequest Labels;
    std::string Kind = "all";
    bool Gone = false;
    bool Version = false;
};

// The first two lines of the help; the manual pages and the package's description take them and
// the commands' lines from the help (packaging/ManPages.cmake).
const char* const Description =
    "ミルテア: 日本郵便の郵便番号（住所の KEN_ALL.CSV、事業所の個別番号の JIGYOSYO.CSV）を引き、住所から番号を探し、"
    "顧客リストの番号を確かめ、宛名ラベルとカスタマバーコードを作り、一覧を更新して版ごとの変更を記録するコマンドライン"
    "ツール\n"
    "Miltea: looks up Japan Post's postal codes of addresses (KEN_ALL.CSV) and of business establishments "
    "(JIGYOSYO.CSV), finds the code of an address, checks the codes of a customer list, makes address labels with "
    "customer barcodes, and updates the lists, keeping what changed in each edition\n";

const char* const Footer =
    "データ: <フォルダ>/data/JIGYOSYO.CSV（フォルダは --dir、既定は実行ファイルのフォルダ）。作業用の\n"
    "  <フォルダ>/data/prefectures は起動時に作られ、終了時に削除されます。data に書き込めないときは作業用\n"
    "  フォルダが ~/.cache/miltea/prefectures になり、--dir がなければ ~/.local/share/miltea/JIGYOSYO.CSV\n"
    "  があればそれを読みます。\n"
    "  Data: <folder>/data/JIGYOSYO.CSV (folder from --dir, by default the executable's folder). The cache\n"
    "  folder <folder>/data/prefectures is made at start and removed at the end. Where data cannot be\n"
    "  written, the cache folder is ~/.cache/miltea/prefectures and, without --dir, the list is\n"
    "  ~/.local/share/miltea/JIGYOSYO.CSV when it exists.\n"
    "batch: 標準入力の 1 行に 1 操作、項目はタブ区切り / one operation per line of standard input, tab-separated:\n"
    "  cities<TAB>都道府県   places<TAB>市区町村   find<TAB>市区町村<TAB>事業所   code<TAB>郵便番号\n"
    "  search<TAB>語句（空白区切り / words separated by blanks）\n"
    "  history<TAB>郵便番号（記録した版の間の変更 / changes across the editions kept）\n"
    "  barcode<TAB>郵便番号<TAB>住所（カスタマバーコード / customer barcode）\n"
    "  area<TAB>郵便番号   address<TAB>住所（KEN_ALL.CSV か utf_ken_all.csv を data に置いたとき / with\n"
    "  Japan Post's KEN_ALL.CSV or utf_ken_all.csv in data）\n"
    "  テキスト出力は 1 行に 1 回答（結果はタブ区切り）/ text output is one line per answer, items tab-separated.\n"
    "終了ステータス / exit status: 0 すべて見つかった / all found; 1 見つからないものがあった / something not\n"
    "  found; 2 データのエラーか不正な入力 / a data error or invalid input; 128+N シグナル N で中断 / signal N\n"
    "  (141: 出力先のパイプが閉じられた / the output pipe was closed).\n";

// The empty text when the value is a whole number of 1 or more, else what is wrong with it.
std::string WholeNumberProblem(const std::string& value) {
    const bool valid = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos &&
                       value.find_first_not_of('0') != std::string::npos;
    return valid ? std::string() : "1 以上の整数を指定してください。(N must be a whole number of 1 or more)";
}

void AddSearch(CLI::App& app, ToolRequest& request) {
    CLI::App* search = app.add_subcommand(
        "search", "事業所名・読み・住所・郵便番号で探す（郵便番号、事業所名、住所、取扱局をタブ区切り）/ find "
                  "establishments by name, reading, address or code (code, name, address, handling office)");
    search->add_option("--pref", request.Prefecture, "都道府県で絞り込む / only in this prefecture")->type_name("PREF");
    search->add_option("--limit", request.Limit, "最大件数 / at most N results")
        ->type_name("N")
        ->check(CLI::Validator(WholeNumberProblem, ""));
    search
        ->add_option("--kind", request.Kind,
                     "all: 事業所と地域（KEN_ALL.CSV があるとき）/ both lists; office: 事業所・私書箱だけ / "
                     "establishments only; area: 地域だけ / ordinary places only")
        ->type_name("all|office|area")
        // The type name already lists the choices; the validator's own list would repeat them.
        ->check(CLI::IsMember({"all", "office", "area"}).description(""));
    search->add_option("WORDS", request.Words, "語句（すべてを含むものを探す）/ words, all of which must match")
        ->required();
    search->add_flag("--gone", request.Gone,
                     "記録した版にあって今のデータにない（廃止された）事業所も、最後の版の番号と日付で示す / also "
                     "establishments gone from the list, with their last code and the last edition they were in");
    search->callback([&request] { request.Command = "search"; });
}

void AddSubcommands(CLI::App& app, ToolRequest& request) {
    const auto select = [&request](const char* name) { return [&request, name] { request.Command = name; }; };
    app.add_subcommand("prefectures", "都道府県の一覧 / list the prefectures")->callback(select("prefectures"));
    CLI::App* cities = app.add_subcommand("cities", "都道府県の市区町村 / list the cities of a prefecture");
    cities->add_option("PREF", request.Prefecture, "都道府県 / prefecture")->required();
    cities->callback(select("cities"));
    CLI::App* places = app.add_subcommand("places", "市区町村の事業所 / list the place entries of a city");
    places->add_option("PREF", request.Prefecture, "都道府県 / prefecture")->required();
    places->add_option("CITY", request.City, "市区町村 / city")->required();
    places->callback(select("places"));
    CLI::App* find = app.add_subcommand("find", "事業所の郵便番号 / the postal code(s) of one place entry");
    find->add_option("PREF", request.Prefecture, "都道府県 / prefecture")->required();
    find->add_option("CITY", request.City, "市区町村 / city")->required();
    find->add_option("PLACE", request.Place, "町域・番地・全角空白・事業所名 / place entry")->required();
    find->callback(select("find"));
    CLI::App* code = app.add_subcommand("code", "郵便番号の事業所（都道府県・市区町村・事業所をタブ区切り）/ "
                                                "establishments with a postal code (prefecture, city, place)");
    code->add_option("CODE", request.Code, "7 桁の郵便番号 / 7-digit postal code")->required();
    code->callback(select("code"));
    AddSearch(app, request);
    CLI::App* barcode = app.add_subcommand(
        "barcode", "カスタマバーコード（記号を空白区切り）/ the customer barcode of a code and address (symbols)");
    barcode->add_option("CODE", request.Code, "7 桁の郵便番号 / 7-digit postal code")->required();
    barcode->add_option("ADDRESS", request.Address, "住所（町域以降の番地を含む）/ address with its street number");
    barcode->callback(select("barcode"));
    LabelCommands::Add(app, request.Labels, select("labels"));
    app.add_subcommand("batch", "標準入力の操作に順に答える / answer the operations on standard input")
        ->callback(select("batch"));
}

void DescribeTool(CLI::App& app, ToolRequest& request, ListUpdateRequest& listRequest) {
    app.footer(Footer);
    app.get_formatter()->label("Usage", "使い方 / Usage");
    app.get_formatter()->label("OPTIONS", "オプション / OPTIONS");
    app.get_formatter()->label("SUBCOMMAND", "サブコマンド / SUBCOMMAND");
    app.get_formatter()->label("REQUIRED", "必須 / REQUIRED");
    app.get_formatter()->label("Positionals", "引数 / Positionals");
    app.option_defaults()->group("オプション / Options");
    app.set_help_flag("-h,--help", "この説明を表示 / show this help");
    app.add_option("--dir", request.Dir, "data/JIGYOSYO.CSV を置いたフォルダ / folder that holds data/JIGYOSYO.CSV")
        ->type_name("DIR")
        ->each([&request](const std::string&) { request.DirGiven = true; });
    app.add_flag("--json", request.Json, "1 回答 1 行の JSON で出力 / write one JSON object per answer");
    app.add_flag("--version", request.Version,
                 "版と使っている一覧の版を表示 / show the version and the editions of the lists in use");
    app.require_subcommand(1);
    app.fallthrough();
    AddSubcommands(app, request);
    ListUpdateCommands::Add(app, listRequest);
    for (CLI::App* subcommand : app.get_subcommands({})) {
        subcommand->group("サブコマンド / Subcommands");
        subcommand->set_help_flag("-h,--help", "この説明を表示 / show this help");
    }
}

std::string UnknownSubcommand(const std::string& name) {
    return "不明なサブコマンド「" + name +
           "」です。prefectures, cities, places, find, code, search, area, address, barcode, labels, check, history, "
           "batch, update, diff のどれかを使ってください。(unknown subcommand \"" +
           name +
           "\": use prefectures, cities, places, find, code, search, area, address, barcode, labels, check, history, "
           "batch, update or diff; see --help)";
}

// The code typed on the command line as seven ASCII digits, or empty. Written as people write it
// (〒100-8001, full-width digits), but never padded: six typed digits are a mistake, not a
// spreadsheet's number.
std::string TypedCode(const std::string& written) {
    std::size_t typedDigits = 0;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const bool ascii = written[i] >= '0' && written[i] <= '9';
        const bool wide = i + 2 < written.size() && written.compare(i, 2, "\xEF\xBC") == 0 &&
                          static_cast<unsigned char>(written[i + 2]) >= 0x90 &&
                          static_cast<unsigned char>(written[i + 2]) <= 0x99;
        typedDigits += (ascii || wide) ? 1 : 0;
    }
    return typedDigits == 7 ? PostalCode::SevenDigits(written) : std::string();
}

// The first problem among the texts the request hands to the data store, or the empty text.
std::string RequestProblem(const ToolRequest& request) {
    if (request.DirGiven && request.Dir.empty()) {
        return "--dir: フォルダ名が空です。(the folder name is empty)";
    }
    const std::vector<std::pair<const char*, const std::string*>> texts{
        {"--dir", &request.Dir},   {"PREF", &request.Prefecture}, {"CITY", &request.City},
        {"PLACE", &request.Place}, {"CODE", &request.Code},       {"ADDRESS", &request.Address}};
    for (const auto& [name, text] : texts) {
        const std::string problem = InputCheck::Problem(*text);
        if (!problem.empty()) {
            return std::string(name) + ": " + problem;
        }
    }
    if (request.Command == "code" && TypedCode(request.Code).empty()) {
        return "CODE: 郵便番号は 7 桁の数字です（例: 1000001）。(a postal code has seven digits, e.g. 1000001)";
    }
    if (request.Command == "labels") {
        if (std::string problem = LabelCommands::Problem(request.Labels); !problem.empty()) {
            return problem;
        }
    }
    for (const std::string& word : request.Words) {
        if (const std::string problem = InputCheck::Problem(word); !problem.empty()) {
            return "WORDS: " + problem;
        }
    }
    return {};
}

std::string AppDir(const ToolRequest& request) {
    return request.DirGiven ? request.Dir : SearchProgram::DefaultAppDir();
}

// A folder named with --dir always gives its own list; the program's folder may give the user's.
DataLocation Location(const ToolRequest& request) {
    return request.DirGiven ? DataLocation::ForNamedFolder(request.Dir)
                            : DataLocation::ForProgramFolder(FileSystem::ExecutableDir());
}

Answer AskOnce(LookupSession& session, const ToolRequest& request) {
    if (request.Command == "cities") {
        return session.Cities(request.Prefecture);
    }
    if (request.Command == "places") {
        return session.Places(request.Prefecture, request.City);
    }
    if (request.Command == "find") {
        return session.Find(request.Prefecture, request.City, request.Place);
    }
    if (request.Command == "code") {
        return session.Code(TypedCode(request.Code));
    }
    return session.Prefectures();
}

void WriteOneAnswer(const Answer& answer, const ToolRequest& request, ExitStatus& status) {
    const auto format = request.Json ? AnswerWriter::Format::Json : AnswerWriter::Format::Text;
    AnswerWriter writer(std::cout, format, AnswerWriter::Layout::ItemPerLine);
    writer.Write(answer);
    status.NoteAnswer(answer.Found);
    if (!answer.Found && !request.Json) {
        std::cerr << (answer.WhyNothing.empty() ? "該当するデータが見つかりませんでした！ (nothing found)"
                                                : answer.WhyNothing)
                  << std::endl;
    }
}

// The barcode's symbols, or its JSON object; the reason on standard error where there is none.
void RunBarcode(LookupSession& session, const ToolRequest& request, ExitStatus& status) {
    const CustomerBarcode barcode = BarcodeAnswers::Make(session, request.Code, request.Address);
    if (request.Json) {
        std::cout << BarcodeAnswers::Json(barcode, request.Code) << std::endl;
    } else if (!barcode.Symbols.empty()) {
        AnswerWriter(std::cout, AnswerWriter::Format::Text, AnswerWriter::Layout::ItemPerLine)
            .Write(BarcodeAnswers::ToAnswer(barcode, request.Code, request.Address));
        if (const std::string note = BarcodeAnswers::SplitNote(barcode); !note.empty()) {
            std::cerr << note << std::endl;
        }
    } else {
        std::cerr << barcode.Reason << std::endl;
    }
    status.NoteAnswer(!barcode.Symbols.empty());
}

void RunCommand(LookupSession& session, const ToolRequest& request, ExitStatus& status) {
    const auto format = request.Json ? AnswerWriter::Format::Json : AnswerWriter::Format::Text;
    if (request.Command == "batch") {
        // std::cin stays synchronised with stdio on purpose: its reads then return when a signal
        // arrives, where the unsynchronised stream would retry them and keep waiting for input.
        // Into a file or a pipe the answers go in large writes, flushed whenever the input would
        // wait, so a caller that waits for each answer still gets it at once; a terminal gets
        // each as it is made.
        const bool terminal = ::isatty(STDOUT_FILENO) == 1;
        if (!terminal) {
            std::setvbuf(stdout, nullptr, _IOFBF, std::size_t{1} << 16);
        }
        std::cin.tie(nullptr);
        AnswerWriter writer(std::cout, format, AnswerWriter::Layout::AnswerPerLine,
                            terminal ? AnswerWriter::Flushing::EachAnswer : AnswerWriter::Flushing::WhenAsked);
        BatchRunner(session, writer, std::cerr, StandardInput::WouldWait).Run(std::cin, status);
        return;
    }
    if (request.Command == "barcode") {
        RunBarcode(session, request, status);
        return;
    }
    if (request.Command == "labels") {
        LabelCommands::Run(session, request.Labels, status);
        return;
    }
    WriteOneAnswer(AskOnce(session, request), request, status);
}

SearchKind KindOf(const ToolRequest& request) {
    return request.Kind == "office" ? SearchKind::Office : request.Kind == "area" ? SearchKind::Area : SearchKind::All;
}

// The list of ordinary places through its index kept on disk, where there is one that can be
// read: without it the search answers from the establishments alone.
std::unique_ptr<AddressBook> AddressBookIfPresent(const DataLocation& location) {
    const std::string list = AddressListPath(location);
    if (list.empty()) {
        return nullptr;
    }
    try {
        return std::make_unique<AddressBook>(AddressBook::Open(list, AddressIndexFolder(location)));
    } catch (const Exception&) {
        return nullptr;
    }
}

// The establishments gone from the list, from the editions kept beside it; a store that cannot be
// read is said and the search answers without them.
void AppendGone(Answer& answer, const ToolRequest& request, const StringList& lines) {
    try {
        const EditionStore store(EditionStore::FolderFor(UpdateTarget::For(Location(request))));
        GoneAnswers::Append(answer, store, lines, JoinedWords(request.Words), request.Prefecture, request.Limit);
    } catch (const Exception& error) {
        std::cerr << error.Message() << "\n(the gone establishments could not be searched)" << std::endl;
    }
}

// One search needs only the loaded list, not the prefecture files a session splits it into, and
// only the search data of the records that may match it.
// Returns whether the list could not be loaded.
bool RunOneSearch(const ToolRequest& request, ExitStatus& status) {
    DataErrorRecorder recorder;
    const SearchProgram program(recorder, AppDir(request), Location(request));
    if (!recorder.Happened() && Interruption::Signal() == 0) {
        const SearchKind kind = KindOf(request);
        const std::unique_ptr<AddressBook> book =
            kind == SearchKind::Office ? nullptr : AddressBookIfPresent(Location(request));
        Answer answer = SearchAnswers::SearchOnce(program.GetSourceLines(), book.get(), JoinedWords(request.Words),
                                                  request.Prefecture, request.Limit, kind);
        if (request.Gone && kind != SearchKind::Area) {
            AppendGone(answer, request, program.GetSourceLines());
        }
        WriteOneAnswer(answer, request, status);
    }
    return recorder.Happened();
}

// The session lives only inside this function, so its destructor removes the cache folder on
// every way out, an escaping exception included.
int RunWithSession(const ToolRequest& request) {
    ExitStatus status;
    bool dataError = false;
    if (request.Command == "search") {
        dataError = RunOneSearch(request, status);
    } else {
        LookupSession session(AppDir(request), Location(request));
        // A batch loads the business list at its first line that needs it.
        if (request.Command != "batch") {
            session.LoadBusinessList();
        }
        if (!session.DataErrorHappened() && Interruption::Signal() == 0) {
            RunCommand(session, request, status);
        }
        dataError = session.DataErrorHappened();
    }
    if (Interruption::Signal() != 0) {
        std::cerr << "中断しました。(interrupted)" << std::endl;
        return Interruption::ExitCode();
    }
    if (!std::cout.good() && ClosedOutput::ReaderGone()) {
        return ClosedOutput::ExitCode();
    }
    if (!std::cout.good()) {
        std::cerr << "標準出力に書き込めません。(cannot write to standard output)" << std::endl;
        status.Note(ExitStatus::Failed);
    }
    if (dataError) {
        status.Note(ExitStatus::Failed);
    }
    return status.Code();
}

int Run(const ToolRequest& request, const ListUpdateRequest& listRequest, const AddressRequest& addressRequest) {
    if (const std::string problem = RequestProblem(request); !problem.empty()) {
        std::cerr << problem << std::endl;
        return ExitStatus::Failed;
    }
    if (const std::string problem = AddressCommands::Problem(addressRequest); !problem.empty()) {
        std::cerr << problem << std::endl;
        return ExitStatus::Failed;
    }
    const DataLocation location = Location(request);
    // Nothing is read from or written into a user's folder that cannot be trusted; the refusal is
    // said as it is, not as a failure of the data.
    if (!location.Problem.empty() && listRequest.Command != "diff") {
        std::cerr << location.Problem << std::endl;
        return ExitStatus::Failed;
    }
    if (AddressCommands::Selected(addressRequest)) {
        return AddressCommands::Run(addressRequest, location, request.Json);
    }
    if (ListUpdateCommands::Selected(listRequest)) {
        return ListUpdateCommands::Run(listRequest, location, request.Json, request.DirGiven);
    }
    return RunReportingFailure([&request] { return RunWithSession(request); });
}

int RunHistory(const ToolRequest& request, const HistoryRequest& historyRequest) {
    if (const std::string problem = RequestProblem(request); !problem.empty()) {
        std::cerr << problem << std::endl;
        return ExitStatus::Failed;
    }
    const DataLocation location = Location(request);
    if (!location.Problem.empty()) {
        std::cerr << location.Problem << std::endl;
        return ExitStatus::Failed;
    }
    return HistoryCommands::Run(historyRequest, location, request.Json);
}

int PrintVersion(const ToolRequest& request) {
    if (const std::string problem = RequestProblem(request); !problem.empty()) {
        std::cerr << problem << std::endl;
        return ExitStatus::Failed;
    }
    std::cout << VersionText::For(Location(request)) << std::flush;
    return std::cout.good() ? 0 : ExitStatus::Failed;
}

} // namespace

int main(int argc, char** argv) {
    Interruption::Install();
    ToolRequest request;
    ListUpdateRequest listRequest;
    CheckRequest checkRequest;
    CLI::App app(Description, "miltea-lookup");
    DescribeTool(app, request, listRequest);
    HistoryRequest historyRequest;
    HistoryCommands::Add(app, historyRequest);
    CheckCommand::Add(app, checkRequest);
    AddressRequest addressRequest;
    AddressCommands::Add(app, addressRequest);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --version alone is no command, so the parser asks for one; the version is the answer.
        if (request.Version && app.get_subcommands().empty()) {
            return PrintVersion(request);
        }
        if (app.get_subcommands().empty() && !app.remaining().empty() && !app.remaining().front().starts_with('-')) {
            std::cerr << UnknownSubcommand(app.remaining().front()) << std::endl;
            return ExitStatus::Failed;
        }
        if (app.exit(error) == 0) {
            return 0;
        }
        std::cerr << "引数が正しくありません。使い方は --help で表示します。(invalid arguments; see --help)"
                  << std::endl;
        return ExitStatus::Failed;
    }
    if (request.Version) {
        return PrintVersion(request);
    }
    if (checkRequest.Selected) {
        // The lists are read from the user's folders only where those can be trusted.
        const DataLocation location = Location(request);
        const std::string problem = RequestProblem(request);
        return CheckCommand::Run(checkRequest, problem.empty() ? location.Problem : problem, location, request.Json);
    }
    if (HistoryCommands::Selected(historyRequest)) {
        return RunHistory(request, historyRequest);
    }
    return Run(request, listRequest, addressRequest);
}
