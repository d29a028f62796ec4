// The data store and miltea-lookup started from a program folder the user cannot write, as after
// a system-wide installation: the cache goes to the user's cache folder and is removed at the end,
// and the list is the user's own when there is one. Each case runs in a child process as an
// ordinary user (nobody when the tests run as root) with HOME and the XDG variables in a temporary
// folder.

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "datastore/SearchProgram.h"
#include "platform/CodePage.h"
#include "support/FileBytes.h"
#include "support/ListRecord.h"
#include "support/NamedCase.h"
#include "support/OrdinaryUser.h"
#include "support/ReportRecorder.h"
#include "support/TempFolder.h"
#include "support/ZipBuilder.h"

// Checks the per-user cache and data folders from two sides: in process through SearchProgram, and
// through RunBatch, which starts the installed tool, sends it one line and collects its first
// answer line, error output and exit status. SetUp lays out the folders in the parent; Run then
// passes a lambda to RunAsUser, whose child gathers failed expectations in a Problems object and
// returns them as text, so an empty string means the case passed. Only that text and what is on
// disk come back from the child. Facts that hold once the store or tool has ended, such as a
// removed cache folder, are therefore checked in the parent after Run returns.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// One run of miltea-lookup batch: the answer to the first line, what happened while it waited for
// the next one, and how it ended.
struct BatchRun {
    // Stays -1 when the pipes, the start or the wait failed, so a check for 0 or 2 cannot pass by
    // accident. A normal end gives the exit code; an end by a signal gives 128 plus its number, so
    // SIGABRT (6) shows as 134.
    int Status = -1;
    // Holds the first output line without its newline; it is empty when the program ended without
    // printing.
    std::string Answer;
    std::string Errors;
};

// Runs the program with its input and output on pipes and its error output in a file. The callback
// runs after the first answer line has arrived and before the program's input is closed, which is
// the moment when a batch run is still alive with its cache in place.
BatchRun RunBatch(const fs::path& program, std::vector<std::string> arguments, const std::string& line,
                  const fs::path& errors, const std::function<void()>& whileRunning) {
    // A program that refuses at once may have closed its input before the line is written: the
    // write must fail, not end the checking child. (The tool ignores SIGPIPE itself, so inheriting
    // the ignored signal changes nothing for it.)
    std::signal(SIGPIPE, SIG_IGN);
    int input[2];
    int output[2];
    if (::pipe(input) != 0 || ::pipe(output) != 0) {
        return {};
    }
    // The actions run in the new process in the order they are added: the pipe ends are first
    // copied onto descriptors 0 and 1, and the parent's ends are closed afterwards.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    // O_TRUNC empties the file at each start, so several runs sharing one errors.txt each read
    // back just their own messages. The file is opened in the new process, as the ordinary user,
    // so it must lie in a folder that user can write.
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child must not keep the write end of its own input: while it held that end open, it
    // would never see the end of its input, even after the parent closed its copy.
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    // The program path becomes argv[0]. It goes in before the pointers are taken, because
    // inserting into the vector afterwards could move the strings and leave argv pointing at old
    // memory.
    arguments.insert(arguments.begin(), program.string());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    // The argument array must end with a null pointer; that is how posix_spawn finds its length.
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The result is an error number, with 0 for success; errno is not used. Passing environ hands
    // on this process's environment, which is how HOME and the XDG variables reach the tool.
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // From here the parent gives up the ends the child uses. If it kept output[1] open, the read
    // loop below would wait forever for a program that exits without answering, since a pipe
    // reports its end only when no writer is left.
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    BatchRun run;
    if (spawned == 0) {
        const std::string text = line + "\n";
        [[maybe_unused]] const auto written = ::write(input[1], text.data(), text.size());
        // Reads byte by byte so that it stops exactly at the first newline without waiting for
        // more output. It also stops at the end of the output, which covers a program that refuses
        // and exits at once.
        for (char c = 0; ::read(output[0], &c, 1) == 1 && c != '\n';) {
            run.Answer += c;
        }
        // The program has answered and its input is still open, so a batch run is waiting for its
        // next line here.
        whileRunning();
    }
    ::close(input[1]);
    ::close(output[0]);
    // The input had to be closed before this wait: a batch run ends when its input ends, so
    // waiting first would leave both processes waiting for each other.
    int status = 0;
    if (spawned == 0 && ::waitpid(pid, &status, 0) == pid) {
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Read after the wait, so the file holds what the program wrote right up to its end.
    run.Errors = ReadBytes(errors);
    return run;
}

// The checks a child makes, collected as text for the parent.
class Problems {
public:
    // A failure is recorded and the check goes on, so one run can report several problems, a line
    // for each. Test assertions are not used inside the child because their results would stay in
    // that process.
    void Expect(bool condition, const std::string& what) {
        if (!condition) {
            text_ += what + "\n";
        }
    }
    std::string Text() const { return text_; }

private:
    std::string text_;
};

// Shared setting for the cases: a program folder and a closed folder without write permission, and
// a home folder that belongs to the ordinary user. The program's own list answers 1008001 with
// 共有の商事, while WriteUserList supplies 自分の商事 for the same code, so the answer alone tells which
// list was read.
class UserDataTest : public testing::Test {
protected:
    void SetUp() override {
        const auto found = OrdinaryUser();
        if (!found) {
            GTEST_SKIP() << "no ordinary user to run as";
        }
        user = *found;
        // A trial run with an empty check: no result means the change of user failed, and the case
        // is skipped here instead of failing later for a reason unrelated to the folders.
        if (!RunAsUser(user, {}, [] { return std::string(); })) {
            GTEST_SKIP() << "cannot run as an ordinary user here";
        }
        // Mode 0755 lets the ordinary user pass through the temporary folder to the program and
        // home below it, which matters when root made it.
        fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
        folder.WriteList({ListRecord("東京都", "千代田区", "丸の内", "１丁目", "共有の商事", "1008001")});
        fs::create_directory(program);
        // The list was written into the temporary folder's own data folder; renaming that folder
        // puts it where the program looks, in data beside the tool.
        fs::rename(folder.Data(), program / "data");
        fs::copy_file(MILTEA_SAMPLE_ADDRESS_LIST, program / "data" / "KEN_ALL.CSV");
        fs::copy_file(MILTEA_LOOKUP_PATH, program / "miltea-lookup");
        // The module the tool loads for ZIP files and sheets is installed beside it.
        fs::copy_file(MILTEA_FORMATS_PATH, program / "miltea-formats.so");
        fs::create_directories(home);
        fs::create_directories(closed);
        // Root created the home folder, so without this the ordinary user could write nothing
        // there. When the tests already run as an ordinary user, the first condition is false and
        // chown is not called.
        if (::getuid() == 0 && ::chown(home.c_str(), user.first, user.second) != 0) {
            GTEST_SKIP() << "cannot hand the home folder to the ordinary user";
        }
        // Write permission is taken away last, after the files above are in place; an ordinary
        // user could not copy them into a folder already closed. This also stands in for the
        // installed folder: a cache or list written beside the program would now fail.
        for (const fs::path& path : {program / "data" / "JIGYOSYO.CSV", program / "data", program, closed}) {
            fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        }
    }
    // Gives the owner write permission back so that the temporary folder's contents can be
    // deleted. The list file needs no such step, as deleting a file depends on the permissions of
    // its folder. Errors are ignored because this also runs after a skipped SetUp, when some of
    // the folders may not exist.
    void TearDown() override {
        std::error_code ignored;
        for (const fs::path& path : {program / "data", program, closed}) {
            fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ignored);
        }
    }

    // Turns the outcome into one string for comparison with "": the problems found by the check,
    // or a message when the child did not run as the user. A run that did not take place therefore
    // cannot be mistaken for a pass.
    std::string Run(const std::vector<std::pair<std::string, std::string>>& environment,
                    const std::function<std::string()>& check) {
        const auto problem = RunAsUser(user, environment, check);
        return problem ? *problem : "the child could not become the ordinary user";
    }

    // Writes the user's own list, which answers 1008001 with another establishment.
    void WriteUserList(const fs::path& dataHome) const {
        // This local name hides the fixture's TempFolder member of the same name within the
        // method.
        const fs::path folder = dataHome / "miltea";
        fs::create_directories(folder);
        WriteBytes(folder / "JIGYOSYO.CSV",
                   CodePage::Utf8ToAnsi(ListRecord("東京都", "千代田区", "丸の内", "１丁目", "自分の商事", "1008001")) +
                       "\r\n");
        // Root made these, and the program refuses folders that belong to someone else, so the
        // data folder, its miltea folder and the list are handed to the user. Parents above
        // dataHome keep their owner.
        if (::getuid() == 0) {
            for (const fs::path& path : {dataHome, folder, folder / "JIGYOSYO.CSV"}) {
                [[maybe_unused]] const int changed = ::chown(path.c_str(), user.first, user.second);
            }
        }
    }

    // Must stay declared before the three paths below: members are initialized in order of
    // declaration, and those paths are built from folder.Path().
    TempFolder folder;
    std::pair<uid_t, gid_t> user;
    fs::path program = folder.Path() / "program";
    fs::path home = folder.Path() / "home";
    fs::path closed = folder.Path() / "closed";
};

// The data store answers in the ANSI code page while the expected texts here are UTF-8, so answers
// pass through this before they are compared.
std::string U(const std::string& ansi) {
    return CodePage::AnsiToUtf8(ansi);
}

// True when the cache folder of a list inside the cache folder holds the file.
bool Cached(const fs::path& cache, const std::string& name) {
    // With the error code, a cache folder that does not exist gives an empty iteration and so
    // false instead of an exception. The search goes one level down, because each list has a
    // folder of its own: cache/list-.../東京都.dat.
    std::error_code error;
    for (const auto& list : fs::directory_iterator(cache, error)) {
        if (fs::exists(list.path() / name)) {
            return true;
        }
    }
    return false;
}

TEST_F(UserDataTest, DataStoreKeepsItsCacheInXdgCacheHomeAndRemovesIt) {
    const fs::path cache = home / "xdg-cache" / "miltea" / "prefectures";
    EXPECT_EQ(Run({{"HOME", home}, {"XDG_CACHE_HOME", home / "xdg-cache"}, {"XDG_DATA_HOME", home / "xdg-data"}},
                  [&] {
                      // The recorder is declared before the store so that it outlives it. The
                      // inner block ends the store's life early, which lets the check for reports
                      // below also cover anything reported while the store cleans up.
                      Problems problems;
                      ReportRecorder recorder;
                      {
                          SearchProgram store(recorder, CodePage::Utf8ToAnsi(program.string()));
                          // This call writes the prefecture files, so it must come before the look
                          // into the cache. The list holds a single Tokyo entry, hence one line in
                          // the answer.
                          problems.Expect(U(store.SplitByPrefecture()) == "東京都\n", "prefectures");
                          problems.Expect(Cached(cache, "東京都.dat"), "no cache file in XDG_CACHE_HOME");
                          problems.Expect(U(store.SearchByPostalCode("1008001")) ==
                                              "東京都千代田区丸の内１丁目　共有の商事",
                                          "answer from the program's list");
                      }
                      problems.Expect(recorder.Reports().empty(), "a data error was reported");
                      return problems.Text();
                  }),
              "");
    // The folders the program made are gone; the base folder it made private stays.
    EXPECT_FALSE(fs::exists(cache.parent_path()));
    // cache is xdg-cache/miltea/prefectures, so one parent up is miltea, which must be gone, and
    // two up is xdg-cache itself, which must remain.
    EXPECT_TRUE(fs::exists(cache.parent_path().parent_path()));
    EXPECT_FALSE(fs::exists(program / "data" / "prefectures"));
}

TEST_F(UserDataTest, DataStoreReadsTheUsersListAndDefaultsToTheHomeFolder) {
    // Relative or empty XDG variables count as unset.
    WriteUserList(home / ".local" / "share");
    // One value is relative and the other empty, so both fallbacks are tried in a single run: the
    // cache is expected under .cache and the list under .local/share, both in HOME.
    EXPECT_EQ(
        Run({{"HOME", home}, {"XDG_CACHE_HOME", "relative/cache"}, {"XDG_DATA_HOME", ""}},
            [&] {
                Problems problems;
                ReportRecorder recorder;
                SearchProgram store(recorder, CodePage::Utf8ToAnsi(program.string()));
                store.SplitByPrefecture();
                problems.Expect(Cached(home / ".cache" / "miltea" / "prefectures", "東京都.dat"),
                                "no cache file in ~/.cache");
                // Nothing created .cache beforehand, so its mode is the program's own choice. The
                // mask leaves just the nine permission bits for the comparison with 0700.
                problems.Expect((fs::status(home / ".cache").permissions() & fs::perms::all) == fs::perms::owner_all,
                                "~/.cache is not private to the user");
                problems.Expect(U(store.SearchByPostalCode("1008001")) == "東京都千代田区丸の内１丁目　自分の商事",
                                "answer from the user's list");
                return problems.Text();
            }),
        "");
    // Checked after Run, because the store lives until the lambda returns and its cache has to
    // exist for the checks inside.
    EXPECT_FALSE(fs::exists(home / ".cache" / "miltea"));
}

// The closed folder has no write permission, so cache cannot be created below it. The single
// report is expected to name the prefecture file that could not be made, together with the
// system's reason.
TEST_F(UserDataTest, CacheFolderThatCannotBeMadeIsReportedWithItsCause) {
    EXPECT_EQ(Run({{"HOME", home}, {"XDG_CACHE_HOME", closed / "cache"}},
                  [&] {
                      Problems problems;
                      ReportRecorder recorder;
                      SearchProgram store(recorder, CodePage::Utf8ToAnsi(program.string()));
                      store.SplitByPrefecture();
                      problems.Expect(recorder.Reports().size() == 1, "one report");
                      // The report count above is recorded without stopping, so the list may be
                      // empty here and must not be indexed unchecked.
                      if (!recorder.Reports().empty()) {
                          // The message is matched in two pieces, up to "list-" and from
                          // "/東京都.dat" on, because the rest of the list folder's name is not fixed
                          // by this test.
                          const std::string& text = recorder.Reports()[0].Text;
                          problems.Expect(
                              text.starts_with("ファイル \"" + (closed / "cache/miltea/prefectures/list-").string()) &&
                                  text.find("/東京都.dat\" を作成できません。アクセスが拒否されました。") !=
                                      std::string::npos,
                              text);
                      }
                      return problems.Text();
                  }),
              "");
}

// One way of starting the tool. NamedFolder passes the program folder with --dir, UserList puts a
// list in the user's data folder first, and Answer is the line expected for 1008001.
struct ToolCase : NamedCase {
    bool NamedFolder;
    bool UserList;
    const char* Answer;
};

class ToolUserDataTest : public UserDataTest, public testing::WithParamInterface<ToolCase> {};

TEST_P(ToolUserDataTest, AnswersWithTheCacheInTheUsersFolderAndRemovesIt) {
    if (GetParam().UserList) {
        WriteUserList(home / "xdg-data");
    }
    // Both the look while the tool runs and the check after its end use this path, so the same
    // folder must first hold the file and then be gone.
    const fs::path cache = home / "xdg-cache" / "miltea" / "prefectures";
    std::vector<std::string> arguments{"batch"};
    if (GetParam().NamedFolder) {
        arguments = {"--dir", program.string(), "batch"};
    }
    EXPECT_EQ(Run({{"HOME", home}, {"XDG_CACHE_HOME", home / "xdg-cache"}, {"XDG_DATA_HOME", home / "xdg-data"}},
                  [&] {
                      Problems problems;
                      // Set by the callback between the tool's answer and the end of its input.
                      // Checking after RunBatch returned would be too late, as the tool has
                      // removed its cache by then.
                      bool cacheWhileRunning = false;
                      const BatchRun run =
                          RunBatch(program / "miltea-lookup", arguments, "code\t1008001", home / "errors.txt",
                                   [&] { cacheWhileRunning = Cached(cache, "東京都.dat"); });
                      problems.Expect(run.Status == 0, "status " + std::to_string(run.Status) + ": " + run.Errors);
                      problems.Expect(run.Answer == GetParam().Answer, "answer " + run.Answer);
                      problems.Expect(cacheWhileRunning, "no cache file in XDG_CACHE_HOME while running");
                      return problems.Text();
                  }),
              "");
    EXPECT_FALSE(fs::exists(cache.parent_path()));
    EXPECT_FALSE(fs::exists(program / "data" / "prefectures"));
}

// The three cases fix which list wins: without a user's list the program's answers (共有の商事); with
// one, the user's answers (自分の商事); but a folder named with --dir is taken at its word, so the
// program's list answers again although the user has one.
INSTANTIATE_TEST_SUITE_P(
    Folders, ToolUserDataTest,
    testing::Values(ToolCase{{"ProgramFolder"}, false, false, "東京都千代田区丸の内１丁目　共有の商事"},
                    ToolCase{{"ProgramFolderWithUsersList"}, false, true, "東京都千代田区丸の内１丁目　自分の商事"},
                    ToolCase{{"NamedFolderIgnoresTheUsersList"}, true, true, "東京都千代田区丸の内１丁目　共有の商事"}),
    CaseName());

// The same failure as in the data store's case, seen from the command line: exit status 2, with
// the file's path and the cause on the error output. The callback is empty because only the end of
// the run matters.
TEST_F(UserDataTest, ToolReportsACacheFolderThatCannotBeMadeWithItsCause) {
    EXPECT_EQ(Run({{"HOME", home}, {"XDG_CACHE_HOME", closed / "cache"}},
                  [&] {
                      Problems problems;
                      const BatchRun run =
                          RunBatch(program / "miltea-lookup", {"prefectures"}, "", home / "errors.txt", [] {});
                      problems.Expect(run.Status == 2, "status " + std::to_string(run.Status));
                      problems.Expect(run.Errors.find((closed / "cache/miltea/prefectures/list-").string()) !=
                                          std::string::npos,
                                      run.Errors);
                      problems.Expect(run.Errors.find("/東京都.dat\" を作成できません。アクセスが拒否されました。") !=
                                          std::string::npos,
                                      run.Errors);
                      return problems.Text();
                  }),
              "");
}

} // namespace

// Per-user folders another user could have prepared are refused, naming the folder and why;
// nothing in them is read, written or removed.
struct UntrustedCase : NamedCase {
    // Prepares the hostile folders under home (as the parent, who may be root) and returns the
    // folder the message must name.
    std::function<fs::path(const fs::path& home, const fs::path& victim)> Prepare;
    // The clause placed after "は" in the expected message, without its full stop.
    const char* Reason;
};

// Takes the folders from UserDataTest and the way of spoiling them from the parameter, so one test
// body covers the cache and the data folder alike.
class UntrustedFolderTest : public UserDataTest, public testing::WithParamInterface<UntrustedCase> {};

TEST_P(UntrustedFolderTest, IsRefusedWithItsNameAndWhy) {
    const fs::path victim = home / "victim";
    // The victim folder is the target of the link cases. It belongs to the user, as does its file,
    // so ordinary permissions would allow changes there; it stays untouched only if the program
    // declines to follow the link.
    fs::create_directories(victim);
    WriteBytes(victim / "secret.txt", "private");
    fs::create_directories(home / "xdg-cache");
    fs::create_directories(home / "xdg-data");
    if (::getuid() == 0) {
        for (const fs::path& path : {victim, victim / "secret.txt", home / "xdg-cache", home / "xdg-data"}) {
            [[maybe_unused]] const int changed = ::chown(path.c_str(), user.first, user.second);
        }
    }
    // Runs after the base folders exist and before the change of owner below, which has to reach
    // whatever this creates.
    const fs::path named = GetParam().Prepare(home, victim);
    if (::getuid() == 0) {
        for (const fs::path& base : {home / "xdg-cache", home / "xdg-data"}) {
            for (const auto& entry : fs::recursive_directory_iterator(base)) {
                // Everything prepared becomes the user's, so that a folder is refused for the
                // reason under test and not for belonging to root. lchown changes a link itself
                // rather than its target, and the iterator does not descend into linked folders.
                [[maybe_unused]] const int changed = ::lchown(entry.path().c_str(), user.first, user.second);
            }
        }
    }
    // For the first case this gives "フォルダー .../xdg-cache はほかの利用者も書き込めます。安全のため使いません。", with the
    // full path in place of the dots.
    const std::string expected =
        "フォルダー " + named.string() + " は" + GetParam().Reason + "。安全のため使いません。";
    EXPECT_EQ(Run({{"HOME", home}, {"XDG_CACHE_HOME", home / "xdg-cache"}, {"XDG_DATA_HOME", home / "xdg-data"}},
                  [&] {
                      Problems problems;
                      ReportRecorder recorder;
                      {
                          SearchProgram store(recorder, program.string());
                          problems.Expect(store.SplitByPrefecture().empty(), "the list was split");
                          problems.Expect(store.SearchByPostalCode("1008001") == SearchProgram::NoMatch,
                                          "a code was answered");
                      }
                      // Two calls were made on the store, yet one report is expected: the refusal
                      // is told once, not again for each request.
                      problems.Expect(recorder.Reports().size() == 1, "not one report");
                      if (!recorder.Reports().empty()) {
                          problems.Expect(recorder.Reports()[0].Text.starts_with(expected), recorder.Reports()[0].Text);
                      }
                      // The list handed over is the program's own and valid, so the folder is what
                      // makes the update fail. It must stop with status 2 even in the cases where
                      // the cache folder is the spoiled one.
                      const BatchRun update =
                          RunBatch(program / "miltea-lookup", {"update", (program / "data" / "JIGYOSYO.CSV").string()},
                                   "", home / "errors.txt", [] {});
                      problems.Expect(update.Status == 2, "update status " + std::to_string(update.Status));
                      problems.Expect(update.Errors.starts_with(expected), update.Errors);
                      // The ordinary codes and the list check read from the same folders.
                      WriteBytes(home / "customers.csv", "住所\n千代田区霞が関3-2-5\n");
                      // The first entry names its type because the element type of the braced list
                      // is deduced from it; the bare braces after it are then converted. The four
                      // commands cover lookups of both code lists and the check of a customer
                      // file.
                      for (const std::vector<std::string>& command : {std::vector<std::string>{"area", "1006036"},
                                                                      {"address", "千代田区霞が関3-2-5"},
                                                                      {"code", "1008001"},
                                                                      {"check", (home / "customers.csv").string()}}) {
                          const BatchRun run =
                              RunBatch(program / "miltea-lookup", command, "", home / "errors.txt", [] {});
                          problems.Expect(run.Status == 2, command[0] + " status " + std::to_string(run.Status));
                          problems.Expect(run.Errors.starts_with(expected), command[0] + ": " + run.Errors);
                          // A refusal, said in both languages, not reported as the program's failure.
                          problems.Expect(run.Errors.find("(the folder ") != std::string::npos &&
                                              run.Errors.find("例外") == std::string::npos,
                                          command[0] + ": " + run.Errors);
                      }
                      return problems.Text();
                  }),
              "");
    // These look at the disk from the parent: the victim's file keeps its content, the folder
    // still holds that one entry, and the refused update left no about.dat in the data folder.
    EXPECT_EQ(ReadBytes(victim / "secret.txt"), "private");
    EXPECT_EQ(std::distance(fs::directory_iterator(victim), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(home / "xdg-data" / "miltea" / "about.dat"));
}

// Makes the folder writable by everyone, as a shared temporary folder is.
void OpenToAll(const fs::path& folder) {
    // Creating comes first and the mode is set separately, since the umask would take bits away
    // from the mode given at creation.
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::all);
}

// Each case names the outermost folder that breaks a rule, which is the one the message must show.
// In the case of the prefectures link, for example, miltea above it is in order and is not
// mentioned.
INSTANTIATE_TEST_SUITE_P(
    Folders, UntrustedFolderTest,
    testing::Values(UntrustedCase{{"CacheBaseWritableByOthers"},
                                  [](const fs::path& home, const fs::path&) {
                                      OpenToAll(home / "xdg-cache");
                                      return home / "xdg-cache";
                                  },
                                  "ほかの利用者も書き込めます"},
                    UntrustedCase{{"CacheFolderIsALink"},
                                  [](const fs::path& home, const fs::path& victim) {
                                      fs::create_directory_symlink(victim, home / "xdg-cache" / "miltea");
                                      return home / "xdg-cache" / "miltea";
                                  },
                                  "シンボリックリンクです"},
                    UntrustedCase{{"PrefecturesFolderIsALink"},
                                  [](const fs::path& home, const fs::path& victim) {
                                      fs::create_directories(home / "xdg-cache" / "miltea");
                                      // Made private on purpose, so that miltea itself passes and
                                      // the link below it is the only thing left to refuse.
                                      fs::permissions(home / "xdg-cache" / "miltea", fs::perms::owner_all);
                                      fs::create_directory_symlink(victim,
                                                                   home / "xdg-cache" / "miltea" / "prefectures");
                                      return home / "xdg-cache" / "miltea" / "prefectures";
                                  },
                                  "シンボリックリンクです"},
                    UntrustedCase{{"DataFolderWritableByOthersWithAPlantedList"},
                                  [](const fs::path& home, const fs::path&) {
                                      // Only miltea is opened to all; xdg-data above it is left as
                                      // it was. The planted list would answer 1008001 with 偽, so
                                      // the NoMatch check in the test body shows whether it was
                                      // read.
                                      OpenToAll(home / "xdg-data" / "miltea");
                                      WriteBytes(home / "xdg-data" / "miltea" / "JIGYOSYO.CSV",
                                                 CodePage::Utf8ToAnsi(
                                                     ListRecord("東京都", "千代田区", "丸の内", "", "偽", "1008001")) +
                                                     "\r\n");
                                      return home / "xdg-data" / "miltea";
                                  },
                                  "ほかの利用者も書き込めます"}),
    CaseName());

// A folder of another user is refused even when no one else may write into it.
TEST_F(UserDataTest, CacheFolderOfAnotherUserIsRefused) {
    if (::getuid() != 0) {
        GTEST_SKIP() << "only root can hand a folder to another user";
    }
    // Created by root and deliberately not handed over. Both xdg-cache and miltea then belong to
    // another user, and the message is expected to name the outer one.
    fs::create_directories(home / "xdg-cache" / "miltea");
    EXPECT_EQ(Run({{"HOME", home}, {"XDG_CACHE_HOME", home / "xdg-cache"}},
                  [&] {
                      Problems problems;
                      ReportRecorder recorder;
                      SearchProgram store(recorder, program.string());
                      // No request has been made of the store yet: creating it is enough to check
                      // the folders and report the refusal.
                      problems.Expect(recorder.Reports().size() == 1 &&
                                          recorder.Reports()[0].Text.starts_with("フォルダー " +
                                                                                 (home / "xdg-cache").string() +
                                                                                 " はほかの利用者のフォルダーです。"),
                                      recorder.Reports().empty() ? "no report" : recorder.Reports()[0].Text);
                      return problems.Text();
                  }),
              "");
}

// The index of the ordinary codes is kept in the user's cache folder, made the user's alone
// whatever the umask; an index there of another user's that others may write is never read but
// built afresh in its place.
TEST_F(UserDataTest, AddressIndexIsTheUsersAloneAndAnotherUsersIsNotRead) {
    const fs::path cache = home / "xdg-cache" / "miltea";
    // One lookup of an ordinary code by the tool, used once to build the index and again after the
    // index has been replaced. The umask is cleared inside the child, so the parent's own stays as
    // it was.
    const auto area = [&] {
        return Run({{"HOME", home}, {"XDG_CACHE_HOME", home / "xdg-cache"}}, [&] {
            ::umask(0);
            Problems problems;
            const BatchRun run =
                RunBatch(program / "miltea-lookup", {"area", "1006036"}, "", home / "errors.txt", [] {});
            problems.Expect(run.Status == 0, "status " + std::to_string(run.Status) + ": " + run.Errors);
            problems.Expect(run.Answer.find("1006036") != std::string::npos, "answer " + run.Answer);
            return problems.Text();
        });
    };
    // Returns the first .idx file in the cache folder, or an empty path when there is none or the
    // folder is missing. It searches by extension so that the test does not depend on how the file
    // is named.
    const auto index = [&] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(cache, error)) {
            if (entry.path().extension() == ".idx") {
                return entry.path();
            }
        }
        return fs::path();
    };
    // lstat looks at the entry itself, so a link would show its own owner. A failed call gives uid
    // -1, which does not match the user's.
    const auto owner = [](const fs::path& path) {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0 ? status.st_uid : static_cast<uid_t>(-1);
    };
    EXPECT_EQ(area(), "");
    ASSERT_FALSE(index().empty());
    EXPECT_EQ(fs::status(cache).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(index()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // The second half needs to give the file to root, which an ordinary user cannot do, so the
    // test ends here with the first half checked.
    if (::getuid() != 0) {
        return;
    }
    // Another user's index, open to all, under the name this list's index has.
    ASSERT_EQ(::chown(index().c_str(), 0, 0), 0);
    // Mode 0666 leaves the user able to read and write the file, so ordinary permissions do not
    // stop the tool from using it; turning it down has to be the tool's own decision.
    fs::permissions(index(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    EXPECT_EQ(area(), "");
    // The owner shows that a new file took the old one's place. Writing into the existing file
    // would have left root as its owner. The user can replace it because the folder is the user's
    // own.
    EXPECT_EQ(owner(index()), user.first);
    EXPECT_EQ(fs::status(index()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// The user's own list is never read through a link, even in the user's own folder.
TEST_F(UserDataTest, UsersListThatIsALinkIsNotFollowed) {
    WriteUserList(home / "xdg-data");
    const fs::path list = home / "xdg-data" / "miltea" / "JIGYOSYO.CSV";
    // The list is moved, not removed, so the link leads to an existing list that still belongs to
    // the user. The failure to open it therefore comes from the link and not from a missing
    // target.
    fs::rename(list, home / "elsewhere.csv");
    fs::create_symlink(home / "elsewhere.csv", list);
    EXPECT_EQ(Run({{"HOME", home}, {"XDG_CACHE_HOME", home / "xdg-cache"}, {"XDG_DATA_HOME", home / "xdg-data"}},
                  [&] {
                      Problems problems;
                      ReportRecorder recorder;
                      SearchProgram store(recorder, program.string());
                      // The report comes from creating the store, before any lookup, and names the
                      // path of the link rather than the file it leads to.
                      problems.Expect(
                          recorder.Reports().size() == 1 &&
                              recorder.Reports()[0].Text.starts_with("ファイル " + list.string() + " は開けません。"),
                          recorder.Reports().empty() ? "no report" : recorder.Reports()[0].Text);
                      return problems.Text();
                  }),
              "");
}

// What the program makes in the user's folders is the user's alone, whatever the umask.
TEST_F(UserDataTest, FoldersAndFilesMadeAreTheUsersAloneWhateverTheUmask) {
    // With a umask of 0 nothing is taken away from the mode a program asks for, so a folder made
    // with a common default of 0777 would really be open to everyone. Modes of 0700 and 0600 here
    // mean that the program asked for them.
    EXPECT_EQ(Run({{"HOME", home}},
                  [&] {
                      ::umask(0);
                      Problems problems;
                      ReportRecorder recorder;
                      SearchProgram store(recorder, program.string());
                      // Creates the folders and the prefecture file. The checks follow while the
                      // store is alive, because its cache disappears with it.
                      store.SplitByPrefecture();
                      const auto mode = [](const fs::path& path) {
                          return fs::status(path).permissions() & fs::perms::all;
                      };
                      for (const fs::path& folder :
                           {home / ".cache", home / ".cache" / "miltea", home / ".cache" / "miltea" / "prefectures",
                            fs::path(store.ListCacheFolderPath())}) {
                          problems.Expect(mode(folder) == fs::perms::owner_all, folder.string() + " is not 0700");
                      }
                      problems.Expect(mode(store.PrefectureFilePath(CodePage::Utf8ToAnsi("東京都"))) ==
                                          (fs::perms::owner_read | fs::perms::owner_write),
                                      "the prefecture file is not 0600");
                      problems.Expect(recorder.Reports().empty(), "a data error was reported");
                      return problems.Text();
                  }),
              "");
}

// Everything an update makes in the user's data folder is the user's alone, whatever the umask: the
// lists, about.dat and the kept editions, folders and files.
TEST_F(UserDataTest, WhatAnUpdateMakesInTheUsersDataFolderIsTheUsersAlone) {
    const fs::path zip = folder.Path() / "jigyosyo.zip";
    const std::string list =
        CodePage::Utf8ToAnsi(ListRecord("東京都", "千代田区", "丸の内", "１丁目", "共有の商事", "1008001")) + "\r\n" +
        CodePage::Utf8ToAnsi(ListRecord("東京都", "千代田区", "丸の内", "２丁目", "新しい商事", "1008002")) + "\r\n";
    // The archive holds two entries where the program's list has one, so the update has something
    // new to bring in.
    BuildZip(zip, {{"JIGYOSYO.CSV", list, LocalNoon(2026, 5, 26)}});
    // The parent may be root, so the archive is made readable for everyone; the tool opens it as
    // the ordinary user.
    fs::permissions(zip, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Only HOME is set in this case, so the data folder is the default one below it.
    const fs::path data = home / ".local" / "share" / "miltea";
    EXPECT_EQ(Run({{"HOME", home}},
                  [&] {
                      ::umask(0);
                      Problems problems;
                      const BatchRun run =
                          RunBatch(program / "miltea-lookup", {"update", zip.string()}, "", home / "errors.txt", [] {});
                      problems.Expect(run.Status == 0, "status " + std::to_string(run.Status) + ": " + run.Errors);
                      // Comes before the walk over the folder, which judges only what it finds: a
                      // missing list or edition would otherwise go unnoticed.
                      problems.Expect(fs::exists(data / "JIGYOSYO.CSV") && fs::exists(data / "about.dat") &&
                                          fs::exists(data / "editions" / "jigyosyo" / "index"),
                                      "the list, about.dat or the edition is missing");
                      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data)) {
                          // Takes the mode of the entry itself without following a link. Folders
                          // need the execute bit to be entered, so 0700 is expected for them and
                          // 0600 for files.
                          const fs::perms mode = entry.symlink_status().permissions() & fs::perms::all;
                          const fs::perms alone = entry.is_directory() ? fs::perms::owner_all
                                                                       : fs::perms::owner_read | fs::perms::owner_write;
                          problems.Expect(mode == alone, entry.path().string() + " is open to others");
                      }
                      return problems.Text();
                  }),
              "");
}
