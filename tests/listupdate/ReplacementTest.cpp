#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ErrorOf.h"
#include "listupdate/AboutText.h"
#include "listupdate/ListReplacement.h"
#include "listupdate/ListUpdateError.h"
#include "support/SmallLists.h"

namespace {

namespace fs = std::filesystem;

const std::string OldList = ListBytes({Record("東京都", "千代田区", "丸の内", "１丁目", "株式会社Ａ", "1008001")});
const std::string NewList = SmallList();
const std::string OldAbout = "Version 5.0.0\nデータ：古い版\n3行目\n";
// The new about.dat names its list on a last line.
const std::string NewAbout = "Version 5.0.0\nNEW EDITION\n3行目\n" + ListMark(NewList) + "\n";
const std::string EarlierList = "an earlier list";

// A process id that no process has: that of a child that has ended.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

// A data folder holding a list, about.dat and an earlier previous list.
class ReplacementTest : public testing::Test {
protected:
    void SetUp() override {
        WriteBytes(Data() / "JIGYOSYO.CSV", OldList);
        WriteBytes(Data() / "about.dat", OldAbout);
        WriteBytes(Data() / "JIGYOSYO.previous.CSV", EarlierList);
    }
    fs::path Data() const { return folder_.Data(); }
    std::string Read(const char* name) const { return ReadBytes(Data() / name); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(Data())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // (The fixture's about.dat is UTF-8 text: its bytes are compared, not read.)
    // The list in place is one of the two, whole, and the data line a reader is given is the one
    // of that list or none: never the other list's.
    void ExpectWholeListAndItsOwnDataLine() const {
        const std::string list = Read("JIGYOSYO.CSV");
        EXPECT_TRUE(list == OldList || list == NewList) << list.size() << " bytes";
        const std::optional<AnsiString> line = ListReplacement::DataLineInUse(Data().string());
        if (line) {
            EXPECT_EQ(*line, list == NewList ? "NEW EDITION" : std::string("データ：古い版"));
        }
    }
    void ExpectUnchanged() const {
        EXPECT_EQ(Read("JIGYOSYO.CSV"), OldList);
        EXPECT_EQ(Read("about.dat"), OldAbout);
        EXPECT_EQ(Read("JIGYOSYO.previous.CSV"), EarlierList);
        EXPECT_EQ(Names(), AllNames);
    }
    ListReplacement Replacement() const { return ListReplacement(Data().string()); }

    TempFolder folder_;
    const std::vector<std::string> AllNames{"JIGYOSYO.CSV", "JIGYOSYO.previous.CSV", "about.dat"};
};

TEST_F(ReplacementTest, PutsTheNewListInPlaceKeepsTheCurrentOneAndRewritesTheDataLine) {
    EXPECT_TRUE(Replacement().Replace(NewList, "NEW EDITION").PreviousKept);
    EXPECT_EQ(Read("JIGYOSYO.CSV"), NewList);
    EXPECT_EQ(Read("JIGYOSYO.previous.CSV"), OldList);
    EXPECT_EQ(Read("about.dat"), NewAbout);
    EXPECT_EQ(ListReplacement::DataLineInUse(Data().string()), "NEW EDITION");
    EXPECT_EQ(Names(), AllNames);
}

// Without about.dat the folder gets one, so the edition is not lost; no previous list is claimed.
TEST_F(ReplacementTest, WorksWithoutACurrentListOrAboutFile) {
    fs::remove(Data() / "JIGYOSYO.CSV");
    fs::remove(Data() / "about.dat");
    EXPECT_FALSE(Replacement().Replace(NewList, "NEW EDITION").PreviousKept);
    EXPECT_EQ(Read("JIGYOSYO.CSV"), NewList);
    EXPECT_EQ(Read("about.dat"), "Version 5.0.0\r\nNEW EDITION\r\n" + ListMark(NewList) + "\r\n");
    EXPECT_EQ(Read("JIGYOSYO.previous.CSV"), EarlierList);
    EXPECT_EQ(Names(), AllNames);
}

TEST_F(ReplacementTest, AWholeListWithItsOwnDataLineLiesInPlaceBeforeEveryStep) {
    ListReplacement replacement = Replacement();
    int steps = 0;
    replacement.SetStepHook([&](ReplacementStep) {
        ++steps;
        ExpectWholeListAndItsOwnDataLine();
    });
    replacement.Replace(NewList, "NEW EDITION");
    EXPECT_EQ(steps, 7);
}

// An about.dat written by hand, without the mark, is taken as it is; one that names another
// list is not.
TEST_F(ReplacementTest, TheDataLineInUseIsAboutDatsWhenItDescribesTheList) {
    EXPECT_EQ(ListReplacement::DataLineInUse(Data().string()), std::string("データ：古い版"));
    WriteBytes(Data() / "about.dat", NewAbout);
    EXPECT_EQ(ListReplacement::DataLineInUse(Data().string()), std::nullopt);
    fs::remove(Data() / "about.dat");
    EXPECT_EQ(ListReplacement::DataLineInUse(Data().string()), std::nullopt);
}

const ReplacementStep AllSteps[] = {ReplacementStep::WriteList,   ReplacementStep::WriteAbout,
                                    ReplacementStep::HoldCurrent, ReplacementStep::PlaceAbout,
                                    ReplacementStep::PlaceList,   ReplacementStep::KeepPrevious,
                                    ReplacementStep::SyncFolder};

std::string StepName(const testing::TestParamInfo<ReplacementStep>& info) {
    static const char* const names[] = {"WriteList", "WriteAbout",   "HoldCurrent", "PlaceAbout",
                                        "PlaceList", "KeepPrevious", "SyncFolder"};
    return names[static_cast<int>(info.param)];
}

class FailedStepTest : public ReplacementTest, public testing::WithParamInterface<ReplacementStep> {};

// A step that fails before the list is in place leaves everything as it was, the earlier previous
// list included, and says the update failed. After it, the update stands and is reported as done.
TEST_P(FailedStepTest, LeavesTheOldStateOrTheNewOneWholeAndNoTemporaryFile) {
    ListReplacement replacement = Replacement();
    replacement.SetStepHook([](ReplacementStep step) {
        if (step == GetParam()) {
            throw EListUpdateError("disk full");
        }
    });
    const bool placed = GetParam() > ReplacementStep::PlaceList;
    if (placed) {
        EXPECT_EQ(replacement.Replace(NewList, "NEW EDITION").PreviousKept,
                  GetParam() != ReplacementStep::KeepPrevious);
    } else {
        EXPECT_EQ(ErrorOf([&] { replacement.Replace(NewList, "NEW EDITION"); }), "disk full");
    }
    EXPECT_EQ(Read("JIGYOSYO.CSV"), placed ? NewList : OldList);
    EXPECT_EQ(Read("about.dat"), placed ? NewAbout : OldAbout);
    EXPECT_EQ(Read("JIGYOSYO.previous.CSV"), GetParam() == ReplacementStep::SyncFolder ? OldList : EarlierList);
    EXPECT_EQ(Names(), AllNames);
}

// The process is killed before the step: whatever it leaves, the list in place is whole and no
// reader gets the other list's data line; the next replacement clears what it left.
TEST_P(FailedStepTest, AKillLeavesAWholeListAndTheNextUpdateClearsWhatItLeft) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ListReplacement replacement = Replacement();
        replacement.SetStepHook([](ReplacementStep step) {
            if (step == GetParam()) {
                ::kill(::getpid(), SIGKILL);
            }
        });
        replacement.Replace(NewList, "NEW EDITION");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    ExpectWholeListAndItsOwnDataLine();

    Replacement().Replace(NewList, "NEW EDITION");
    EXPECT_EQ(Read("about.dat"), NewAbout);
    EXPECT_EQ(Names(), AllNames);
}

INSTANTIATE_TEST_SUITE_P(Steps, FailedStepTest, testing::ValuesIn(AllSteps), StepName);

// The list cannot be placed and the held about.dat cannot be put back either: the message says
// both, and no reader takes the new data line for the old list.
TEST_F(ReplacementTest, ADoubleFaultIsReportedAsItIs) {
    ListReplacement replacement = Replacement();
    replacement.SetStepHook([this](ReplacementStep step) {
        if (step == ReplacementStep::PlaceList) {
            fs::remove(Data() / ("about.dat.old." + std::to_string(::getpid())));
            throw EListUpdateError("disk full");
        }
    });
    EXPECT_EQ(ErrorOf([&] { replacement.Replace(NewList, "NEW EDITION"); }),
              "disk full\nデータは置き換えていませんが、about.dat を元に戻せませんでした。版の表示は、次に更新するまで"
              "「不明」になります。");
    EXPECT_EQ(Read("JIGYOSYO.CSV"), OldList);
    EXPECT_EQ(Read("JIGYOSYO.previous.CSV"), EarlierList);
    EXPECT_EQ(ListReplacement::DataLineInUse(Data().string()), std::nullopt);
}

TEST_F(ReplacementTest, ASecondUpdateWaitsForTheFirstThenSaysAnotherIsRunning) {
    const int fd = ::open(Data().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ListReplacement replacement = Replacement();
    replacement.SetLockWait(100);
    EXPECT_EQ(ErrorOf([&] { replacement.Replace(NewList, "NEW EDITION"); }),
              "データを置き換えられません。ほかの更新が実行中です。その更新が終わってから、もう一度試してください。");
    ::close(fd);
    ExpectUnchanged();
}

TEST_F(ReplacementTest, RefusesWhenTheFileSystemHasNoRoomForTheListAndItsCache) {
    ListReplacement replacement = Replacement();
    replacement.SetFreeSpaceProbe([](const FileSystem::Path&) { return std::uint64_t{1} << 20; });
    EXPECT_EQ(ErrorOf([&] { replacement.Replace(std::string(3 << 20, 'x'), "NEW EDITION"); }),
              "データを置き換えられません。フォルダー " + Data().string() +
                  " の空き容量が足りません（必要 7 MB、空き 1 MB）。不要なファイルを削除してから、もう一度試してください。");
    ExpectUnchanged();
}

// A cache folder on another file system (here: /dev/shm, a memory file system) needs room for the
// prefecture files as well.
TEST_F(ReplacementTest, RefusesWhenTheCacheFolderHasNoRoom) {
    struct stat shm {};
    struct stat data {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(Data().c_str(), &data) != 0 || shm.st_dev == data.st_dev) {
        GTEST_SKIP() << "no second file system to put the cache folder on";
    }
    ListReplacement replacement = Replacement();
    replacement.SetCacheFolder("/dev/shm/miltea-test-cache/prefectures");
    replacement.SetFreeSpaceProbe([](const FileSystem::Path& folder) {
        return folder == "/dev/shm" ? std::uint64_t{1} << 20 : std::uint64_t{1} << 40;
    });
    EXPECT_EQ(ErrorOf([&] { replacement.Replace(std::string(3 << 20, 'x'), "NEW EDITION"); }),
              "データを置き換えられません。キャッシュのフォルダー /dev/shm の空き容量が足りません（必要 4 MB、空き 1 MB）。"
              "不要なファイルを削除してから、もう一度試してください。");
    ExpectUnchanged();
}

// Names left by replacements whose process has ended are removed; a running one's stay.
TEST_F(ReplacementTest, ClearsWhatEndedReplacementsLeft) {
    const std::string ended = std::to_string(EndedProcess());
    const std::string running = std::to_string(::getppid());
    for (const std::string& name : {"JIGYOSYO.CSV.new." + ended, "about.dat.new." + ended, "JIGYOSYO.CSV.old." + ended,
                                    "JIGYOSYO.previous.CSV.new." + ended, "JIGYOSYO.CSV.new." + running}) {
        WriteBytes(Data() / name, "left");
    }
    WriteBytes(Data() / "JIGYOSYO.CSV.new.x1", "not a replacement's");
    Replacement().Replace(NewList, "NEW EDITION");
    std::vector<std::string> expected = AllNames;
    expected.insert(expected.begin() + 1, {"JIGYOSYO.CSV.new." + running, "JIGYOSYO.CSV.new.x1"});
    EXPECT_EQ(Names(), expected);
}

TEST_F(ReplacementTest, RefusesAMissingFolder) {
    EXPECT_THROW(ListReplacement((Data() / "missing").string()).Replace(NewList, "NEW EDITION"), EListUpdateError);
}

// Runs the call in a child as an ordinary user (nobody when this is root) and returns the message
// it failed with ("(went through)" when it did not fail) and the child's process id; nothing when
// the user cannot be taken.
std::optional<std::pair<std::string, pid_t>> FailureAsOrdinaryUser(const std::function<void()>& call) {
    const passwd* nobody = ::getuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (::getuid() == 0 && (nobody == nullptr || nobody->pw_uid == 0)) {
        return std::nullopt;
    }
    int report[2];
    if (::pipe(report) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        if (nobody && (::setgroups(0, nullptr) != 0 || ::setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0 ||
                       ::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0)) {
            ::_exit(77);
        }
        std::string message = "(went through)";
        try {
            call();
        } catch (const EListUpdateError& error) {
            message = error.Message();
        }
        const ssize_t written = ::write(report[1], message.data(), message.size());
        ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
    }
    ::close(report[1]);
    std::string message;
    char buffer[4096];
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;) {
        message.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return std::pair{message, child};
}

TEST_F(ReplacementTest, RefusesAFolderItCannotWriteAndChangesNothing) {
    fs::permissions(folder_.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(Data(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::optional<std::pair<std::string, pid_t>> message =
        FailureAsOrdinaryUser([this] { Replacement().Replace(NewList, "NEW EDITION"); });
    fs::permissions(Data(), fs::perms::owner_all);
    ASSERT_TRUE(message) << "no ordinary user to run as";
    EXPECT_EQ(message->first, "データを置き換えられません。ファイル " + Data().string() + "/JIGYOSYO.CSV.new." +
                                  std::to_string(message->second) + " を作成できません。アクセスが拒否されました。");
    ExpectUnchanged();
}

} // namespace

void PrintTo(ReplacementStep step, std::ostream* out) {
    *out << StepName({step, 0});
}
