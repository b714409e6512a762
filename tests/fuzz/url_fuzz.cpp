// Parses arbitrary text as an address (UTF-8, stray bytes as ISO 8859-1, as a URL handed over
// or typed arrives), prints it back and parses the print again: the second parse must give
// the same scheme, host, port and credentials, and the same path up to its trailing slashes
// (the printed form always ends in one), for every address with a known scheme and a host
// without white space.
// Also checks the escaper and its decoder, the Base64 encoder, and the resolution of the text as
// a redirect's reference.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cwctype>
#include <string>

#include "net/internet_url.h"
#include "platform/text.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using ferrow::CInternetURL;

std::wstring WithoutTrailingSlashes(std::wstring path) {
  while (!path.empty() && path.back() == L'/') path.pop_back();
  return path;
}

bool IsHex(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F');
}

void CheckEscape(const std::wstring& text) {
  const std::wstring escaped = CInternetURL::Escape(text);
  for (size_t i = 0; i < escaped.size(); ++i) {
    FUZZ_CHECK(std::wstring_view(L" <>\"#{}|\\^~[]'").find(escaped[i]) == std::wstring::npos);
    if (escaped[i] == L'%')
      FUZZ_CHECK(i + 2 < escaped.size() && IsHex(escaped[i + 1]) && IsHex(escaped[i + 2]));
  }
}

void CheckBase64(const std::wstring& text) {
  const size_t bytes = ferrow::WideToLocal(text).size();
  const std::wstring encoded = CInternetURL::Base64(text);
  FUZZ_CHECK(encoded.size() == (bytes + 2) / 3 * 4);
  for (wchar_t c : encoded) {
    FUZZ_CHECK((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
               c == L'+' || c == L'/' || c == L'=');
  }
}

// Whether a reference names its own scheme (RFC 3986: a letter, then letters, digits, "+", "-"
// or ".", then ":") or its own server ("//").
bool NamesItsServer(const std::wstring& reference) {
  if (reference.starts_with(L"//")) return true;
  const auto letter = [](wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
  };
  size_t at = 0;
  while (
      at < reference.size() &&
      (letter(reference[at]) ||
       (at > 0 && std::wstring_view(L"0123456789+-.").find(reference[at]) != std::wstring::npos)))
    ++at;
  return at > 0 && at < reference.size() && reference[at] == L':';
}

// A redirect's target as the HTTP client resolves it: a reference that names no server of its
// own stays on the current one, and a resolved address resolves to itself.
void CheckResolve(const std::wstring& reference) {
  static const std::wstring kBase = L"http://user:secret@example.org:8080/dir/a.bin?q=1";
  const std::wstring target = CInternetURL::Resolve(kBase, reference);
  FUZZ_CHECK(CInternetURL::Resolve(kBase, target) == target);
  if (NamesItsServer(reference)) return;
  const CInternetURL resolved(target);
  FUZZ_CHECK(resolved.GetScheme() == ferrow::Scheme::kHttp);
  FUZZ_CHECK(resolved.Host() == L"example.org" && resolved.Port() == 8080);
  FUZZ_CHECK(resolved.User() == L"user" && resolved.Password() == L"secret");
}

// Escaping and decoding again gives the text back, wherever the text survives the local
// character set at all.
void CheckUnescape(const std::wstring& text) {
  if (ferrow::LocalToWide(ferrow::WideToLocal(text)) != text) return;
  FUZZ_CHECK(CInternetURL::Unescape(CInternetURL::Escape(text)) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  const std::wstring text =
      ferrow::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));

  CInternetURL first(text);
  FUZZ_CHECK(first.Text() == text);
  FUZZ_CHECK(first.GetScheme() >= ferrow::Scheme::kFtp &&
             first.GetScheme() <= ferrow::Scheme::kOther);
  FUZZ_CHECK(!first.Path().empty() && first.Path().front() == L'/');
  FUZZ_CHECK(first.Host().find(L'/') == std::wstring::npos);
  FUZZ_CHECK(first.FileName().find_first_of(L"/?") == std::wstring::npos);

  CheckEscape(text);
  CheckBase64(first.User() + L":" + first.Password());
  CheckResolve(text);
  CheckUnescape(text);

  // The printed form is meant for addresses without a file name (sites, folders). An address
  // of another scheme prints without a prefix and so cannot keep its scheme; one without a
  // host prints as its prefix alone, slashes and all cut ("http:/"); white space ends a host
  // read behind a user name, and the host read up to it may hold brackets ("u@[::1]:8 0" gives
  // the host "[::1]:8" on the default port), which print as an IPv6 address and a port.
  const std::wstring& host = first.Host();
  if (first.GetScheme() == ferrow::Scheme::kOther || host.empty() ||
      host.find_first_of(L"[]") != std::wstring::npos ||
      std::any_of(host.begin(), host.end(), [](wchar_t c) { return std::iswspace(c); }))
    return 0;
  first.SetFileName(std::wstring());
  const std::wstring printed = first.Format();
  FUZZ_CHECK(!printed.empty() && printed.back() == L'/');
  CInternetURL second(printed);
  FUZZ_CHECK(second.GetScheme() == first.GetScheme());
  FUZZ_CHECK(second.Host() == first.Host());
  FUZZ_CHECK(second.Port() == first.Port());
  FUZZ_CHECK(second.User() == first.User());
  FUZZ_CHECK(second.Password() == first.Password());
  FUZZ_CHECK(WithoutTrailingSlashes(second.Path()) == WithoutTrailingSlashes(first.Path()));
  FUZZ_CHECK(second.Format() == printed);

  // A folder set on the address prints as that folder.
  first.SetPath(L"/folder/");
  FUZZ_CHECK(first.Text() == first.Format());
  return 0;
}
