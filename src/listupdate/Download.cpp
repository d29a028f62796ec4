/*
 * Runs one blocking transfer per Fetch call and returns the body in memory. Fetch checks the
 * address, lets Configure set up a new curl handle and performs the transfer, while Receive and
 * Progressed work on a Transfer on Fetch's stack. A callback can only make curl stop with an error
 * code, so it leaves a flag with the reason, which Fetch reads before FailureText words the code.
 */
#include "listupdate/Download.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <curl/curl.h>
#include <memory>
#include <mutex>

#include "listupdate/ListUpdateError.h"

namespace Download {
namespace {

struct CurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct UrlCleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// What the transfer's callbacks share.
struct Transfer {
    // Borrowed from the caller of Fetch, which does not return until the transfer is over.
    const Request* Asked = nullptr;
    std::string Body;
    bool Cancelled = false;
    bool TooLarge = false;
};

// Curl may call this many times, with a piece of the body each time. The size is checked before
// the piece is appended, so Body never grows past MaxBytes; a body of exactly MaxBytes is
// accepted. Returning 0 for a non-empty piece makes curl abort with a write error.
std::size_t Receive(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer->Body.size() + bytes > transfer->Asked->MaxBytes) {
        transfer->TooLarge = true;
        return 0;
    }
    transfer->Body.append(data, bytes);
    return bytes;
}

// A non-zero return makes curl abort. Without an OnProgress the transfer runs on and cannot be
// cancelled.
int Progressed(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->Asked->OnProgress &&
        !transfer->Asked->OnProgress(static_cast<std::uint64_t>(received), static_cast<std::uint64_t>(total))) {
        transfer->Cancelled = true;
        return 1;
    }
    return 0;
}

std::string Lowered(std::string text) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 0x7F are where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The scheme and host of an address, lowered; empty when it does not parse.
std::pair<std::string, std::string> SchemeAndHost(const std::string& url) {
    const std::unique_ptr<CURLU, UrlCleanup> handle(curl_url());
    char* scheme = nullptr;
    char* host = nullptr;
    std::pair<std::string, std::string> parts;
    if (handle && curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        parts = {Lowered(scheme), Lowered(host)};
    }
    // Also reached when only the scheme could be read; curl_free accepts null.
    curl_free(scheme);
    curl_free(host);
    return parts;
}

bool IsLoopback(const std::string& host) {
    in_addr address{};
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1) {
        return (ntohl(address.s_addr) >> 24) == 127;
    }
    return host == "localhost" || host == "[::1]";
}

void StartLibrary() {
    static std::once_flag started;
    // The global set-up must happen once before the first easy handle, even when several threads
    // fetch at the same time.
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Needs the handle still open, because the HTTP status is read from it. Only 404 and 410 add the
// hint that the address may have moved; a 500 gives the number alone.
std::string FailureText(CURLcode code, CURL* curl, const char* detail, const std::string& url) {
    long status = 0;
    switch (code) {
    case CURLE_HTTP_RETURNED_ERROR:
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        return "サーバーがエラー " + std::to_string(status) + " を返しました。" +
               (status == 404 || status == 410 ? MovedText(url) : std::string());
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return "サーバーに接続できません。ネットワークの接続を確かめてください。";
    case CURLE_OPERATION_TIMEDOUT:
        return "サーバーからの応答が時間内にありませんでした。";
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return "受信の途中で接続が切れました。";
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_TOO_MANY_REDIRECTS:
        return "転送先のアドレスが https:// ではないか、転送が多すぎます。";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
        return "サーバーの証明書を確かめられません。";
    default:
        return std::string("通信に失敗しました（") + (detail[0] ? detail : curl_easy_strerror(code)) + "）。";
    }
}

// Curl keeps the pointers to transfer and errorText, so both must outlive the perform call.
void Configure(CURL* curl, const Request& request, Transfer& transfer, char* errorText, bool loopback) {
    curl_easy_setopt(curl, CURLOPT_URL, request.Url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progressed);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Curl calls the progress function only when this is off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // Keeps curl from using signals for its timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Turns a status of 400 or more into an error; otherwise the server's error page would come
    // back as the body.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Plain http is let through here for the loopback hosts AddressAllowed accepts; the next
    // option narrows redirects to https.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.TimeoutSeconds);
    // Connecting gets at most 30 seconds of the total: a limit of 300 gives 30, a limit of 10
    // gives 10.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(request.TimeoutSeconds, 30L));
    // Together with the next option: below one byte per second for StallSeconds, the transfer ends
    // as timed out.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, request.StallSeconds);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "miltea");
    if (loopback) {
        // A proxy cannot reach this machine's own loopback address.
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    }
}

} // namespace

bool AddressAllowed(const std::string& url) {
    const auto [scheme, host] = SchemeAndHost(url);
    // An address that does not parse has an empty scheme and is refused.
    return scheme == "https" || (scheme == "http" && IsLoopback(host));
}

std::string Fetch(const Request& request) {
    if (!AddressAllowed(request.Url)) {
        throw EListUpdateError("取得できるのは https:// のアドレスだけです: " + request.Url);
    }
    StartLibrary();
    const std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl) {
        throw EListUpdateError("通信の準備ができません。");
    }
    Transfer transfer;
    transfer.Asked = &request;
    char errorText[CURL_ERROR_SIZE] = {};
    Configure(curl.get(), request, transfer, errorText, IsLoopback(SchemeAndHost(request.Url).second));
    const CURLcode result = curl_easy_perform(curl.get());
    // The flags come before the result, because curl reports both kinds of abort as errors of its
    // own, which would otherwise be worded as a failed connection.
    if (transfer.Cancelled) {
        throw EListUpdateCancelled();
    }
    if (transfer.TooLarge) {
        throw EListUpdateError("受信したファイルが大きすぎます。");
    }
    if (result != CURLE_OK) {
        throw EListUpdateError("データを取得できません。" + FailureText(result, curl.get(), errorText, request.Url));
    }
    // Body is a member, so without the move the return would copy it.
    return std::move(transfer.Body);
}

} // namespace Download
