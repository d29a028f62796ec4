/*
 * Holds the table of label sheets and works out where labels fall on them. Callers get references
 * and pointers into that one constant table, so they own nothing and must not free it. PlaceLabels
 * spreads a run of labels over sheets, and the Position it gives is what LabelPosition turns into
 * a rectangle.
 */
#include "labels/LabelLayout.h"

namespace {

constexpr double A4Width = 210.0;
constexpr double A4Height = 297.0;

// The common A4 sheets: their label sizes, the margin to the first label and the pitch between
// labels. 長形3号 (120 × 235 mm) is fed long side first with the address block in its middle.
const std::vector<LabelLayout> Layouts{
    {"a4-12", "A4 12面（2列×6段 86.4×42.3mm）", A4Width, A4Height, 2, 6, 86.4, 42.3, 18.6, 21.6, 86.4, 42.3},
    {"a4-18", "A4 18面（2列×9段 86.4×31.0mm）", A4Width, A4Height, 2, 9, 86.4, 31.0, 18.6, 9.0, 86.4, 31.0},
    {"a4-21", "A4 21面（3列×7段 63.5×38.1mm）", A4Width, A4Height, 3, 7, 63.5, 38.1, 7.25, 15.15, 66.0, 38.1},
    {"a4-24", "A4 24面（3列×8段 64.0×33.9mm）", A4Width, A4Height, 3, 8, 64.0, 33.9, 7.0, 12.9, 66.0, 33.9},
    {"a4-44", "A4 44面（4列×11段 48.3×25.4mm）", A4Width, A4Height, 4, 11, 48.3, 25.4, 8.4, 8.8, 48.3, 25.4},
    {"chou3", "長形3号封筒（横長 235×120mm）", 235.0, 120.0, 1, 1, 130.0, 60.0, 70.0, 40.0, 130.0, 60.0},
};

} // namespace

const std::vector<LabelLayout>& LabelLayouts() {
    return Layouts;
}

const LabelLayout* FindLabelLayout(std::string_view name) {
    for (const LabelLayout& layout : Layouts) {
        if (layout.Name == name) {
            return &layout;
        }
    }
    return nullptr;
}

LabelRect LabelPosition(const LabelLayout& layout, int position) {
    // Position 5 on a4-21 is index 4, so column 1 and row 1: X is 7.25 + 66.0 = 73.25 and Y is
    // 15.15 + 38.1 = 53.25.
    const int index = position - 1;
    const int column = index % layout.Columns;
    const int row = index / layout.Columns;
    return {layout.Left + column * layout.PitchX, layout.Top + row * layout.PitchY, layout.LabelWidth,
            layout.LabelHeight};
}

std::vector<LabelPlace> PlaceLabels(const LabelLayout& layout, int count, int start) {
    std::vector<LabelPlace> places;
    const int perSheet = layout.LabelsPerSheet();
    // A start outside the sheet counts as 1. The slot runs on across sheets: on a4-12, three
    // labels from 11 take slots 10, 11 and 12, the last being place 1 of sheet 1.
    int slot = (start >= 1 && start <= perSheet) ? start - 1 : 0;
    for (int i = 0; i < count; ++i, ++slot) {
        places.push_back({slot / perSheet, slot % perSheet + 1});
    }
    return places;
}
