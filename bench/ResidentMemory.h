#pragma once

// The process's resident memory as the kernel reports it in /proc/self/status, in KiB; -1 when the
// kernel does not say.
namespace ResidentMemory {

// The resident size now (VmRSS).
long CurrentKiB();
// The largest resident size the process has had (VmHWM).
long PeakKiB();

} // namespace ResidentMemory
