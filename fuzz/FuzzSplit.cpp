// Fuzzes the split by prefecture: the input is the list JIGYOSYO.CSV in a folder of its own (in
// /dev/shm when there is one, so the writes cost little); the
// data store loads it, splits it, answers a few lookups and is destroyed. Error boxes are
// counted instead of shown. Besides the sanitizers' findings, a prefecture file outside the cache
// folder or a cache folder left behind stops it.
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

constexpr std::size_t MaxPrefectures = 4;
constexpr std::size_t MaxCities = 4;

int errorBoxes = 0;
int terminations = 0;

// Counts the data store's reports instead of showing them.
DataErrorPresenter& Reports() {
    class Counter : public DataErrorPresenter {
    public:
        std::string Title() const override { return "ミルテア"; }
        void ShowErrorBox(ReportOwner, const std::string&, const std::string&) override { ++errorBoxes; }
        void RequestTermination() override { ++terminations; }
    };
    static Counter counter;
    return counter;
}

const fs::path& AppFolder() {
    static const fs::path folder = [] {
        // In memory where the system has it: the split writes files on every input.
        std::error_code error;
        const fs::path base = fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0
                                  ? fs::path("/dev/shm")
                                  : fs::temp_directory_path();
        const fs::path made = base / ("miltea-fuzz-split-" + std::to_string(::getpid()));
        fs::create_directories(made / "data");
        return made;
    }();
    // Registered after the folder's path is made, so it runs before the path is destroyed.
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ignored;
                                          fs::remove_all(AppFolder(), ignored);
                                      }) == 0;
    (void)removedAtExit;
    return folder;
}

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void WriteInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen((AppFolder() / "data" / "JIGYOSYO.CSV").c_str(), "wb");
    Check(file != nullptr, "cannot write the input file");
    Check(size == 0 || std::fwrite(data, 1, size, file) == size, "short write of the input file");
    std::fclose(file);
}

std::vector<AnsiString> Items(std::string_view newlineList, std::size_t limit) {
    std::vector<AnsiString> items;
    while (!newlineList.empty() && items.size() < limit) {
        const std::size_t end = newlineList.find('\n');
        Check(end != std::string_view::npos, "a newline list item without its line feed");
        items.emplace_back(newlineList.substr(0, end));
        newlineList.remove_prefix(end + 1);
    }
    return items;
}

// The lookups that read WorkLines may meet a line with too few fields; that error is theirs to raise.
void LookUpCity(SearchProgram& searcher, const AnsiString& city) {
    try {
        const std::vector<AnsiString> places = Items(searcher.GetPlaces(city), 1);
        searcher.FindPostalCode(city, places.empty() ? AnsiString() : places.front());
    } catch (const EStringListError&) {
    }
}

void LookUp(SearchProgram& searcher, const AnsiString& names) {
    for (const AnsiString& prefecture : Items(names, MaxPrefectures)) {
        try {
            for (const AnsiString& city : Items(searcher.GetCities(prefecture), MaxCities)) {
                LookUpCity(searcher, city);
            }
        } catch (const EStringListError&) {
        }
    }
    for (const std::string& index : searcher.GetPrefectureIndex().Lines()) {
        searcher.SearchByPostalCode(index.substr(0, index.find(',')));
    }
    searcher.SearchByPostalCode("0000000");
}

// Every file the split wrote is a prefecture file directly inside the cache folder of its list,
// the one folder inside the cache folder.
void CheckCacheFolder(const SearchProgram& searcher) {
    const fs::path data = AppFolder() / "data";
    for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        Check(name == "JIGYOSYO.CSV" || name == "prefectures", "a file written beside the cache folder");
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(data / "prefectures")) {
        Check(entry.path() == searcher.ListCacheFolderPath() && entry.is_directory(),
              "a stray entry in the cache folder");
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(searcher.ListCacheFolderPath())) {
        Check(entry.is_regular_file() && entry.path().string().ends_with(".dat"),
              "a stray entry in the list's cache folder");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteInput(data, size);
    {
        SearchProgram searcher(Reports(), AppFolder().string());
        const AnsiString names = searcher.SplitByPrefecture();
        CheckCacheFolder(searcher);
        LookUp(searcher, names);
    }
    Check(!fs::exists(fs::symlink_status(AppFolder() / "data" / "prefectures")), "cache folder left after destruction");
    return 0;
}
