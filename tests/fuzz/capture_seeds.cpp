// Writes the seed corpora of the fuzz targets (tests/fuzz/capture-seeds runs it): the replies of
// the real servers the tests run (nginx, vsftpd, pyftpdlib, microsocks) to the requests our
// clients send, in the order the fuzz targets' clients make their connections, and the files
// the program itself writes (data files, resume block, registry hive, hand-over notes).
// Usage: capture_seeds CORPUS_FOLDER
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/settings.h"
#include "download/download_info.h"
#include "download/download_list.h"
#include "download/folder_info.h"
#include "download/history_info.h"
#include "download/history_list.h"
#include "download/resume_block.h"
#include "platform/browser_handover.h"
#include "platform/registry_file.h"
#include "platform/socket.h"
#include "platform/text.h"
#include "shell/registry.h"
#include "sites/site_info.h"
#include "sites/site_list.h"
#include "tests/fuzz/fake_network.h"
#include "tests/support/ftp_server.h"
#include "tests/support/nginx_server.h"
#include "tests/support/server_process.h"
#include "tests/support/socks_proxy.h"
#include "tests/support/test_data.h"
#include "tests/support/vsftpd_server.h"

namespace {

using namespace ferrow;
namespace fs = std::filesystem;

fs::path g_corpus;
int g_failures = 0;

void Save(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(g_corpus / target);
  std::ofstream(g_corpus / target / name, std::ios::binary) << bytes;
  std::printf("  %s/%s (%zu bytes)\n", target.c_str(), name.c_str(), bytes.size());
}

std::string Joined(const std::vector<std::string>& replies) {
  std::string joined;
  for (size_t i = 0; i < replies.size(); ++i)
    joined += (i > 0 ? fuzz::kReplySeparator : "") + replies[i];
  return joined;
}

void Report(const std::string& what) {
  std::fprintf(stderr, "capture_seeds: %s\n", what.c_str());
  ++g_failures;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// One TCP connection to 127.0.0.1 that records what it receives.
class Peer {
 public:
  explicit Peer(int port, IpAddress address = IpAddress::Ipv4(0x7F000001))
      : m_socket(SocketCreate()) {
    m_open = SocketConnect(m_socket, address, static_cast<uint16_t>(port));
  }
  ~Peer() { SocketClose(m_socket); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool Open() const { return m_open; }
  void Send(const std::string& bytes) {
    if (m_open) m_open = SocketSend(m_socket, bytes.data(), static_cast<int>(bytes.size())) > 0;
  }
  // Receives until the received text holds `until` (or count bytes); false when it closes first.
  bool ReceiveUntil(const std::string& until) {
    while (m_open && m_received.find(until, m_mark) == std::string::npos) Receive();
    return m_received.find(until, m_mark) != std::string::npos;
  }
  void ReceiveCount(size_t count) {
    while (m_open && m_received.size() - m_mark < count) Receive();
  }
  void ReceiveAll() {
    while (m_open) Receive();
  }
  // Marks the received text so far as taken; later searches start behind it.
  void Mark() { m_mark = m_received.size(); }
  const std::string& Received() const { return m_received; }
  // One receive call; false once the connection is closed.
  bool Receive() {
    char buffer[16384];
    int n = SocketReceive(m_socket, buffer, sizeof buffer, 0);
    if (n <= 0) {
      m_open = false;
      return false;
    }
    m_received.append(buffer, static_cast<size_t>(n));
    return true;
  }

 private:
  SocketHandle m_socket;
  bool m_open = false;
  std::string m_received;
  size_t m_mark = 0;
};

// The reply to one request as the HTTP client sends it: header and the body it announces.
// A part's request names the entity tag of the query's reply, as the client does.
std::string HttpExchange(int port, const std::string& path, const std::string& range = "",
                         const std::string& queried = "") {
  Peer peer(port);
  std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nAccept: */*\r\n";
  if (!range.empty()) request += "Range: bytes=" + range + "\r\n";
  if (size_t at = queried.find("ETag: "); at != std::string::npos)
    request += "If-Range: " + queried.substr(at + 6, queried.find("\r\n", at) - at - 6) + "\r\n";
  request += "Pragma: no-cache\r\nUser-Agent: Ferrow\r\n\r\n";
  peer.Send(request);
  if (!peer.ReceiveUntil("\r\n\r\n")) Report("no HTTP reply for " + path);
  const std::string& text = peer.Received();
  const size_t headerEnd = text.find("\r\n\r\n") + 4;
  size_t length = 0;
  if (size_t at = text.find("Content-Length: "); at != std::string::npos && at < headerEnd)
    length = std::strtoull(text.c_str() + at + 16, nullptr, 10);
  peer.ReceiveCount(headerEnd + length);
  return text.substr(0, headerEnd + length);
}

void CaptureNginx() {
  std::puts("nginx");
  test::NginxServer nginx({.redirects = {{"/dir/moved.bin", 301, "/dir/file.bin"}},
                           .replies = {{"/dir/gone.bin", 404, ""}},
                           .authPath = "/private/",
                           .extraServerConfig =
                               "location = /dir/cookie.bin { add_header Set-Cookie "
                               "\"session=abc123; path=/; HttpOnly\"; }"});
  if (!nginx.Start()) return Report("nginx: " + nginx.Error());
  fs::create_directories(nginx.Root() / "dir");
  test::WritePatternFile(nginx.Root() / "dir" / "file.bin", 5000);
  test::WritePatternFile(nginx.Root() / "dir" / "cookie.bin", 300);
  const int port = nginx.Port();
  // The query, then the part that opens the body at 1000 on a connection of its own.
  const std::string file = HttpExchange(port, "/dir/file.bin");
  const std::string part = HttpExchange(port, "/dir/file.bin", "1000-", file);
  Save("http_response", "nginx-file", Joined({file, part}));
  Save("http_response", "nginx-redirect",
       Joined({HttpExchange(port, "/dir/moved.bin"), file, part}));
  const std::string cookie = HttpExchange(port, "/dir/cookie.bin");
  Save("http_response", "nginx-cookie",
       Joined({cookie, HttpExchange(port, "/dir/cookie.bin", "100-", cookie)}));
  Save("http_response", "nginx-not-found", HttpExchange(port, "/dir/gone.bin"));
  Save("http_response", "nginx-unauthorized", HttpExchange(port, "/private/file.bin"));
  Save("http_response", "nginx-range-beyond-end", HttpExchange(port, "/dir/file.bin", "9000-"));

  // cookies.txt as curl writes it, from the same server.
  const std::string curl = test::FindProgram({"curl"});
  if (curl.empty()) return Report("curl is not installed: no cookies.txt seed");
  test::ServerProcess process;
  std::string error;
  const fs::path jar = nginx.Dir() / "cookies.txt";
  process.Start({curl, "-s", "-o", "/dev/null", "-c", jar.string(),
                 "http://127.0.0.1:" + std::to_string(port) + "/dir/cookie.bin"},
                nginx.Dir() / "curl.log", error);
  while (process.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!fs::exists(jar)) return Report("curl wrote no cookie jar");
  Save("browser_cookies", "curl-cookies.txt", ReadFile(jar));
}

// One FTP control connection that reads whole replies (single or multi-line).
class FtpControl {
 public:
  explicit FtpControl(int port) : m_peer(port) { Reply(); }
  std::string Command(const std::string& command) {
    m_peer.Send(command + "\r\n");
    return Reply();
  }
  std::string Reply() {
    for (;;) {
      const std::string& text = m_peer.Received();
      const size_t lineEnd = text.find("\r\n", m_lineStart);
      if (lineEnd == std::string::npos) {
        if (!m_peer.Receive()) return "";
        continue;
      }
      const std::string line = text.substr(m_lineStart, lineEnd - m_lineStart);
      m_lineStart = lineEnd + 2;
      const bool numbered = line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0]));
      if (numbered && line[3] == ' ' && (m_open.empty() || line.compare(0, 3, m_open) == 0)) {
        m_open.clear();
        return line;
      }
      if (numbered && m_open.empty() && line[3] == '-') m_open = line.substr(0, 3);
    }
  }
  // The data connection of a PASV reply.
  static int PassivePort(const std::string& reply) {
    int numbers[6] = {};
    size_t at = reply.find('(');
    if (at == std::string::npos ||
        std::sscanf(reply.c_str() + at, "(%d,%d,%d,%d,%d,%d)", &numbers[0], &numbers[1],
                    &numbers[2], &numbers[3], &numbers[4], &numbers[5]) != 6)
      return 0;
    return numbers[4] * 256 + numbers[5];
  }
  const std::string& Received() const { return m_peer.Received(); }

 private:
  Peer m_peer;
  size_t m_lineStart = 0;
  std::string m_open;
};

// A transfer's control connection, a part's control and data connections, then a listing's,
// as the fuzz target's clients make them; and the server's longer multi-line replies alone.
void CaptureFtp(const std::string& name, int port, const std::string& user,
                const std::string& password) {
  std::vector<std::string> connections;
  {
    FtpControl control(port);
    control.Command("USER " + user);
    control.Command("PASS " + password);
    control.Command("TYPE I");
    control.Command("SIZE /dir/file.bin");
    control.Command("MDTM /dir/file.bin");
    control.Command("REST 1");
    connections.push_back(control.Received());
  }
  {
    FtpControl control(port);
    control.Command("USER " + user);
    control.Command("PASS " + password);
    control.Command("TYPE I");
    control.Command("SIZE /dir/file.bin");
    control.Command("MDTM /dir/file.bin");
    Peer data(FtpControl::PassivePort(control.Command("PASV")));
    control.Command("TYPE I");
    control.Command("REST 1000");
    control.Command("RETR /dir/file.bin");
    data.ReceiveAll();
    connections.push_back(control.Received());
    connections.push_back(data.Received());
  }
  {
    FtpControl control(port);
    control.Command("USER " + user);
    control.Command("PASS " + password);
    control.Command("CWD /dir/");
    Peer data(FtpControl::PassivePort(control.Command("PASV")));
    control.Command("TYPE A");
    control.Command("LIST");
    data.ReceiveAll();
    control.Reply();
    connections.push_back(control.Received());
    connections.push_back(data.Received());
  }
  if (connections[2].size() != 4000) Report(name + ": the transfer did not come through");
  Save("ftp_reply", name + "-transfer-and-listing", Joined(connections));
  FtpControl control(port);
  control.Command("USER " + user);
  control.Command("PASS " + password);
  control.Command("FEAT");
  control.Command("HELP");
  control.Command("STAT /dir/");
  control.Command("NOOP");
  Save("ftp_reply", name + "-feat-help-stat", control.Received());
}

void FillFtpRoot(const fs::path& root) {
  fs::create_directories(root / "dir" / "sub folder");
  test::WritePatternFile(root / "dir" / "file.bin", 5000);
  test::WritePatternFile(root / "dir" / "notes.txt", 120);
  for (const auto& entry : fs::recursive_directory_iterator(root))
    fs::permissions(entry.path(), fs::perms::others_read | fs::perms::group_read,
                    fs::perm_options::add);
}

void CaptureFtpServers() {
  std::puts("pyftpdlib");
  test::FtpServer pyftpdlib;
  if (!pyftpdlib.Start()) return Report("pyftpdlib: " + pyftpdlib.Error());
  FillFtpRoot(pyftpdlib.Root());
  CaptureFtp("pyftpdlib", pyftpdlib.Port(), "user", "secret");

  std::puts("vsftpd");
  test::VsftpdServer vsftpd;
  if (!vsftpd.Start()) return Report("vsftpd: " + vsftpd.Error());
  FillFtpRoot(vsftpd.Root());
  CaptureFtp("vsftpd", vsftpd.Port(), "anonymous", "user@host");
}

// The proxy's replies and what the target (nginx) answers through it; the first byte says
// whether the client offered a login, as the fuzz target reads it.
std::string SocksExchange(int proxyPort, int targetPort, const std::string& user,
                          const std::string& password, bool offerLogin) {
  Peer peer(proxyPort);
  peer.Send(offerLogin ? std::string("\x05\x02\x02\x00", 4) : std::string("\x05\x01\x00", 3));
  peer.ReceiveCount(2);
  if (peer.Received().size() < 2 || peer.Received()[1] == '\xFF')
    return std::string(1, offerLogin ? '\x01' : '\x00') + peer.Received();
  if (peer.Received()[1] == '\x02') {
    peer.Send("\x01" + std::string(1, static_cast<char>(user.size())) + user +
              std::string(1, static_cast<char>(password.size())) + password);
    peer.ReceiveCount(4);
  }
  std::string request("\x05\x01\x00\x01\x7F\x00\x00\x01", 8);
  request += static_cast<char>(targetPort >> 8);
  request += static_cast<char>(targetPort & 0xFF);
  peer.Send(request);
  peer.Mark();
  peer.ReceiveCount(10);
  peer.Send("GET /dir/file.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=4900-\r\n\r\n");
  peer.Mark();
  peer.ReceiveUntil("\r\n\r\n");
  return std::string(1, offerLogin ? '\x01' : '\x00') + peer.Received();
}

void CaptureMicrosocks() {
  std::puts("microsocks");
  test::NginxServer nginx;
  if (!nginx.Start()) return Report("nginx: " + nginx.Error());
  fs::create_directories(nginx.Root() / "dir");
  test::WritePatternFile(nginx.Root() / "dir" / "file.bin", 5000);
  test::SocksProxy open;
  if (!open.Start()) return Report("microsocks: " + open.Error());
  Save("socks5_reply", "microsocks-connect",
       SocksExchange(open.Port(), nginx.Port(), "", "", false));
  Save("socks5_reply", "microsocks-refused",
       SocksExchange(open.Port(), test::PickFreePort(), "", "", false));
  test::SocksProxy login({.user = "user", .password = "secret"});
  if (!login.Start()) return Report("microsocks: " + login.Error());
  Save("socks5_reply", "microsocks-login",
       SocksExchange(login.Port(), nginx.Port(), "user", "secret", true));
  Save("socks5_reply", "microsocks-wrong-login",
       SocksExchange(login.Port(), nginx.Port(), "user", "wrong", true));
  Save("socks5_reply", "microsocks-no-method",
       SocksExchange(login.Port(), nginx.Port(), "", "", false));
}

// The data files as the program saves them.
void WriteDataFiles(const fs::path& scratch) {
  std::puts("data files");
  auto save = [&](CXmlObject& object, const std::string& name) {
    const fs::path path = scratch / name;
    if (!object.Save(path)) return Report("cannot save " + name);
    Save("xml_store", name, ReadFile(path));
  };
  CSettings settings;
  settings.SetDefaults();
  settings.m_languageFile = L"Languages/English.lng";
  settings.m_httpProxy.m_server = L"proxy.example.org";
  settings.m_siteLogins.SetLogin(L"ftp.example.org", L"user", L"secret", true);
  save(settings, "Settings.xml");

  CFolderInfo folders;
  folders.SetDefaults(L"/home/user/Downloads/",
                      [](int n) { return L"Folder " + std::to_wstring(n); });
  CDownloadInfo finished(L"http://example.org/dir/file.zip", folders.m_id, L"/home/user/file.zip");
  finished.m_size = 5000;
  finished.m_done = 5000;
  finished.m_status = DownloadStatus::kCompleted;
  folders.AddFile(folders.m_id, CFileInfo(finished, 1796742000));
  folders.AddFolder(L"Software").AddFolder(L"Älter");
  save(folders, "Folders.xml");

  CDownloadList downloads;
  downloads.push_back(finished);
  CDownloadInfo queued(L"ftp://user:p@ss@ftp.example.org:2121/pub/a b.iso", folders.m_id,
                       L"/home/user/Downloads/a b.iso");
  queued.m_status = DownloadStatus::kQueued;
  queued.m_order = 1;
  queued.m_comment = L"<not & markup>";
  downloads.push_back(queued);
  save(downloads, "Downloads.xml");

  CHistoryList history;
  history.Add(CHistoryInfo(finished, 1796742000));
  save(history, "History.xml");

  CSiteList sites;
  CSiteInfo site(L"Mirror");
  site.m_server = L"ftp.example.org";
  site.m_user = L"anonymous";
  site.m_password = L"user@host";
  sites.Add(site);
  sites.Add(CSiteInfo(L"Another site"));
  save(sites, "Sites.xml");
}

void WriteResumeBlock(const fs::path& scratch) {
  std::puts("resume block");
  const fs::path path = scratch / "file.bin.fr";
  CResumeBlock block;
  if (block.Create(LocalToWide(path.string()), L"http://example.org/dir/file.bin", 150000,
                   1445412480, 4) != 0)
    return Report("cannot create a resume block");
  block.SetPartDone(0, 37500);
  block.SetPartDone(2, 1000);
  block.Close();
  const std::string bytes = ReadFile(path);
  Save("resume_block", "four-parts", bytes.substr(bytes.size() - kResumeBlockSize));
}

void WriteRegistryAndNotes(const fs::path& scratch) {
  std::puts("registry and hand-over notes");
  setenv("FERROW_REGISTRY_DIR", (scratch / "registry").c_str(), 1);
  setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
  CRegistry program(L"", CRegistry::kWrite);
  program.WriteString(RegistryNames::kExtensionList, CSettings::kDefaultExtensionList);
  program.WriteDword(RegistryNames::kLastCheckUpdate, 1796742000);
  CRegistry recent(RegistryNames::kRecentUrl, CRegistry::kWrite);
  recent.WriteString(L"0", L"http://example.org/dir/file.zip");
  recent.WriteString(L"1", L"ftp://ftp.example.org/pub/[100%]=x.iso");
  CRegistry layout(RegistryNames::kLayoutFrame, CRegistry::kWrite);
  const uint8_t placement[] = {44, 0, 0, 0, 2, 0, 0, 0, 255, 255, 255, 255};
  layout.WriteBinary(L"Placement", placement, sizeof placement);
  CRegistry machine(RegistryHive::kLocalMachine, L"Software\\Brennick\\Ferrow", CRegistry::kWrite);
  machine.WriteString(RegistryNames::kAppPath, L"/opt/ferrow/");
  Save("registry_file", "CurrentUser.reg", ReadFile(RegistryHivePath(RegistryHive::kCurrentUser)));
  Save("registry_file", "LocalMachine.reg",
       ReadFile(RegistryHivePath(RegistryHive::kLocalMachine)));

  WriteBrowserHandoverNote({1796742000, "http://example.org/dir/file.zip", "http://example.org/",
                            "session=abc123; theme=dark"});
  WriteBrowserHandoverNote({1796742100, "ftp://ftp.example.org/pub/a.iso", "", ""});
  WriteBrowserHandoverNote({1796742200, "https://example.org/get?id=7&x=%7C", "", "id=7"});
  Save("browser_handover", "BrowserHandover.txt", ReadFile(BrowserHandoverPath()));
}

// Native messaging frames of the extension's requests, in the shape its JSON.stringify gives.
void WriteNativeMessages() {
  std::puts("native messages");
  auto frame = [](const std::string& json) {
    uint32_t length = static_cast<uint32_t>(json.size());
    return std::string(reinterpret_cast<const char*>(&length), 4) + json;
  };
  const std::string ping = frame(R"({"command":"ping"})");
  const std::string download =
      frame(R"({"command":"download","referrer":"https://example.org/page.html","items":[)"
            R"({"url":"https://example.org/a.zip","cookies":"session=abc; lang=en"},)"
            R"({"url":"http://example.org/b%7Cc.exe","cookies":""}]})");
  const std::string offer =
      frame(R"({"command":"offer","referrer":"","items":[{"url":"http://example.org/setup.exe",)"
            R"("cookies":"id=\u00e9t\u00e9"}]})");
  Save("native_message", "ping", ping);
  Save("native_message", "download", download);
  Save("native_message", "offer", offer);
  Save("native_message", "session", ping + download + offer + frame("[1,2.5e3,true,null,{}]"));
}

void WriteUrls() {
  std::puts("URLs");
  const char* const urls[] = {
      "http://user:p@ss@host:8080/dir/file.zip?x=1",
      "www.site/a.exe",
      "ftp.site",
      "HTTP://host/x",
      "ftp://anon@host",
      "http://host:0x50/",
      "socks5://127.0.0.1:1080",
      "ftp://user:secret@ftp.example.org:2121/pub/dir/",
      "https://example.org/a%20b/c.iso#frag",
      "http://[::1]:8080/ipv6.bin",
  };
  int index = 0;
  for (const char* url : urls) Save("url", "url-" + std::to_string(index++), url);
}

// cookies.sqlite as Firefox writes it: a headless Firefox visits a page that sets cookies. The
// rows and the table Firefox made are copied into a compact file of the same schema (Firefox's
// own file is half a megabyte of mostly empty pages and keeps new rows in its journal).
int FirefoxCookies(const fs::path& out) {
  test::NginxServer nginx({.extraServerConfig =
                               "location = /login { add_header Set-Cookie \"session=abc123; "
                               "Max-Age=31536000; Path=/\"; add_header Set-Cookie \"theme=dark; "
                               "Max-Age=31536000; Path=/dir; Secure\"; return 200 ok; }"});
  if (!nginx.Start()) return Report("nginx: " + nginx.Error()), 1;
  const fs::path profile = nginx.Dir() / "profile";
  fs::create_directories(profile);
  test::ServerProcess firefox;
  std::string error;
  firefox.Start({test::FindProgram({"firefox-esr", "firefox"}), "--headless", "--no-remote",
                 "--profile", profile.string(), nginx.Url("/login")},
                nginx.Dir() / "firefox.log", error);
  // Firefox holds its database locked while it runs: give it time to store the cookies, then
  // let it end (it closes the database on the way out).
  const bool visited = nginx.WaitForRequests(1, std::chrono::seconds(60));
  std::this_thread::sleep_for(std::chrono::seconds(3));
  firefox.Stop();
  if (!visited) return Report("Firefox did not visit the page"), 1;
  const fs::path database = profile / "cookies.sqlite";

  fs::create_directories(out.parent_path());
  fs::remove(out);
  sqlite3* db = nullptr;
  sqlite3_open(out.c_str(), &db);
  const std::string copy = "ATTACH '" + database.string() +
                           "' AS firefox;"
                           "SELECT sql FROM firefox.sqlite_master WHERE name = 'moz_cookies';";
  std::string schema;
  sqlite3_exec(
      db, copy.c_str(),
      [](void* out, int, char** values, char**) {
        if (values[0]) *static_cast<std::string*>(out) = values[0];
        return 0;
      },
      &schema, nullptr);
  const bool ok = !schema.empty() &&
                  sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
                  sqlite3_exec(db, "INSERT INTO moz_cookies SELECT * FROM firefox.moz_cookies",
                               nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  if (!ok) return Report("cannot copy Firefox's cookies"), 1;
  std::printf("  %s (%ju bytes)\n", out.c_str(), static_cast<uintmax_t>(fs::file_size(out)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--firefox-cookies") return FirefoxCookies(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: capture_seeds CORPUS_FOLDER | --firefox-cookies FILE\n");
    return 2;
  }
  g_corpus = argv[1];
  const fs::path scratch = fs::temp_directory_path() / ("ferrow-seeds-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  CaptureNginx();
  CaptureFtpServers();
  CaptureMicrosocks();
  WriteDataFiles(scratch);
  WriteResumeBlock(scratch);
  WriteRegistryAndNotes(scratch);
  WriteNativeMessages();
  WriteUrls();
  fs::remove_all(scratch);
  if (g_failures > 0) std::fprintf(stderr, "capture_seeds: %d failures\n", g_failures);
  return g_failures > 0 ? 1 : 0;
}
