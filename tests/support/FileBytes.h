#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Writes a file as raw bytes, creating its parent folders.
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
// Writes UTF-8 text as code page 932 bytes, as the program's own files are stored.
void WriteAnsi(const std::filesystem::path& path, std::string_view utf8);
// The whole file as raw bytes; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);
