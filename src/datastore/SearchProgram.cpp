#include "datastore/SearchProgram.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "datastore/CacheFolderLock.h"
#include "datastore/FatalDataErrorReport.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"

namespace {

constexpr std::string_view IdeographicSpace = "\x81\x40";

// Lowest and highest code of a run of records, by byte order.
struct CodeRange {
    AnsiString Lowest;
    AnsiString Highest;

    void Widen(std::string_view code) {
        if (Lowest.empty() && Highest.empty()) {
            Lowest = Highest = code;
            return;
        }
        if (Lowest > code) {
            Lowest = code;
        }
        if (Highest < code) {
            Highest = code;
        }
    }
    void Widen(const CodeRange& other) {
        if (!other.Lowest.empty() || !other.Highest.empty()) {
            Widen(other.Lowest);
            Widen(other.Highest);
        }
    }
};

// The file name of a prefecture's cache file. Names that could leave the cache folder or name
// the folder itself (a separator, a NUL, "." or "..") are percent-encoded; "%" is encoded too,
// so distinct names always give distinct files. Every other name, Japanese included, is kept.
AnsiString PrefectureFileName(const AnsiString& prefecture) {
    const bool unsafe = prefecture == "." || prefecture == ".." ||
                        prefecture.find_first_of(std::string_view("/%\0", 3)) != AnsiString::npos;
    if (!unsafe) {
        return prefecture;
    }
    static constexpr char Hex[] = "0123456789ABCDEF";
    AnsiString encoded;
    for (const char c : prefecture) {
        if (c == '/' || c == '%' || c == '\0' || c == '.') {
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += Hex[byte >> 4];
            encoded += Hex[byte & 0x0F];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

constexpr bool IsBlank(char c) {
    return c >= 1 && c <= 32;
}

// False only when the line's first field certainly differs from the code: a line that starts
// with an ordinary character has its first field end at the first comma or blank. Lines that
// could hold the code, or could fail to split, are left to the full split.
bool MayCarryCode(std::string_view line, std::string_view code) {
    if (line.empty() || line[0] == '"' || IsBlank(line[0])) {
        return true;
    }
    return line.starts_with(code) &&
           (line.size() == code.size() || line[code.size()] == ',' || IsBlank(line[code.size()]));
}

AnsiString WithoutTrailingDelimiter(AnsiString folder) {
    while (folder.size() > 1 && folder.ends_with(FileSystem::PathDelim)) {
        folder.pop_back();
    }
    return folder;
}

} // namespace

const AnsiString SearchProgram::NoMatch = "\x8A\x59\x93\x96\x82\xC8\x82\xB5\x81\x49";

AnsiString SearchProgram::DefaultAppDir() {
    return FileSystem::AnsiPath(FileSystem::ExecutableDir());
}

SearchProgram::SearchProgram(DataErrorPresenter& presenter, AnsiString appDir)
    : SearchProgram(presenter, appDir,
                    DataLocation::ForProgramFolder(FileSystem::NativePath(WithoutTrailingDelimiter(appDir)))) {}

SearchProgram::SearchProgram(DataErrorPresenter& presenter, AnsiString appDir, DataLocation location)
    : Presenter(presenter), AppDir(WithoutTrailingDelimiter(std::move(appDir))), Location(std::move(location)),
      SourceLines(std::make_unique<StringList>()), WorkLines(std::make_unique<StringList>()),
      PrefectureIndex(std::make_unique<StringList>()) {
    try {
        SourceLines->LoadFromFile(FileSystem::AnsiPath(Location.ListPath));
    } catch (const Exception& error) {
        FatalDataErrorReport(error, Presenter, ReportOwner::None);
    }
}

SearchProgram::~SearchProgram() {
    SourceLines.reset();
    WorkLines.reset();
    PrefectureIndex.reset();
    CacheFolderLock::RemoveUnlessShared(CacheFolderPath(), std::move(CacheLock));
}

AnsiString SearchProgram::CacheFolderPath() const {
    return FileSystem::AnsiPath(Location.CacheFolder);
}

AnsiString SearchProgram::PrefectureFilePath(const AnsiString& prefecture) const {
    return CacheFolderPath() + "/" + PrefectureFileName(prefecture) + ".dat";
}

AnsiString SearchProgram::SplitByPrefecture() {
    // A folder that cannot be made is reported at the first file with its own cause.
    const int folderError = Location.CreateCacheFolder();
    if (!CacheLock) {
        CacheLock = CacheFolderLock::Acquire(CacheFolderPath());
    }

    // One index entry per distinct prefecture, in order of first appearance. A prefecture that
    // comes back after another one has its later records appended to its file and its range
    // widened, so no record is lost from the cache and none is listed twice.
    struct IndexEntry {
        AnsiString Prefecture;
        CodeRange Range;
    };
    std::vector<IndexEntry> index;
    std::unordered_map<AnsiString, std::size_t> entryOf;
    std::unordered_set<AnsiString> listed;
    auto saveGroup = [&](const AnsiString& prefecture) {
        if (folderError != 0) {
            throw FileSystem::CreateError(PrefectureFilePath(prefecture), folderError);
        }
        if (entryOf.contains(prefecture)) {
            WorkLines->AppendToFile(PrefectureFilePath(prefecture));
        } else {
            WorkLines->SaveToFile(PrefectureFilePath(prefecture));
        }
    };
    auto indexGroup = [&](const AnsiString& prefecture, const CodeRange& range) {
        const auto [found, added] = entryOf.try_emplace(prefecture, index.size());
        if (added) {
            index.push_back({prefecture, range});
        } else {
            index[found->second].Range.Widen(range);
        }
    };

    StringList fields;
    CodeRange range;
    AnsiString current;
    AnsiString names;
    std::string record;
    try {
        bool firstLine = true;
        for (const std::string_view line : *SourceLines) {
            fields.SetCommaText(line, 8);
            const std::string_view code = fields[7];
            const std::string_view prefecture = fields[3];
            if (prefecture != current) {
                if (!firstLine) {
                    saveGroup(current);
                    WorkLines->Clear();
                    indexGroup(current, range);
                    range = {};
                }
                current = prefecture;
                if (listed.insert(current).second) {
                    names += current;
                    names += '\n';
                }
            }
            range.Widen(code);
            record.clear();
            record.append(code).append(",").append(fields[4]).append(",");
            record.append(fields[5]).append(fields[6]).append(IdeographicSpace).append(fields[2]);
            WorkLines->Add(record);
            firstLine = false;
        }
        saveGroup(current);
    } catch (const Exception& error) {
        FatalDataErrorReport(error, Presenter, ReportOwner::None);
    }
    indexGroup(current, range);

    PrefectureIndex->Clear();
    for (const IndexEntry& entry : index) {
        PrefectureIndex->Add(entry.Range.Lowest + "," + entry.Range.Highest + "," + entry.Prefecture);
    }
    return names;
}

AnsiString SearchProgram::GetCities(AnsiString prefecture) {
    try {
        WorkLines->LoadFromFile(PrefectureFilePath(prefecture));
    } catch (const Exception& error) {
        FatalDataErrorReport(error, Presenter, ReportOwner::Window);
    }
    StringList fields;
    AnsiString previous;
    AnsiString result;
    for (const std::string_view line : *WorkLines) {
        fields.SetCommaText(line, 2);
        const std::string_view city = fields[1];
        if (city != previous) {
            previous = city;
            result += city;
            result += '\n';
        }
    }
    return result;
}

AnsiString SearchProgram::GetPlaces(AnsiString city) {
    StringList fields;
    AnsiString result;
    bool matched = false;
    for (const std::string_view line : *WorkLines) {
        fields.SetCommaText(line, 3);
        if (fields[1] == city) {
            result += fields[2];
            result += '\n';
            matched = true;
        } else if (matched) {
            break;
        }
    }
    return result;
}

AnsiString SearchProgram::FindPostalCode(AnsiString city, AnsiString place) {
    // One establishment may carry several codes under identical entries: every code is shown.
    StringList fields;
    std::vector<AnsiString> codes;
    for (const std::string_view line : *WorkLines) {
        fields.SetCommaText(line, 3);
        if (fields[1] == city && fields[2] == place) {
            const std::string_view code = fields[0];
            if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end()) {
                codes.emplace_back(code);
            }
        }
    }
    if (codes.empty()) {
        return NoMatch;
    }
    AnsiString result = codes.front();
    for (std::size_t i = 1; i < codes.size(); ++i) {
        result += "\r\n";
        result += codes[i];
    }
    return result;
}

AnsiString SearchProgram::SearchByPostalCode(AnsiString code) {
    StringList indexFields;
    StringList recordFields;
    AnsiString result;
    bool found = false;
    try {
        for (const std::string_view indexLine : *PrefectureIndex) {
            indexFields.SetCommaText(indexLine, 3);
            if (code < indexFields[0] || code > indexFields[1]) {
                continue;
            }
            const AnsiString prefecture(indexFields[2]);
            WorkLines->LoadFromFile(PrefectureFilePath(prefecture));
            for (const std::string_view line : *WorkLines) {
                if (!MayCarryCode(line, code)) {
                    continue;
                }
                recordFields.SetCommaText(line, 3);
                if (recordFields[0] == code) {
                    // Built whole before it is added, so a short record adds nothing half-way.
                    const AnsiString record = prefecture + std::string(recordFields[1]) + std::string(recordFields[2]);
                    if (found) {
                        result += "\r\n";
                    }
                    found = true;
                    result += record;
                }
            }
        }
    } catch (const Exception& error) {
        FatalDataErrorReport(error, Presenter, ReportOwner::Window);
    }
    return result.empty() ? NoMatch : result;
}
