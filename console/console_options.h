#pragma once
// The command line of ferrow-get: what to fetch, where to put it, and the settings that the
// options override for this run.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "download/transfer_options.h"

namespace ferrow {

class CSettings;

class CConsoleOptions {
 public:
  // Parses the arguments after the program name. False on a usage error, with GetError() saying
  // what is wrong in one line. "-i FILE" is read here too.
  bool Parse(const std::vector<std::string>& arguments);
  // Writes the options that were given over the settings (the others keep their values).
  void ApplyTo(CSettings& settings) const;

  const std::string& GetError() const { return m_error; }
  // Lines of -i that were skipped (not a URL ferrow-get can fetch) and why, for a warning; they
  // make the exit status 1. Blank lines and lines beginning with "#" are not counted.
  struct SkippedLine {
    std::string text;
    std::string why;
  };
  const std::vector<SkippedLine>& GetSkippedLines() const { return m_skipped; }

  // Checks one URL: "http://" or "ftp://" (any letter case), a host, and a port 1 to 65535 when
  // one is given. Empty when it is acceptable, else why not.
  static std::string CheckUrl(const std::string& url);
  // The local file name for a URL: the last path segment, percent-decoded, without a query,
  // control characters replaced by "_"; "index.html" when there is none.
  static std::string FileNameForUrl(const std::string& url);
  // The text with the password of a "[scheme://]user:password@host..." replaced by "***", for
  // messages that repeat what the user typed.
  static std::string MaskPassword(const std::string& text);
  static std::string GetUsage();
  // Every long option without its dashes (for the checks that the manual and the shell
  // completions know them all).
  static std::vector<std::string> GetLongOptions();
  // "500", "500K", "2M", "1G" (KiB per second when no suffix is given) in KiB/s; false when it
  // is no such value.
  static bool ParseRate(const std::string& text, int32_t& kib);
  // Empty when "Name: value" can go into a request as the user's own header, else why not.
  static std::string CheckHeader(const std::string& header);

  std::vector<std::string> m_urls;
  std::string m_listUrl;  // --list: print this ftp:// folder instead of downloading
  bool m_verbose = false;
  std::string m_directory;  // empty: the current folder
  std::string m_outputFile;
  bool m_quiet = false;
  bool m_help = false;
  bool m_version = false;
  std::optional<int32_t> m_connections;
  std::optional<int32_t> m_parallel;
  std::optional<int32_t> m_limit;  // KiB/s
  std::optional<int32_t> m_retries;
  std::optional<int32_t> m_retryDelay;
  std::optional<int32_t> m_connectTimeout;  // seconds
  std::optional<int32_t> m_stallTimeout;    // seconds
  std::optional<std::string> m_httpProxy;   // host:port
  std::optional<std::string> m_socksProxy;  // [user:password@]host:port
  bool m_activeMode = false;
  std::optional<std::string> m_userAgent;
  std::optional<std::string> m_caCertificate;  // extra trust anchors, PEM
  bool m_insecure = false;                     // certificates are not checked
  // A file already at the target: kept (the default), kept without a download, or replaced.
  ExistingFile m_existing = ExistingFile::kKeepOrNew;
  bool m_continue = false;             // -c: a plain partial file at the target is continued
  std::vector<std::string> m_headers;  // --header "Name: value", in order
  std::string m_cookieFile;            // --load-cookies
  bool m_noProxy = false;              // --no-proxy: no proxy, whatever is set
  bool m_noNetrc = false;              // --no-netrc: ~/.netrc is not read

 private:
  bool Fail(std::string message);
  bool ReadUrlFile(const std::string& path);

  std::string m_error;
  std::vector<SkippedLine> m_skipped;
};

}  // namespace ferrow
