#include "net/http_client.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/browser_handover.h"
#include "platform/local_time.h"
#include "tests/net/canned_http_server.h"
#include "tests/net/client_fixture.h"
#include "tests/net/loopback.h"
#include "tests/support/nginx_server.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_data.h"

namespace ferrow {
namespace {

using namespace std::chrono_literals;
using test::CannedHttpServer;
using test::NginxServer;
using test::PatternBytes;
using test::ScriptedServer;

constexpr ErrorValue kUnusable = MakeError(kCategoryHttp, 500);

std::wstring Wide(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

std::string LocalUrl(uint16_t port, const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

int64_t Local(int year, int month, int day, int hour, int minute, int second) {
  LocalDateTime time{year, month, day, hour, minute, second};
  int64_t seconds = 0;
  EXPECT_TRUE(LocalTimeToUnix(time, seconds));
  return seconds;
}

class HttpClientTest : public test::ClientTest {
 protected:
  // Opens, connects and queries; true when all succeed.
  bool Query(CHttpClient& client, const std::string& url) {
    return client.Open(Wide(url)) && client.Connect() && client.Login() &&
           client.QueryInformation();
  }
};

// --- The request as sent -------------------------------------------------------------------

TEST_F(HttpClientTest, RequestHeadersInOrderWithRangeCredentialsAndReferrer) {
  m_settings.SetDisableCache(true);
  m_settings.SetSendReferrer(true);
  CannedHttpServer server({"HTTP/1.1 206 Partial Content\r\nContent-Length: 3\r\n\r\nabc"});
  CHttpClient client(Context());
  std::string host = "127.0.0.1:" + std::to_string(server.Port());
  ASSERT_TRUE(client.Open(Wide("http://user:pw@" + host + "/dir/a b.zip")));
  ASSERT_TRUE(client.Connect());
  CProxySocket* body = client.OpenData(1000);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(ReadBytes(*body, 3), "abc");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0],
            "GET /dir/a%20b.zip HTTP/1.1\r\n"
            "Host: " +
                host +
                "\r\n"
                "Accept: */*\r\n"
                "Range: bytes=1000-\r\n"
                "Pragma: no-cache\r\n"
                "Authorization: Basic dXNlcjpwdw==\r\n"
                "Referer: http://" +
                host +
                "/dir/\r\n"
                "User-Agent: FerrowTest/1.0\r\n"
                "\r\n");
}

TEST_F(HttpClientTest, OptionalLinesOnlyWhenAsked) {
  m_settings.SetDisableCache(false);
  m_settings.SetSendReferrer(false);
  m_settings.SetUserAgent(L"");
  CHttpClient client(Context());
  client.Open(L"http://example.com/file.zip");
  // Port 80 gives the bare host; offset 0 no range; an empty agent is still sent.
  EXPECT_EQ(client.FormatRequest(L"GET", 0),
            L"GET /file.zip HTTP/1.1\r\nHost: example.com\r\nAccept: */*\r\nUser-Agent: \r\n\r\n");
  client.Open(L"http://example.com:8080/file.zip");
  EXPECT_NE(client.FormatRequest(L"GET", 0).find(L"Host: example.com:8080\r\n"),
            std::wstring::npos);
}

TEST_F(HttpClientTest, EscapedTargetsStayAsTheyAreAndOthersAreEscaped) {
  CHttpClient client(Context());
  struct Case {
    const wchar_t* path;
    const wchar_t* sent;
  } cases[] = {
      {L"/a%20b/%7Euser/x.zip", L"/a%20b/%7Euser/x.zip"},  // already escaped: unchanged
      {L"/a b/~user/x.zip", L"/a%20b/%7Euser/x.zip"},
      {L"/100%/x%2", L"/100%25/x%252"},  // a lone percent sign is escaped
      {L"/q?a=%zz&b=%41", L"/q?a=%25zz&b=%41"},
      {L"/\"<x>\"{}|\\^[]'", L"/%22%3Cx%3E%22%7B%7D%7C%5C%5E%5B%5D%27"},
      {L"/page.html#section", L"/page.html"},  // a fragment is never sent
  };
  for (const Case& c : cases) {
    client.Open(std::wstring(L"http://h") + c.path);
    std::wstring request = client.FormatRequest(L"GET", 0);
    EXPECT_EQ(request.substr(0, request.find(L"\r\n")),
              std::wstring(L"GET ") + c.sent + L" HTTP/1.1")
        << "path " << std::string(c.path, c.path + wcslen(c.path));
  }
}

TEST_F(HttpClientTest, ControlCharactersNeverReachTheWireRaw) {
  m_settings.SetSendReferrer(true);
  m_settings.SetUserAgent(L"agent\r\nX-Agent: 1");
  CHttpClient client(Context());
  client.Open(std::wstring(L"http://h/a\r\nX-Injected: 1\r\n\r\nGET /b\x01\x7F\t.zip"));
  std::wstring request = client.FormatRequest(L"GET", 0);
  EXPECT_EQ(request.substr(0, request.find(L"\r\n")),
            L"GET /a%0D%0AX-Injected:%201%0D%0A%0D%0AGET%20/b%01%7F%09.zip HTTP/1.1");
  EXPECT_EQ(request.find(L"\nX-Injected"), std::wstring::npos);
  EXPECT_EQ(request.find(L"\nX-Agent"), std::wstring::npos);
  // Every line end of the request is one of its own header lines.
  size_t lines = 0;
  for (size_t i = request.find(L"\r\n"); i != std::wstring::npos; i = request.find(L"\r\n", i + 2))
    ++lines;
  EXPECT_EQ(lines, 7u);  // request line, Host, Accept, Pragma, Referer, User-Agent, empty line
  for (size_t i = 0; i < request.size(); ++i) {
    if (request[i] == L'\r' || request[i] == L'\n') continue;
    EXPECT_FALSE(request[i] < 0x20 || request[i] == 0x7F) << "raw control at " << i;
  }
}

TEST_F(HttpClientTest, ThroughHttpProxyTheTargetIsAbsoluteAndCarriesNoCredentials) {
  CProxyInfo proxy;
  proxy.m_enabled = true;
  proxy.m_server = L"127.0.0.1";
  proxy.m_port = 3128;
  m_settings.SetHttpProxy(proxy);
  m_settings.SetSendReferrer(true);
  CHttpClient client(Context());
  client.Open(L"http://user:secret@example.com:8080/dir/file.zip");
  std::wstring request = client.FormatRequest(L"GET", 0);
  EXPECT_EQ(request.substr(0, request.find(L"\r\n")),
            L"GET http://example.com:8080/dir/file.zip HTTP/1.1");
  EXPECT_EQ(request.find(L"secret"), std::wstring::npos);
  EXPECT_EQ(request.find(L"Authorization"), std::wstring::npos);
  EXPECT_EQ(request.find(CInternetURL::Base64(L"user:secret")), std::wstring::npos);
}

// --- Replies ------------------------------------------------------------------------------

TEST_F(HttpClientTest, QueryReadsLengthAndDateWithoutTheBody) {
  CannedHttpServer server(
      {"HTTP/1.1 200 OK\r\nContent-Length: 123456789012\r\n"
       "Last-Modified: Wed, 21 Oct 2015 07:28:45 GMT\r\n\r\n"});
  CHttpClient client(Context());
  ASSERT_TRUE(Query(client, LocalUrl(server.Port(), "/f")));
  EXPECT_EQ(m_transfer.Size(), 123456789012u);
  // The date is read from " 21 Oct 2015 07:28:4" as local time.
  EXPECT_EQ(m_transfer.Date(), static_cast<uint64_t>(Local(2015, 10, 21, 7, 28, 4)));
  EXPECT_EQ(client.ReplyCode(), 200u);
}

TEST_F(HttpClientTest, DateIsUnknownWhenMissingShortOrUnreadable) {
  const char* headers[] = {
      "",                                                  // missing
      "Last-Modified: Wed, 21 Oct 2015\r\n",               // too short
      "Last-Modified: Wed, 32 Oct 2015 07:28:45 GMT\r\n",  // no such day
      "Last-Modified: yesterday, at tea time, I think\r\n",
  };
  for (const char* header : headers) {
    CannedHttpServer server(
        {std::string("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n") + header + "\r\n"});
    CHttpClient client(Context());
    ASSERT_TRUE(Query(client, LocalUrl(server.Port(), "/f"))) << header;
    EXPECT_EQ(m_transfer.Date(), ~uint64_t{0}) << header;
  }
}

TEST_F(HttpClientTest, UnreadableLengthFailsQueryAndAMissingOneIsUnknown) {
  for (const char* header : {"", "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n"}) {
    CannedHttpServer server({std::string("HTTP/1.1 200 OK\r\n") + header + "\r\n"});
    CHttpClient client(Context());
    EXPECT_TRUE(Query(client, LocalUrl(server.Port(), "/f"))) << header;
    EXPECT_EQ(m_transfer.Size(), kUnknownSize) << header;
    EXPECT_FALSE(client.ProbeResume());
    EXPECT_EQ(m_transfer.GetResumeMode(), ResumeMode::kNotResumable);
  }
  for (const char* header :
       {"Content-Length: -5\r\n", "Content-Length: many\r\n",
        "Content-Length: 99999999999999999999999\r\n", "Content-Length: 5\r\nContent-Length: 6\r\n",
        "Content-Length: 5, 6\r\n"}) {
    CannedHttpServer server({std::string("HTTP/1.1 200 OK\r\n") + header + "\r\n"});
    CHttpClient client(Context());
    EXPECT_FALSE(Query(client, LocalUrl(server.Port(), "/f"))) << header;
    EXPECT_EQ(Error(), kUnusable) << header;
  }
}

TEST_F(HttpClientTest, CookiesOfAResponseGoWithTheNextRequestOnTheSameConnection) {
  CannedHttpServer server(
      {"HTTP/1.1 302 Found\r\nSet-Cookie: session=abc; path=/; "
       "expires=Thu, 01 Jan 2099 00:00:00 GMT\r\nLocation: /dir/new.zip\r\n"
       "Content-Length: 4\r\n\r\nmove",
       "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n"});
  CHttpClient client(Context());
  ASSERT_TRUE(Query(client, LocalUrl(server.Port(), "/old.zip")));
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")), "GET /dir/new.zip HTTP/1.1");
  EXPECT_NE(requests[1].find("\r\nCookie: session=abc\r\n"), std::string::npos);
  EXPECT_EQ(server.Connections(), 1);  // the drained reply left the connection reusable
  EXPECT_EQ(m_transfer.Url(), Wide(LocalUrl(server.Port(), "/dir/new.zip")));
  EXPECT_EQ(m_transfer.Size(), 10u);
}

TEST_F(HttpClientTest, RedirectWithUnknownBodyReconnects) {
  CannedHttpServer server({"HTTP/1.1 301 Moved\r\nLocation: /b\r\n\r\n",
                           "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n"});
  CHttpClient client(Context());
  ASSERT_TRUE(Query(client, LocalUrl(server.Port(), "/a")));
  EXPECT_EQ(server.Connections(), 2);
}

TEST_F(HttpClientTest, RedirectToAnotherHostOrPortDropsTheCredentials) {
  for (const char* host : {"localhost", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    CannedHttpServer other({"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n"});
    CannedHttpServer first({"HTTP/1.1 302 Found\r\nLocation: http://" + std::string(host) + ":" +
                            std::to_string(other.Port()) + "/x\r\nContent-Length: 0\r\n\r\n"});
    CHttpClient client(Context());
    ASSERT_TRUE(Query(client, "http://user:pw@127.0.0.1:" + std::to_string(first.Port()) + "/a"));
    ASSERT_EQ(other.Requests().size(), 1u);
    EXPECT_EQ(other.Requests()[0].find("Authorization"), std::string::npos);
    EXPECT_NE(first.Requests()[0].find("Authorization: Basic"), std::string::npos);
  }
}

TEST_F(HttpClientTest, RedirectTargetCannotInjectHeaders) {
  CannedHttpServer server(
      {"HTTP/1.1 302 Found\r\nLocation: /a\rX-Evil: 1\x01\r\n"
       "Content-Length: 0\r\n\r\n",
       "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n"});
  CHttpClient client(Context());
  ASSERT_TRUE(Query(client, LocalUrl(server.Port(), "/start")));
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")), "GET /a%0DX-Evil:%201%01 HTTP/1.1");
}

// The query asks for the whole file as a range from byte 0 and keeps the answer's body for the
// first part; what the answer says about ranges decides how the download goes on.
TEST_F(HttpClientTest, TheQueryIsTheFirstPartsData) {
  struct Case {
    const char* name;
    const char* answer;
    uint64_t size;
    ResumeMode mode;
    bool openData;
  } cases[] = {
      {"206 from byte 0",
       "HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-9/10\r\nContent-Length: 10\r\n\r\n"
       "0123456789",
       10, ResumeMode::kResumable, true},
      {"200 with Accept-Ranges",
       "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nContent-Length: 10\r\n\r\n0123456789", 10,
       ResumeMode::kResumable, true},
      {"200 without Accept-Ranges", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789",
       10, ResumeMode::kNotResumable, true},
      {"a range that starts elsewhere",
       "HTTP/1.1 206 Partial\r\nContent-Range: bytes 4-9/10\r\nContent-Length: 6\r\n\r\n456789",
       10, ResumeMode::kResumable, false},
      {"an empty file", "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */0\r\n"
                        "Content-Length: 0\r\n\r\n",
       0, ResumeMode::kResumable, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CannedHttpServer server({c.answer});
    CHttpClient client(Context());
    ASSERT_TRUE(Query(client, LocalUrl(server.Port(), "/f")));
    ASSERT_TRUE(client.ProbeResume());
    EXPECT_EQ(m_transfer.Size(), c.size);
    EXPECT_EQ(m_transfer.GetResumeMode(), c.mode);
    EXPECT_EQ(m_transfer.Error(), 0u);
    ASSERT_EQ(client.HasOpenData(), c.openData);
    if (c.openData) {
      // The first part reads the body as it stands, with no second request.
      CProxySocket* body = client.OpenData(0);
      ASSERT_NE(body, nullptr);
      EXPECT_EQ(ReadBytes(*body, 10), "0123456789");
      EXPECT_EQ(body->BodyLeft(), 0);
    }
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_NE(server.Requests()[0].find("Range: bytes=0-\r\n"), std::string::npos);
  }
}

TEST_F(HttpClientTest, BodyStartsAtTheOffsetWhateverTheServerSends) {
  // A server that ignores the range sends the file from its start: the client reads none of
  // it and says so (the part stops at once), rather than hand the file's first bytes over as
  // the bytes at the offset or read bytes only to throw them away.
  CannedHttpServer ignoring({"HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n0123456789abcdefghij"});
  CHttpClient client(Context());
  ASSERT_TRUE(client.Open(Wide(LocalUrl(ignoring.Port(), "/f"))) && client.Connect());
  m_transfer.SetResumeMode(ResumeMode::kResumable);
  CProxySocket* body = client.OpenData(5);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(m_transfer.GetResumeMode(), ResumeMode::kNotResumable);

  CannedHttpServer early(
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 3-19/20\r\n"
       "Content-Length: 17\r\n\r\n3456789abcdefghij"});
  CHttpClient second(Context());
  ASSERT_TRUE(second.Open(Wide(LocalUrl(early.Port(), "/f"))) && second.Connect());
  body = second.OpenData(5);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(ReadBytes(*body, 15), "56789abcdefghij");

  // A body that begins after the offset would leave a hole.
  CannedHttpServer late(
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 6-19/20\r\n"
       "Content-Length: 14\r\n\r\n6789abcdefghij"});
  CHttpClient third(Context());
  ASSERT_TRUE(third.Open(Wide(LocalUrl(late.Port(), "/f"))) && third.Connect());
  EXPECT_EQ(third.OpenData(5), nullptr);
  EXPECT_EQ(Error(), kUnusable);
}

TEST_F(HttpClientTest, UnreadableStatusAndUnacceptedCodes) {
  struct Case {
    const char* reply;
    ErrorValue error;
  } cases[] = {
      {"HTTP/1.1 abc\r\n\r\n", kUnusable},
      {"\r\n\r\n", kUnusable},
      {"HTTP/1.1 2000 OK\r\n\r\n", kUnusable},
      {"HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n", MakeError(kCategoryHttp, 503)},
      {"HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n", kUnusable},  // no Location
      {"HTTP/1.1 302 Found\r\nLocation:  \r\nContent-Length: 0\r\n\r\n", kUnusable},
  };
  for (const Case& c : cases) {
    CannedHttpServer server({c.reply});
    CHttpClient client(Context());
    m_transfer.ClearError();
    EXPECT_FALSE(Query(client, LocalUrl(server.Port(), "/f"))) << c.reply;
    EXPECT_EQ(Error(), c.error) << c.reply;
  }
}

TEST_F(HttpClientTest, CloneAndLoginFailure) {
  CHttpClient client(Context());
  auto clone = client.Clone(Context());
  ASSERT_NE(dynamic_cast<CHttpClient*>(clone.get()), nullptr);
  EXPECT_TRUE(client.IsLoginFailure(MakeError(kCategoryHttp, 401)));
  EXPECT_FALSE(client.IsLoginFailure(MakeError(kCategoryFtp, 530)));
  m_transfer.SetSize(10);
  EXPECT_TRUE(client.ProbeResume());
  EXPECT_EQ(m_transfer.GetResumeMode(), ResumeMode::kResumable);
}

TEST_F(HttpClientTest, StoredSiteLoginReplacesTheUrlsOwn) {
  CLoginList logins;
  logins.SetLogin(L"127.0.0.1", L"stored", L"pass", true);
  logins.SetLogin(L"EXAMPLE.com", L"other", L"x", true);
  m_settings.SetSiteLogins(logins);
  CHttpClient client(Context());
  client.Open(L"http://user:pw@127.0.0.1/f");
  EXPECT_EQ(client.Url().User(), L"stored");
  EXPECT_EQ(client.Url().Password(), L"pass");
  EXPECT_NE(client.FormatRequest(L"GET", 0).find(L"Authorization: Basic " +
                                                 CInternetURL::Base64(L"stored:pass")),
            std::wstring::npos);
  // Hosts are compared exactly: another letter case is another server.
  client.Open(L"http://user:pw@example.com/f");
  EXPECT_EQ(client.Url().User(), L"user");
}

TEST_F(HttpClientTest, BrowserCookiesOnlyWhenUseCookiesIsSet) {
  auto dir = test::MakeTempDir("cookies");
  test::WriteFileBytes(dir / "cookies.txt",
                       "# Netscape HTTP Cookie File\n"
                       ".example.com\tTRUE\t/\tFALSE\t0\tsid\tabc\n"
                       ".other.org\tTRUE\t/\tFALSE\t0\tnot\tmine\n");
  setenv("FERROW_COOKIES_FILE", (dir / "cookies.txt").c_str(), 1);
  CHttpClient client(Context());
  client.Open(L"http://example.com/x");
  std::wstring request = client.FormatRequest(L"GET", 0);
  EXPECT_NE(request.find(L"\r\nCookie: sid=abc\r\n"), std::wstring::npos) << request.c_str();

  m_settings.SetUseCookies(false);
  CHttpClient without(Context());
  without.Open(L"http://example.com/x");
  EXPECT_EQ(without.FormatRequest(L"GET", 0).find(L"Cookie:"), std::wstring::npos);
  std::filesystem::remove_all(dir);
}

TEST_F(HttpClientTest, BrowserHandoverOpensADownloadBehindALoginForItsUrlOnly) {
  // The server lets only the browser's session from its own page in.
  NginxServer nginx(
      {.extraServerConfig =
           "    location /private/ {\n"
           "      if ($http_cookie !~ \"session=abc\") { return 403; }\n"
           "      if ($http_referer != \"http://127.0.0.1/page.html\") { return 403; }\n"
           "    }\n"});
  FERROW_START_OR_SKIP(nginx);
  std::filesystem::create_directories(nginx.Root() / "private");
  test::WritePatternFile(nginx.Root() / "private" / "a.bin", 3000);
  test::WritePatternFile(nginx.Root() / "private" / "b.bin", 3000);
  const auto data = test::MakeTempDir("handover");
  const std::string saved = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  m_settings.SetUseCookies(false);  // the note is the browser's own request, not our lookup
  m_settings.SetSendReferrer(false);

  CHttpClient before(Context());
  EXPECT_FALSE(Query(before, nginx.Url("/private/a.bin")));
  EXPECT_EQ(Error(), MakeError(kCategoryHttp, 403));
  before.Disconnect();

  ASSERT_TRUE(
      WriteBrowserHandoverNote({static_cast<int64_t>(time(nullptr)), nginx.Url("/private/a.bin"),
                                "http://127.0.0.1/page.html", "session=abc; theme=dark"}));
  CHttpClient client(Context());
  EXPECT_TRUE(Query(client, nginx.Url("/private/a.bin"))) << Error();
  EXPECT_EQ(m_transfer.Size(), 3000u);
  client.Disconnect();
  CHttpClient other(Context());  // another URL of the same server gets nothing of it
  EXPECT_FALSE(Query(other, nginx.Url("/private/b.bin")));
  EXPECT_EQ(Error(), MakeError(kCategoryHttp, 403));
  other.Disconnect();

  if (saved.empty())
    unsetenv("XDG_DATA_HOME");
  else
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  std::filesystem::remove_all(data);
}

// --- Scripted fault server ----------------------------------------------------------------

TEST_F(HttpClientTest, FaultServerCases) {
  struct Case {
    std::vector<std::string> switches;
    ErrorValue error;
  } cases[] = {
      {{"--status", "404"}, MakeError(kCategoryHttp, 404)},
      {{"--auth", "user:secret"}, MakeError(kCategoryHttp, 401)},
      {{"--empty-location"}, kUnusable},
      {{"--close-mid-header"}, MakeError(kCategorySocket, SocketCode::kDisconnected)},
      {{"--hostile", "long-line"}, kUnusable},
      {{"--hostile", "no-crlf"}, kUnusable},
      {{"--hostile", "many-headers"}, kUnusable},
      {{"--hostile", "long-status"}, kUnusable},
  };
  for (const Case& c : cases) {
    ScriptedServer server("fault_http", c.switches);
    FERROW_START_OR_SKIP(server);
    CHttpClient client(Context());
    m_transfer.ClearError();
    EXPECT_FALSE(Query(client, server.Url("/file.bin"))) << c.switches[0];
    EXPECT_EQ(Error(), c.error) << c.switches[0];
  }
}

TEST_F(HttpClientTest, GarbageAndBareLineFeeds) {
  ScriptedServer garbage("fault_http", {"--hostile", "garbage"});
  FERROW_START_OR_SKIP(garbage);
  CHttpClient client(Context());
  EXPECT_FALSE(Query(client, garbage.Url("/file.bin")));
  EXPECT_NE(Error(), 0u);

  ScriptedServer bareLf("fault_http", {"--hostile", "bare-lf"});
  FERROW_START_OR_SKIP(bareLf);
  CHttpClient second(Context());
  m_transfer.ClearError();
  EXPECT_TRUE(Query(second, bareLf.Url("/file.bin")));
  EXPECT_EQ(m_transfer.Size(), 10u);  // lines ended by a line feed alone are read as well
}

TEST_F(HttpClientTest, LoginAnswersTheAuthenticatedServer) {
  ScriptedServer server("fault_http", {"--auth", "user:secret", "--size", "3000"});
  FERROW_START_OR_SKIP(server);
  CHttpClient client(Context());
  ASSERT_FALSE(Query(client, server.Url("/file.bin")));
  EXPECT_TRUE(client.IsLoginFailure(Error()));
  client.Disconnect();
  m_transfer.ClearError();
  std::string url = server.Url("/file.bin");
  url.insert(7, "user:secret@");
  CHttpClient second(Context());
  ASSERT_TRUE(Query(second, url));
  EXPECT_EQ(m_transfer.Size(), 3000u);
}

TEST_F(HttpClientTest, RedirectLoopStopsAfterTenInARow) {
  ScriptedServer server("fault_http", {"--redirect-loop"});
  FERROW_START_OR_SKIP(server);
  CHttpClient client(Context());
  EXPECT_FALSE(Query(client, server.Url("/loop/0")));
  EXPECT_EQ(Error(), kUnusable);
  EXPECT_EQ(server.LogLines("REQUEST ").size(), 1u + CHttpClient::kMaxRedirects);
}

TEST_F(HttpClientTest, EscapedAndUnescapedPathsReachTheServerOnce) {
  ScriptedServer server("fault_http", {"--size", "10"});
  FERROW_START_OR_SKIP(server);
  CHttpClient client(Context());
  ASSERT_TRUE(Query(client, server.Url("/dir%20one/~me/a b%7E.bin")));
  auto requests = server.LogLines("REQUEST ");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].find("GET /dir%20one/%7Eme/a%20b%7E.bin HTTP/1.1"), std::string::npos)
      << requests[0];
}

// --- Stops from another thread --------------------------------------------------------------

TEST_F(HttpClientTest, StopEndsAHeaderReadAtOnce) {
  ScriptedServer server("fault_http", {"--stall"});
  FERROW_START_OR_SKIP(server);
  CHttpClient client(Context());
  ASSERT_TRUE(client.Open(Wide(server.Url("/file.bin"))) && client.Connect());
  std::chrono::milliseconds afterStop{};
  EXPECT_FALSE(RunAndStop([&] { return client.QueryInformation(); }, 200ms, afterStop));
  EXPECT_EQ(Error(), kCancelledError);
  EXPECT_LT(afterStop, 2s);
}

TEST_F(HttpClientTest, StopEndsAConnectAtOnce) {
  ScriptedServer server("fault_http", {"--unreachable"});
  FERROW_START_OR_SKIP(server);
  CHttpClient client(Context());
  ASSERT_TRUE(client.Open(Wide(server.Url("/file.bin"))));
  std::chrono::milliseconds afterStop{};
  EXPECT_FALSE(RunAndStop([&] { return client.Connect(); }, 300ms, afterStop));
  EXPECT_EQ(Error(), kCancelledError);
  EXPECT_LT(afterStop, 2s);
}

// --- nginx ----------------------------------------------------------------------------------

class NginxHttpTest : public HttpClientTest {};

TEST_F(NginxHttpTest, SizeDateAndBodyAtOffsets) {
  NginxServer nginx;
  FERROW_START_OR_SKIP(nginx);
  auto file = nginx.Root() / "file.bin";
  test::WritePatternFile(file, 50000);
  // 2015-10-21 07:28:45 UTC as the file's date.
  timespec times[2] = {{1445412525, 0}, {1445412525, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

  CHttpClient client(Context());
  ASSERT_TRUE(Query(client, nginx.Url("/file.bin"))) << Error();
  EXPECT_EQ(m_transfer.Size(), 50000u);
  EXPECT_EQ(m_transfer.Date(), static_cast<uint64_t>(Local(2015, 10, 21, 7, 28, 4)));
  client.Disconnect();

  for (int64_t offset : {int64_t{0}, int64_t{1000}}) {
    CHttpClient part(Context());
    ASSERT_TRUE(part.Open(Wide(nginx.Url("/file.bin"))) && part.Connect());
    CProxySocket* body = part.OpenData(offset);
    ASSERT_NE(body, nullptr) << Error();
    EXPECT_EQ(part.ReplyCode(), offset == 0 ? 200u : 206u);
    std::string bytes = ReadBytes(*body, 50000 - static_cast<size_t>(offset));
    EXPECT_TRUE(bytes == PatternBytes(static_cast<uint64_t>(offset), bytes.size()))
        << "offset " << offset;
    EXPECT_EQ(bytes.size(), 50000u - static_cast<size_t>(offset));
  }
  ASSERT_TRUE(nginx.WaitForRequests(3, 5s));
  auto log = nginx.AccessLog();
  EXPECT_EQ(log[2].range, "bytes=1000-");
}

TEST_F(NginxHttpTest, FollowsARedirectChain) {
  NginxServer nginx({.redirects = {{"/a", 301, "/b"}, {"/b", 302, "/dir/file.bin"}}});
  FERROW_START_OR_SKIP(nginx);
  std::filesystem::create_directories(nginx.Root() / "dir");
  test::WritePatternFile(nginx.Root() / "dir" / "file.bin", 7000);
  CHttpClient client(Context());
  ASSERT_TRUE(Query(client, nginx.Url("/a"))) << Error();
  EXPECT_EQ(m_transfer.Size(), 7000u);
  EXPECT_NE(m_transfer.Url().find(L"/dir/file.bin"), std::wstring::npos);
  ASSERT_TRUE(nginx.WaitForRequests(3, 5s));
  auto log = nginx.AccessLog();
  EXPECT_EQ(log[0].uri, "/a");
  EXPECT_EQ(log[1].uri, "/b");
  EXPECT_EQ(log[2].uri, "/dir/file.bin");
}

TEST_F(NginxHttpTest, RelativeRedirectKeepsTheConnection) {
  NginxServer nginx({.redirects = {{"/a", 302, "/file.bin"}}, .absoluteRedirects = false});
  FERROW_START_OR_SKIP(nginx);
  test::WritePatternFile(nginx.Root() / "file.bin", 100);
  CHttpClient client(Context());
  ASSERT_TRUE(Query(client, nginx.Url("/a"))) << Error();
  EXPECT_EQ(m_transfer.Size(), 100u);
}

TEST_F(NginxHttpTest, NotFoundFailsWith404) {
  NginxServer nginx;
  FERROW_START_OR_SKIP(nginx);
  CHttpClient client(Context());
  EXPECT_FALSE(Query(client, nginx.Url("/missing.bin")));
  EXPECT_EQ(Error(), MakeError(kCategoryHttp, 404));
  EXPECT_FALSE(client.IsRetryable(Error()));
}

}  // namespace
}  // namespace ferrow
