/*
 * Creates a uniquely named folder, puts a list into its data folder on request, and on destruction
 * removes the folder and restores the current directory if that was changed.
 */
#include "TempFolder.h"

#include <cstdlib>
#include <stdexcept>

#include "FileBytes.h"
#include "platform/CodePage.h"

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "miltea-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The current directory goes back before the folder under it is removed; the error code keeps
    // the destructor from throwing.
    if (!previousCurrent_.empty()) {
        std::filesystem::current_path(previousCurrent_, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

void TempFolder::MakeDataFolder() const {
    std::filesystem::create_directories(Data());
}

void TempFolder::WriteList(const std::vector<std::string>& utf8Lines) const {
    std::string bytes;
    for (const std::string& line : utf8Lines) {
        bytes += CodePage::Utf8ToAnsi(line);
        bytes += "\r\n";
    }
    WriteBytes(List(), bytes);
}

void TempFolder::LinkList(const std::filesystem::path& list) const {
    MakeDataFolder();
    std::filesystem::create_symlink(list, List());
}

void TempFolder::MakeCurrent() {
    // Only the first call records the directory, so a repeated call cannot replace it with this
    // folder itself.
    if (previousCurrent_.empty()) {
        previousCurrent_ = std::filesystem::current_path();
    }
    std::filesystem::current_path(path_);
}
