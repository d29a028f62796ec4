#pragma once

#include <string>

#include "platform/FileSystem.h"

// Loads the list at <appDir>/data/JIGYOSYO.CSV into a data store and splits it by prefecture,
// as the program does at start, then lets the store remove its cache folder again. Returns the
// failure the store reported first (the report's first paragraph), or the empty text when it
// reported none. Nothing is shown to the person and no termination is requested.
std::string TrialSplitReport(const FileSystem::Path& appDir);
