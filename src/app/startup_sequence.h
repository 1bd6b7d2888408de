#pragma once

#include "core/network/backend_client.h"
#include "core/platform/clock.h"
#include "core/platform/path_service.h"
#include "core/platform/timer_source.h"
#include "core/providers/provider_container.h"
#include "core/utils/json.h"
#include "core/services/startup/app_launch_intent.h"
#include "core/services/startup/startup_profiler.h"
#include "core/services/session/session_record.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QQmlApplicationEngine;
class QQuickWindow;

namespace korvel {

class AppEntryGate;
class DatabaseRecoveryPrompt;
class AppLinkIntake;
class DesktopIntegration;
class SingleInstance;
class AppScaffoldState;
class DesktopPlayback;
struct ShellServices;
class HomeScreenState;
class StartupService;
class TelemetryPolicy;

class BinarySetupNotifier;
namespace l10n {
class TranslationService;
}
class PreferenceStore;

// What the engine needs to start; the starter throws what stops it.
struct EngineStartRequest {
    QString executableDir;
    QString libraryPath;
    QString panicDir;
    QString release; // brand id "@" version
    bool crashReportsEnabled = true;
};
using EngineBridgeStarter = std::function<QCoro::Task<>(EngineStartRequest request)>;
// The entry of a child window, given its decoded arguments.
using ChildWindowEntry = std::function<QCoro::Task<>(const Json& arguments)>;

struct ProcessEntryOptions {
    QStringList arguments;            // without the program name
    QString executableDir;            // where the engine library must lie
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<TimerSource> timers;
    KnownFolderLookup knownFolders = platformKnownFolder;
    EngineBridgeStarter startEngine;  // none until the engine is available
    // Sets up the engine's panic capture again for a changed crash-report switch.
    EngineBridgeStarter configureEngineTelemetry;
    std::map<QString, ChildWindowEntry> childWindows;
    bool showWindow = true;           // tests render offscreen without showing
    // Where later launches hand over their arguments; none in tests.
    SingleInstance* singleInstance = nullptr;
    // Where the maker's API answers; tests point it at the loopback.
    BackendEndpoint backend;
};

// The process entry: tells a child window from the main window and brings
// the main window up in its fixed order. Steps that are not needed to show a
// window may fail; they are logged and start-up goes on.
class StartupSequence final {
public:
    explicit StartupSequence(ProcessEntryOptions options);
    ~StartupSequence();

    // Completes when the root view has been handed to the UI, or when the
    // child window's entry returns.
    QCoro::Task<> run();

    StartupProfiler& profiler() { return *m_profiler; }
    ProviderContainer* container() { return m_container.get(); }
    AppEntryGate* entryGate() { return m_gate; }
    AppLinkIntake& links() { return *m_links; }
    DesktopIntegration* desktop() { return m_desktop; }
    AppScaffoldState* shell() { return m_shell; }
    DesktopPlayback* playback() { return m_playback; }
    HomeScreenState* home() { return m_home; }
    QQmlApplicationEngine* engine() { return m_engine.get(); }
    const std::optional<QString>& bridgeFailure() const { return m_bridgeFailure; }
    const std::shared_ptr<PathService>& paths() const { return m_paths; }
    const std::shared_ptr<PreferenceStore>& preferences() const { return m_preferences; }
    const AppLaunchIntent& launchIntent() const { return m_intent; }
    // Resolves when the phased background start-up has ended.
    bool backgroundDone() const { return m_backgroundDone; }

    static QString engineLibraryName();

private:
    void installBrandAndDataRoot();
    QCoro::Task<> runChildWindow();
    QCoro::Task<> runMainWindow();
    std::optional<QString> signalsDirectory();
    void startSessionMarker(const QString& supportFolder);
    // The main window of the root view; none before it is loaded.
    QQuickWindow* rootWindow() const;
    void initPlayerLibrary();
    QCoro::Task<> initEngineBridge();
    EngineStartRequest engineStartRequest(bool crashReportsEnabled) const;
    void followCrashReportConsent();
    QCoro::Task<> openPreferences(std::optional<QString> supportFolder);
    QCoro::Task<> initLocalization();
    void createContainer(const std::optional<QString>& supportFolder);
    void loadRootView();
    void createShell();
    void bindPlayback(ShellServices& services);
    void bindCaptureIntake(ShellServices& services);
    void onFirstFrame();
    void createLinkIntake();
    QCoro::Task<> showMainWindow();
    QCoro::Task<> registerUrlScheme();
    // Judges how the earlier runs ended, once the first frame is up.
    QCoro::Task<> evaluatePreviousSessions();
    QCoro::Task<> runPhasedBackgroundStartup();
    // The start-up service's background work; its end is marked in the profiler.
    QCoro::Task<> runStartupService();
    QCoro::Task<bool> allToolsPresent();
    void showToolSetup();

    ProcessEntryOptions m_options;
    std::unique_ptr<StartupProfiler> m_profiler;
    std::shared_ptr<PathService> m_paths;
    AppLaunchIntent m_intent;
    std::optional<QString> m_bridgeFailure;
    std::shared_ptr<PreferenceStore> m_preferences;
    BinarySetupNotifier* m_toolSetup = nullptr;
    std::unique_ptr<ProviderObserver> m_observer;
    std::unique_ptr<ProviderContainer> m_container;
    std::shared_ptr<l10n::TranslationService> m_translations;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    AppEntryGate* m_gate = nullptr;
    AppScaffoldState* m_shell = nullptr;
    DesktopPlayback* m_playback = nullptr;
    HomeScreenState* m_home = nullptr;
    DatabaseRecoveryPrompt* m_databaseRecovery = nullptr;
    bool m_backgroundDone = false;
    std::unique_ptr<AppLinkIntake> m_links;
    DesktopIntegration* m_desktop = nullptr;
    QList<SessionRecord> m_previousSessions;
    std::shared_ptr<TelemetryPolicy> m_telemetryPolicy;
    std::unique_ptr<StartupService> m_startupService;
};

} // namespace korvel
