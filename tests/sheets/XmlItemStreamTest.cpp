/*
 * Feeds XML text to XmlItemStream in pieces of a chosen size and checks which row elements come
 * back, each as its full source text. Items does the feeding and collecting, so a case is a
 * document, a piece size and either the expected strings or an expected ESheetError. Since Items
 * calls both Feed and Finish, an error raised by either one reaches the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheets/SheetError.h"
#include "sheets/XmlItemStream.h"

namespace {

// The callback receives a buffer with a start and a length, so just that range is copied out as
// the item. The piece size must not be zero, or the loop would never advance.
std::vector<std::string> Items(const std::string& document, std::size_t pieceBytes, std::size_t limit = 1 << 20) {
    XmlItemStream stream("sheet.xml", {"worksheet", "sheetData", "row"}, limit);
    std::vector<std::string> items;
    const auto onItem = [&items](std::string& text, std::size_t start, std::size_t length) {
        items.push_back(text.substr(start, length));
    };
    for (std::size_t at = 0; at < document.size(); at += pieceBytes) {
        stream.Feed(std::string_view(document).substr(at, pieceBytes), onItem);
    }
    stream.Finish();
    return items;
}

// Markup that only looks like a row (in a comment, a CDATA section, an attribute, the document
// type, deeper in another element) is none, wherever the pieces happen to break.
TEST(XmlItemStream, FindsEachRowWholeWhereverThePiecesBreak) {
    const std::string document =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY e \"<row>\">]>"
        "<x:worksheet xmlns:x=\"urn:x\"><x:extLst><row r=\"99\"/></x:extLst><!-- <row r=\"98\"> -->"
        "<x:sheetData><x:row r=\"2\" note='a>b'><c r=\"A2\"><is><t><![CDATA[</row>]]></t></is></c></x:row>"
        "<?pi <row>?><row r=\"1\"/><row r=\"3\"><c><row/></c></row></x:sheetData><row r=\"97\"/></x:worksheet>";
    const std::vector<std::string> expected{
        "<x:row r=\"2\" note='a>b'><c r=\"A2\"><is><t><![CDATA[</row>]]></t></is></c></x:row>", "<row r=\"1\"/>",
        "<row r=\"3\"><c><row/></c></row>"};
    // One byte splits every tag, comment mark and CDATA mark; the document's own size delivers
    // everything in a single Feed.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, document.size()}) {
        EXPECT_EQ(Items(document, piece), expected) << piece;
    }
}

TEST(XmlItemStream, RefusesATruncatedPartAndAnItemOverItsLimit) {
    EXPECT_THROW(Items("<worksheet><sheetData><row r=\"1\"><c>", 5), ESheetError);
    EXPECT_THROW(Items("<worksheet><sheetData><row", 5), ESheetError);
    EXPECT_THROW(Items("<worksheet><!-- never closed", 5), ESheetError);
    // The row is 5 + 5000 + 6 = 5011 bytes, which fits a limit of 8000 but not 4000. No piece
    // exceeds 100 bytes, so the limit has to count the item gathered across pieces.
    const std::string longRow =
        "<worksheet><sheetData><row>" + std::string(5000, 'x') + "</row></sheetData></worksheet>";
    EXPECT_EQ(Items(longRow, 100, 8000).size(), 1u);
    try {
        Items(longRow, 100, 4000);
        FAIL() << "no error";
    } catch (const ESheetError& error) {
        EXPECT_NE(error.Message().find("sheet.xml"), std::string::npos) << error.Message();
    }
}

} // namespace
