#include "labels/BarcodeGeometry.h"

#include <algorithm>

namespace {

constexpr double SmallestPoints = 8.0;
constexpr double LargestUsedPoints = 10.0;

} // namespace

double BarcodeGeometry::Width() const {
    return (BarcodeBars - 1) * Pitch + BarWidth;
}

BarcodeGeometry StandardBarcode(double points) {
    const double unit = 0.6 * points / 10.0;
    return {points, unit, 2 * unit, 6 * unit, 2 * unit};
}

std::optional<BarcodeGeometry> FitBarcode(double width) {
    // Width() is linear in the size: 7.98 mm for every 10 points at the standard proportions.
    const double standardPerPoint = StandardBarcode(1.0).Width();
    const double points = std::min(LargestUsedPoints, width / standardPerPoint);
    if (points >= SmallestPoints) {
        return StandardBarcode(points);
    }
    // Bars of 0.5 and spaces of 0.5 units: inside the tolerances of the bar (0.50–0.70), the space
    // (0.45–0.60) and the pitch (0.95–1.30 at a tenth of the size).
    BarcodeGeometry narrow = StandardBarcode(SmallestPoints);
    narrow.BarWidth = 0.5 * SmallestPoints / 10.0;
    narrow.Pitch = 1.0 * SmallestPoints / 10.0;
    if (narrow.Width() <= width) {
        return narrow;
    }
    return std::nullopt;
}
