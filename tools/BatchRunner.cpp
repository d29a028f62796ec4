/*
 * Reads tab-separated operations line by line and writes their answers. Run reads a line,
 * AnswerLine splits and checks it, and Ask finds the operation in the table, checks the argument
 * count and makes the call. Errors travel back as answers, so one bad line does not end the batch;
 * a business list that cannot be loaded sets unanswered_ instead, and Run then stops without
 * writing an answer for that line.
 */
#include "BatchRunner.h"

#include <array>
#include <exception>

#include "BarcodeAnswers.h"
#include "HistoryAnswers.h"
#include "InputCheck.h"
#include "Interruption.h"
#include "platform/Exception.h"
#include "platform/TextSplit.h"

namespace {

struct BatchOperation {
    std::string_view Name;
    std::size_t ArgumentCount;
    std::string_view Form;
    // Whether the operation asks the business list, which is then loaded before its first answer.
    bool NeedsBusinessList;
    Answer (*Call)(LookupSession& session, const std::vector<std::string>& fields);
};

// Field 0 is the operation's name, so the arguments start at f[1]. The calls index without a check
// and rely on Ask having compared the field count with ArgumentCount: find takes 2 arguments, so 3
// fields. A new entry needs the array's size raised as well.
const std::array<BatchOperation, 9> Operations{{
    {"cities", 1, "cities<TAB>都道府県", true, [](LookupSession& s, const auto& f) { return s.DirectCities(f[1]); }},
    {"places", 1, "places<TAB>市区町村", true, [](LookupSession& s, const auto& f) { return s.DirectPlaces(f[1]); }},
    {"find", 2, "find<TAB>市区町村<TAB>事業所", true,
     [](LookupSession& s, const auto& f) { return s.DirectFind(f[1], f[2]); }},
    {"code", 1, "code<TAB>郵便番号", true, [](LookupSession& s, const auto& f) { return s.DirectCode(f[1]); }},
    {"search", 1, "search<TAB>語句", true, [](LookupSession& s, const auto& f) { return s.Search(f[1]); }},
    {"history", 1, "history<TAB>郵便番号", false,
     [](LookupSession& s, const auto& f) { return HistoryAnswers::Answer(s.EditionsFolder, f[1]); }},
    {"barcode", 2, "barcode<TAB>郵便番号<TAB>住所", true,
     [](LookupSession& s, const auto& f) {
         return BarcodeAnswers::ToAnswer(BarcodeAnswers::Make(s, f[1], f[2]), f[1], f[2]);
     }},
    {"area", 1, "area<TAB>郵便番号", false, [](LookupSession& s, const auto& f) { return s.Area(f[1]); }},
    {"address", 1, "address<TAB>住所", false, [](LookupSession& s, const auto& f) { return s.Address(f[1]); }},
}};

const BatchOperation* FindOperation(std::string_view name) {
    for (const BatchOperation& operation : Operations) {
        if (operation.Name == name) {
            return &operation;
        }
    }
    return nullptr;
}

Answer ErrorAnswer(std::string message) {
    Answer answer;
    answer.Error = std::move(message);
    return answer;
}

std::string FieldsProblem(const std::vector<std::string>& fields) {
    for (const std::string& field : fields) {
        std::string problem = InputCheck::Problem(field);
        if (!problem.empty()) {
            return problem;
        }
    }
    return {};
}

std::string ArgumentCountProblem(const BatchOperation& operation) {
    return "「" + std::string(operation.Name) + "」の引数は " + std::to_string(operation.ArgumentCount) +
           " つです: " + std::string(operation.Form) + " (" + std::string(operation.Name) + " takes " +
           std::to_string(operation.ArgumentCount) + " argument(s), separated by tabs)";
}

// Reads one line without its line feed, keeping no more than limit + 1 of its bytes, so a line of
// any length takes bounded memory. False at the end of the input.
bool ReadLine(std::istream& in, std::string& line, std::size_t limit) {
    line.clear();
    // The true keeps the sentry from skipping leading white space, which would swallow empty lines
    // and upset the line count.
    const std::istream::sentry ready(in, true);
    if (!ready) {
        return false;
    }
    std::streambuf& buffer = *in.rdbuf();
    for (int c = buffer.sbumpc();; c = buffer.sbumpc()) {
        if (c == std::char_traits<char>::eof()) {
            // A last line without a line feed is still returned; eofbit then makes the next call's
            // sentry fail. With nothing read, failbit marks the end at once.
            in.setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
            return !line.empty();
        }
        if (c == '\n') {
            return true;
        }
        // Bytes past the bound are read and dropped, so the next call starts at the next line. The
        // one byte kept beyond limit shows the caller that the line was too long.
        if (line.size() <= limit) {
            line += static_cast<char>(c);
        }
    }
}

std::string LineTooLong() {
    return "行が長すぎます。1 行は " + std::to_string(BatchRunner::MaxLineBytes) +
           " バイトまでです。(line longer than " + std::to_string(BatchRunner::MaxLineBytes) + " bytes)";
}

} // namespace

void BatchRunner::Run(std::istream& in, ExitStatus& status) {
    std::string line;
    // Room for the CR of a CR LF ending beyond the longest line.
    for (std::size_t lineNumber = 1; !MustStop() && ReadNextLine(in, line, MaxLineBytes + 1); ++lineNumber) {
        // The bound passed is 65537, so up to 65538 bytes are kept. A line of 65536 bytes and a CR
        // shrinks to 65536 and is answered; a longer one still has at least 65537 after losing a
        // CR and is refused.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The loop's step still counts an empty line, so the numbers in answers and messages match
        // the input.
        if (line.empty()) {
            continue;
        }
        Answer answer = line.size() > MaxLineBytes ? ErrorAnswer(LineTooLong()) : AnswerLine(line);
        // Leaving the loop still reaches the final flush, so the earlier answers are not held
        // back.
        if (unanswered_) {
            break;
        }
        answer.Line = lineNumber;
        if (!answer.Error.empty()) {
            // The answers before it come first, where both outputs go to one place.
            writer_.Flush();
            messages_ << lineNumber << " 行目 (line " << lineNumber << "): " << answer.Error << std::endl;
            status.Note(ExitStatus::Failed);
        } else {
            status.NoteAnswer(answer.Found);
        }
        writer_.Write(answer);
    }
    writer_.Flush();
}

bool BatchRunner::ReadNextLine(std::istream& in, std::string& line, std::size_t limit) {
    if (inputWaits_ && inputWaits_()) {
        writer_.Flush();
    }
    return ReadLine(in, line, limit);
}

Answer BatchRunner::AnswerLine(std::string_view line) {
    const std::vector<std::string_view> pieces = SplitOn(line, "\t");
    const std::vector<std::string> fields(pieces.begin(), pieces.end());
    // The name is checked along with the arguments, before any lookup. This answer returns before
    // the name is filled in below, so its operation stays empty.
    if (std::string problem = FieldsProblem(fields); !problem.empty()) {
        return ErrorAnswer(std::move(problem));
    }
    Answer answer = Ask(fields);
    if (answer.Operation.empty()) {
        answer.Operation = fields.front();
    }
    return answer;
}

Answer BatchRunner::Ask(const std::vector<std::string>& fields) {
    const BatchOperation* operation = FindOperation(fields.front());
    if (operation == nullptr) {
        std::string names;
        for (const BatchOperation& known : Operations) {
            names += (names.empty() ? "" : ", ") + std::string(known.Name);
        }
        return ErrorAnswer("不明な操作「" + fields.front() + "」です。" + names + " のどれかを使ってください。" +
                           "(unknown operation: use one of " + names + ")");
    }
    if (fields.size() != operation->ArgumentCount + 1) {
        return ErrorAnswer(ArgumentCountProblem(*operation));
    }
    // Lines before the first one that needs the list cost no load. Loading stands outside the try
    // below, so an exception from it is not turned into an answer.
    if (operation->NeedsBusinessList && !session_.BusinessListLoaded()) {
        // A list that cannot be loaded, or whose split a signal ended, leaves the line unanswered,
        // as a batch that could not start; the data error's report says why.
        session_.LoadBusinessList();
        if (session_.DataErrorHappened() || Interruption::Signal() != 0) {
            unanswered_ = true;
            return {};
        }
    }
    try {
        return operation->Call(session_, fields);
    } catch (const Exception& error) {
        return ErrorAnswer(error.Message() + "（" + error.ClassName() + "）");
    } catch (const std::exception& error) {
        return ErrorAnswer(std::string("処理を続けられません。(operation failed) ") + error.what());
    }
}

// Asked before each read, so a batch that has to stop does not first wait for more input.
bool BatchRunner::MustStop() const {
    return session_.DataErrorHappened() || Interruption::Signal() != 0 || !writer_.Good();
}
