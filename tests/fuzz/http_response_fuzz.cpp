// An HTTP server's answers: the input is what the first connection receives (and, after each
// separator of fake_network.h, what the next one receives: redirects open new connections).
// The header functions read the first answer in place, where a read past its end is an
// AddressSanitizer finding; then one HTTP client queries a file and another opens its body at
// an offset against those answers, directly or (for every third input length) through an HTTP
// proxy. A failure must leave an error, the values read must lie in their documented ranges,
// and every request sent must be well formed whatever came back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/http_client.h"
#include "net/http_response.h"
#include "net/internet_url.h"
#include "net/proxy_info.h"
#include "net/transfer_info.h"
#include "platform/text.h"
#include "tests/fuzz/fake_network.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_client.h"

namespace {

using namespace ferrow;

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

void ParseInPlace(std::string_view block) {
  const size_t lineEnd = block.find('\n');
  FUZZ_CHECK(ParseStatusCode(block.substr(0, lineEnd)) <= 999);

  for (std::string_view name : {"Location:", "Content-Length:", "Set-Cookie:"}) {
    const size_t at = FindHeaderLine(block, name);
    if (at == std::string_view::npos) continue;
    FUZZ_CHECK(at > 0 && block[at - 1] == '\n' &&
               EqualsNoCase(block.substr(at, name.size()), name));
    std::string_view value;
    FUZZ_CHECK(FindHeaderValue(block, name, value));
    FUZZ_CHECK(value.find('\n') == std::string_view::npos);
  }
  int64_t length = 0;
  ParseContentLength(block, length);
  const uint64_t date = ParseLastModified(block);
  FUZZ_CHECK(date == ~uint64_t{0} || date < 253402300800u + 86400);  // before the year 10000
  int64_t total = 0;
  if (ParseContentRangeTotal(block, total)) FUZZ_CHECK(total >= 0);
  // Header values lose the blanks around them (HTTP's spaces and tabs; the Location value
  // also carriage returns) and never reach past their line.
  const auto trimmed = [](const std::string& text, std::string_view blanks) {
    return text.find('\n') == std::string::npos &&
           (text.empty() || (blanks.find(text.front()) == std::string_view::npos &&
                             blanks.find(text.back()) == std::string_view::npos));
  };
  std::string text;
  if (ParseLocation(block, text)) FUZZ_CHECK(trimmed(text, " \t\r"));
  if (FindEntityTag(block, text)) FUZZ_CHECK(trimmed(text, " \t"));
  if (FindSetCookie(block, text)) FUZZ_CHECK(text.find('\n') == std::string::npos);
}

// Requests as sent: lines ended by CR LF, a request line of three words whose target holds no
// space, and the credentials of the address only ever sent to its own host.
void CheckRequests(const std::string& sent, const std::string& authorization, bool proxy) {
  fuzz::CheckSentLines(sent);
  std::string_view rest = sent;
  while (!rest.empty()) {
    size_t end = rest.find("\r\n\r\n");
    FUZZ_CHECK(end != std::string_view::npos);
    std::string_view request = rest.substr(0, end + 2);
    rest.remove_prefix(end + 4);
    std::string_view requestLine = request.substr(0, request.find("\r\n"));
    FUZZ_CHECK(requestLine.starts_with("GET ") && requestLine.ends_with(" HTTP/1.1"));
    FUZZ_CHECK(requestLine.substr(4, requestLine.size() - 13).find(' ') == std::string_view::npos);
    // Behind the HTTP proxy no credentials are sent at all: the proxy would read them.
    if (proxy) FUZZ_CHECK(request.find("\r\nAuthorization:") == std::string_view::npos);
    if (request.find("\r\n" + authorization + "\r\n") != std::string_view::npos) {
      FUZZ_CHECK(request.find("\r\nHost: example.org\r\n") != std::string_view::npos ||
                 request.find("\r\nHost: example.org:") != std::string_view::npos);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::IsolateFromUserFiles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 200000) return 0;
  std::vector<std::string> replies = fuzz::SplitReplies(data, size);
  ParseInPlace(std::string_view(reinterpret_cast<const char*>(data), replies[0].size()));

  fuzz::ResetNetwork(replies, fuzz::ChunkFor(size));
  fuzz::ClientObjects objects;
  objects.settings.SetUseCookies(true);
  objects.settings.SetSendReferrer(size % 2 == 0);
  const bool proxy = size % 3 == 0;
  if (proxy) {
    CProxyInfo http;
    http.m_enabled = true;
    http.m_server = L"proxy.example";
    http.m_port = 3128;
    objects.settings.SetHttpProxy(http);
  }
  // As the transfer worker does: one client learns the file; a part's client, with a
  // description of its own whose master is the transfer's, opens the body at an offset on a
  // connection of its own, at the address the redirects led to.
  objects.transfer.SetUrl(L"http://user:secret@example.org/dir/file.bin");
  CHttpClient client(objects.Context());
  client.Open(objects.transfer.Url());
  const bool queried = client.Connect() && client.QueryInformation();
  FUZZ_CHECK(client.ReplyCode() <= 999);
  client.Disconnect();
  if (!queried) FUZZ_CHECK(objects.transfer.Error() != 0);
  if (queried) {
    // A body of unknown length is streamed; every known size fits a file offset.
    FUZZ_CHECK(objects.transfer.Size() == kUnknownSize ||
               objects.transfer.Size() <= static_cast<uint64_t>(INT64_MAX));
    CTransferInfo part;
    part.SetMaster(&objects.transfer);
    CHttpClient partClient(objects.Context().WithTransfer(&part));
    partClient.Open(objects.transfer.Url());
    const bool opened = partClient.Connect() && partClient.OpenData(1000) != nullptr;
    FUZZ_CHECK(partClient.ReplyCode() <= 999);
    if (!opened) FUZZ_CHECK(part.Error() != 0);
  }

  const std::string authorization =
      "Authorization: Basic " + WideToLocal(CInternetURL::Base64(L"user:secret"));
  for (const std::string& sent : fuzz::SentBytes()) CheckRequests(sent, authorization, proxy);
  return 0;
}
