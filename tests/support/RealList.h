#pragma once

#include <filesystem>

// Where Japan Post's real list is expected, beside the project; tests and benchmarks that need it
// skip when it is not there.
const std::filesystem::path& RealListPath();
bool HasRealList();
