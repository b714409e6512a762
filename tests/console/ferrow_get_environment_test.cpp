// ferrow-get with what users already have set up: proxies in the environment, ~/.netrc,
// request headers and a cookies.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/proxy_environment.h"
#include "net/cookie_file.h"
#include "net/netrc_file.h"
#include "net/proxy_bypass.h"
#include "tests/console/program_run.h"
#include "tests/support/http_proxy.h"
#include "tests/support/nginx_server.h"
#include "tests/support/scripted_server.h"
#include "tests/support/socks_proxy.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_data.h"

namespace ferrow {
namespace {

using test::FerrowGetTest;
using test::RunSetup;
using namespace std::chrono_literals;

bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

TEST(ProxyEnvironmentTest, ReadsTheVariablesAsCurlDoes) {
  auto read = [](std::vector<std::pair<const char*, const char*>> variables) {
    return ProxyEnvironment::Read([variables](const char* name) -> const char* {
      for (const auto& [key, value] : variables)
        if (std::string(key) == name) return value;
      return nullptr;
    });
  };
  ProxyEnvironment environment = read({{"http_proxy", "http://u:p%40ss@proxy:3128/"},
                                       {"ALL_PROXY", "socks5h://[::1]:1080"},
                                       {"NO_PROXY", "localhost,.example.com"}});
  ASSERT_TRUE(environment.http && environment.socks);
  EXPECT_EQ(environment.http->m_server, L"proxy");
  EXPECT_EQ(environment.http->m_port, 3128);
  EXPECT_EQ(environment.http->m_password, L"p@ss");
  EXPECT_EQ(environment.socks->m_server, L"::1");
  EXPECT_TRUE(environment.socks->m_remoteNames);
  EXPECT_EQ(environment.noProxy, L"localhost,.example.com");
  // Upper-case HTTP_PROXY may come from a request header of a web server: ignored.
  EXPECT_FALSE(read({{"HTTP_PROXY", "http://evil:1"}}).http);
  // A plain host gets the default port; an unknown scheme is reported, not used.
  EXPECT_EQ(read({{"http_proxy", "proxy"}}).http->m_port, 1080);
  environment = read({{"http_proxy", "gopher://proxy:70"}});
  EXPECT_FALSE(environment.http);
  EXPECT_NE(environment.problem.find("http_proxy"), std::string::npos);

  CProxyBypass bypass;
  bypass.Parse(L"localhost, .example.com 10.0.0.1:8080");
  EXPECT_TRUE(bypass.Matches(L"LOCALHOST"));
  EXPECT_TRUE(bypass.Matches(L"example.com"));
  EXPECT_TRUE(bypass.Matches(L"www.example.com"));
  EXPECT_FALSE(bypass.Matches(L"badexample.com"));
  EXPECT_TRUE(bypass.Matches(L"10.0.0.1"));
  bypass.Parse(L"*");
  EXPECT_TRUE(bypass.Matches(L"anything"));
}

TEST(CookieFileTest, SendsOnlyTheCookiesOfTheHostPathAndTime) {
  CCookieFile file;
  size_t bad = 0;
  ASSERT_TRUE(
      file.Parse("# Netscape HTTP Cookie File\n"
                 ".example.com\tTRUE\t/\tFALSE\t0\tall\t1\r\n"
                 "#HttpOnly_www.example.com\tFALSE\t/docs\tFALSE\t0\tdocs\t2\n"
                 "example.com\tFALSE\t/\tTRUE\t0\tsecure\t3\n"
                 "example.com\tFALSE\t/\tFALSE\t1000\told\t4\n"
                 "other.org\tFALSE\t/\tFALSE\t0\tother\t5\n",
                 bad));
  EXPECT_EQ(file.CookiesFor(L"www.example.com", L"/docs/a", false, 2000), L"all=1; docs=2");
  EXPECT_EQ(file.CookiesFor(L"www.example.com", L"/docsx", false, 2000), L"all=1");
  EXPECT_EQ(file.CookiesFor(L"example.com", L"/", true, 500), L"all=1; secure=3; old=4");
  EXPECT_EQ(file.CookiesFor(L"example.org", L"/", false, 0), L"");
  EXPECT_FALSE(file.Parse("ok\tTRUE\t/\tFALSE\t0\ta\tb\nbroken line\n", bad));
  EXPECT_EQ(bad, 2u);

  const std::vector<NetrcLogin> logins = ParseNetrc(
      "machine a.org login ann password \"two words\"\n"
      "macdef init\ncd /pub\n\n"
      "default login anonymous password me@\n"
      "machine b.org\n  login bob\n  password x\n");
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(logins[0].password, "two words");
  EXPECT_EQ(logins[1].machine, "b.org");
  EXPECT_EQ(logins[1].login, "bob");
}

// http_proxy reaches the proxy with every request; no_proxy sends the host past it.
TEST_F(FerrowGetTest, HttpProxyFromTheEnvironmentAndNoProxy) {
  test::NginxServer nginx;
  FERROW_START_OR_SKIP(nginx);
  test::HttpProxy proxy;
  FERROW_START_OR_SKIP(proxy);
  test::WritePatternFile(nginx.Root() / "f.bin", 400'000);
  const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.Port());
  ASSERT_EQ(
      Run({"-n", "2", nginx.Url("/f.bin")}, RunSetup::Environment({{"http_proxy", proxyUrl}})), 0)
      << m_output;
  EXPECT_TRUE(SameAsPattern(m_folder / "f.bin", 400'000));
  // A file this small is fetched on the query's connection alone.
  ASSERT_TRUE(nginx.WaitForRequests(1, 10s));
  const size_t viaProxy = proxy.RequestLines().size();
  EXPECT_EQ(viaProxy, nginx.AccessLog().size());
  EXPECT_TRUE(AnyContains(proxy.RequestLines(), "GET " + nginx.Url("/f.bin"))) << proxy.Log();

  ASSERT_EQ(Run({"--overwrite", nginx.Url("/f.bin")},
                RunSetup::Environment({{"http_proxy", proxyUrl}, {"no_proxy", "127.0.0.1"}})),
            0)
      << m_output;
  EXPECT_EQ(proxy.RequestLines().size(), viaProxy);
}

// https_proxy carries https:// addresses through its tunnel; http_proxy is not asked for them.
TEST_F(FerrowGetTest, HttpsProxyFromTheEnvironmentTunnelsHttps) {
  const test::TestCertificates& certs = test::TestCertificates::Get();
  if (!certs.Ok()) FERROW_SKIP_OR_FAIL(certs.Error());
  test::NginxServer nginx({.tlsCertificate = certs.ServerCert(), .tlsKey = certs.Key()});
  FERROW_START_OR_SKIP(nginx);
  test::HttpProxy tunnel;
  FERROW_START_OR_SKIP(tunnel);
  test::HttpProxy plain;
  FERROW_START_OR_SKIP(plain);
  test::WritePatternFile(nginx.Root() / "s.bin", 300'000);
  const auto proxyUrl = [](const test::HttpProxy& proxy) {
    return "http://127.0.0.1:" + std::to_string(proxy.Port());
  };
  ASSERT_EQ(Run({"--ca-certificate=" + certs.Authority().string(), nginx.Url("/s.bin")},
                RunSetup::Environment(
                    {{"https_proxy", proxyUrl(tunnel)}, {"http_proxy", proxyUrl(plain)}})),
            0)
      << m_output;
  EXPECT_TRUE(SameAsPattern(m_folder / "s.bin", 300'000));
  EXPECT_TRUE(AnyContains(tunnel.RequestLines(), "CONNECT 127.0.0.1:")) << tunnel.Log();
  EXPECT_TRUE(plain.RequestLines().empty()) << plain.Log();
}

// socks5h:// hands the name to the proxy, socks5:// the address.
TEST_F(FerrowGetTest, SocksProxyFromAllProxy) {
  test::ScriptedServer http("fault_http", {"--size", "50000"});
  FERROW_START_OR_SKIP(http);
  test::ScriptedServer socks("fault_socks");
  FERROW_START_OR_SKIP(socks);
  const std::string url = "http://localhost:" + std::to_string(http.Port()) + "/f.bin";
  const std::string proxy = "127.0.0.1:" + std::to_string(socks.Port());
  ASSERT_EQ(Run({"-o", "a.bin", url}, RunSetup::Environment({{"ALL_PROXY", "socks5h://" + proxy}})),
            0)
      << m_output;
  EXPECT_TRUE(AnyContains(socks.LogLines("REQUEST "), " localhost:")) << socks.Log();
  ASSERT_EQ(Run({"-o", "b.bin", url}, RunSetup::Environment({{"ALL_PROXY", "socks5://" + proxy}})),
            0)
      << m_output;
  EXPECT_TRUE(AnyContains(socks.LogLines("REQUEST "), " 127.0.0.1:")) << socks.Log();
  EXPECT_TRUE(SameAsPattern(m_folder / "b.bin", 50000));

  // A real proxy resolves the name it is given, with its login from the address.
  test::SocksProxy microsocks({.user = "s", .password = "SocksSecret"});
  FERROW_START_OR_SKIP(microsocks);
  ASSERT_EQ(Run({"-o", "c.bin", url},
                RunSetup::Environment({{"all_proxy", "socks5h://s:SocksSecret@127.0.0.1:" +
                                                         std::to_string(microsocks.Port())}})),
            0)
      << m_output;
  EXPECT_TRUE(SameAsPattern(m_folder / "c.bin", 50000));
  EXPECT_EQ(m_output.find("SocksSecret"), std::string::npos) << m_output;
}

// Headers, cookies from a file and a login from ~/.netrc all reach the server.
TEST_F(FerrowGetTest, HeadersCookiesAndNetrcLogins) {
  test::ScriptedServer http("fault_http", {"--size", "20000", "--auth", "ann:NetrcSecret"});
  FERROW_START_OR_SKIP(http);
  test::WriteFileBytes(DataHome() / ".netrc", "machine 127.0.0.1 login ann password NetrcSecret\n");
  test::WriteFileBytes(m_folder / "cookies.txt",
                       "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc\n"
                       "other.org\tFALSE\t/\tFALSE\t0\tforeign\tno\n");
  ASSERT_EQ(Run({"--header", "X-Token: 42", "--header", "user-agent: Tester/1", "--load-cookies",
                 "cookies.txt", "--limit", "10M", http.Url("/f.bin")}),
            0)
      << m_output;
  const std::vector<std::string> headers = http.LogLines("HEADER ");
  EXPECT_TRUE(AnyContains(headers, "X-Token: 42")) << http.Log();
  EXPECT_TRUE(AnyContains(headers, "user-agent: Tester/1"));
  EXPECT_FALSE(AnyContains(headers, "User-Agent: Ferrow"));
  EXPECT_TRUE(AnyContains(headers, "Cookie: session=abc"));
  EXPECT_FALSE(AnyContains(headers, "foreign"));
  EXPECT_EQ(m_output.find("NetrcSecret"), std::string::npos);

  EXPECT_EQ(Run({"--header", "Range: bytes=0-", http.Url("/g.bin")}), 2);
  EXPECT_EQ(Run({"--header", "X: a\r\nInjected: 1", http.Url("/g.bin")}), 2);
  test::WriteFileBytes(m_folder / "bad.txt", "not a cookie line\n");
  EXPECT_EQ(Run({"--load-cookies", "bad.txt", http.Url("/g.bin")}), 2);
  EXPECT_NE(m_output.find("line 1"), std::string::npos) << m_output;
}

}  // namespace
}  // namespace ferrow
