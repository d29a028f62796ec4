#pragma once

// Fills the data store's message hooks for a terminal: the fatal data error report is written to
// standard error, and its termination request is recorded so that the tool ends with status 2
// once it has printed what it has.
namespace DataErrorRecorder {

void Install();
bool Happened() noexcept;

} // namespace DataErrorRecorder
