#pragma once
// The application: the one object a front end talks to. It owns the data (settings, downloads,
// folders, history, sites), the download manager, the site explorer and the shell services
// (single instance, after-download actions, sounds, connection watcher, update check, browser
// integration), starts and ends them in a fixed order, and offers the front end everything it
// does with them, downloads and sites named by their GUIDs.
//
// Threads. Everything here is called on one thread, the owner's: the one that made the object
// and calls Poll (a Qt program's GUI thread, with a QTimer calling Poll every
// MillisecondsToNext(); ferrow-get's main loop). Listeners (ICoreListener) and the front end
// (IShellFrontEnd) are called back on that thread only, from Poll or from the call that caused
// the news. Worker threads never call in. The calls that would block the owner for a while (a
// stop, which waits for a transfer's threads; a save, which writes and syncs five files) take an
// optional Completion: given one, they return at once and the completion runs later from Poll,
// on the owner's thread. Without it they wait, which suits a console program and tests.
//
// Two ways to start:
// - Start(arguments): the windowed program. Makes sure only one instance runs (a later start
//   hands its URLs over and ends), loads the data files and the language, creates the services
//   before the main window (IShellFrontEnd::CreateMainWindow) and starts them after it, then
//   hands this start's URLs to the front end. Start order: the private runtime folder (failure:
//   the text for system error 12), the URL block (14), the command line, the check for a
//   running instance (which ends this start), the data and the language (1815), answering later
//   instances, the main window, the sound manager, the dial-up watcher, the download manager
//   with the after-download actions, the site explorer, browser integration, the update check,
//   and this start's own URLs. A later instance never reads or writes the data files.
// - StartInMemory(settings): the data in memory only (the settings given, empty lists), nothing
//   read from or written to the data folder, no single instance and no shell services: the
//   download manager and the site explorer alone. ferrow-get runs this way.
// Exit stops everything in the reverse order and, after Start, saves the data.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/application_data.h"
#include "app/background_task.h"
#include "app/core_listener.h"
#include "app/download_rows.h"
#include "app/download_snapshot.h"
#include "download/download_listener.h"
#include "net/file_listing.h"
#include "net/log_info.h"
#include "platform/clock.h"
#include "platform/timer_host.h"
#include "shell/command_line.h"
#include "shell/instance_names.h"
#include "shell/single_instance.h"
#include "sites/site_explorer_listener.h"

namespace ferrow {

class CAfterDownload;
class CDialupService;
class CDownloadManager;
class CResourceManager;
class CSiteExplorer;
class CSoundManager;
class CUpdateChecker;
class IShellActions;
class IShellFrontEnd;
class ITransfer;
class ITransferFactory;
class IWavePlayer;

class CFerrowApp : public ITimerTarget, private IDownloadListener, private ISiteExplorerListener {
 public:
  static constexpr uint32_t kPollTimer = 100;
  static constexpr uint32_t kPollMilliseconds = 100;

  // Anything left empty is the system's own.
  struct Options {
    InstanceNames names = InstanceNames::Default();
    uint32_t answerMilliseconds = CSingleInstance::kAnswerMilliseconds;
    ITransferFactory* transferFactory = nullptr;
    IShellActions* actions = nullptr;
    IWavePlayer* wavePlayer = nullptr;
    const IClock* clock = nullptr;
    // The version query; empty turns the update check off.
    std::wstring updateUrl = DefaultUpdateUrl();
    bool watchConnections = true;
    // Applies "EnableIntegration" to the browser plug-in; empty: CBrowserIntegration does.
    std::function<void(CApplicationData&)> applyIntegration;
  };

  enum class StartResult {
    kRunning,     // the program runs: drive Poll, call Exit at the end
    kHandedOver,  // another instance runs and has the URLs (or will find them): end quietly
    kFailed,      // the reason has been shown, or the main window could not be made
  };

  // Called on the owner's thread when a call that was asked not to block has finished: true
  // when it did what it was asked (the download was stopped, every file was saved).
  using Completion = std::function<void(bool done)>;

  // A new download, as the new-download dialog makes it.
  struct NewDownload {
    std::wstring url;
    Guid folder;        // the folder it is filed into when it completes (null: the root)
    std::wstring file;  // the target path
    std::wstring comment;
    // file is a folder: the file in it gets the name the server gives (Content-Disposition,
    // else the last segment of the address after redirects), made safe.
    bool nameFromServer = false;
    int32_t connections = 0;  // 1 to 64; 0: "MaxThreads"
    // A login for the URL's server, stored in "SiteLogins" before the download starts; nothing
    // is stored when the user is empty.
    std::wstring user{};
    std::wstring password{};
  };

  // What the status bar and the tray tip count.
  struct DownloadTotals {
    size_t running = 0;  // connecting, waiting for a login, downloading or retrying
    size_t listed = 0;
    size_t queued = 0;
    int64_t speed = 0;  // bytes per second, all running downloads together
  };

  // The user's answer to a login request (ICoreListener::OnDownloadEvent with kLoginRequired).
  struct LoginAnswer {
    bool retry = false;  // false: give the download up
    std::wstring user;
    std::wstring password;
    bool keep = true;  // stored in "SiteLogins" with the settings, else forgotten at exit
  };

  // The front end and the resources outlive the application object.
  CFerrowApp(IShellFrontEnd& frontEnd, CResourceManager& resources);
  CFerrowApp(IShellFrontEnd& frontEnd, CResourceManager& resources, Options options);
  // Exits if the program still runs.
  ~CFerrowApp() override;
  CFerrowApp(const CFerrowApp&) = delete;
  CFerrowApp& operator=(const CFerrowApp&) = delete;

  // ---- Start, run, end ----

  // arguments[0] is the program.
  StartResult Start(const std::vector<std::wstring>& arguments);
  // Runs over the settings given, with empty lists, without the data folder and the shell
  // services (see above). False when it runs already.
  bool StartInMemory(const CSettings& settings);
  // Stops the update check, the site explorer, the download manager (running downloads go
  // first in the queue), the dial-up watcher and the sound manager, then saves the data (not in
  // memory). With done, the transfers and the explorer are asked to stop and Exit returns; the
  // rest follows from Poll once their threads have ended, the save on a thread of its own, and
  // done(true when every file was saved) comes last: keep calling Poll until it has come.
  // IsRunning is false from the call on.
  void Exit(Completion done = {});
  bool IsRunning() const { return m_running; }
  bool IsSilent() const { return m_commandLine.IsSilent(); }

  // Fires every due timer of the application and of the download manager, finishes what was
  // asked not to block, and tells the listeners what changed.
  size_t Poll();
  // Milliseconds until the next timer is due; -1 before a start.
  int64_t MillisecondsToNext() const;
  // Waits at most milliseconds for the next timer, ending early when a transfer finishes (Poll
  // then starts the next queued download at once): ferrow-get's loop sleeps here.
  void WaitForWork(int milliseconds) const;
  // The descriptor that becomes readable when a transfer finishes (-1 before a start), for a
  // front end that waits in its own event loop; Poll clears it.
  int WakeDescriptor() const;
  void OnTimer(uint32_t id) override;

  void AddListener(ICoreListener* listener);
  // A listener that goes away must leave first (also from inside one of its calls).
  void RemoveListener(ICoreListener* listener);

  // ---- Downloads ----

  // Every download, in list order.
  std::vector<DownloadSnapshot> GetDownloads() const;
  // False when no download has that ID (it was deleted).
  bool GetDownload(const Guid& id, DownloadSnapshot& snapshot) const;
  // The rows changed after the revision a view saw last (0: every row is added); cheap enough
  // to call on every repaint.
  DownloadChanges GetDownloadChanges(uint64_t since) const;
  // Adds the download at the end of the list and of the queue and lets the queue start it
  // when fewer than "MaxDownloads" run (with start false it only waits in the queue). Every
  // missing folder of the target path is made first; when that fails, message 3000 names the
  // folder and the null GUID comes back (nothing is added).
  Guid AddDownload(const NewDownload& download, bool start = true);
  // Whether a download with exactly that URL is in the list already.
  bool HasDownloadUrl(const std::wstring& url) const;
  // The target path itself, or with " (2)", " (3)", ... before its type when another download
  // in the list has it.
  std::wstring UniqueTargetPath(const std::wstring& file) const;
  // The properties dialog: the shown name and the comment. False for an unknown ID.
  bool SetDownloadText(const Guid& id, const std::wstring& name, const std::wstring& comment);
  DownloadTotals GetDownloadTotals() const;
  // The user's Start: runs at once, whatever "MaxDownloads" says. False for an unknown ID or a
  // status that cannot start (DownloadSnapshot::canStart).
  bool StartDownload(const Guid& id);
  // Starts queued downloads while fewer than "MaxDownloads" run.
  void StartQueue();
  // Stop (the record becomes Stopped), Requeue (it goes to the end of the queue) and Delete
  // (the temporary file and the record go): each waits for the transfer's threads, or with done
  // asks them to stop, returns, and finishes from Poll. False for an unknown ID.
  bool StopDownload(const Guid& id, Completion done = {});
  bool RequeueDownload(const Guid& id, Completion done = {});
  bool DeleteDownload(const Guid& id, Completion done = {});
  // Every running download stops and goes to the head of the queue (a lost connection).
  void StopAllDownloads();
  bool MoveDownloadUp(const Guid& id);
  bool MoveDownloadDown(const Guid& id);
  // Answers a login request; a retry stores the login for the URL's host first, so the next
  // attempt finds it. False when the download runs no transfer.
  bool AnswerLogin(const Guid& id, const LoginAnswer& answer);
  // The transfer's log lines (commands, replies, notices) since the last call; empty when the
  // download runs no transfer.
  std::vector<CLogInfo> TakeDownloadLog(const Guid& id);

  // ---- Folders and history ----

  // A copy of the folder tree (the root has no name; its path is the download folder).
  CFolderInfo GetFolders() const;
  // A sub-folder of parent (the root's ID for the top level), in name order; the null GUID when
  // parent is unknown.
  // The null GUID, too, for a name that CFolderInfo::IsValidName refuses.
  Guid AddFolder(const Guid& parent, const std::wstring& name);
  bool RenameFolder(const Guid& id, const std::wstring& name);
  // The directory new downloads of the folder (the root's ID: the tree's root) go to; a
  // separator is added when missing. False for an unknown ID or an empty path.
  bool SetFolderPath(const Guid& id, const std::wstring& path);
  // With everything in it.
  bool RemoveFolder(const Guid& id);
  // File entries of a folder (the root's ID: the root's own), by their positions in its list.
  // Moving files the entries under the other folder, at the end and in their order; nothing on
  // disk changes. False when a folder is unknown or a position out of range (nothing changed).
  bool MoveFolderFiles(const Guid& from, const std::vector<size_t>& positions, const Guid& to);
  bool RemoveFolderFiles(const Guid& folder, const std::vector<size_t>& positions);
  std::vector<CHistoryInfo> GetHistory() const;
  bool RemoveHistoryEntry(size_t index);
  // Several at once, by their positions; false (nothing removed) when one is out of range.
  bool RemoveHistoryEntries(const std::vector<size_t>& indices);
  void ClearHistory();

  // ---- Sites and the site explorer ----

  std::vector<CSiteInfo> GetSites() const;
  // Adds in name order; the site keeps its ID.
  void AddSite(const CSiteInfo& site);
  // Replaces the site with the same ID (and moves it to its place in name order).
  bool UpdateSite(const CSiteInfo& site);
  bool RemoveSite(const Guid& id);
  // Connects the explorer to a stored site ("ftp://user:password@server:port/"), or to an
  // address; its events come through ICoreListener::OnExplorerEvent.
  bool ExploreSite(const Guid& id);
  void ExploreUrl(const std::wstring& url);
  // See CSiteExplorer::ChangeFolder.
  bool ChangeExplorerFolder(const std::wstring& name);
  // Ends the explorer's connection; with done, without waiting for its thread.
  void StopExplorer(Completion done = {});
  bool IsExplorerRunning() const;
  CFileListing GetExplorerListing() const;
  std::wstring GetExplorerPath() const;
  // The explorer's log lines since the last call.
  std::vector<CLogInfo> TakeExplorerLog();

  // ---- Settings ----

  const CSettings& GetSettings() const { return m_data.m_settings; }
  // The settings dialog's OK: takes the settings, applies the registry-backed ones (autostart,
  // "ExtensionList", browser integration) after Start, and hands the network settings to the
  // running transfers and the update check at once.
  void ApplySettings(const CSettings& settings);
  // The tray's Integration command; the new "EnableIntegration".
  bool ToggleBrowserIntegration();

  // ---- Saving ----

  // Saves the five data files (not in memory: nothing to save, true). With done, a copy is
  // saved on a thread of its own; the result comes through done.
  bool Save(Completion done = {});

  // ---- The parts, for tests and for what the calls above do not cover ----

  CApplicationData& GetData() { return m_data; }
  CDownloadManager& GetDownloadManager() { return *m_downloads; }
  CSiteExplorer& GetSiteExplorer() { return *m_explorer; }
  CSoundManager& GetSoundManager() { return *m_sounds; }
  CDialupService& GetDialupService() { return *m_dialup; }
  CUpdateChecker& GetUpdateChecker() { return *m_updates; }
  CSingleInstance& GetInstance() { return m_instance; }

  // "http://" + the build's update host + the query; empty when the build has no host.
  static std::wstring DefaultUpdateUrl();
  // The page the front end opens when the user wants the newer version.
  static std::wstring DownloadPageUrl();

 private:
  enum class PendingKind { kStop, kRequeue, kDelete };
  struct PendingStop {
    Guid id;
    ITransfer* transfer;
    PendingKind kind;
    Completion done;
  };

  StartResult Fail(uint16_t systemCode);
  // The start-up failure's text, in the user's language when the settings name one; the
  // settings file is only read for it.
  void ShowStartupError(uint16_t systemCode);
  void MakeServices();
  void StartServices();
  void QueueOwnUrls();
  void DeliverHandOvers();
  void DeliverConnectionChanges();
  // The parts of Exit after every transfer has ended.
  void FinishExit();
  bool OnOwnerThread() const { return std::this_thread::get_id() == m_owner; }

  // Downloads (ferrow_app_downloads.cpp).
  CDownloadInfo* FindRecord(const Guid& id) const;
  DownloadLive LiveOf(const CDownloadInfo& record) const;
  DownloadSnapshot SnapshotOf(const CDownloadInfo& record) const;
  bool StopOrQueue(const Guid& id, PendingKind kind, Completion done);
  void FinishStop(CDownloadInfo& record, PendingKind kind);
  void FinishPendingWork();
  void NotifyChanges();
  void OnDownloadMessage(TransferEvent event, CDownloadInfo& record) override;
  void OnExplorerEvent(uint32_t event) override;

  IShellFrontEnd& m_frontEnd;
  CResourceManager& m_resources;
  Options m_options;
  const IClock& m_clock;
  const std::thread::id m_owner = std::this_thread::get_id();
  CTimerHost m_timerHost;
  CCommandLine m_commandLine;
  CSingleInstance m_instance;
  CApplicationData m_data;
  bool m_inMemory = false;
  bool m_languageLoaded = false;
  bool m_running = false;
  bool m_closeRequested = false;  // by the after-download actions, delivered by the poll timer
  std::wstring m_leftInBlock;     // the block's text before this start wrote its own
  std::deque<HandOver> m_ownHandOvers;  // this start's own URLs, delivered on the first Poll

  std::vector<ICoreListener*> m_listeners;
  CDownloadRows m_rows;
  uint64_t m_notifiedRevision = 0;
  std::vector<PendingStop> m_pendingStops;
  std::vector<Completion> m_explorerStopped;  // waiting for the explorer's thread
  CBackgroundTask m_saver;
  Completion m_saved;
  std::vector<Completion> m_nextSaves;                // asked for while a save ran
  std::shared_ptr<std::array<bool, 5>> m_savedFiles;  // what the running save wrote
  Completion m_exited;  // an Exit that waits for transfers and the save
  bool m_exiting = false;

  // Made by Start, in this order, and ended by Exit in the reverse one.
  std::unique_ptr<ITransferFactory> m_ownFactory;
  std::unique_ptr<IShellActions> m_ownActions;
  std::unique_ptr<IWavePlayer> m_ownPlayer;
  std::unique_ptr<CSoundManager> m_sounds;
  std::unique_ptr<CDialupService> m_dialup;
  std::unique_ptr<CDownloadManager> m_downloads;
  std::unique_ptr<CAfterDownload> m_afterDownload;
  std::unique_ptr<CSiteExplorer> m_explorer;
  std::unique_ptr<CUpdateChecker> m_updates;
};

}  // namespace ferrow
