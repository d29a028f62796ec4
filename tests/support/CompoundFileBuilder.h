#pragma once

#include <string>
#include <vector>

// The bytes of an Office compound file (512-byte sectors) whose directory holds a root entry and
// streams of these names, four entries to a directory sector, the sectors chained through the
// allocation table as Office writes them. The streams hold nothing: enough to be told apart.
std::string BuildCompoundFile(const std::vector<std::string>& streamNames);
