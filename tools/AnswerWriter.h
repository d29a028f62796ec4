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

    AnswerWriter(std::ostream& out, Format format, Layout layout) : out_(out), format_(format), layout_(layout) {}

    // Writes the answer and flushes it, so a script that waits for it gets it at once.
    void Write(const Answer& answer);
    // False once a write has failed.
    bool Good() const { return out_.good(); }

private:
    void WriteText(const Answer& answer);
    void WriteJson(const Answer& answer);

    std::ostream& out_;
    Format format_;
    Layout layout_;
};
