#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// What one run of miltea-lookup gave back.
struct ToolResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs miltea-lookup with the arguments, feeds it the input and waits for it to end.
ToolResult RunTool(const std::vector<std::string>& arguments, const std::string& input = "");

// The exit status of a child as the shell reports it: its own code, or 128 + the signal that ended it.
int ShellStatus(int waitStatus);

// The processes whose parent is the one given.
std::vector<pid_t> ChildProcesses(pid_t parent);
// True when the process has ended: gone, or a zombie that no one has reaped yet.
bool ProcessEnded(pid_t pid);

// miltea-lookup running in the background with standard input and output on pipes, for tests that
// talk to it line by line, signal it or close its output.
class RunningTool {
public:
    // Its standard error goes to the file when one is named, else to this program's.
    explicit RunningTool(const std::vector<std::string>& arguments, const std::string& errorsPath = {});
    ~RunningTool();
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;

    void Send(const std::string& text);
    // One line of its output without the line feed; empty when the output ended.
    std::string ReadLine();
    void CloseOutput();
    void Signal(int signalNumber);
    // Waits until the tool has its own handler for the signal, so that a signal sent next is taken
    // by the tool and not by the default action; false when that did not happen within a minute.
    bool WaitUntilCatching(int signalNumber);
    int Wait();
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int toTool_ = -1;
    int fromTool_ = -1;
};
