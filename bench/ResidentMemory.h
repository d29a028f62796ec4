#pragma once

// The process's resident memory as the kernel reports it in /proc/self/status, in KiB; -1 when the
// kernel does not say.
namespace ResidentMemory {

// The resident size now (VmRSS).
long CurrentKiB();
// The largest resident size the process has had (VmHWM).
long PeakKiB();

// The resident sizes at one moment, to measure what the steps after it add.
struct Mark {
    long Current = CurrentKiB();
    long Peak = PeakKiB();

    // How much the resident size has grown since the mark.
    long GrowthKiB() const;
    // How far the peak has risen above the larger of the two sizes at the mark.
    long PeakGrowthKiB() const;
};

} // namespace ResidentMemory
