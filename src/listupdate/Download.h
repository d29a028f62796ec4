#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Fetches a file over HTTPS with libcurl. Proxies come from the usual environment variables;
// redirects are followed to https:// addresses only; plain http:// is accepted only for a
// loopback host.
namespace Download {

// Japan Post's address of its list of establishments.
inline constexpr const char* JapanPostAddress =
    "https://www.post.japanpost.jp/service/search/zipcode/download/office/zip/jigyosyo.zip";

// Japan Post's address of its list of ordinary (area) postal codes.
inline constexpr const char* JapanPostAddressListAddress =
    "https://www.post.japanpost.jp/service/search/zipcode/download/kogaki/zip/ken_all.zip";

// The address of the ordinary codes' list beside the business list's address (…/office/zip/jigyosyo.zip
// → …/kogaki/zip/ken_all.zip), so a changed address or a mirror serves both; empty when the address
// does not end that way.
std::string AddressListAddress(const std::string& businessUrl);

// Told the bytes received so far and the total (0 while unknown); returns false to cancel.
using Progress = std::function<bool(std::uint64_t received, std::uint64_t total)>;

struct Request {
    std::string Url = JapanPostAddress;
    Progress OnProgress;
    // The longest the whole transfer may take, and the longest it may go without a byte.
    long TimeoutSeconds = 300;
    long StallSeconds = 30;
    std::uint64_t MaxBytes = std::uint64_t{64} << 20;
};

// The body of the answer. Throws EListUpdateCancelled when the progress callback cancels,
// EListUpdateError with a Japanese message on any other failure.
std::string Fetch(const Request& request);

// True for an https:// address, and for an http:// one whose host is a loopback address.
bool AddressAllowed(const std::string& url);

// True when the text is a web address (http:// or https://, in any case) rather than a file name.
bool IsWebAddress(const std::string& text);

// What a person is told when the address gave no list (no such file, or a web page in its place):
// the download page may have moved, and which address was tried.
std::string MovedText(const std::string& url);

} // namespace Download
