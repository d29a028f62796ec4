/*
 * Writes and reads whole files in binary mode, so line ends and code page bytes pass unchanged.
 * WriteAnsi converts its text and then goes through WriteBytes.
 */
#include "FileBytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/CodePage.h"

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    // A bare file name has no parent, and create_directories is not to be given an empty path.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void WriteAnsi(const std::filesystem::path& path, std::string_view utf8) {
    WriteBytes(path, CodePage::Utf8ToAnsi(utf8));
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
