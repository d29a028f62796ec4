#pragma once

// Standard input as the batch reads it, through the C library's stream.
namespace StandardInput {

// True when the next read would wait: nothing is left in the stream's buffer and nothing is ready
// to be read (an ended input is ready: its end is read at once).
bool WouldWait();

} // namespace StandardInput
