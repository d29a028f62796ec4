/*
 * Reads /proc/self/status afresh on every call and picks one labelled line, so a mark's growth is
 * a new reading less the sizes stored when it was made.
 */
#include "ResidentMemory.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace ResidentMemory {
namespace {

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:").
long StatusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == field) {
            status >> value;
            return value;
        }
        // Skips the rest of the line, so the next word read is a label again.
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

} // namespace

long CurrentKiB() {
    return StatusKiB("VmRSS:");
}

long PeakKiB() {
    return StatusKiB("VmHWM:");
}

long Mark::GrowthKiB() const {
    return CurrentKiB() - Current;
}

long Mark::PeakGrowthKiB() const {
    return std::max(PeakKiB(), CurrentKiB()) - std::max(Peak, Current);
}

} // namespace ResidentMemory
