/*
 * Checks the label sheets as a reader of the PDF would see them: WriteLabelsPdf makes a file, and
 * poppler's programs turn it back into pixels, words and a font list. For barcodes the path runs
 * from Render to a Page, through FindBars to MeasuredBar values, and through Decode to symbol
 * names that are compared with the names of the record's own symbols. Words gives the text boxes
 * that place the name above the bars. Positions come in millimetres from the layout functions and
 * are turned into pixels at one fixed resolution. The last tests cover a write that is stopped or
 * cannot start.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "labels/CustomerBarcode.h"
#include "labels/LabelLayout.h"
#include "labels/LabelRecord.h"
#include "labels/TownAreaSplit.h"
#include "print/LabelSheetPainter.h"
#include "support/NamedCase.h"
#include "support/RequiredProgram.h"
#include "support/TempFolder.h"

namespace {

// At 600 dots per inch a pixel is about 0.042 mm, so a bar 0.6 mm wide covers some 14 pixels and
// one 3.6 mm long about 85. A coarser resolution would bring the rounding of an edge near the
// tolerances tested below.
constexpr int Dpi = 600;
constexpr double MmPerPixel = 25.4 / Dpi;

// Runs a program of poppler-utils and returns what it printed.
std::string RunPoppler(const std::string& name, const QStringList& arguments) {
    // Takes the package name as well as the program's, both for RequiredProgram.
    const QString program = QString::fromStdString(RequiredProgram(name, "poppler-utils"));
    QProcess process;
    process.start(program, arguments);
    // Allows two minutes for one program. The checks here are EXPECT, so a failure is recorded and
    // the caller still gets whatever was printed.
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

// A page rendered in grey levels.
struct Page {
    int Width = 0;
    int Height = 0;
    // One byte a pixel, row after row with no padding: pixel (x, y) is at y * Width + x, and 0 is
    // black.
    std::vector<unsigned char> Pixels;

    // A point outside the page counts as white. FindBars relies on this to end its walk at the
    // page's edge, and the stray ink count may look past the edge without checks of its own. Greys
    // below 128 count as black, so a smoothed edge falls to one side or the other.
    bool Black(int x, int y) const {
        return x >= 0 && y >= 0 && x < Width && y < Height && Pixels[static_cast<std::size_t>(y) * Width + x] < 128;
    }
};

// Renders one page, counted from 1, to a grey image and reads it back. With -singlefile the
// program adds only ".pgm" to the prefix and no page number, so two pages rendered to the same
// prefix would overwrite each other.
Page Render(const std::string& pdf, int page, const std::string& prefix) {
    RunPoppler("pdftoppm",
               {"-gray", "-r", QString::number(Dpi), "-f", QString::number(page), "-l", QString::number(page),
                "-singlefile", QString::fromStdString(pdf), QString::fromStdString(prefix)});
    // Binary mode keeps the pixel bytes as they are; a text mode that translates line ends would
    // alter them.
    std::ifstream in(prefix + ".pgm", std::ios::binary);
    std::string magic;
    int maxValue = 0;
    Page result;
    in >> magic >> result.Width >> result.Height >> maxValue;
    // Exactly one blank separates the header from the pixels. The >> operator leaves it unread,
    // and without this call each pixel would land one place too late.
    in.get();
    // The cast comes before the multiplication, so the product is worked out in size_t and not in
    // int.
    result.Pixels.resize(static_cast<std::size_t>(result.Width) * result.Height);
    in.read(reinterpret_cast<char*>(result.Pixels.data()), static_cast<std::streamsize>(result.Pixels.size()));
    // P5 marks the binary grey format, the only one whose pixels this reading fits.
    EXPECT_EQ(magic, "P5");
    return result;
}

// A stretch of black pixels in one row, from Begin up to but not including End.
struct Run1D {
    int Begin;
    int End;
    // The middle of the first and the last black pixel: a run over pixels 10 to 13 has End 14 and
    // its centre at 11.5.
    double Centre() const { return (Begin + End - 1) / 2.0; }
};

// Collects the black runs of row y from x0 up to but not including x1, in order from left to
// right. A run cut by either limit is kept with the part inside.
std::vector<Run1D> BlackRuns(const Page& page, int y, int x0, int x1) {
    std::vector<Run1D> runs;
    for (int x = x0; x < x1; ++x) {
        // A black pixel opens a new run unless the last run ends right at it. Black at 3, 4 and 7
        // gives {3, 5} and {7, 8}: 4 meets End 4 and extends the run, while 7 does not meet End 5.
        if (page.Black(x, y) && (runs.empty() || runs.back().End != x)) {
            runs.push_back({x, x + 1});
        } else if (page.Black(x, y)) {
            runs.back().End = x + 1;
        }
    }
    return runs;
}

// The bars found in a label: a row that crosses 67 evenly spaced black runs is the timing band;
// each bar is followed up and down from it.
struct MeasuredBar {
    // The columns are taken from the row the search started in, not from the bar's whole length.
    Run1D Columns;
    int Top;
    // One past the last black row, so Bottom - Top is the length in pixels.
    int Bottom;
};

// Returns the bars from left to right, or nothing when no row of the label looks like the timing
// band. Callers compare the count with 67 before they use the bars.
std::vector<MeasuredBar> FindBars(const Page& page, const LabelRect& label) {
    const int x0 = static_cast<int>(label.X / MmPerPixel);
    const int x1 = static_cast<int>((label.X + label.Width) / MmPerPixel);
    const int y0 = static_cast<int>(label.Y / MmPerPixel);
    const int y1 = static_cast<int>((label.Y + label.Height) / MmPerPixel);
    std::vector<int> bandRows;
    for (int y = y0; y < y1; ++y) {
        const std::vector<Run1D> runs = BlackRuns(page, y, x0, x1);
        // The barcode has 67 bars: two for the start, 21 symbols of three, and two for the stop.
        // The timing band is the height that every kind of bar covers, so only rows there cross
        // all of them.
        if (runs.size() != 67) {
            continue;
        }
        // 67 bars have 66 gaps between them, which makes this the mean distance from centre to
        // centre.
        const double pitch = (runs.back().Centre() - runs.front().Centre()) / 66.0;
        bool even = true;
        for (std::size_t i = 1; i < runs.size(); ++i) {
            // A line of text can happen to cross 67 runs too, but its gaps vary. Here no gap may
            // differ from the mean by a quarter of it or more.
            even = even && std::abs(runs[i].Centre() - runs[i - 1].Centre() - pitch) < 0.25 * pitch;
        }
        if (even) {
            bandRows.push_back(y);
        }
    }
    std::vector<MeasuredBar> bars;
    if (bandRows.empty()) {
        return bars;
    }
    // The middle row of those found lies away from the band's upper and lower ends, where the
    // edges of short bars could blur the runs.
    const int row = bandRows[bandRows.size() / 2];
    for (const Run1D& run : BlackRuns(page, row, x0, x1)) {
        // Follows a single column through the middle of the bar; a centre of 11.5 is cut to column
        // 11, which is still inside the run.
        const int x = static_cast<int>(run.Centre());
        int top = row;
        int bottom = row;
        // The walk is not held to the label's rectangle: it ends at the first white pixel. Ink
        // touching a bar would therefore lengthen it, and show up as a wrong kind or size.
        while (page.Black(x, top - 1)) {
            --top;
        }
        while (page.Black(x, bottom + 1)) {
            ++bottom;
        }
        bars.push_back({run, top, bottom + 1});
    }
    return bars;
}

// Reads the kinds of the bars from where they end, relative to the highest and lowest point of the
// whole barcode, and looks up their groups as symbol names. The list must not be empty, and the
// slicing needs the two-bar start and stop; the callers make sure of 67 bars first.
std::vector<std::string> Decode(const std::vector<MeasuredBar>& bars) {
    int top = bars.front().Top;
    int bottom = bars.front().Bottom;
    for (const MeasuredBar& bar : bars) {
        top = std::min(top, bar.Top);
        bottom = std::max(bottom, bar.Bottom);
    }
    // A tenth of the full height absorbs pixel rounding: a barcode 85 pixels high gives a slack of
    // 8. It has to stay well under the step between a long and a short bar end.
    const int slack = (bottom - top) / 10;
    std::vector<Bar> kinds;
    for (const MeasuredBar& bar : bars) {
        const bool up = bar.Top - top <= slack;
        const bool down = bottom - bar.Bottom <= slack;
        // Reaching both limits makes a long bar, only the top an upper one, only the bottom a
        // lower one, and neither a timing bar.
        kinds.push_back(up && down ? Bar::Long : up ? Bar::Upper : down ? Bar::Lower : Bar::Timing);
    }
    // The table is turned round from BarsOf, so the test keeps no second copy of the code's
    // patterns. The loop counts on the symbols being numbered from 0 without gaps, with Stop as
    // the last.
    std::map<std::vector<Bar>, std::string> table;
    for (int s = 0; s <= static_cast<int>(BarcodeSymbol::Stop); ++s) {
        table[BarsOf(static_cast<BarcodeSymbol>(s))] = SymbolName(static_cast<BarcodeSymbol>(s));
    }
    // The start has two bars instead of three, so it is looked up apart. An unknown pair gives an
    // empty string here, which then differs from the expected name.
    std::vector<std::string> symbols{table[{kinds[0], kinds[1]}]};
    // Leaves out the two bars at each end. With 67 bars, i runs from 2 to 62 in steps of three,
    // which gives 21 symbols, or 23 with start and stop.
    for (std::size_t i = 2; i + 3 <= kinds.size() - 2; i += 3) {
        const auto found = table.find({kinds[i], kinds[i + 1], kinds[i + 2]});
        symbols.push_back(found == table.end() ? "?" : found->second);
    }
    symbols.push_back(table[{kinds[kinds.size() - 2], kinds.back()}]);
    return symbols;
}

// Brings the expected symbols into the form Decode returns, so that a failed comparison prints
// names.
std::vector<std::string> Names(const std::vector<BarcodeSymbol>& symbols) {
    std::vector<std::string> names;
    for (const BarcodeSymbol symbol : symbols) {
        names.emplace_back(SymbolName(symbol));
    }
    return names;
}

// Three records for the cases the tests need: one with a department and a building, one coded as
// CodeKind::Individual, and one whose address stops at the ward and which the text test expects to
// carry no barcode. The tests pick them by index, so their order matters.
std::vector<LabelRecord> SampleLabels() {
    const PlainTownAreaSplit split;
    const CustomerBarcodeMaker maker(split);
    std::vector<LabelRecord> labels{
        {"100-0013", "東京都千代田区霞が関1丁目3番2号 郵便プラザ503室", "", "株式会社見本商事", "総務部", {}},
        {"100-8792", "東京都千代田区大手町二丁目3番1号", "", "日本郵便株式会社", "", {}},
        {"1000000", "東京都千代田区", "", "見本太郎", "", {}},
    };
    // The barcode is made from the record's own code and address, and so can be filled in only
    // once the record exists.
    labels[0].Barcode = maker.Make(labels[0].Code, labels[0].Address, CodeKind::Area);
    labels[1].Barcode = maker.Make(labels[1].Code, labels[1].Address, CodeKind::Individual);
    labels[2].Barcode = maker.Make(labels[2].Code, labels[2].Address, CodeKind::Area);
    return labels;
}

struct SheetCase : NamedCase {
    // The name FindLabelLayout knows the layout by.
    const char* Layout;
};

class LabelPdfTest : public testing::TestWithParam<SheetCase> {
protected:
    // Writes the labels with the first one at position start, counted from 1, and returns the
    // file's path. Each call writes to the same name, so a second call in one test would replace
    // the first file.
    std::string WritePdf(const std::vector<LabelRecord>& labels, int start) {
        LabelSheetOptions options;
        options.Layout = FindLabelLayout(GetParam().Layout);
        // One fixed honorific for every label, which is why even the person 見本太郎 is expected with
        // 御中 in these tests.
        options.NameHonorific = Honorific::Onchu;
        options.Start = start;
        const std::string path = folder_ / "labels.pdf";
        QString message;
        EXPECT_TRUE(WriteLabelsPdf(QString::fromStdString(path), labels, options, message)) << message.toStdString();
        return path;
    }

    // GoogleTest builds a new fixture for each test, so the PDF and its images are not shared
    // between tests.
    TempFolder folder_;
};

// Every bar drawn where the barcode goes, within the manual's tolerances for the size it shows
// (its long bar), and read back into the label's own symbols.
TEST_P(LabelPdfTest, BarsMeasureWithinToleranceAndDecodeToTheSymbols) {
    const LabelLayout& layout = *FindLabelLayout(GetParam().Layout);
    const std::vector<LabelRecord> labels = SampleLabels();
    // Starts at the last position but one, so two labels just fill the sheet: with 12 positions
    // they take 11 and 12, next to the sheet's far edges. With one label a sheet the start is 1
    // and the second label needs a second page.
    const int start = layout.LabelsPerSheet() > 1 ? layout.LabelsPerSheet() - 1 : 1;
    const std::string pdf = WritePdf({labels[0], labels[1]}, start);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::vector<LabelPlace> places = PlaceLabels(layout, 2, start);
        // Sheets count from 0 and the program's pages from 1. The index in the prefix keeps the
        // two images apart.
        const Page page = Render(pdf, places[i].Sheet + 1, folder_ / ("page" + std::to_string(i)));
        const std::vector<MeasuredBar> bars = FindBars(page, LabelPosition(layout, places[i].Position));
        // Has to stop the test here: Decode and the calls to front() and back() below need bars.
        ASSERT_EQ(bars.size(), 67U);
        EXPECT_EQ(Decode(bars), Names(labels[i].Barcode.Symbols));

        double longest = 0;
        double widths = 0;
        for (const MeasuredBar& bar : bars) {
            longest = std::max(longest, (bar.Bottom - bar.Top) * MmPerPixel);
            widths += (bar.Columns.End - bar.Columns.Begin) * MmPerPixel;
        }
        // The size in points follows from the longest bar: 85 pixels are 3.598 mm, and divided by
        // 0.36 that is 9.99 points. The limits for pitch and width below scale with it.
        const double size = longest / 0.36; // the long bar is 3.6 mm at 10 points
        const double pitch = (bars.back().Columns.Centre() - bars.front().Columns.Centre()) / 66.0 * MmPerPixel;
        // Two pixels, about 0.085 mm, for the rounding of a bar's two edges.
        const double slack = 2 * MmPerPixel;
        // The lower limit is 8 points with the long bar shortened from 3.60 to 3.40 mm, which
        // measures as 7.56 points; another 0.1 is left for rounding.
        EXPECT_GE(size, 8.0 * 3.40 / 3.60 - 0.1);
        EXPECT_LE(size, 11.5 + 0.1);
        // At 10 points the pitch may lie between 0.95 and 1.30 mm, or 0.87 and 1.38 mm with the
        // slack.
        EXPECT_GE(pitch, 0.95 * size / 10 - slack);
        EXPECT_LE(pitch, 1.30 * size / 10 + slack);
        // This is the mean width of the 67 bars, so a single bar that is too thin or too wide can
        // be evened out by the others.
        EXPECT_GE(widths / 67, 0.50 * size / 10 - slack);
        EXPECT_LE(widths / 67, 0.70 * size / 10 + slack);
    }
}

// A word of the PDF's text and its box, in millimetres from the page's top left corner.
struct Word {
    // The text between the tags just as the program wrote it; entities are not decoded.
    std::string Text;
    double Left;
    double Top;
    double Right;
    double Bottom;
};

// Reads the number after name=" and turns points into millimetres: xMin="72.0" gives 25.4. The 2
// added to the position skips the equals sign and the quote, and stod stops at the closing quote.
// A missing attribute gives 0.
double Attribute(const std::string& line, const std::string& name) {
    const std::size_t at = line.find(name + "=\"");
    return at == std::string::npos ? 0.0 : std::stod(line.substr(at + name.size() + 2)) * 25.4 / 72;
}

std::vector<Word> Words(const std::string& pdf, int page) {
    std::istringstream lines(RunPoppler("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page),
                                                      QString::fromStdString(pdf), "-"}));
    std::vector<Word> words;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t open = line.find("<word ");
        // When the line has no word, open is npos and this search finds nothing either; the check
        // below then skips the line before either position is used.
        const std::size_t textStart = line.find('>', open);
        const std::size_t textEnd = line.find("</word>");
        if (open == std::string::npos || textEnd == std::string::npos) {
            continue;
        }
        words.push_back({line.substr(textStart + 1, textEnd - textStart - 1), Attribute(line, "xMin"),
                         Attribute(line, "yMin"), Attribute(line, "xMax"), Attribute(line, "yMax")});
    }
    return words;
}

// The barcode stands alone directly below the addressee's name: the name's last line (the one with
// the honorific) is the lowest text of the label, the bars begin 2 mm under it, and no ink but the
// bars lies within 2 mm of them on any side.
TEST_P(LabelPdfTest, TheBarcodeStandsAloneDirectlyBelowTheName) {
    const LabelLayout& layout = *FindLabelLayout(GetParam().Layout);
    const std::string pdf = WritePdf({SampleLabels()[0]}, 1);
    const LabelRect label = LabelPosition(layout, 1);
    const Page page = Render(pdf, 1, folder_ / "page");
    const std::vector<MeasuredBar> bars = FindBars(page, label);
    ASSERT_EQ(bars.size(), 67U);
    int top = bars.front().Top;
    int bottom = bars.front().Bottom;
    for (const MeasuredBar& bar : bars) {
        top = std::min(top, bar.Top);
        bottom = std::max(bottom, bar.Bottom);
    }
    const int left = bars.front().Columns.Begin;
    const int right = bars.back().Columns.End;
    // 1.95 mm are 46 whole pixels. The 0.05 mm taken off is a little more than one pixel, so that
    // rounding at an edge does not count as ink.
    const int clear = static_cast<int>((2.0 - 0.05) / MmPerPixel);
    int stray = 0;
    for (int y = top - clear; y < bottom + clear; ++y) {
        for (int x = left - clear; x < right + clear; ++x) {
            // Counts a black pixel only when it lies outside the box around the bars; the whole
            // condition before the question mark decides between 1 and 0.
            stray += page.Black(x, y) && (y < top || y >= bottom || x < left || x >= right) ? 1 : 0;
        }
    }
    EXPECT_EQ(stray, 0) << "ink within 2 mm of the barcode";

    const double barsTop = top * MmPerPixel;
    double lowest = 0;
    // If no word with the honorific turns up, -1 stays and the comparison with lowest fails.
    double honorificBottom = -1;
    for (const Word& word : Words(pdf, 1)) {
        // Takes only words that lie wholly inside the label's rectangle.
        if (word.Left >= label.X && word.Right <= label.X + label.Width && word.Top >= label.Y &&
            word.Bottom <= label.Y + label.Height) {
            lowest = std::max(lowest, word.Bottom);
            honorificBottom = word.Text.find("御中") != std::string::npos ? word.Bottom : honorificBottom;
        }
    }
    // The 0.3 mm leave room for words of one line whose boxes end at slightly different heights.
    EXPECT_NEAR(honorificBottom, lowest, 0.3) << "the name is the lowest text of the label";
    // The distance is measured from the bottom of the text's box to the first row of the bars, and
    // must lie between 1.9 and 3.0 mm.
    EXPECT_GE(barsTop - lowest, 2.0 - 0.1);
    EXPECT_LE(barsTop - lowest, 3.0) << "the barcode stands directly below the name";
}

// A label without a barcode has no bars and says why; the PDF's text holds every name, address
// and code, in the embedded IPA font.
TEST_P(LabelPdfTest, TextHoldsEveryLabelAndALabelWithoutBarcodeSaysWhy) {
    const LabelLayout& layout = *FindLabelLayout(GetParam().Layout);
    const std::vector<LabelRecord> labels = SampleLabels();
    const std::string pdf = WritePdf(labels, 1);
    const std::vector<LabelPlace> places = PlaceLabels(layout, 3, 1);
    const Page page = Render(pdf, places[2].Sheet + 1, folder_ / "page");
    // The third label may be on a later page, so both its sheet and its position come from
    // PlaceLabels.
    EXPECT_TRUE(FindBars(page, LabelPosition(layout, places[2].Position)).empty());

    // Takes out the blanks and line ends, because a long address or reason may be broken at a
    // place that depends on the layout.
    const auto squeezed = [](std::string text) {
        for (const std::string blank : {"\n", " ", "\f", "　"}) {
            // After an erase the search goes on at the same place, where the following text has
            // moved up, so runs of blanks go too. The ideographic space is several bytes long,
            // hence blank.size() and not 1.
            for (std::size_t at = text.find(blank); at != std::string::npos; at = text.find(blank, at)) {
                text.erase(at, blank.size());
            }
        }
        return text;
    };
    // With -raw the text comes in the order it was drawn, which keeps the lines of one label
    // together where columns of labels stand side by side.
    const std::string text = squeezed(RunPoppler("pdftotext", {"-raw", QString::fromStdString(pdf), "-"}));
    for (const std::string expected : {"〒100-0013", "〒100-8792", "〒100-0000", "東京都千代田区霞が関1丁目3番2号",
                                       "郵便プラザ503室", "東京都千代田区大手町二丁目3番1号", "株式会社見本商事",
                                       "総務部御中", "日本郵便株式会社御中", "見本太郎御中"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // The reason is squeezed in the same way, since its blanks are gone from the text as well.
    EXPECT_NE(text.find(squeezed(labels[2].Barcode.Reason)), std::string::npos) << text;

    // Every font of the PDF is embedded: the "emb" column says yes.
    const std::string fonts = RunPoppler("pdffonts", {QString::fromStdString(pdf)});
    std::istringstream lines(fonts);
    std::string header;
    std::string line;
    std::getline(lines, header);
    // The column is located by its heading, because its offset depends on the widths of the
    // columns before it.
    const std::size_t emb = header.find("emb");
    // Skips the line of dashes under the heading.
    std::getline(lines, line);
    int fontCount = 0;
    while (std::getline(lines, line)) {
        ++fontCount;
        EXPECT_EQ(line.substr(emb, 3), "yes") << fonts;
        EXPECT_NE(line.find("IPA"), std::string::npos) << fonts;
    }
    // Without this, an empty font list would pass, as the loop would check nothing.
    EXPECT_GT(fontCount, 0) << fonts;
}

// By default each label gets its own honorific: on one sheet an organisation's and a department's
// label end with 御中, a person's with 様.
TEST(LabelPdfHonorificTest, AutoGivesEachLabelItsOwn) {
    LabelRecord company{"100-8792", "東京都千代田区大手町二丁目3番1号", "", "日本郵便株式会社", "", {}};
    // Sets the flag by hand, so the test does not depend on the name being recognised as a
    // company's.
    company.Organisation = true;
    const LabelRecord person{"100-0013", "東京都千代田区霞が関1丁目3番2号", "", "見本太郎", "", {}};
    // The name holds no legal form and the flag is not set here, so it is the department that has
    // to bring 御中.
    const LabelRecord department{"100-0013", "東京都千代田区霞が関1丁目3番2号", "", "見本商事", "経理課", {}};
    LabelSheetOptions options;
    options.Layout = FindLabelLayout("a4-12");
    TempFolder folder;
    const std::string pdf = folder / "labels.pdf";
    QString message;
    ASSERT_TRUE(WriteLabelsPdf(QString::fromStdString(pdf), {company, person, department}, options, message))
        << message.toStdString();
    std::string text = RunPoppler("pdftotext", {"-raw", QString::fromStdString(pdf), "-"});
    for (const std::string blank : {"\n", " ", "　"}) {
        for (std::size_t at = text.find(blank); at != std::string::npos; at = text.find(blank, at)) {
            text.erase(at, blank.size());
        }
    }
    for (const char* expected : {"日本郵便株式会社御中", "見本太郎様", "経理課御中"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // Finding the right endings does not rule out that the wrong one is printed somewhere as well,
    // hence the two searches that must find nothing.
    EXPECT_EQ(text.find("見本太郎御中"), std::string::npos) << text;
    EXPECT_EQ(text.find("経理課様"), std::string::npos) << text;
}

// A name too long for one line is shrunk, then broken by the line-breaking rules: no line of the
// label begins with a closing bracket or a full stop, the Latin word stays whole, and the honorific
// stays on the line of the name's last characters.
TEST_P(LabelPdfTest, LongNamesBreakByTheLineBreakingRules) {
    LabelRecord label{"100-0013", "東京都千代田区霞が関1丁目3番2号", "", "", "", {}};
    label.Name = "株式会社ＢＥＳＴＯ／Ｍホールディングス東日本統括営業本部第一営業部（東京・大手町）。";
    // Adds 21 characters, so the name is too long for one line in each layout, and offers several
    // places where a careless break would put a closing bracket or full stop first.
    for (int extra = 0; extra < 3; ++extra) {
        label.Name += "（関東支社）。";
    }
    const std::string pdf = WritePdf({label}, 1);
    std::istringstream lines(RunPoppler("pdftotext", {"-raw", QString::fromStdString(pdf), "-"}));
    bool wholeWord = false;
    int nameLines = 0;
    for (std::string line; std::getline(lines, line);) {
        for (const std::string closing : {"）", "。", "、", "」", "ー", "／"}) {
            EXPECT_FALSE(line.starts_with(closing)) << line;
        }
        EXPECT_FALSE(line.starts_with("御中")) << line;
        // The word occurs once in the name, so one line holding all of it shows that it was not
        // split.
        wholeWord = wholeWord || line.find("ＢＥＳＴＯ／Ｍ") != std::string::npos;
        // Counts lines that hold the start of the name or the start of a branch, each line at most
        // once. A name left on one line would give 1, so more than 1 shows the break.
        nameLines += line.find("（関東支社") != std::string::npos || line.find("株式会社") != std::string::npos ? 1 : 0;
    }
    EXPECT_TRUE(wholeWord);
    EXPECT_GT(nameLines, 1) << "the name is broken into lines";
}

INSTANTIATE_TEST_SUITE_P(Sheets, LabelPdfTest,
                         testing::Values(SheetCase{{"Twelve"}, "a4-12"}, SheetCase{{"TwentyOne"}, "a4-21"},
                                         SheetCase{{"Envelope"}, "chou3"}),
                         CaseName());

// Stopping half-way leaves the file that was there as it was.
TEST(LabelPdf, StoppingKeepsTheFileThatWasThere) {
    TempFolder folder;
    const std::string path = folder / "labels.pdf";
    // The stream is a temporary that is closed at the end of this statement, so the text is on
    // disk before the PDF is written.
    std::ofstream(path) << "earlier";
    LabelSheetOptions options;
    options.Layout = FindLabelLayout("a4-12");
    QString message;
    // The callback asks to stop once done reaches 2, with three labels to write, so the stop comes
    // after work has begun.
    EXPECT_FALSE(WriteLabelsPdf(QString::fromStdString(path), SampleLabels(), options, message,
                                [](int done, int) { return done < 2; }));
    EXPECT_FALSE(message.isEmpty());
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
    // Exactly one entry in the folder: no half-written file may be left beside the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(LabelPdf, UnwritableFolderGivesAMessage) {
    LabelSheetOptions options;
    options.Layout = FindLabelLayout("a4-12");
    QString message;
    // The folder does not exist, so the failure must come back as false with a message for the
    // user.
    EXPECT_FALSE(WriteLabelsPdf("/nonexistent-folder/labels.pdf", SampleLabels(), options, message));
    EXPECT_FALSE(message.isEmpty());
}

} // namespace
