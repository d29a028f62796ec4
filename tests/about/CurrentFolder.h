#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <QDir>
#include <QTemporaryDir>

#include "platform/CodePage.h"

// An empty temporary folder made the current directory for the lifetime of the object; the
// previous current directory comes back and the folder is removed at the end.
class CurrentFolder {
public:
    CurrentFolder() : previous_(QDir::currentPath()) { QDir::setCurrent(folder_.path()); }
    ~CurrentFolder() { QDir::setCurrent(previous_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

    // Writes a file below the folder as raw bytes, creating its parent folders.
    void WriteBytes(const std::string& relativePath, std::string_view bytes) const {
        const std::filesystem::path path = std::filesystem::path(folder_.path().toStdString()) / relativePath;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Writes UTF-8 text as code page 932 bytes, as the program's own files are stored.
    void WriteAnsi(const std::string& relativePath, std::string_view utf8) const {
        WriteBytes(relativePath, CodePage::Utf8ToAnsi(utf8));
    }

private:
    QString previous_;
    QTemporaryDir folder_;
};
