#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "addresses/AddressBook.h"
#include "addresses/AddressListError.h"
#include "addresses/IndexFile.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A copy of the sample list and a cache folder for its index.
class IndexFileTest : public testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(MILTEA_SAMPLE_ADDRESS_LIST, List());
        fs::create_directories(Cache());
    }
    std::string List() const { return folder_ / "KEN_ALL.CSV"; }
    std::string Cache() const { return folder_ / "cache"; }
    std::vector<fs::path> IndexFiles() const {
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(Cache())) {
            files.push_back(entry.path());
        }
        return files;
    }
    fs::path OnlyIndex() const {
        const std::vector<fs::path> files = IndexFiles();
        EXPECT_EQ(files.size(), 1U);
        return files.empty() ? fs::path() : files.front();
    }
    // Builds once, damages the kept file, and expects the next opening to rebuild and answer.
    void ExpectRebuiltAfter(const std::function<void(const fs::path&)>& damage) {
        AddressBook::Open(List(), Cache());
        damage(OnlyIndex());
        const AddressBook book = AddressBook::Open(List(), Cache());
        EXPECT_FALSE(book.IndexReused());
        EXPECT_EQ(book.Places("1006036").size(), 1U);
        EXPECT_TRUE(AddressBook::Open(List(), Cache()).IndexReused());
    }

    TempFolder folder_;
};

TEST_F(IndexFileTest, BuiltOnceThenReadFromDisk) {
    const AddressBook built = AddressBook::Open(List(), Cache());
    EXPECT_FALSE(built.IndexReused());
    const AddressBook read = AddressBook::Open(List(), Cache());
    EXPECT_TRUE(read.IndexReused());
    EXPECT_EQ(read.Size(), built.Size());
    EXPECT_EQ(read.Find("千代田区霞が関3-2-5霞が関ビル36階")->Place.Code, "1006036");
    EXPECT_LE(fs::file_size(OnlyIndex()), 4 * fs::file_size(List()));
}

TEST_F(IndexFileTest, ChangedListIsReadAfreshAndItsOldIndexRemoved) {
    const fs::path old = (AddressBook::Open(List(), Cache()), OnlyIndex());
    std::string bytes = ReadBytes(List());
    const std::string from = "\"1000301\"";
    bytes.replace(bytes.find(from), from.size(), "\"1000309\"");
    WriteBytes(List(), bytes);
    const AddressBook book = AddressBook::Open(List(), Cache());
    EXPECT_FALSE(book.IndexReused());
    EXPECT_EQ(book.Places("1000309").size(), 1U);
    EXPECT_TRUE(book.Places("1000301").empty());
    EXPECT_NE(OnlyIndex(), old);
}

// Two lists sharing a cache folder keep each other's index; a file there that is no index goes.
TEST_F(IndexFileTest, ListsSharingTheCacheKeepEachOthersIndex) {
    const std::string other = folder_ / "utf_ken_all.csv";
    WriteBytes(other, CodePage::AnsiToUtf8(ReadBytes(List())));
    WriteBytes(fs::path(Cache()) / "addresses-0123456789abcdef.idx", "not an index");
    AddressBook::Open(List(), Cache());
    AddressBook::Open(other, Cache());
    EXPECT_EQ(IndexFiles().size(), 2U);
    EXPECT_TRUE(AddressBook::Open(List(), Cache()).IndexReused());
    EXPECT_TRUE(AddressBook::Open(other, Cache()).IndexReused());
}

TEST_F(IndexFileTest, SameSizeAndTimeRewrittenInPlaceIsNoticed) {
    AddressBook::Open(List(), Cache());
    const fs::file_time_type time = fs::last_write_time(List());
    std::string bytes = ReadBytes(List());
    bytes.replace(bytes.find("\"1000301\""), 9, "\"1000302\"");
    WriteBytes(List(), bytes);
    fs::last_write_time(List(), time);
    const AddressBook book = AddressBook::Open(List(), Cache());
    EXPECT_EQ(book.Places("1000302").size(), 1U);
}

// The same in the middle of a list longer than the blocks hashed at its start and end: only the
// change time, which no one can put back, tells the two versions apart.
TEST_F(IndexFileTest, SameSizeAndTimeRewrittenInTheMiddleIsNoticed) {
    std::string filler;
    for (int i = 0; i < 64; ++i) {
        filler +=
            CodePage::Utf8ToAnsi("13101,\"100  \",\"" + std::to_string(9000000 + i) +
                                 "\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ﾎﾝﾁｮｳ\",\"東京都\",\"千代田区\",\"本町\",0,0,0,0,0,0\r\n");
    }
    std::string bytes = filler + ReadBytes(List()) + filler;
    WriteBytes(List(), bytes);
    AddressBook::Open(List(), Cache());
    const std::size_t at = bytes.find("\"1000301\"");
    ASSERT_GT(at, 4096U);
    ASSERT_GT(bytes.size() - at, 4096U);
    const fs::file_time_type time = fs::last_write_time(List());
    bytes.replace(at, 9, "\"1000302\"");
    WriteBytes(List(), bytes);
    fs::last_write_time(List(), time);
    const AddressBook book = AddressBook::Open(List(), Cache());
    EXPECT_FALSE(book.IndexReused());
    EXPECT_EQ(book.Places("1000302").size(), 1U);
    EXPECT_TRUE(book.Places("1000301").empty());
}

TEST_F(IndexFileTest, TruncatedIndexIsRebuilt) {
    ExpectRebuiltAfter([](const fs::path& index) { fs::resize_file(index, fs::file_size(index) / 2); });
}

TEST_F(IndexFileTest, DamagedByteIsRebuilt) {
    ExpectRebuiltAfter([](const fs::path& index) {
        std::string bytes = ReadBytes(index);
        bytes[200] ^= 0x20; // within the header, which is checked at opening
        WriteBytes(index, bytes);
    });
}

// The blocks of a kept index are checked as they are read: a damaged block that a lookup reads is
// caught there, the answer comes from the list itself, and the index is rebuilt in place.
TEST_F(IndexFileTest, DamagedBlockIsCaughtWhenTheLookupReadsIt) {
    const std::string town = AddressBook::Open(List(), Cache()).Places("1006036").at(0).Town;
    std::string bytes = ReadBytes(OnlyIndex());
    const std::size_t at = bytes.find(town);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 1] ^= 0x01;
    WriteBytes(OnlyIndex(), bytes);

    const AddressBook book = AddressBook::Open(List(), Cache());
    EXPECT_TRUE(book.IndexReused()); // nothing read yet but the header
    EXPECT_EQ(book.Places("1006036").at(0).Town, town);
    EXPECT_FALSE(book.IndexReused());
    EXPECT_EQ(book.Find("千代田区霞が関3-2-5霞が関ビル36階")->Place.Town, town);

    const AddressBook again = AddressBook::Open(List(), Cache());
    EXPECT_TRUE(again.IndexReused());
    EXPECT_EQ(again.Places("1006036").at(0).Town, town);
    EXPECT_TRUE(again.IndexReused());
}

TEST_F(IndexFileTest, NewerFormatIsRebuilt) {
    ExpectRebuiltAfter([](const fs::path& index) {
        std::string bytes = ReadBytes(index);
        bytes[8] = static_cast<char>(bytes[8] + 1); // the format version follows the magic
        WriteBytes(index, bytes);
    });
}

TEST_F(IndexFileTest, EmptyOrForeignFileIsRebuilt) {
    ExpectRebuiltAfter([](const fs::path& index) { WriteBytes(index, ""); });
    ExpectRebuiltAfter([](const fs::path& index) { WriteBytes(index, std::string(5000, 'x')); });
}

TEST_F(IndexFileTest, IndexOfAnotherListUnderThisNameIsRebuilt) {
    const TempFolder other;
    std::string bytes = ReadBytes(List());
    bytes.replace(bytes.find("\"1000301\""), 9, "\"1000303\"");
    WriteBytes(other / "KEN_ALL.CSV", bytes);
    AddressBook::Open(other / "KEN_ALL.CSV", other / "cache");
    const fs::path foreign = fs::directory_iterator(other.Path() / "cache")->path();
    AddressBook::Open(List(), Cache());
    fs::copy_file(foreign, OnlyIndex(), fs::copy_options::overwrite_existing);
    const AddressBook book = AddressBook::Open(List(), Cache());
    EXPECT_FALSE(book.IndexReused());
    EXPECT_EQ(book.Places("1000301").size(), 1U);
    EXPECT_TRUE(book.Places("1000303").empty());
}

TEST_F(IndexFileTest, LinkInPlaceOfTheIndexIsNotFollowed) {
    ExpectRebuiltAfter([](const fs::path& index) {
        fs::remove(index);
        fs::create_symlink("/etc/passwd", index);
    });
}

// The kept index cut short (or emptied) while a process reads it, after some of its blocks were
// read: the process answers every question, from the list where the file no longer holds a block,
// and is never killed by the cut (SIGBUS, as when the file was mapped). Run in a child, so a fault
// kills the child and shows as its signal. The list is long enough for an index of many blocks.
TEST_F(IndexFileTest, IndexCutShortWhileReadIsNeverAFault) {
    std::string bytes = ReadBytes(List());
    for (int i = 0; i < 3000; ++i) {
        bytes += CodePage::Utf8ToAnsi("13101,\"100  \",\"" + std::to_string(9000000 + i) +
                                      "\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ﾎﾝﾁｮｳ\",\"東京都\",\"千代田区\",\"本町" +
                                      std::to_string(i) + "丁目\",0,0,0,0,0,0\r\n");
    }
    WriteBytes(List(), bytes);
    const std::size_t places = AddressBook::Open(List(), Cache()).Size();
    const std::uintmax_t whole = fs::file_size(OnlyIndex());
    ASSERT_GT(whole, 32U * 4096U);
    for (const std::uintmax_t kept : {std::uintmax_t{0}, std::uintmax_t{300}, whole / 2}) {
        SCOPED_TRACE(kept);
        // The index kept whole again (rebuilt after the cut before).
        AddressBook::Open(List(), Cache());
        const pid_t child = ::fork();
        if (child == 0) {
            int status = 1;
            try {
                const AddressBook book = AddressBook::Open(List(), Cache());
                const bool reused = book.IndexReused() && book.Places("1006036").size() == 1;
                fs::resize_file(OnlyIndex(), kept);
                bool all = true;
                for (std::size_t at = 0; at < places; ++at) {
                    all = all && book.Places(book.PlaceAt(at).Code).size() == 1;
                }
                all = all && book.Find("千代田区霞が関3-2-5霞が関ビル36階")->Place.Code == "1006036";
                status = reused && all && !book.IndexReused() ? 0 : 1;
            } catch (...) {
            }
            ::_exit(status);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) : "wrong answers");
    }
}

// What is read from the data and cache folders keeps one rule: the user's own (the list may be
// root's, as installed), no one else may write it, never through a link. A list or an index
// folder that breaks it is refused naming it and why; an index file that breaks it is never read
// but built afresh in its place (the folder is the user's own).
TEST_F(IndexFileTest, ListOrIndexFolderOthersMayWriteIsRefusedNamingItAndWhy) {
    struct Case {
        const char* Name;
        std::function<void()> Prepare;
        std::string Says;
    };
    const fs::path link = folder_ / "link.csv";
    const std::vector<Case> cases{
        {"ListWritableByOthers", [this] { fs::permissions(List(), fs::perms::others_write, fs::perm_options::add); },
         List() + " はほかの利用者も書き込めます。安全のため使いません。"},
        {"ListWritableByTheGroup", [this] { fs::permissions(List(), fs::perms::group_write, fs::perm_options::add); },
         List() + " はほかの利用者も書き込めます。"},
        {"ListIsALink", [&] { fs::create_symlink(List(), link); }, link.string() + " はシンボリックリンクです。"},
        {"IndexFolderWritableByOthers", [this] { fs::permissions(Cache(), fs::perms::all); },
         "索引のフォルダー " + Cache() + " はほかの利用者も書き込めます。安全のため使いません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::permissions(List(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        fs::permissions(Cache(), fs::perms::owner_all);
        fs::remove(link);
        c.Prepare();
        try {
            AddressBook::Open(fs::exists(fs::symlink_status(link)) ? link.string() : List(), Cache());
            ADD_FAILURE();
        } catch (const EAddressListError& error) {
            EXPECT_NE(error.Message().find(c.Says), std::string::npos) << error.Message();
        }
        EXPECT_TRUE(IndexFiles().empty());
    }
}

TEST_F(IndexFileTest, IndexFileOthersMayWriteIsBuiltAfreshAndKeptTheUsersAlone) {
    const mode_t umask = ::umask(0);
    fs::remove(Cache());
    AddressBook::Open(List(), fs::path(Cache()) / "made");
    ::umask(umask);
    const fs::path made = fs::path(Cache()) / "made";
    EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all);
    const fs::path index = fs::directory_iterator(made)->path();
    EXPECT_EQ(fs::status(index).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(index, fs::perms::others_write, fs::perm_options::add);
    const AddressBook book = AddressBook::Open(List(), made);
    EXPECT_FALSE(book.IndexReused());
    EXPECT_EQ(book.Places("1006036").size(), 1U);
    EXPECT_EQ(fs::status(index).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(AddressBook::Open(List(), made).IndexReused());
}

TEST_F(IndexFileTest, UnwritableCacheStillAnswers) {
    const AddressBook book = AddressBook::Open(List(), "/proc/miltea-no-such-folder");
    EXPECT_FALSE(book.IndexReused());
    EXPECT_EQ(book.Places("1006036").size(), 1U);
}

TEST_F(IndexFileTest, MissingListIsAnOpenError) {
    EXPECT_THROW(AddressBook::Open(folder_ / "none.csv", Cache()), EFOpenError);
}

TEST_F(IndexFileTest, ProcessesBuildingAtOnceLeaveOneWholeIndex) {
    constexpr int Processes = 4;
    std::vector<pid_t> children;
    for (int i = 0; i < Processes; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            int status = 1;
            try {
                status = AddressBook::Open(List(), Cache()).Places("1006036").size() == 1 ? 0 : 1;
            } catch (...) {
            }
            ::_exit(status);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    OnlyIndex();
    EXPECT_TRUE(AddressBook::Open(List(), Cache()).IndexReused());
}

} // namespace
