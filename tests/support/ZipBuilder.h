#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

// One member of a ZIP archive a test builds.
struct ZipMemberSpec {
    std::string Name;
    std::string Bytes;
    std::time_t Time = 0;
    // Encrypted (AES-256) with this password when not empty.
    std::string Password = {};
};

// Writes a ZIP archive with libzip holding the members, deflated, and returns its bytes.
std::string BuildZip(const std::filesystem::path& path, const std::vector<ZipMemberSpec>& members);

// The local time of a calendar date at noon.
std::time_t LocalNoon(int year, int month, int day);
