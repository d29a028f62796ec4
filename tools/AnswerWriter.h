#pragma once

#include <ostream>

#include "Answer.h"

// Writes answers to an output stream, as UTF-8 text or as JSON Lines (one object per answer with
// the operation, its arguments, the items, whether anything was found, and the line and error
// where there are any). In text, either every item takes a line of its own, or every answer takes
// exactly one line with its items separated by tabs (the data store's items never hold a tab).
// Columns of an item are separated by tabs.
class AnswerWriter {
public:
    enum class Format { Text, Json };
    enum class Layout { ItemPerLine, AnswerPerLine };

    // Each answer flushed as it is written, or only when Flush is called.
    enum class Flushing { EachAnswer, WhenAsked };

    AnswerWriter(std::ostream& out, Format format, Layout layout, Flushing flushing = Flushing::EachAnswer)
        : out_(out), format_(format), layout_(layout), flushing_(flushing) {}

    // Writes the answer, and flushes it unless flushing waits to be asked.
    void Write(const Answer& answer);
    void Flush() { out_.flush(); }
    // False once a write has failed.
    bool Good() const { return out_.good(); }

private:
    void WriteText(const Answer& answer);
    void WriteJson(const Answer& answer);

    std::ostream& out_;
    Format format_;
    Layout layout_;
    Flushing flushing_;
};
