/*
 * Checks where labels fall on a sheet, in millimetres from the paper's top left corner.
 * LabelPosition turns a position on the sheet into a rectangle, and PlaceLabels spreads a number
 * of labels over sheets from a given start. Positions count from 1, along each row and then down,
 * while sheets count from 0. The first test holds for every layout listed, the others for layouts
 * looked up by name.
 */
#include <gtest/gtest.h>

#include "labels/LabelLayout.h"

namespace {

TEST(LabelLayouts, EveryLabelLiesOnThePaperAtItsPitchWithoutOverlap) {
    for (const LabelLayout& layout : LabelLayouts()) {
        SCOPED_TRACE(std::string(layout.Name));
        const LabelRect first = LabelPosition(layout, 1);
        EXPECT_DOUBLE_EQ(first.X, layout.Left);
        EXPECT_DOUBLE_EQ(first.Y, layout.Top);
        for (int position = 1; position <= layout.LabelsPerSheet(); ++position) {
            const LabelRect rect = LabelPosition(layout, position);
            EXPECT_GE(rect.X, 0.0);
            EXPECT_GE(rect.Y, 0.0);
            // The small allowance takes up floating-point rounding where a label ends right at the
            // paper's edge.
            EXPECT_LE(rect.X + rect.Width, layout.PaperWidth + 1e-9) << position;
            EXPECT_LE(rect.Y + rect.Height, layout.PaperHeight + 1e-9) << position;
            // Position modulo columns is 1 in the first column, which has no left neighbour. With
            // a single column the remainder is always 0, so that case needs its own condition.
            if (position % layout.Columns != 1 && layout.Columns > 1) {
                const LabelRect left = LabelPosition(layout, position - 1);
                EXPECT_NEAR(rect.X - left.X, layout.PitchX, 1e-9);
                EXPECT_GE(rect.X, left.X + left.Width - 1e-9);
                EXPECT_DOUBLE_EQ(rect.Y, left.Y);
            }
            // The label above is one full row back, so the first row is left out.
            if (position > layout.Columns) {
                const LabelRect above = LabelPosition(layout, position - layout.Columns);
                EXPECT_NEAR(rect.Y - above.Y, layout.PitchY, 1e-9);
                EXPECT_GE(rect.Y, above.Y + above.Height - 1e-9);
            }
        }
    }
}

// The sheets as their makers give them: labels per sheet, and the last label's far corner, which
// leaves the same margin right and left, top and bottom.
TEST(LabelLayouts, SheetsAreCentredOnA4) {
    const std::vector<std::pair<std::string_view, int>> sheets{
        {"a4-12", 12}, {"a4-18", 18}, {"a4-21", 21}, {"a4-24", 24}, {"a4-44", 44}};
    for (const auto& [name, count] : sheets) {
        const LabelLayout* layout = FindLabelLayout(name);
        ASSERT_NE(layout, nullptr) << name;
        EXPECT_EQ(layout->LabelsPerSheet(), count);
        const LabelRect last = LabelPosition(*layout, count);
        // The last label's distance from the right and bottom edges must equal the first label's
        // from the left and top, to within 0.05 mm.
        EXPECT_NEAR(210.0 - (last.X + last.Width), layout->Left, 0.05) << name;
        EXPECT_NEAR(297.0 - (last.Y + last.Height), layout->Top, 0.05) << name;
    }
    EXPECT_EQ(FindLabelLayout("a4-99"), nullptr);
}

TEST(LabelLayouts, AHalfUsedSheetIsFilledFirst) {
    const LabelLayout& layout = *FindLabelLayout("a4-12");
    // Starting at 11 of 12, two labels finish the first sheet and the other two open the next at
    // positions 1 and 2.
    const std::vector<LabelPlace> places = PlaceLabels(layout, 4, 11);
    ASSERT_EQ(places.size(), 4U);
    EXPECT_EQ(places[0].Sheet, 0);
    EXPECT_EQ(places[0].Position, 11);
    EXPECT_EQ(places[1].Position, 12);
    EXPECT_EQ(places[2].Sheet, 1);
    EXPECT_EQ(places[2].Position, 1);
    EXPECT_EQ(places[3].Position, 2);
    // A start beyond the sheet starts at its first label.
    EXPECT_EQ(PlaceLabels(layout, 1, 13).front().Position, 1);
}

} // namespace
