// The edition store on small lists packed as Japan Post packs them: additions in any order and
// twice, refused files, a process killed during an addition, and the store in the user's data
// folder when the program's folder cannot be written.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

#include "EditionLists.h"
#include "datastore/DataLocation.h"
#include "editions/DateText.h"
#include "editions/EditionError.h"
#include "editions/EditionStore.h"
#include "editions/UpdateEditions.h"
#include "listupdate/ListUpdateError.h"
#include "support/NamedCase.h"
#include "support/OrdinaryUser.h"
#include "support/ZipBuilder.h"

namespace {

namespace fs = std::filesystem;

// Three monthly editions: 1000001 renamed in February, 1000002 gone in March, 1000003 new in March.
struct Month {
    int Number;
    std::string Bytes;
};
const std::vector<Month>& Months() {
    static const std::vector<Month> months{
        {1, ListBytes({Est("1000001", "Ａ"), Est("1000002", "Ｂ")})},
        {2, ListBytes({Est("1000001", "Ａ２"), Est("1000002", "Ｂ")})},
        {3, ListBytes({Est("1000001", "Ａ２"), Est("1000003", "Ｃ")})},
    };
    return months;
}

// Every file under the folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    if (fs::exists(folder)) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                files[entry.path().string()] = ReadBytes(entry.path());
            }
        }
    }
    return files;
}

// "date:code:change" for each event.
std::vector<std::string> Summary(const std::vector<DatedEvent>& events) {
    std::vector<std::string> summary;
    for (const DatedEvent& event : events) {
        summary.push_back(DateText(event.Edition) + ":" + event.Event.Code + ":" +
                          std::string(ChangeName(event.Event.Change)));
    }
    return summary;
}

const std::vector<std::string> AllEvents{"2026-02-10:1000001:changed", "2026-03-10:1000002:removed",
                                         "2026-03-10:1000003:added"};

class EditionStoreTest : public ::testing::Test {
protected:
    EditionStoreTest() { folder_.MakeDataFolder(); }

    std::string Zip(const Month& month) {
        const fs::path path = folder_.Path() / ("month" + std::to_string(month.Number) + ".zip");
        BuildZip(path, {{"JIGYOSYO.CSV", month.Bytes, LocalNoon(2026, month.Number, 10)}});
        return path.string();
    }
    std::string StoreFolder() const { return folder_ / "data/editions"; }

    TempFolder folder_;
    EditionStore store_{StoreFolder()};
};

TEST_F(EditionStoreTest, AnyOrderGivesTheSameEditionsAndEvents) {
    for (const std::vector<int>& order : {std::vector{0, 1, 2}, std::vector{2, 0, 1}, std::vector{1, 2, 0}}) {
        TempFolder other;
        EditionStore store(other / "editions");
        for (const int month : order) {
            EXPECT_TRUE(store.AddFile(Zip(Months()[static_cast<std::size_t>(month)])).Added);
        }
        ASSERT_EQ(store.Editions().size(), 3u);
        EXPECT_EQ(DateText(store.Editions().front().Date), "2026-01-10");
        EXPECT_EQ(Summary(store.Since(*ParseDateText("2000-01-01"))), AllEvents);
        EXPECT_EQ(Summary(store.History("1000002")), std::vector<std::string>{"2026-03-10:1000002:removed"});
        EXPECT_TRUE(store.History("9999999").empty());
        EXPECT_EQ(Summary(store.Since(*ParseDateText("2026-03-10"))),
                  (std::vector<std::string>{AllEvents[1], AllEvents[2]}));
        // No events of pairs that are no longer consecutive stay behind.
        EXPECT_EQ(
            std::distance(fs::directory_iterator(other.Path() / "editions/jigyosyo/events"), fs::directory_iterator()),
            2);
    }
}

TEST_F(EditionStoreTest, KnownContentIsSkippedAndSaidSo) {
    store_.AddFile(Zip(Months()[0]));
    const auto before = Snapshot(StoreFolder());
    const AddResult again = store_.AddFile(Zip(Months()[0]));
    EXPECT_FALSE(again.Added);
    EXPECT_EQ(DateText(again.KeptAs), "2026-01-10");
    // The same content under another date is the same edition too: it is never kept twice.
    const AddResult plain = store_.Add({Months()[0].Bytes, {2026, 5, 1}});
    EXPECT_FALSE(plain.Added);
    EXPECT_EQ(Snapshot(StoreFolder()), before);
}

TEST_F(EditionStoreTest, RefusedFilesChangeNothing) {
    store_.AddFile(Zip(Months()[0]));
    const auto before = Snapshot(StoreFolder());
    const std::string zip = ReadBytes(Zip(Months()[1]));
    WriteBytes(folder_.Path() / "cut.zip", zip.substr(0, zip.size() / 2));
    WriteBytes(folder_.Path() / "text.zip", "これは ZIP ではありません");
    for (const char* name : {"cut.zip", "text.zip", "missing.zip"}) {
        try {
            store_.AddFile(folder_ / name);
            ADD_FAILURE() << name << " was added";
        } catch (const EListUpdateError& error) {
            EXPECT_FALSE(error.Message().empty());
        }
    }
    // A list that fails the check, a list without date, and another content under a kept date.
    EXPECT_THROW(store_.Add({ListBytes({"1,2,3"}), {2026, 6, 1}}), EListUpdateError);
    EXPECT_THROW(store_.Add({Months()[1].Bytes, {}}), EEditionError);
    EXPECT_THROW(store_.Add({Months()[1].Bytes, {2026, 1, 10}}), EEditionError);
    EXPECT_EQ(Snapshot(StoreFolder()), before);
}

TEST_F(EditionStoreTest, DamagedIndexIsRefusedWithAMessage) {
    store_.AddFile(Zip(Months()[0]));
    WriteBytes(fs::path(StoreFolder()) / "jigyosyo/index", "miltea-editions 1 jigyosyo\n2026-13-01\tx\t1\n");
    EXPECT_THROW(store_.Editions(), EEditionError);
    EXPECT_THROW(store_.AddFile(Zip(Months()[1])), EEditionError);
}

// A byte of the file changed, as a disk or a copy may change it.
void FlipByte(const fs::path& file) {
    std::string bytes = ReadBytes(file);
    bytes[bytes.size() - 6] ^= 0x20;
    WriteBytes(file, bytes);
}

void Swap(const fs::path& a, const fs::path& b) {
    const std::string bytes = ReadBytes(a);
    fs::copy_file(b, a, fs::copy_options::overwrite_existing);
    WriteBytes(b, bytes);
}

std::vector<std::string> DatesOf(const EditionStore::Unread& unread) {
    std::vector<std::string> dates;
    for (const UnreadEdition& edition : unread) {
        dates.push_back(DateText(edition.Date));
    }
    return dates;
}

class DamagedStore : public EditionStoreTest {
protected:
    fs::path ListOf(std::size_t edition) const {
        return fs::path(StoreFolder()) / "jigyosyo/lists" / (store_.Editions().at(edition).Content + ".z");
    }
    fs::path EventsOf(std::size_t later) const {
        const std::vector<KeptEdition> editions = store_.Editions();
        return fs::path(StoreFolder()) / "jigyosyo/events" /
               (editions.at(later - 1).Content + "_" + editions.at(later).Content + ".z");
    }
    std::vector<std::string> AllSince(EditionStore::Unread& unread) const {
        return Summary(EditionStore(StoreFolder()).Since(*ParseDateText("2000-01-01"), &unread));
    }
};

// A damaged events file, or another pair's in its place, is named and left out of the answers; the
// next addition of any edition writes it again from the lists.
TEST_F(DamagedStore, EventsAreNamedLeftOutAndWrittenAgain) {
    for (const Month& month : Months()) {
        store_.AddFile(Zip(month));
    }
    const fs::path events = EventsOf(1);
    FlipByte(events);
    EditionStore::Unread unread;
    EXPECT_EQ(AllSince(unread), (std::vector<std::string>{AllEvents[1], AllEvents[2]}));
    ASSERT_EQ(DatesOf(unread), std::vector<std::string>{"2026-02-10"});
    EXPECT_NE(unread[0].Message.find(events.string()), std::string::npos) << unread[0].Message;
    EXPECT_THROW(EditionStore(StoreFolder()).History("1000001"), EEditionError);

    const AddResult again = store_.AddFile(Zip(Months()[0]));
    EXPECT_FALSE(again.Added);
    EXPECT_TRUE(again.Repaired);
    unread.clear();
    EXPECT_EQ(AllSince(unread), AllEvents);
    EXPECT_TRUE(unread.empty());

    fs::copy_file(EventsOf(2), events, fs::copy_options::overwrite_existing);
    EXPECT_EQ(AllSince(unread), (std::vector<std::string>{AllEvents[1], AllEvents[2]}));
    EXPECT_EQ(DatesOf(unread), std::vector<std::string>{"2026-02-10"});
    const std::string april = ListBytes({Est("1000001", "Ａ２"), Est("1000003", "Ｃ"), Est("1000004", "Ｄ")});
    EXPECT_TRUE(store_.Add({april, {2026, 4, 10}}).Added);
    unread.clear();
    std::vector<std::string> all = AllEvents;
    all.push_back("2026-04-10:1000004:added");
    EXPECT_EQ(AllSince(unread), all);
    EXPECT_TRUE(unread.empty());
}

// Two lists swapped, each is refused by its content's name: the edition added between them is kept
// without the events that need them, and adding each edition again writes its list and the events.
TEST_F(DamagedStore, ListsAreCheckedAgainstTheirContentAndWrittenAgainByTheirEdition) {
    store_.AddFile(Zip(Months()[0]));
    store_.AddFile(Zip(Months()[2]));
    const fs::path january = ListOf(0);
    Swap(january, ListOf(1));
    EXPECT_TRUE(store_.AddFile(Zip(Months()[1])).Added);
    EditionStore::Unread unread;
    EXPECT_TRUE(AllSince(unread).empty());
    ASSERT_EQ(DatesOf(unread), (std::vector<std::string>{"2026-02-10", "2026-03-10"}));
    EXPECT_NE(unread[0].Message.find(january.string()), std::string::npos) << unread[0].Message;

    EXPECT_TRUE(store_.AddFile(Zip(Months()[0])).Repaired);
    EXPECT_TRUE(store_.AddFile(Zip(Months()[2])).Repaired);
    unread.clear();
    EXPECT_EQ(AllSince(unread), AllEvents);
    EXPECT_TRUE(unread.empty());

    // A list whose events are kept is not needed to answer; its edition added again writes it.
    FlipByte(ListOf(1));
    EXPECT_EQ(AllSince(unread), AllEvents);
    EXPECT_TRUE(store_.AddFile(Zip(Months()[1])).Repaired);
    EXPECT_FALSE(store_.AddFile(Zip(Months()[1])).Repaired);
}

// The samples shipped beside the program are no edition, and nothing dated after the list in use is
// kept; neither refusal changes the store.
TEST_F(EditionStoreTest, SamplesAndEditionsAfterTheListInUseAreRefused) {
    store_.AddFile(Zip(Months()[0]));
    const auto before = Snapshot(StoreFolder());
    const std::string sample = ReadBytes(fs::path(MILTEA_SAMPLE_DATA) / "JIGYOSYO.CSV");
    const std::string codes = ReadBytes(fs::path(MILTEA_SAMPLE_DATA) / "KEN_ALL.CSV");
    EditionStore ordinary(StoreFolder(), ListKinds::OrdinaryCodes());
    for (const auto& [store, bytes] : {std::pair{&store_, sample}, {&ordinary, codes}}) {
        try {
            store->Add({bytes, {2026, 1, 1}});
            ADD_FAILURE() << "a sample was kept";
        } catch (const EEditionError& error) {
            EXPECT_NE(error.Message().find("見本"), std::string::npos) << error.Message();
        }
    }
    store_.SetInUseDate({2026, 2, 10});
    try {
        store_.AddFile(Zip(Months()[2]));
        ADD_FAILURE() << "an edition after the list in use was kept";
    } catch (const EEditionError& error) {
        EXPECT_NE(error.Message().find("2026-03-10 の版は、使用中のデータ（2026-02-10 の版）より後"), std::string::npos)
            << error.Message();
    }
    EXPECT_EQ(Snapshot(StoreFolder()), before);
    EXPECT_TRUE(store_.AddFile(Zip(Months()[1])).Added);
}

struct KillCase : NamedCase {
    AddStep Step;
    bool Kept;
};

class KilledAddition : public EditionStoreTest, public ::testing::WithParamInterface<KillCase> {};

// A child adds the middle month to a store of the other two and is killed at the step; the store
// is whole either way, and the addition made again completes it.
TEST_P(KilledAddition, LeavesTheStoreWhole) {
    store_.AddFile(Zip(Months()[0]));
    store_.AddFile(Zip(Months()[2]));
    const std::string middle = Zip(Months()[1]);
    const pid_t child = ::fork();
    if (child == 0) {
        const AddStep killAt = GetParam().Step;
        EditionStore(StoreFolder()).AddFile(middle, [killAt](AddStep step) {
            if (step == killAt) {
                ::raise(SIGKILL);
            }
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(store_.Editions().size(), GetParam().Kept ? 3u : 2u);
    const std::vector<std::string> expected =
        GetParam().Kept ? AllEvents
                        : std::vector<std::string>{"2026-03-10:1000001:changed", "2026-03-10:1000002:removed",
                                                   "2026-03-10:1000003:added"};
    EXPECT_EQ(Summary(store_.Since(*ParseDateText("2000-01-01"))), expected);
    EXPECT_EQ(store_.AddFile(middle).Added, !GetParam().Kept);
    EXPECT_EQ(Summary(store_.Since(*ParseDateText("2000-01-01"))), AllEvents);
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledAddition,
                         ::testing::Values(KillCase{{"Checked"}, AddStep::Checked, false},
                                           KillCase{{"ListWritten"}, AddStep::ListWritten, false},
                                           KillCase{{"EventsWritten"}, AddStep::EventsWritten, false},
                                           KillCase{{"IndexWritten"}, AddStep::IndexWritten, true}),
                         CaseName());

// One record of the ordinary codes' list in its 15-field form, as UTF-8 text.
std::string Place(std::string_view code, std::string_view town) {
    std::string line = "13101,\"100  \",\"";
    line.append(code).append("\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ﾏﾁ\",\"東京都\",\"千代田区\",\"");
    return line.append(town).append("\",0,0,0,0,0,0");
}

// Under a program folder the user cannot write, the store is made in the user's data folder; so
// is the ordinary codes' store.
TEST_F(EditionStoreTest, ReadOnlyInstallKeepsTheStoreInTheUsersDataFolder) {
    const auto user = OrdinaryUser();
    ASSERT_TRUE(user) << "no ordinary user to run as";
    const std::string zip = Zip(Months()[0]);
    folder_.WriteList({Est("1000001", "Ａ")});
    WriteBytes(folder_.Data() / "KEN_ALL.CSV", ListBytes({Place("1000001", "千代田")}));
    const fs::path home = folder_.Path() / "home";
    fs::create_directories(home);
    ASSERT_EQ(::chown(home.c_str(), user->first, user->second), 0);
    fs::permissions(folder_.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder_.Data(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(zip, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::optional<std::string> problem = RunAsUser(*user, {}, [&]() -> std::string {
        const DataLocation location = DataLocation::ForProgramFolder(folder_.Path().string(), {home.string(), "", ""});
        const UpdateTarget target = UpdateTarget::For(location);
        target.Prepare();
        EditionStore store(EditionStore::FolderFor(target));
        const bool ok = store.AddFile(zip).Added && store.Editions().size() == 1 &&
                        store.Folder() == (home / ".local/share/miltea/editions").string();
        if (!ok) {
            return "the edition was not kept in the user's data folder";
        }
        // The program's list of no known date is not kept; the new one is.
        const ListSource newCodes{ListBytes({Place("1000001", "千代田（新）")}), EditionDate{2026, 5, 1}};
        const bool codesKept =
            UpdateEditions::KeepAddressList(target, newCodes, "").find("--date") != std::string::npos &&
            EditionStore(store.Folder(), ListKinds::OrdinaryCodes()).Editions().size() == 1;
        return codesKept ? "" : "the ordinary codes' editions were not kept in the user's data folder";
    });
    fs::permissions(folder_.Data(), fs::perms::owner_all);
    ASSERT_TRUE(problem) << "cannot run as the ordinary user";
    EXPECT_EQ(*problem, "");
    EXPECT_FALSE(fs::exists(folder_.Data() / "editions"));
    EXPECT_TRUE(fs::exists(home / ".local/share/miltea/editions/jigyosyo/index"));
    EXPECT_TRUE(fs::exists(home / ".local/share/miltea/editions/ken_all/index"));
}

} // namespace

namespace {

// A code gone and back is not gone; a code gone twice is gone with the records of the last edition
// it was in.
TEST(EditionStoreGone, LastRemovalWithItsRecordsAndNoCodeThatCameBack) {
    const std::vector<std::string> months{
        ListBytes({Est("1000001", "Ａ"), Est("1000002", "Ｂ"), Est("1000003", "Ｃ")}),
        ListBytes({Est("1000001", "Ａ")}),
        ListBytes({Est("1000001", "Ａ"), Est("1000002", "Ｂ２"), Est("1000003", "Ｃ２")}),
        ListBytes({Est("1000001", "Ａ"), Est("1000003", "Ｃ２")}),
    };
    TempFolder folder;
    EditionStore store(folder / "editions");
    for (std::size_t i = 0; i < months.size(); ++i) {
        store.Add({months[i], EditionDate{2026, static_cast<int>(i) + 1, 5}});
    }
    const std::vector<GoneCode> gone = store.Gone();
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].Code, "1000002");
    EXPECT_EQ(DateText(gone[0].LastEdition), "2026-03-05");
    EXPECT_EQ(gone[0].Records, std::vector<std::string>{CodePage::Utf8ToAnsi(Est("1000002", "Ｂ２"))});
    EXPECT_TRUE(EditionStore(folder / "none").Gone().empty());
}

} // namespace
