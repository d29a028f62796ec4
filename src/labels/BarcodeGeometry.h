#pragma once

#include <optional>

// The sizes of the printed customer barcode in millimetres, for a size of Points (8–11.5; at 10
// the long bar is 3.6 mm, the timing bar 1.2 mm, the pitch 1.2 mm and the bar 0.6 mm wide).
struct BarcodeGeometry {
    double Points;
    double BarWidth;
    double Pitch;
    double LongBar;
    double TimingBar;

    // The whole barcode: its 67 bars from the left edge of the first to the right of the last.
    double Width() const;
    // The top and bottom of a bar's kinds, from the top of the long bar.
    double UpperBarBottom() const { return (LongBar + TimingBar) / 2; }
    double LowerBarTop() const { return (LongBar - TimingBar) / 2; }
};

// The number of bars in every customer barcode: start, 21 characters of three, stop.
constexpr int BarcodeBars = 67;

// The barcode at the given size with the standard proportions.
BarcodeGeometry StandardBarcode(double points);

// The largest barcode up to 10 points that fits the width: the standard proportions from 10 down
// to 8 points, then at 8 points the narrowest bars and pitch the tolerances allow. None when even
// that is wider.
std::optional<BarcodeGeometry> FitBarcode(double width);
