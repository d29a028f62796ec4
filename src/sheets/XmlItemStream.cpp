/*
 * Cuts whole elements out of XML text that arrives in pieces. Feed appends each piece to the
 * buffer and passes every complete piece of markup to Step, where start tags raise the depth and
 * end tags lower it. An element that completes the path has its start recorded and is handed over
 * once its end is read. What is unfinished stays in the buffer for the next Feed; Finish, called
 * after the last piece, refuses text that stops midway.
 */
#include "sheets/XmlItemStream.h"

#include <algorithm>

#include "sheets/WorkbookError.h"

namespace {

bool IsNameEnd(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
}

// 1 when the text at the offset starts with the literal, 0 when it does not, -1 when it ends
// before that can be told.
int Begins(std::string_view text, std::size_t at, std::string_view literal) {
    const std::string_view rest = text.substr(at, literal.size());
    // A short rest that still agrees may yet become the literal: "<!" gives -1 against the comment
    // opening, "<r" gives 0.
    if (rest.size() < literal.size()) {
        return literal.starts_with(rest) ? -1 : 0;
    }
    return rest == literal ? 1 : 0;
}

std::size_t PastLiteral(std::string_view text, std::size_t from, std::string_view literal) {
    const std::size_t found = text.find(literal, from);
    return found == std::string_view::npos ? found : found + literal.size();
}

// The end of a tag or a declaration, past its '>': quoted values, and in a declaration its
// bracketed internal subset, may hold '>'.
std::size_t PastClosingBracket(std::string_view text, std::size_t from) {
    char quote = 0;
    int brackets = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[' || c == ']') {
            // The '>' of a declaration inside the subset is met at count 1 and passed over; the
            // one after ']' is met at 0 and ends the markup.
            brackets += c == '[' ? 1 : -1;
        } else if (c == '>' && brackets <= 0) {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

} // namespace

XmlItemStream::XmlItemStream(std::string partName, std::vector<std::string_view> path, std::size_t itemLimit)
    : partName_(std::move(partName)), path_(std::move(path)), itemLimit_(itemLimit) {}

void XmlItemStream::Feed(std::string_view piece, const ItemHandler& onItem) {
    buffer_ += piece;
    for (;;) {
        const std::size_t open = buffer_.find('<', at_);
        if (open == std::string::npos) {
            at_ = buffer_.size();
            break;
        }
        const std::size_t end = MarkupEnd(open);
        if (end == std::string::npos) {
            // The next Feed scans again from this '<', since quote and bracket state is not kept
            // between calls.
            at_ = open;
            break;
        }
        // Set before Step, so bytes the handler changes are not scanned again. The handler must
        // keep the buffer's length, as at_ is an offset into it.
        at_ = end;
        Step(open, end, onItem);
    }
    Compact();
    // Counts only what is carried over to the next piece; items completed in this one are already
    // handed over.
    const std::size_t held = buffer_.size() - (itemStart_ != std::string::npos ? itemStart_ : at_);
    if (held > itemLimit_) {
        Refuse("の 1 行または 1 つの文字列が " + std::to_string(itemLimit_ >> 20) + " MB を超えています");
    }
}

void XmlItemStream::Finish() const {
    if (itemStart_ != std::string::npos || at_ < buffer_.size() || depth_ != 0) {
        Refuse("が XML として読めません");
    }
}

std::size_t XmlItemStream::MarkupEnd(std::size_t at) const {
    const std::string_view text = buffer_;
    constexpr std::string_view Comment = "<!--", Data = "<![CDATA[", Instruction = "<?";
    for (const std::string_view literal : {Comment, Data, Instruction}) {
        const int begins = Begins(text, at, literal);
        if (begins < 0) {
            return std::string::npos;
        }
        if (begins > 0) {
            return PastLiteral(text, at + literal.size(), literal == Comment ? "-->" : literal == Data ? "]]>" : "?>");
        }
    }
    return PastClosingBracket(text, at + 1);
}

void XmlItemStream::Step(std::size_t at, std::size_t end, const ItemHandler& onItem) {
    const char kind = buffer_[at + 1];
    if (kind == '/') {
        EndTag(end, onItem);
    } else if (kind != '!' && kind != '?') {
        StartTag(at, end, onItem);
    }
}

void XmlItemStream::StartTag(std::size_t at, std::size_t end, const ItemHandler& onItem) {
    std::size_t nameEnd = at + 1;
    while (nameEnd < end && !IsNameEnd(buffer_[nameEnd])) {
        ++nameEnd;
    }
    std::string_view name = std::string_view(buffer_).substr(at + 1, nameEnd - at - 1);
    name = name.substr(name.find(':') == std::string_view::npos ? 0 : name.find(':') + 1);
    const bool empty = buffer_[end - 2] == '/';
    // Equal counts mean that every open element follows the path, so a matching name below a
    // stranger is not taken. While an item is being gathered, nothing inside it can start another.
    if (itemStart_ == std::string::npos && depth_ == matched_ && matched_ < path_.size() && name == path_[matched_]) {
        ++matched_;
        if (matched_ == path_.size()) {
            itemStart_ = at;
        }
    }
    if (!empty) {
        ++depth_;
    } else if (itemStart_ == at) {
        Emit(end, onItem);
    } else {
        // An empty element opens no level, so a match it has just made is taken back.
        matched_ = std::min(matched_, depth_);
    }
}

void XmlItemStream::EndTag(std::size_t end, const ItemHandler& onItem) {
    if (depth_ == 0) {
        Refuse("が XML として読めません");
    }
    --depth_;
    matched_ = std::min(matched_, depth_);
    // The item itself stands at depth path_.size(). For sst/si, an inner end tag goes from 3 to 2
    // and is passed over; the item's own goes from 2 to 1 and emits.
    if (itemStart_ != std::string::npos && depth_ + 1 == path_.size()) {
        Emit(end, onItem);
    }
}

void XmlItemStream::Emit(std::size_t end, const ItemHandler& onItem) {
    const std::size_t start = itemStart_;
    itemStart_ = std::string::npos;
    matched_ = path_.size() - 1;
    onItem(buffer_, start, end - start);
}

// Drops what is read, keeping the item being gathered and the markup not yet whole.
void XmlItemStream::Compact() {
    const std::size_t keep = itemStart_ != std::string::npos ? itemStart_ : at_;
    buffer_.erase(0, keep);
    // at_ is never before itemStart_, so this cannot wrap: with the item at 3 and at_ at 11, they
    // become 0 and 8.
    at_ -= keep;
    if (itemStart_ != std::string::npos) {
        itemStart_ -= keep;
    }
}

void XmlItemStream::Refuse(const std::string& what) const {
    NotAWorkbook(partName_ + " " + what);
}
