#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "AnswerWriter.h"
#include "ExitStatus.h"
#include "LookupSession.h"

// Answers one operation per line of an input stream, in order, through the direct operations of
// one session, so the data store's state carries over from line to line. A line is the operation's
// name and its arguments separated by tabs; a CR before the line feed is dropped and an empty line
// is skipped. A line longer than MaxLineBytes is refused unread. A line that cannot be answered gets an answer with an
// error, a message and status 2, and the batch goes on. After a data error, an interruption or a failed write it stops
// once the current answer is written. The business list is loaded at the first line that needs it,
// so a batch of ordinary codes alone runs without it; when it cannot be loaded, that line is not
// answered and the batch stops.
class BatchRunner {
public:
    // The longest line answered, without its line ending: 64 KiB.
    static constexpr std::size_t MaxLineBytes = 65536;

    // inputWaits tells whether the next read of the input would wait; the answers written so far
    // are flushed before it does, so a caller that waits for them before writing on gets them.
    BatchRunner(LookupSession& session, AnswerWriter& writer, std::ostream& messages,
                std::function<bool()> inputWaits = {})
        : session_(session), writer_(writer), messages_(messages), inputWaits_(std::move(inputWaits)) {}

    void Run(std::istream& in, ExitStatus& status);

private:
    bool ReadNextLine(std::istream& in, std::string& line, std::size_t limit);
    Answer AnswerLine(std::string_view line);
    Answer Ask(const std::vector<std::string>& fields);
    bool MustStop() const;

    LookupSession& session_;
    AnswerWriter& writer_;
    std::ostream& messages_;
    std::function<bool()> inputWaits_;
    // True once a line could not be answered because the business list it needs could not be loaded.
    bool unanswered_ = false;
};
