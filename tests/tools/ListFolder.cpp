/*
 * Builds a throwaway folder on disk with the list at data/JIGYOSYO.CSV, either written out or
 * linked, and builds the record lines that fill it. The constructor makes the folder and the
 * destructor deletes it.
 */
#include "ListFolder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/CodePage.h"

ListFolder::ListFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "miltea-list-XXXXXX").string();
    // mkdtemp replaces the six X in place, so path_ takes the pattern only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

ListFolder::~ListFolder() {
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing out of the destructor. Of a
    // linked list only the link goes.
    std::filesystem::remove_all(path_, ignored);
}

void ListFolder::MakeDataFolder() const {
    std::filesystem::create_directories(path_ / "data");
}

void ListFolder::WriteList(const std::vector<std::string>& utf8Lines) const {
    MakeDataFolder();
    std::ofstream out(path_ / "data" / "JIGYOSYO.CSV", std::ios::binary);
    for (const std::string& line : utf8Lines) {
        out << CodePage::Utf8ToAnsi(line) << "\r\n";
    }
}

void ListFolder::LinkList(const std::filesystem::path& list) const {
    MakeDataFolder();
    std::filesystem::create_symlink(list, path_ / "data" / "JIGYOSYO.CSV");
}

std::string ListRecord(const std::string& prefecture, const std::string& city, const std::string& town,
                       const std::string& detail, const std::string& name, const std::string& code,
                       const std::string& several) {
    const auto quoted = [](const std::string& text) {
        std::string field = "\"";
        for (const char c : text) {
            // A quote inside a field is doubled, so "那覇市 is written as """那覇市".
            field += c == '"' ? std::string("\"\"") : std::string(1, c);
        }
        return field + "\"";
    };
    // The three leading digits are padded to five characters: 1008001 gives "100  ".
    return "13101," + quoted("ｶﾌﾞｼｷｶﾞｲｼﾔ") + "," + quoted(name) + "," + quoted(prefecture) + "," + quoted(city) + "," +
           quoted(town) + "," + quoted(detail) + "," + quoted(code) + "," + quoted(code.substr(0, 3) + "  ") + "," +
           quoted("銀座") + ",0," + several + ",0";
}
