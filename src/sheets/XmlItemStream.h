#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Finds, in XML text given piece by piece, every element at a path of local names (the rows of
// worksheet/sheetData, the strings of sst) and hands each one whole, as its own text, to a
// callback; so a part of any length is read holding one item at a time. Comments, CDATA sections,
// processing instructions, the document type and quoted attribute values are stepped over, never
// taken for markup. Throws ESheetError, naming the part, for an item or a piece of markup longer
// than the limit and for text that ends inside one.
class XmlItemStream {
public:
    using ItemHandler = std::function<void(std::string& text, std::size_t start, std::size_t length)>;

    XmlItemStream(std::string partName, std::vector<std::string_view> path, std::size_t itemLimit);

    // The handler may change the item's bytes (a parser that works in place).
    void Feed(std::string_view piece, const ItemHandler& onItem);
    void Finish() const;

private:
    // The end of the markup at the start, past its '>', or npos when the text ends first.
    std::size_t MarkupEnd(std::size_t at) const;
    void Step(std::size_t at, std::size_t end, const ItemHandler& onItem);
    void StartTag(std::size_t at, std::size_t end, const ItemHandler& onItem);
    void EndTag(std::size_t end, const ItemHandler& onItem);
    void Emit(std::size_t end, const ItemHandler& onItem);
    void Compact();
    [[noreturn]] void Refuse(const std::string& what) const;

    std::string partName_;
    std::vector<std::string_view> path_;
    std::size_t itemLimit_;
    std::string buffer_;
    std::size_t at_ = 0;
    // Open elements, and how many of the outermost of them follow the path.
    std::size_t depth_ = 0;
    std::size_t matched_ = 0;
    std::size_t itemStart_ = std::string::npos;
};
