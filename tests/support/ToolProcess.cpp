/*
 * Starts miltea-lookup with posix_spawn and gives tests its output and exit status. RunTool does a
 * whole run through temporary files, while RunningTool keeps the tool alive behind two pipes, so
 * that a test can write, read and signal in turn. Both start the tool through Spawn and turn its
 * wait status into a number through ShellStatus. The process helpers read Linux's /proc instead,
 * so they also work for processes that this program did not start.
 */
#include "ToolProcess.h"

#include <csignal>
#include <cstdio>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The pointers lead into the strings of the argument vector, which must therefore outlive the
// result and stay unchanged. The null pointer at the end is how the started program finds the end
// of its arguments.
std::vector<char*> Argv(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return argv;
}

pid_t Spawn(const std::vector<std::string>& arguments, posix_spawn_file_actions_t& actions) {
    std::vector<std::string> all{MILTEA_LOOKUP_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = Argv(all);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start miltea-lookup");
    }
    return pid;
}

// mkstemp creates the file, which reserves the unique name; the role is appended only to the
// returned text. RunTool builds its three names on that base and so has to remove the base file as
// well.
std::string TempPath(const char* role) {
    char path[] = "/tmp/miltea-tool-XXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    return std::string(path) + role;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::vector<pid_t> ChildProcesses(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // "pid (command) state ppid ...": the command may hold spaces and parentheses.
        const std::string stat = ReadWhole(entry.path() / "stat");
        // The last closing parenthesis ends the command: for "7 (a) b) S 1 ..." the rest is " S 1
        // ...", giving state S and parent 1. A process that ended since the folder was listed
        // reads as empty text and is left out.
        const std::size_t end = stat.rfind(')');
        std::istringstream rest(end == std::string::npos ? std::string() : stat.substr(end + 1));
        std::string state;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent) {
            children.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return children;
}

bool ProcessEnded(pid_t pid) {
    const std::string stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = stat.rfind(')');
    // A stat file that is gone reads as empty text, so no parenthesis is found and the process
    // counts as ended.
    return end == std::string::npos || stat.compare(end + 1, 3, " Z ") == 0;
}

int ShellStatus(int waitStatus) {
    // A tool ended by SIGTERM, signal 15, gives 143.
    return WIFSIGNALED(waitStatus) ? 128 + WTERMSIG(waitStatus) : WEXITSTATUS(waitStatus);
}

ToolResult RunTool(const std::vector<std::string>& arguments, const std::string& input) {
    const std::string base = TempPath("");
    const std::string inPath = base + ".in", outPath = base + ".out", errPath = base + ".err";
    // The temporary stream closes at the end of this statement, so the whole input is on disk
    // before the tool opens it.
    std::ofstream(inPath, std::ios::binary) << input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    // Output goes to files because this program reads it only after the tool has ended; a pipe
    // could fill up and leave both waiting.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = Spawn(arguments, actions);
    posix_spawn_file_actions_destroy(&actions);
    int waitStatus = 0;
    waitpid(pid, &waitStatus, 0);
    ToolResult result{ShellStatus(waitStatus), ReadWhole(outPath), ReadWhole(errPath)};
    for (const std::string& path : {base, inPath, outPath, errPath}) {
        std::remove(path.c_str());
    }
    return result;
}

RunningTool::RunningTool(const std::vector<std::string>& arguments, const std::string& errorsPath) {
    // Writing to a tool that has already ended must fail, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    int input[2];
    int output[2];
    if (pipe(input) != 0 || pipe(output) != 0) {
        throw std::runtime_error("cannot make pipes");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    // The tool must not hold the far ends of its own pipes: with a copy of the input's write end
    // it would never see its input end.
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    if (!errorsPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    pid_ = Spawn(arguments, actions);
    posix_spawn_file_actions_destroy(&actions);
    // The tool has its own copies of these ends. If this program kept the output's write end open,
    // ReadLine would never see the output end.
    close(input[0]);
    close(output[1]);
    toTool_ = input[1];
    fromTool_ = output[0];
}

RunningTool::~RunningTool() {
    if (toTool_ >= 0) {
        close(toTool_);
    }
    // The output closes before the wait, so a tool still writing gets a failed write and is not
    // stuck on a full pipe.
    CloseOutput();
    if (pid_ > 0) {
        Wait();
    }
}

void RunningTool::Send(const std::string& text) {
    if (write(toTool_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        throw std::runtime_error("cannot write to miltea-lookup");
    }
}

std::string RunningTool::ReadLine() {
    std::string line;
    char c = 0;
    // Reading byte by byte takes nothing beyond the line feed, so the next call starts exactly at
    // the next line.
    while (read(fromTool_, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

void RunningTool::CloseOutput() {
    if (fromTool_ >= 0) {
        close(fromTool_);
        fromTool_ = -1;
    }
}

void RunningTool::Signal(int signalNumber) {
    kill(pid_, signalNumber);
}

bool RunningTool::WaitUntilCatching(int signalNumber) {
    // The kernel lists the signals a process catches in /proc/PID/status as a hexadecimal mask
    // ("SigCgt:\t0000000000004003"), signal n at bit n - 1.
    const std::string status = "/proc/" + std::to_string(pid_) + "/status";
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < until) {
        std::ifstream in(status);
        for (std::string line; std::getline(in, line);) {
            // The number starts after the 7 characters of the label. With the mask 4003, signal 15
            // is found by shifting 14 bits, which leaves 1; signals 1 and 2 are set as well.
            if (line.starts_with("SigCgt:") &&
                ((std::stoull(line.substr(7), nullptr, 16) >> (signalNumber - 1)) & 1) != 0) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

int RunningTool::Wait() {
    // Closing the input first lets a tool that reads until the end of its input finish; otherwise
    // the wait could last forever.
    if (toTool_ >= 0) {
        close(toTool_);
        toTool_ = -1;
    }
    int waitStatus = 0;
    waitpid(pid_, &waitStatus, 0);
    // Marks the tool as reaped, so the destructor does not wait a second time.
    pid_ = -1;
    return ShellStatus(waitStatus);
}
