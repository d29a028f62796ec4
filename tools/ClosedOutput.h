#pragma once

// Tells a failed write to standard output because its reader went away (`… | head -1`) from other
// failures. The tool ignores SIGPIPE so that it still removes its cache; such an end is then
// quiet and carries the status a closed pipe gives.
namespace ClosedOutput {

// The status of a process ended by SIGPIPE, as the shell reports it.
int ExitCode() noexcept;

// True when standard output is a pipe or socket whose reading end has been closed.
bool ReaderGone() noexcept;

} // namespace ClosedOutput
