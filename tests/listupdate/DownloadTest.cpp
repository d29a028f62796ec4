/*
 * Tests fetching the list over HTTP against a server on this machine, and the rules for which
 * addresses may be fetched. Each download test starts a LocalHttpServer with a responder that
 * plays one kind of server, and passes its address through Asking to ListImport::DownloadSource.
 * The outcome is the list read from the ZIP, an EListUpdateError whose whole message is compared,
 * or a cancellation. The address tests need no server and call Download directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "listupdate/Download.h"
#include "listupdate/ListImport.h"
#include "listupdate/ListUpdateError.h"
#include "support/LocalHttpServer.h"
#include "support/SmallLists.h"
#include "support/ZipBuilder.h"

namespace {

using namespace std::chrono_literals;

// Japan Post's ZIP holding the small list, as the server hands it out.
const std::string& GoodZip() {
    // Built on the first call and kept for the whole run. The temporary folder is gone once the
    // lambda returns; the returned bytes do not need it.
    static const std::string zip = [] {
        TempFolder folder;
        return BuildZip(folder.Path() / "jigyosyo.zip", {{"JIGYOSYO.CSV", SmallList(), LocalNoon(2026, 5, 26)}});
    }();
    return zip;
}

class DownloadTest : public testing::Test {
protected:
    // The loopback server must be reached directly, whatever proxy the environment names. The ZIP
    // is made here, not first on the server's thread, whose code page converters would outlive it.
    void SetUp() override {
        GoodZip();
        // Changing the environment is not safe while other threads read it, so this has to happen
        // here, before a test body starts its server. The names are not put back, so later tests
        // in the process run without them too.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            ::unsetenv(name);
        }
    }

    // Short limits, because the Silent server below never finishes its answer and its download can
    // end only through one of them.
    static Download::Request Asking(const std::string& url) {
        Download::Request request;
        request.Url = url;
        request.TimeoutSeconds = 20;
        request.StallSeconds = 2;
        return request;
    }

    // The message of the EListUpdateError the download throws ("" when none).
    static std::string ErrorOf(const Download::Request& request) {
        // Catches only this type: any other exception leaves the function and fails the test.
        try {
            ListImport::DownloadSource(request);
        } catch (const EListUpdateError& error) {
            return error.Message();
        }
        return {};
    }
};

TEST_F(DownloadTest, FetchesTheZipAndReadsItsListWithProgress) {
    LocalHttpServer server([](LocalHttpServer&, int socket, const std::string&) {
        LocalHttpServer::Send(socket, LocalHttpServer::Answer("200 OK", GoodZip()));
    });
    Download::Request request = Asking(server.Url());
    std::uint64_t lastReceived = 0;
    std::uint64_t lastTotal = 0;
    request.OnProgress = [&](std::uint64_t received, std::uint64_t total) {
        lastReceived = received;
        lastTotal = total;
        // True lets the download go on; false cancels it, as the cancelling test below relies on.
        return true;
    };
    const ListSource source = ListImport::DownloadSource(request);
    EXPECT_EQ(source.Bytes, SmallList());
    // The day GoodZip gave to the ZIP's member.
    EXPECT_EQ(source.Date, (EditionDate{2026, 5, 26}));
    // The last progress call must report the whole file, with the amount received equal to the
    // total.
    EXPECT_EQ(lastReceived, GoodZip().size());
    EXPECT_EQ(lastTotal, GoodZip().size());
}

struct BadServer {
    const char* Case;
    LocalHttpServer::Responder Respond;
    const char* Message;
};

void PrintTo(const BadServer& value, std::ostream* out) {
    *out << value.Case;
}

// WithParamInterface adds the parameter to the existing fixture, so SetUp and the helpers are
// shared. TestWithParam would bring in a second testing::Test base.
class BadServerTest : public DownloadTest, public testing::WithParamInterface<BadServer> {};

// The address tried stands where the message has "%URL%".
TEST_P(BadServerTest, FailsWithAMessage) {
    LocalHttpServer server(GetParam().Respond);
    // The server's address is known only once it runs, so the table holds a placeholder and the
    // text is completed here. Messages without the placeholder are compared as they stand.
    std::string expected = GetParam().Message;
    if (const std::size_t at = expected.find("%URL%"); at != std::string::npos) {
        expected.replace(at, 5, server.Url());
    }
    EXPECT_EQ(ErrorOf(Asking(server.Url())), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadServerTest,
    testing::Values(BadServer{"NotFound",
                              [](LocalHttpServer&, int socket, const std::string&) {
                                  LocalHttpServer::Send(
                                      socket, LocalHttpServer::Answer("404 Not Found", "no such file", "text/plain"));
                              },
                              "データを取得できません。サーバーがエラー 404 を返しました。"
                              "日本郵便のダウンロードのアドレスが変わったのかもしれません。日本郵便のサイトで新しいアドレスを"
                              "確かめて、取得先に指定してください。（試したアドレス: %URL%）"},
                    BadServer{"ClosedHalfWay",
                              [](LocalHttpServer&, int socket, const std::string&) {
                                  const std::string answer = LocalHttpServer::Answer("200 OK", GoodZip());
                                  // Sends the first half of a complete answer and returns, so the
                                  // connection ends before the announced file is complete.
                                  LocalHttpServer::Send(socket, answer.substr(0, answer.size() / 2));
                              },
                              "データを取得できません。受信の途中で接続が切れました。"},
                    BadServer{"WrongContent",
                              [](LocalHttpServer&, int socket, const std::string&) {
                                  // The status is 200, so only the content shows that this is no
                                  // ZIP.
                                  LocalHttpServer::Send(socket, LocalHttpServer::Answer(
                                                                    "200 OK", "<html>maintenance</html>", "text/html"));
                              },
                              "データを取得できません。ZIP ファイルではないもの（Web ページなど）が返されました。"
                              "日本郵便のダウンロードのアドレスが変わったのかもしれません。日本郵便のサイトで新しいアドレスを"
                              "確かめて、取得先に指定してください。（試したアドレス: %URL%）"},
                    BadServer{"ServerError",
                              [](LocalHttpServer&, int socket, const std::string&) {
                                  // Unlike a 404, a 503 does not suggest that the address has
                                  // changed, so the expected message has no advice to look for a
                                  // new one.
                                  LocalHttpServer::Send(socket,
                                                        LocalHttpServer::Answer("503 Busy", "busy", "text/plain"));
                              },
                              "データを取得できません。サーバーがエラー 503 を返しました。"},
                    BadServer{"Silent",
                              [](LocalHttpServer& server, int socket, const std::string&) {
                                  LocalHttpServer::Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
                                  // Holds the connection open without sending the body. Returning
                                  // at once would close it and test the broken connection again.
                                  // Watching Stopping lets the responder end when the server shuts
                                  // down.
                                  while (!server.Stopping()) {
                                      std::this_thread::sleep_for(20ms);
                                  }
                              },
                              "データを取得できません。サーバーからの応答が時間内にありませんでした。"},
                    BadServer{"RedirectToHttp",
                              [](LocalHttpServer& server, int socket, const std::string& request) {
                                  // The first request is redirected to a plain http address on
                                  // this same server. An http address on loopback may be asked for
                                  // directly, but a redirect to one must be refused.
                                  if (request.starts_with("GET /jigyosyo.zip ")) {
                                      LocalHttpServer::Send(
                                          socket, "HTTP/1.1 302 Found\r\nLocation: " + server.Url("/other.zip") +
                                                      "\r\nContent-Length: 0\r\n\r\n");
                                  } else {
                                      // Serves a good ZIP if the redirect is followed after all.
                                      // The download would then succeed, ErrorOf would return an
                                      // empty text, and the case would fail.
                                      LocalHttpServer::Send(socket, LocalHttpServer::Answer("200 OK", GoodZip()));
                                  }
                              },
                              "データを取得できません。転送先のアドレスが https:// ではないか、転送が多すぎます。"}),
    [](const testing::TestParamInfo<BadServer>& info) { return info.param.Case; });

TEST_F(DownloadTest, CancelsASlowDownloadFromTheProgressCallback) {
    // A megabyte announced, a hundred bytes sent every 20 ms: some 200 seconds in all.
    LocalHttpServer server([](LocalHttpServer& server, int socket, const std::string&) {
        LocalHttpServer::Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
        // Ends when the server stops or when Send reports failure, so the responder does not go on
        // after the client has hung up.
        while (!server.Stopping() && LocalHttpServer::Send(socket, std::string(100, 'x'))) {
            std::this_thread::sleep_for(20ms);
        }
    });
    Download::Request request = Asking(server.Url());
    // Returns false once 500 bytes have come, which takes five sends, or about 100 ms, out of the
    // 10,000 needed for the whole file.
    request.OnProgress = [](std::uint64_t received, std::uint64_t total) { return received < 500 && total == 1000000; };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(ListImport::DownloadSource(request), EListUpdateCancelled);
    // Far below the length of the full transfer, so the test passes only if cancelling really cuts
    // the download short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(DownloadAddressTest, TellsWebAddressesFromFileNames) {
    // The scheme counts in either letter case, but it must stand at the very start and be followed
    // by the two slashes.
    EXPECT_TRUE(Download::IsWebAddress(Download::JapanPostAddress));
    EXPECT_TRUE(Download::IsWebAddress("HTTP://127.0.0.1/a.zip"));
    EXPECT_FALSE(Download::IsWebAddress("https:"));
    EXPECT_FALSE(Download::IsWebAddress("jigyosyo.zip"));
    EXPECT_FALSE(Download::IsWebAddress("./https://a.zip"));
}

struct AddressCase {
    const char* Address;
    bool Allowed;
};

class DownloadAddressTableTest : public testing::TestWithParam<AddressCase> {};

// Plain http:// only to this machine's own loopback address, judged on the host as libcurl
// normalises it (127.1 and 2130706433 are 127.0.0.1, as the system's resolver reads them too):
// the address checked is the one connected to.
TEST_P(DownloadAddressTableTest, AllowsHttpsAndPlainHttpOnlyOnLoopback) {
    EXPECT_EQ(Download::AddressAllowed(GetParam().Address), GetParam().Allowed);
}

// https is allowed for any host, private ones included. The refused http rows cover other
// spellings of addresses outside loopback, such as 167772161, which is 10 x 16777216 + 1, and
// names that merely begin like a loopback host. IPv4 addresses mapped into IPv6 are refused even
// when they hold the loopback one. Tests are named by index because addresses contain characters a
// test name may not have, so a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadAddressTableTest,
    testing::Values(AddressCase{Download::JapanPostAddress, true}, AddressCase{"HTTPS://example.com/a.zip", true},
                    AddressCase{"https://10.0.0.1/a.zip", true}, AddressCase{"http://127.0.0.1:8080/a.zip", true},
                    AddressCase{"http://127.1.2.3/a.zip", true}, AddressCase{"http://localhost/a.zip", true},
                    AddressCase{"http://[::1]:8080/a.zip", true}, AddressCase{"http://127.1/a.zip", true},
                    AddressCase{"http://2130706433/a.zip", true}, AddressCase{"http://10.0.0.1/a.zip", false},
                    AddressCase{"http://192.168.1.1/a.zip", false}, AddressCase{"http://0.0.0.0/a.zip", false},
                    AddressCase{"http://[::ffff:10.0.0.1]/a.zip", false},
                    AddressCase{"http://[::ffff:127.0.0.1]/a.zip", false}, AddressCase{"http://[::]/a.zip", false},
                    AddressCase{"http://167772161/a.zip", false}, AddressCase{"http://0xa.0.0.1/a.zip", false},
                    AddressCase{"http://www.post.japanpost.jp/a.zip", false},
                    AddressCase{"http://127.0.0.1.example.com/a.zip", false},
                    AddressCase{"http://localhost.example.com/a.zip", false},
                    AddressCase{"ftp://127.0.0.1/a.zip", false}, AddressCase{"file:///etc/passwd", false},
                    AddressCase{"not an address", false}),
    [](const testing::TestParamInfo<AddressCase>& info) { return "Case" + std::to_string(info.index); });

} // namespace
