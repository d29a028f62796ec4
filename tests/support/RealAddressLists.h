#pragma once

#include <filesystem>
#include <string>

// Japan Post's lists of ordinary postal codes as published (ken_all ZIP in code page 932,
// utf_ken_all ZIP in UTF-8), beside the real business list; tests and benchmarks that need them
// skip when they are not there.
const std::filesystem::path& RealKenAllZip();
const std::filesystem::path& RealUtfKenAllZip();
bool HasRealAddressLists();
// The ZIP's one member written into the folder under its own name; its path.
std::filesystem::path ExtractOnlyMember(const std::filesystem::path& zip, const std::filesystem::path& folder);
