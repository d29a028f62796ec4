#pragma once

#include <string_view>
#include <vector>

// A sheet of labels (or an envelope, one label per sheet) as data, in millimetres from the top
// left corner of the paper, the paper held as it goes through the printer. Labels are counted
// row by row from the top left, from 1.
struct LabelLayout {
    std::string_view Name;
    std::string_view Title;
    double PaperWidth;
    double PaperHeight;
    int Columns;
    int Rows;
    double LabelWidth;
    double LabelHeight;
    double Left;
    double Top;
    double PitchX;
    double PitchY;

    int LabelsPerSheet() const { return Columns * Rows; }
};

// The blank kept inside each label's edges, left and right, top and bottom, in millimetres.
constexpr double LabelPaddingX = 3.0;
constexpr double LabelPaddingY = 2.5;

struct LabelRect {
    double X;
    double Y;
    double Width;
    double Height;
};

// Where a label goes: its sheet (from 0) and its place on the sheet (from 1).
struct LabelPlace {
    int Sheet;
    int Position;
};

// Every layout, the default first.
const std::vector<LabelLayout>& LabelLayouts();
// The layout of that name, or none.
const LabelLayout* FindLabelLayout(std::string_view name);
// The rectangle of the label at a place on the sheet (1 … LabelsPerSheet()).
LabelRect LabelPosition(const LabelLayout& layout, int position);
// The places of count labels printed from place start (1 … LabelsPerSheet()) of the first sheet
// on, so a sheet whose first labels are used is filled first.
std::vector<LabelPlace> PlaceLabels(const LabelLayout& layout, int count, int start);
