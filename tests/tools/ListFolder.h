#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A temporary folder for the tool's --dir, removed with everything in it at the end.
class ListFolder {
public:
    ListFolder();
    ~ListFolder();
    ListFolder(const ListFolder&) = delete;
    ListFolder& operator=(const ListFolder&) = delete;

    // Writes data/JIGYOSYO.CSV from UTF-8 lines, in code page 932 with CR LF after each line.
    void WriteList(const std::vector<std::string>& utf8Lines) const;
    // Makes data/JIGYOSYO.CSV a link to an existing list, which is not copied.
    void LinkList(const std::filesystem::path& list) const;
    void MakeDataFolder() const;

    std::string Path() const { return path_.string(); }
    bool CacheExists() const { return std::filesystem::exists(path_ / "data" / "prefectures"); }

private:
    std::filesystem::path path_;
};

// One line of the list with the fields the tool uses; the others hold plausible values.
std::string ListRecord(const std::string& prefecture, const std::string& city, const std::string& town,
                       const std::string& detail, const std::string& name, const std::string& code,
                       const std::string& several = "0");
