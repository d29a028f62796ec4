#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// A small HTTP server on 127.0.0.1 for download tests: a thread that accepts connections one at
// a time, reads each request's head and lets the test's responder write the answer on the socket.
class LocalHttpServer {
public:
    // Writes the answer to the request (its head, as received) on the connected socket.
    using Responder = std::function<void(LocalHttpServer& server, int socket, const std::string& request)>;

    explicit LocalHttpServer(Responder responder);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // http://127.0.0.1:<port><path>
    std::string Url(const std::string& path = "/jigyosyo.zip") const;
    int Requests() const { return requests_; }
    bool Stopping() const { return stopping_; }

    // Writes bytes on the socket; false once the other side has gone.
    static bool Send(int socket, const std::string& bytes);
    // A whole answer with a status line, a Content-Length and the body.
    static std::string Answer(const std::string& status, const std::string& body,
                              const std::string& contentType = "application/zip");

private:
    void Serve();

    Responder responder_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
