#pragma once

// Lets SIGINT, SIGTERM and SIGHUP end the tool through normal destruction, so the data store
// always removes its cache folder: the handlers only record the signal and the tool looks at it
// between steps, the split included. A blocked read of standard input returns at once. A second
// signal is recorded like the first. SIGPIPE is ignored, so a closed output shows as a failed write.
namespace Interruption {

void Install();
// The signal received, or 0.
int Signal() noexcept;
// The exit status for an ending by the signal received: 128 + its number.
int ExitCode() noexcept;

} // namespace Interruption
