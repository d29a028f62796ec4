/*
 * Runs miltea-fetch as a child process, collecting its standard output as the body and its
 * standard error as progress and error lines. A constructed Helper owns the process and both
 * reading ends, so leaving Fetch by a return or an exception closes them and reaps the child.
 * Fetch reads both pipes in one loop until both have ended, and only then waits for the exit
 * status that decides between the body and an error.
 */
#include "FetchHelper.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "listupdate/ListUpdateError.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"

extern char** environ;

namespace FetchHelper {
namespace {

const std::string Failed = "データを取得できません。";

// The helper's process, ended and waited for however the download ends.
class Helper {
public:
    explicit Helper(const std::string& url) {
        const std::string program = FileSystem::ExecutableDir() + "/miltea-fetch";
        int out[2];
        int err[2];
        // The flag closes these descriptors in the child at exec; the copies that dup2 makes below
        // do not carry it and stay open.
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
            throw EListUpdateError(Failed + "取得の準備ができません。" + SystemErrorText(errno));
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
        const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        // The parent's writing ends had to be closed first, or the reads would never see the end
        // of the pipes.
        Out = out[0];
        Err = err[0];
        // posix_spawn returns its error number and does not report through errno.
        if (spawned != 0) {
            pid_ = -1;
            throw EListUpdateError(Failed + "取得用のプログラム " + program + " を起動できません。" +
                                   SystemErrorText(spawned));
        }
    }
    ~Helper() {
        // Wait sets the pid to -1, so a child already reaped is not signalled, when its number
        // might belong to another process.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            Wait();
        }
        ::close(Out);
        ::close(Err);
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    // The helper's exit status, or -1 when a signal ended it.
    int Wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int Out = -1;
    int Err = -1;

private:
    pid_t pid_ = -1;
};

// Appends what the descriptor has; false at its end.
bool ReadInto(int fd, std::string& into) {
    char buffer[65536];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
        // An interrupted read leaves the stream open; other errors end it just as end of file
        // does.
        return errno == EINTR || errno == EAGAIN;
    }
    into.append(buffer, static_cast<std::size_t>(got));
    return got > 0;
}

} // namespace

std::string Fetch(const Download::Request& request) {
    if (!Download::IsWebAddress(request.Url)) {
        throw EListUpdateError("取得できるのは https:// のアドレスだけです: " + request.Url);
    }
    Helper helper(request.Url);
    std::string body;
    std::string report;
    std::size_t reportRead = 0;
    unsigned long long received = 0;
    unsigned long long total = 0;
    bool outOpen = true;
    bool errOpen = true;
    while (outOpen || errOpen) {
        // poll skips a negative descriptor and sets its revents to 0, so a finished pipe is not
        // read again.
        pollfd fds[2] = {{outOpen ? helper.Out : -1, POLLIN, 0}, {errOpen ? helper.Err : -1, POLLIN, 0}};
        ::poll(fds, 2, 100);
        // Tests for any event because a closed, drained pipe may report POLLHUP without POLLIN;
        // the read then returns 0 and ends the stream.
        if (fds[0].revents != 0) {
            outOpen = ReadInto(helper.Out, body);
        }
        if (fds[1].revents != 0) {
            errOpen = ReadInto(helper.Err, report);
        }
        // Parses complete lines only; a partial one waits for the next round. After "P 10 40\nP 2"
        // the numbers are 10 and 40 and reportRead is 8, where the unfinished line starts.
        for (std::size_t end; (end = report.find('\n', reportRead)) != std::string::npos; reportRead = end + 1) {
            std::sscanf(report.c_str() + reportRead, "P %llu %llu", &received, &total);
        }
        if (body.size() > request.MaxBytes) {
            throw EListUpdateError("受信したファイルが大きすぎます。");
        }
        if (request.OnProgress && !request.OnProgress(received, total)) {
            throw EListUpdateCancelled();
        }
    }
    const int status = helper.Wait();
    if (status == 0) {
        return body;
    }
    if (const std::size_t at = report.rfind("E "); at != std::string::npos) {
        std::string message = report.substr(at + 2);
        while (!message.empty() && message.back() == '\n') {
            message.pop_back();
        }
        throw EListUpdateError(message);
    }
    throw EListUpdateError(Failed + "取得用のプログラムが途中で終わりました。");
}

} // namespace FetchHelper
