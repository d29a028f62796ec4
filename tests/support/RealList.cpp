/*
 * Turns the build's MILTEA_REAL_LIST into a path and checks that it exists.
 */
#include "RealList.h"

const std::filesystem::path& RealListPath() {
    static const std::filesystem::path path(MILTEA_REAL_LIST);
    return path;
}

bool HasRealList() {
    return std::filesystem::exists(RealListPath());
}
