// miltea-fetch URL: the download helper of miltea-lookup, which alone loads libcurl, so a lookup
// does not. It writes the body of the answer to standard output and reports on standard error:
// "P <received> <total>" lines while it runs (at most every 60 ms), and "E <message>" with exit
// status 1 when the download fails. The tool ends it with a signal to cancel it.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "listupdate/Download.h"
#include "listupdate/ListUpdateError.h"

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    if (argc != 2) {
        std::fputs("E 使い方: miltea-fetch URL (usage: miltea-fetch URL)\n", stderr);
        return 2;
    }
    Download::Request request;
    request.Url = argv[1];
    request.OnProgress = [told = std::chrono::steady_clock::time_point()](std::uint64_t received,
                                                                          std::uint64_t total) mutable {
        const auto now = std::chrono::steady_clock::now();
        if (now - told >= std::chrono::milliseconds(60) || (total > 0 && received == total)) {
            told = now;
            std::fprintf(stderr, "P %llu %llu\n", static_cast<unsigned long long>(received),
                         static_cast<unsigned long long>(total));
            std::fflush(stderr);
        }
        return true;
    };
    try {
        const std::string body = Download::Fetch(request);
        if (std::fwrite(body.data(), 1, body.size(), stdout) != body.size() || std::fflush(stdout) != 0) {
            return 1;
        }
        return 0;
    } catch (const EListUpdateError& error) {
        std::fprintf(stderr, "E %s\n", error.Message().c_str());
    }
    return 1;
}
