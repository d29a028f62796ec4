#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
// It stands in for the program's folder when needed: data/ holds the list and, once the list is
// split, the cache folder. It can also be made the current directory while it lives.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of a name inside the folder, as text.
    std::string operator/(std::string_view name) const { return (path_ / name).string(); }

    std::filesystem::path Data() const { return path_ / "data"; }
    std::filesystem::path List() const { return Data() / "JIGYOSYO.CSV"; }
    std::filesystem::path Cache() const { return Data() / "prefectures"; }
    void MakeDataFolder() const;
    // Writes data/JIGYOSYO.CSV from UTF-8 lines, in code page 932 with CR LF after each line.
    void WriteList(const std::vector<std::string>& utf8Lines) const;
    // Makes data/JIGYOSYO.CSV a link to an existing list, which is not copied.
    void LinkList(const std::filesystem::path& list) const;

    // Makes the folder the current directory; the previous one comes back at the end.
    void MakeCurrent();

private:
    std::filesystem::path path_;
    std::filesystem::path previousCurrent_;
};
