// An FTP server's replies: the input is what the connections receive in the order they are
// made (split at each separator of fake_network.h): a transfer's control connection, the
// control and data connections of a part, then a listing's control and data connections.
// Each line of the first goes through the reply parsers in a heap block of exactly its size;
// then an FTP client logs in, queries a file and probes resume, a part's client opens the file
// at an offset, and a third client lists a folder, so single and multi-line replies are read
// as the client reads them. A failure must leave an error, values must lie in their documented
// ranges, and every command sent must be one well-formed line whatever came back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "net/entry_info.h"
#include "net/file_listing.h"
#include "net/ftp_client.h"
#include "net/ftp_reply.h"
#include "net/transfer_info.h"
#include "tests/fuzz/fake_network.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_client.h"

namespace {

using namespace ferrow;

void ParseLine(std::string_view text) {
  std::unique_ptr<char[]> copy(new char[text.size()]);
  std::copy(text.begin(), text.end(), copy.get());
  const std::string_view line(copy.get(), text.size());
  uint32_t code = 0;
  if (ParseReplyCode(line, code)) FUZZ_CHECK(code <= 999);
  IsContinuedReplyLine(line);
  uint32_t address = 0;
  uint16_t port = 0;
  ParsePassiveReply(line, address, port);
  int64_t size = 0;
  if (ParseSizeReply(line, size)) FUZZ_CHECK(size >= 0);
  const uint64_t date = ParseModificationTimeReply(line);
  FUZZ_CHECK(date == ~uint64_t{0} || date < 253402300800u + 86400);  // before the year 10000
}

void CheckReply(CFtpClient& client) {
  FUZZ_CHECK(client.ReplyCode() <= 999);
  if (client.ReplyText() != nullptr) {
    FUZZ_CHECK(client.ReplyText() >= client.Buffer() &&
               client.ReplyText() < client.Buffer() + kClientBufferSize);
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
  for (std::string_view rest = replies[0]; !rest.empty();) {
    const size_t end = rest.find('\n');
    ParseLine(rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }

  fuzz::ResetNetwork(replies, fuzz::ChunkFor(size));
  fuzz::ClientObjects objects;
  objects.settings.SetPassiveMode(true);
  {
    // A transfer: one client learns the file and probes resume; a part's client, with a
    // description of its own whose master is the transfer's, checks the file is still the same
    // and opens it at an offset (a control connection and the data connection of its PASV).
    CFtpClient client(objects.Context());
    client.Open(L"ftp://user:secret@example.org/dir/file.bin");
    bool ok = client.Connect() && client.Login() && client.QueryInformation();
    CheckReply(client);
    if (ok) {
      FUZZ_CHECK(objects.transfer.Size() <= static_cast<uint64_t>(INT64_MAX));
      // Refused restarts are no error: the file then comes in one part.
      if (!client.ProbeResume() && objects.transfer.Error() == 0) {
        FUZZ_CHECK(objects.transfer.GetResumeMode() == ResumeMode::kNotResumable);
        FUZZ_CHECK(objects.transfer.Parts() == 1);
      }
      CheckReply(client);
      ok = objects.transfer.Error() == 0;
    }
    client.Disconnect();
    if (!ok) FUZZ_CHECK(objects.transfer.Error() != 0);
    if (ok) {
      CTransferInfo part;
      part.SetMaster(&objects.transfer);
      part.SetResumeMode(objects.transfer.GetResumeMode());
      CFtpClient partClient(objects.Context().WithTransfer(&part));
      partClient.Open(L"ftp://user:secret@example.org/dir/file.bin");
      const bool opened =
          partClient.Connect() && partClient.Login() && partClient.OpenData(1000) != nullptr;
      CheckReply(partClient);
      if (!opened) FUZZ_CHECK(part.Error() != 0);
    }
  }
  {
    // The site explorer: a listing of a folder on a connection of its own.
    objects.transfer.ClearError();
    CFtpClient client(objects.Context());
    client.Open(L"ftp://user:secret@example.org/dir/");
    CFileListing listing;
    const bool ok = client.Connect() && client.Login() && client.ListDirectory(listing);
    CheckReply(client);
    if (!ok) FUZZ_CHECK(objects.transfer.Error() != 0);
    for (const CEntryInfo& entry : listing) {
      FUZZ_CHECK(!entry.GetName().empty());
      FUZZ_CHECK(entry.GetName().find(L'/') == std::wstring::npos);
    }
  }
  for (const std::string& sent : fuzz::SentBytes()) fuzz::CheckSentLines(sent);
  return 0;
}
