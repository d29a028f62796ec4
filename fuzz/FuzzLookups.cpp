// Fuzzes the lookups that answer from a prefecture file against the plain reading of their rules:
// every line split by the line list's comma-text rule, as the lookups once did. The input's first
// line is a city, its second a place entry, the rest the prefecture file. GetCities, GetPlaces and
// FindPostalCode must give the same answers, or fail with the same error, as that reading.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "datastore/FatalDataErrorReport.h"
#include "datastore/SearchProgram.h"
#include "platform/Exception.h"

namespace {

namespace fs = std::filesystem;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// An answer, or the text of the error that stopped it.
template <typename Ask> std::string Outcome(Ask ask) {
    try {
        return "answer:" + ask();
    } catch (const Exception& error) {
        return "error:" + error.Message();
    }
}

std::string ReferenceCities(const StringList& lines) {
    StringList fields;
    std::string previous;
    std::string result;
    for (const std::string_view line : lines) {
        fields.SetCommaText(line);
        const std::string city(fields[1]);
        if (city != previous) {
            previous = city;
            result += city + '\n';
        }
    }
    return result;
}

std::string ReferencePlaces(const StringList& lines, const std::string& city) {
    StringList fields;
    std::string result;
    bool matched = false;
    for (const std::string_view line : lines) {
        fields.SetCommaText(line);
        if (fields[1] == city) {
            result += std::string(fields[2]) + '\n';
            matched = true;
        } else if (matched) {
            break;
        }
    }
    return result;
}

std::string ReferenceFind(const StringList& lines, const std::string& city, const std::string& place) {
    StringList fields;
    std::vector<std::string> codes;
    for (const std::string_view line : lines) {
        fields.SetCommaText(line);
        if (fields[1] == city && fields[2] == place) {
            const std::string code(fields[0]);
            if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end()) {
                codes.push_back(code);
            }
        }
    }
    if (codes.empty()) {
        return SearchProgram::NoMatch;
    }
    std::string result = codes.front();
    for (std::size_t i = 1; i < codes.size(); ++i) {
        result += "\r\n" + codes[i];
    }
    return result;
}

// A data store split once from a one-record list of the prefecture "P", whose file each input
// replaces. Kept in memory where the system has it.
SearchProgram& Store() {
    static SearchProgram* const store = [] {
        const fs::path base = ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
        const fs::path folder = base / ("miltea-fuzz-lookups-" + std::to_string(::getpid()));
        fs::create_directories(folder / "data");
        std::FILE* list = std::fopen((folder / "data" / "JIGYOSYO.CSV").c_str(), "wb");
        Check(list != nullptr, "cannot write the list");
        std::fputs("0,0,n,P,c,t,d,1\r\n", list);
        std::fclose(list);
        // Reports are dropped: the lookups are compared, not their reports.
        class Quiet : public DataErrorPresenter {
        public:
            std::string Title() const override { return "ミルテア"; }
            void ShowErrorBox(ReportOwner, const std::string&, const std::string&) override {}
            void RequestTermination() override {}
        };
        static Quiet quiet;
        auto* made = new SearchProgram(quiet, folder.string());
        made->SplitByPrefecture();
        std::atexit([] {
            const fs::path cache = Store().CacheFolderPath();
            delete &Store();
            std::error_code ignored;
            fs::remove_all(cache.parent_path().parent_path(), ignored);
        });
        return made;
    }();
    return *store;
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
    const std::string temporary = path + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    Check(file != nullptr, "cannot write the prefecture file");
    Check(bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(), "short write");
    std::fclose(file);
    Check(std::rename(temporary.c_str(), path.c_str()) == 0, "cannot replace the prefecture file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cityEnd = std::min(input.find('\n'), input.size());
    const std::size_t placeEnd = std::min(input.find('\n', std::min(cityEnd + 1, input.size())), input.size());
    const std::string city(input.substr(0, cityEnd));
    const std::string place(
        input.substr(std::min(cityEnd + 1, input.size()), placeEnd - std::min(cityEnd + 1, input.size())));
    const std::string_view file = input.substr(std::min(placeEnd + 1, input.size()));

    SearchProgram& store = Store();
    ReplaceFile(store.PrefectureFilePath("P"), file);
    StringList reference;
    reference.LoadFromBytes(std::string(file));

    Check(Outcome([&] { return store.GetCities("P"); }) == Outcome([&] { return ReferenceCities(reference); }),
          "GetCities differs from splitting every line");
    Check(Outcome([&] { return store.GetPlaces(city); }) == Outcome([&] { return ReferencePlaces(reference, city); }),
          "GetPlaces differs from splitting every line");
    Check(Outcome([&] { return store.FindPostalCode(city, place); }) ==
              Outcome([&] { return ReferenceFind(reference, city, place); }),
          "FindPostalCode differs from splitting every line");
    return 0;
}
