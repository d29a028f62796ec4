#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SmallLists.h"
#include "listupdate/ListReplacement.h"
#include "listupdate/ListUpdateError.h"

namespace {

namespace fs = std::filesystem;

const std::string OldList = ListBytes({Record("東京都", "千代田区", "丸の内", "１丁目", "株式会社Ａ", "1008001")});
const std::string NewList = SmallList();
const std::string OldAbout = "Version 5.0.0\nデータ：古い版\n3行目\n";
const std::string NewAbout = "Version 5.0.0\nNEW EDITION\n3行目\n";

// A data folder holding a list, about.dat and an earlier previous list.
class ReplacementTest : public testing::Test {
protected:
    void SetUp() override {
        WriteBytes(Data() / "JIGYOSYO.CSV", OldList);
        WriteBytes(Data() / "about.dat", OldAbout);
        WriteBytes(Data() / "JIGYOSYO.previous.CSV", "an earlier list");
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
    // The list in place is one of the two, whole.
    void ExpectWholeList() const {
        const std::string list = Read("JIGYOSYO.CSV");
        EXPECT_TRUE(list == OldList || list == NewList) << list.size() << " bytes";
    }
    ListReplacement Replacement() const { return ListReplacement(Data().string()); }

    TempFolder folder_;
};

const std::vector<std::string> AllNames{"JIGYOSYO.CSV", "JIGYOSYO.previous.CSV", "about.dat"};

TEST_F(ReplacementTest, PutsTheNewListInPlaceKeepsTheCurrentOneAndRewritesTheDataLine) {
    Replacement().Replace(NewList, "NEW EDITION");
    EXPECT_EQ(Read("JIGYOSYO.CSV"), NewList);
    EXPECT_EQ(Read("JIGYOSYO.previous.CSV"), OldList);
    EXPECT_EQ(Read("about.dat"), NewAbout);
    EXPECT_EQ(Names(), AllNames);
}

TEST_F(ReplacementTest, WorksWithoutACurrentListOrAboutFile) {
    fs::remove(Data() / "JIGYOSYO.CSV");
    fs::remove(Data() / "about.dat");
    Replacement().Replace(NewList, "NEW EDITION");
    EXPECT_EQ(Read("JIGYOSYO.CSV"), NewList);
    EXPECT_EQ(Names(), (std::vector<std::string>{"JIGYOSYO.CSV", "JIGYOSYO.previous.CSV"}));
}

TEST_F(ReplacementTest, AWholeListLiesInPlaceBeforeEveryStep) {
    ListReplacement replacement = Replacement();
    int steps = 0;
    replacement.SetStepHook([&](ReplacementStep) {
        ++steps;
        ExpectWholeList();
    });
    replacement.Replace(NewList, "NEW EDITION");
    EXPECT_EQ(steps, 6);
}

class FailedStepTest : public ReplacementTest, public testing::WithParamInterface<ReplacementStep> {};

// A step that fails leaves everything as it was, unless the new list and its data line are both
// in place already.
TEST_P(FailedStepTest, LeavesTheOldStateOrTheNewOneWholeAndNoTemporaryFile) {
    ListReplacement replacement = Replacement();
    replacement.SetStepHook([](ReplacementStep step) {
        if (step == GetParam()) {
            throw EListUpdateError("disk full");
        }
    });
    EXPECT_THROW(replacement.Replace(NewList, "NEW EDITION"), EListUpdateError);
    const bool placed = GetParam() == ReplacementStep::SyncFolder;
    EXPECT_EQ(Read("JIGYOSYO.CSV"), placed ? NewList : OldList);
    EXPECT_EQ(Read("about.dat"), placed ? NewAbout : OldAbout);
    EXPECT_EQ(Names(), AllNames);
}

// The process is killed before the step: whatever it leaves, the list in place is whole.
TEST_P(FailedStepTest, AKillLeavesAWholeList) {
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
    ExpectWholeList();
}

std::string StepName(const testing::TestParamInfo<ReplacementStep>& info) {
    static const char* const names[] = {"WriteList", "WriteAbout", "KeepPrevious",
                                        "PlaceList", "PlaceAbout", "SyncFolder"};
    return names[static_cast<int>(info.param)];
}

} // namespace

void PrintTo(ReplacementStep step, std::ostream* out) {
    *out << StepName({step, 0});
}

namespace {

INSTANTIATE_TEST_SUITE_P(Steps, FailedStepTest,
                         testing::Values(ReplacementStep::WriteList, ReplacementStep::WriteAbout,
                                         ReplacementStep::KeepPrevious, ReplacementStep::PlaceList,
                                         ReplacementStep::PlaceAbout, ReplacementStep::SyncFolder),
                         StepName);

TEST_F(ReplacementTest, RefusesAFolderItCannotWriteAndChangesNothing) {
    fs::permissions(Data(), fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(Data().c_str(), W_OK) == 0) {
        fs::permissions(Data(), fs::perms::owner_all);
        GTEST_SKIP() << "the folder stays writable for this user (root)";
    }
    try {
        Replacement().Replace(NewList, "NEW EDITION");
        ADD_FAILURE() << "the replacement went through";
    } catch (const EListUpdateError& error) {
        EXPECT_NE(error.Message().find("作成できません。アクセスが拒否されました。"), std::string::npos)
            << error.Message();
    }
    fs::permissions(Data(), fs::perms::owner_all);
    EXPECT_EQ(Read("JIGYOSYO.CSV"), OldList);
    EXPECT_EQ(Names(), AllNames);
}

TEST_F(ReplacementTest, RefusesAMissingFolder) {
    EXPECT_THROW(ListReplacement((Data() / "missing").string()).Replace(NewList, "NEW EDITION"), EListUpdateError);
}

} // namespace
