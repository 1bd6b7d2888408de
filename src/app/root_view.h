#pragma once

#include "app/app_startup_service.h"
#include "app/process_entry_options.h"
#include "core/services/session/session_record.h"
#include "core/services/startup/app_launch_intent.h"

#include <QCoroTask>
#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QQmlApplicationEngine;
class QQuickWindow;

namespace korvel {

class AppEntryGate;
class AppLinkIntake;
class AppScaffoldState;
class AppSnackBar;
class BrowserScreenState;
class BinarySetupNotifier;
class DatabaseRecoveryPrompt;
class DesktopIntegration;
class DesktopPlayback;
class DownloadDetailHost;
class HomeScreenState;
class PathService;
class ProviderContainer;
class StartupProfiler;
class StartupService;
struct StartStep;

// What the root view is built from; the sequence that makes it outlives it.
struct RootViewInputs {
    const ProcessEntryOptions* options = nullptr;
    StartupProfiler* profiler = nullptr;
    AppLinkIntake* links = nullptr;
    std::shared_ptr<PathService> paths;
    AppLaunchIntent intent;
    std::optional<QString> bridgeFailure;
    std::optional<QString> supportFolder;
    QList<SessionRecord> previousSessions;
    // Builds the background start-up, once the first frame is up; required.
    AppStartupServiceFactory* startupServices = nullptr;
};

// The main window's view: the entry gate, the shell, the home screen and the
// desktop around them, and the work that waits for their first frame.
class RootView final {
public:
    explicit RootView(RootViewInputs inputs);
    ~RootView();

    // Builds the screens from the container's values and loads the root view;
    // throws when it cannot load.
    void load(ProviderContainer& container);
    QCoro::Task<> showMainWindow();
    // None before the view is loaded.
    QQuickWindow* window() const;
    AppSnackBar* snackBar() const;

    AppEntryGate* entryGate() const { return m_gate; }
    DesktopIntegration* desktop() const { return m_desktop; }
    AppScaffoldState* shell() const { return m_shell; }
    DesktopPlayback* playback() const { return m_playback; }
    HomeScreenState* home() const { return m_home; }
    QQmlApplicationEngine* engine() const { return m_engine.get(); }
    bool backgroundDone() const { return m_backgroundDone; }

private:
    struct LaterReads;

    void createShell(ProviderContainer& container);
    BrowserScreenState* createBrowser(ProviderContainer& container);
    // The companion browser's launcher under that experience; none otherwise.
    QObject* createBrowserLauncher(ProviderContainer& container);
    void createPlayback(ProviderContainer& container);
    DownloadDetailHost* createDetailHost(ProviderContainer& container);
    void onFirstFrame();
    // Judges how the earlier runs ended, once the first frame is up.
    QCoro::Task<> evaluatePreviousSessions();
    std::vector<StartStep> postFrameSteps();
    template <class Result> StartStep viewStep(QString name, Result (RootView::*work)());
    void startPreviousSessionsCheck();
    void kickExtractionCache();
    void kickClipboardRadar();
    void checkLaunchUri();
    void startPhasedBackground();
    void startDesktopIntegrations();
    void startFloatingCapture();
    QCoro::Task<> runPhasedBackgroundStartup();
    void startBackendPhase();
    void sweepToolLeftovers();
    QCoro::Task<> cleanupStaleInbox();
    void pruneWatchProgress();
    QCoro::Task<> recoverLibrary();
    std::vector<StartStep> backendSteps();
    // The start-up service's background work; its end is marked in the profiler.
    QCoro::Task<> runStartupService();
    QCoro::Task<> maintainVault();
    void showToolSetup();

    const ProcessEntryOptions& m_options;
    StartupProfiler* m_profiler;
    AppLinkIntake* m_links;
    std::shared_ptr<PathService> m_paths;
    AppLaunchIntent m_intent;
    std::optional<QString> m_bridgeFailure;
    std::optional<QString> m_supportFolder;
    QList<SessionRecord> m_previousSessions;
    AppStartupServiceFactory& m_startupServices;
    std::unique_ptr<LaterReads> m_later;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    BinarySetupNotifier* m_toolSetup = nullptr;
    AppEntryGate* m_gate = nullptr;
    AppScaffoldState* m_shell = nullptr;
    DesktopPlayback* m_playback = nullptr;
    HomeScreenState* m_home = nullptr;
    BrowserScreenState* m_browser = nullptr;
    DatabaseRecoveryPrompt* m_databaseRecovery = nullptr;
    DesktopIntegration* m_desktop = nullptr;
    bool m_backgroundDone = false;
    std::unique_ptr<StartupService> m_startupService;
};

} // namespace korvel
