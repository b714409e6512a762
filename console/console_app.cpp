#include "console/console_app.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <iostream>
#include <map>
#include <thread>
#include <utility>

#include "app/ferrow_app.h"
#include "app/settings.h"
#include "console/progress_display.h"
#include "download/download_info.h"
#include "l10n/resource_manager.h"
#include "net/event_list.h"
#include "net/log_info.h"
#include "platform/error_code.h"
#include "platform/folders.h"
#include "platform/terminal.h"
#include "platform/text.h"
#include "shell/shell_front_end.h"
#include "sites/listing_printer.h"

namespace ferrow {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool IsAtRest(DownloadStatus status) {
  return status == DownloadStatus::kCompleted || status == DownloadStatus::kFailed ||
         status == DownloadStatus::kStopped;
}

// The display's own rate over the last few seconds: the records' speed comes in 5-second
// windows, which leaves a short download showing 0 B/s from start to end.
class RateWindow {
 public:
  void Add(Clock::time_point now, uint64_t done) {
    m_samples.emplace_back(now, done);
    while (m_samples.size() > 2 && now - m_samples[1].first >= std::chrono::seconds(3))
      m_samples.pop_front();
  }
  // Bytes per second, or -1 before two samples a little apart exist.
  int64_t Rate() const {
    if (m_samples.size() < 2) return -1;
    const auto& [firstTime, firstDone] = m_samples.front();
    const auto& [lastTime, lastDone] = m_samples.back();
    const double seconds = std::chrono::duration<double>(lastTime - firstTime).count();
    if (seconds < 0.5 || lastDone < firstDone) return -1;
    return static_cast<int64_t>(static_cast<double>(lastDone - firstDone) / seconds);
  }

 private:
  std::deque<std::pair<Clock::time_point, uint64_t>> m_samples;
};

// ferrow-get has no windows: a start-up failure is a line on standard error.
class ConsoleFrontEnd : public IShellFrontEnd {
 public:
  void ShowStartupError(const std::wstring& text) override {
    std::fprintf(stderr, "ferrow-get: %s\n", PrintableLocal(WideToLocal(text)).c_str());
  }
};

// How often the view changes: live on a terminal, every few seconds into a log.
constexpr auto kTerminalInterval = std::chrono::milliseconds(250);
constexpr auto kPlainInterval = std::chrono::seconds(5);

}  // namespace

std::string CConsoleApp::GetSettingsPath() {
  return WideToLocal(GetAppDataFolderPath()) + CSettings::kFileName;
}

void CConsoleApp::LoadSettings(CSettings& settings) {
  settings.SetDefaults();
  const std::string path = GetSettingsPath();
  CSettings stored = settings;
  switch (stored.LoadDetailed(path)) {
    case XmlLoadStatus::kLoaded:
      settings = stored;
      break;
    case XmlLoadStatus::kNoFile:
      break;
    default:
      std::fprintf(stderr, "ferrow-get: %s cannot be read; using the built-in defaults\n",
                   PrintableLocal(path).c_str());
      break;
  }
}

void CConsoleApp::LoadLanguage(const CSettings& settings) {
  CResourceManager& resources = CResourceManager::Instance();
  auto load = [&](const std::wstring& relative) {
    if (relative.empty()) return false;
    if (resources.Load(relative)) return true;
#ifdef FERROW_SOURCE_DIR
    // Run from the build tree without the copy beside the program: the source tree's files.
    if (resources.LoadFile(LocalToWide(FERROW_SOURCE_DIR "/") + relative)) return true;
#endif
    return false;
  };
  const std::wstring chosen = settings.m_languageFile.empty()
                                  ? CResourceManager::GetDefaultLanguageFile()
                                  : settings.m_languageFile;
  if (!load(chosen)) load(CResourceManager::kEnglishFile);
}

std::string CConsoleApp::ErrorMessage(int32_t error) const {
  const uint32_t value = static_cast<uint32_t>(error);
  std::string text = WideToLocal(CResourceManager::Instance().ErrorText(value));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  char code[64];
  std::snprintf(code, sizeof code, "error %u/%u", ErrorCategoryOf(value), ErrorCodeOf(value));
  return text.empty() ? std::string(code) : PrintableLocal(text) + " (" + code + ")";
}

void CConsoleApp::PrintNotices(const Guid& id, const std::string& name) {
  if (!m_app || !m_display) return;
  // Nobody else reads the log here; the protocol lines stay unprinted.
  for (const CLogInfo& line : m_app->TakeDownloadLog(id)) {
    if (line.Kind() == LogKind::kNotice)
      m_display->Print(name + ": " + WideToLocal(PrintableText(line.Text())));
  }
}

void CConsoleApp::OnDownloadEvent(const Guid& id, TransferEvent event) {
  DownloadSnapshot snapshot;
  if (!m_app || !m_app->GetDownload(id, snapshot)) return;
  const CDownloadInfo& record = snapshot.record;
  const std::string name = WideToLocal(PrintableText(record.m_name));
  if (event == TransferEvent::kLog || event == TransferEvent::kFinished) PrintNotices(id, name);
  if (event == TransferEvent::kLoginRequired) {
    // Nobody to ask: give up this download; the login belongs into the URL.
    if (m_display)
      m_display->Print(name +
                       ": the server asks for a login; put it into the URL "
                       "(ftp://USER:PASSWORD@HOST/...)");
    m_app->AnswerLogin(id, {});
    return;
  }
  if (event != TransferEvent::kFinished || !m_display) return;
  if (record.m_status == DownloadStatus::kCompleted) {
    if (!m_options.m_quiet)
      m_display->Print(name + ": completed, " + CProgressDisplay::FormatBytes(record.m_done) +
                       " in " + CProgressDisplay::FormatDuration(record.m_elapsed));
  } else if (record.m_status == DownloadStatus::kFailed) {
    m_display->Print(name + ": failed: " + ErrorMessage(record.m_error));
  }
}

int CConsoleApp::ListFolder() {
  CSettings settings;
  LoadSettings(settings);
  m_options.ApplyTo(settings);
  InstallInterruptFlag();
  const int result = PrintRemoteListing(
      LocalToWide(m_options.m_listUrl), settings, std::cout, std::cerr,
      {.verbose = m_options.m_verbose, .interrupted = [] { return GetInterruptSignal() != 0; }});
  std::cout.flush();
  if (const int signal = GetInterruptSignal()) return 128 + signal;
  return result == 0 ? kExitCompleted : kExitFailed;
}

int CConsoleApp::Run(const std::vector<std::string>& arguments) {
  if (!m_options.Parse(arguments)) {
    std::fprintf(stderr, "ferrow-get: %s\nTry 'ferrow-get --help' for the options.\n",
                 PrintableLocal(m_options.GetError()).c_str());
    return kExitUsage;
  }
  if (m_options.m_help) {
    std::fputs(CConsoleOptions::GetUsage().c_str(), stdout);
    return kExitCompleted;
  }
  if (m_options.m_version) {
    std::printf("ferrow-get %s\n", FERROW_VERSION);
    return kExitCompleted;
  }
  if (!m_options.m_listUrl.empty()) return ListFolder();
  for (const std::string& line : m_options.GetSkippedLines())
    std::fprintf(stderr, "ferrow-get: skipped '%s' (not an http:// or ftp:// URL)\n",
                 PrintableLocal(CConsoleOptions::MaskPassword(line)).c_str());

  // The application's data lives in memory only: nothing is loaded from or saved to the data
  // folder but the settings, which are only read.
  CSettings settings;
  LoadSettings(settings);
  m_options.ApplyTo(settings);
  settings.m_startQueue = false;
  // A stored 0 would leave every download waiting for ever.
  if (settings.m_maxDownloads < 1) settings.m_maxDownloads = 1;
  LoadLanguage(settings);

  std::error_code error;
  fs::path folder = m_options.m_directory.empty() ? fs::current_path(error)
                                                  : fs::absolute(m_options.m_directory, error);
  if (error) {
    std::fprintf(stderr, "ferrow-get: cannot use the folder '%s'\n",
                 PrintableLocal(m_options.m_directory).c_str());
    return kExitUsage;
  }

  ConsoleFrontEnd frontEnd;
  CFerrowApp app(frontEnd, CResourceManager::Instance());
  app.StartInMemory(settings);
  const bool terminal = IsErrorTerminal();
  CProgressDisplay display(terminal, terminal ? GetTerminalColumns() : 200);
  m_display = &display;
  m_app = &app;
  app.AddListener(this);

  std::vector<Guid> ids;
  for (const std::string& url : m_options.m_urls) {
    const std::string name = m_options.m_outputFile.empty() ? CConsoleOptions::FileNameForUrl(url)
                                                            : m_options.m_outputFile;
    const fs::path target = fs::path(name).is_absolute() ? fs::path(name) : folder / name;
    ids.push_back(app.AddDownload(
        {LocalToWide(url), Guid(), LocalToWide(target.lexically_normal().string()), L""}, false));
  }
  InstallInterruptFlag();
  app.StartQueue();

  auto snapshots = [&] {
    std::vector<DownloadSnapshot> result;
    for (const Guid& id : ids) {
      DownloadSnapshot snapshot;
      if (app.GetDownload(id, snapshot)) result.push_back(snapshot);
    }
    return result;
  };
  std::map<Guid, RateWindow> rates;
  auto rows = [&] {
    std::vector<ProgressRow> result;
    const auto now = Clock::now();
    for (const Guid& id : ids) {
      DownloadSnapshot snapshot;
      if (!app.GetDownload(id, snapshot)) continue;
      const CDownloadInfo& record = snapshot.record;
      ProgressRow row;
      row.name = WideToLocal(PrintableText(record.m_name));
      row.status = record.m_status;
      row.done = record.m_done;
      row.size = record.m_size;
      row.speed = record.m_speed;
      row.left = record.m_left;
      if (!IsAtRest(record.m_status)) {
        RateWindow& window = rates[id];
        window.Add(now, record.m_done);
        if (const int64_t rate = window.Rate(); rate >= 0) {
          row.speed = static_cast<int32_t>(std::min<int64_t>(rate, INT32_MAX));
          const bool sizeKnown = record.m_size != kUnknownSize && record.m_size >= record.m_done;
          row.left = rate > 0 && sizeKnown
                         ? static_cast<int32_t>((record.m_size - record.m_done) / rate)
                         : -1;
        }
      }
      row.connections = IsAtRest(record.m_status) ? 0 : snapshot.connections;
      result.push_back(row);
    }
    return result;
  };
  const auto finish = [&] {
    m_display = nullptr;
    m_app = nullptr;
    app.RemoveListener(this);
  };

  const auto interval = terminal ? std::chrono::duration_cast<Clock::duration>(kTerminalInterval)
                                 : std::chrono::duration_cast<Clock::duration>(kPlainInterval);
  auto nextShow = Clock::now() + (terminal ? interval : std::chrono::seconds(1));
  int exitCode = kExitCompleted;
  for (;;) {
    app.Poll();
    if (const int signal = GetInterruptSignal()) {
      app.StopAllDownloads();
      if (!m_options.m_quiet && terminal) display.Show(rows());
      display.Finish();
      std::fprintf(stderr,
                   "ferrow-get: interrupted; every transfer was stopped and its temporary file "
                   "(.fr) kept.\nRun the same command again to resume.\n");
      finish();
      return 128 + signal;
    }
    // A download is over when its worker has ended with a status at rest: between two attempts
    // of one worker the status may read Failed for a moment.
    const std::vector<DownloadSnapshot> now = snapshots();
    if (std::all_of(now.begin(), now.end(), [](const DownloadSnapshot& snapshot) {
          return !snapshot.transferRunning && IsAtRest(snapshot.record.m_status);
        }))
      break;
    if (!m_options.m_quiet && Clock::now() >= nextShow) {
      display.Show(rows());
      nextShow = Clock::now() + interval;
    }
    int64_t wait = app.MillisecondsToNext();
    if (wait < 0 || wait > 100) wait = 100;
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  }
  if (!m_options.m_quiet && terminal) display.Show(rows());
  display.Finish();
  const std::vector<DownloadSnapshot> done = snapshots();
  size_t failed = 0;
  for (const DownloadSnapshot& snapshot : done)
    if (snapshot.record.m_status != DownloadStatus::kCompleted) ++failed;
  if (failed != 0) exitCode = kExitFailed;
  if (failed != 0 && done.size() > 1)
    std::fprintf(stderr, "ferrow-get: %zu of %zu downloads failed\n", failed, done.size());
  finish();
  return exitCode;
}

}  // namespace ferrow
