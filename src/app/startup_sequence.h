#pragma once

#include "app/app_link_targets.h"
#include "app/app_startup_service.h"
#include "app/process_entry_options.h"
#include "core/providers/provider_container.h"
#include "core/services/session/session_record.h"
#include "core/services/startup/app_launch_intent.h"
#include "core/services/startup/startup_profiler.h"
#include "core/utils/async/lifetime.h"

#include <QCoroTask>
#include <memory>
#include <optional>
#include <vector>

class QQmlApplicationEngine;

namespace korvel {

namespace browser {
class BrowserUpdateInboxHandler;
class DownloadInboxHandler;
}

class AppEntryGate;
class AppLinkIntake;
class Uri;
class AppScaffoldState;
class DesktopIntegration;
class DesktopPlayback;
class HomeScreenState;
class PreferenceStore;
class RootView;
class TelemetryPolicy;
struct StartStep;
namespace l10n {
class TranslationService;
}

// The process entry: tells a child window from the main window and brings
// the main window up in its fixed order of named steps. Steps that are not
// needed to show a window may fail; they are logged and start-up goes on.
class StartupSequence final : public AppStartupServiceFactory, private AppLinkTargets {
public:
    explicit StartupSequence(ProcessEntryOptions options);
    ~StartupSequence() override;

    // The root view's background start-up, over this sequence's container.
    std::unique_ptr<StartupService> create(AppStartupPorts ports) override;

    // Completes when the root view has been handed to the UI, or when the
    // child window's entry returns.
    QCoro::Task<> run();

    StartupProfiler& profiler() { return *m_profiler; }
    ProviderContainer* container() { return m_container.get(); }
    AppEntryGate* entryGate() const;
    AppLinkIntake& links() { return *m_links; }
    DesktopIntegration* desktop() const;
    AppScaffoldState* shell() const;
    DesktopPlayback* playback() const;
    HomeScreenState* home() const;
    QQmlApplicationEngine* engine() const;
    const std::optional<QString>& bridgeFailure() const { return m_bridgeFailure; }
    const std::shared_ptr<PathService>& paths() const { return m_paths; }
    const std::shared_ptr<PreferenceStore>& preferences() const { return m_preferences; }
    const AppLaunchIntent& launchIntent() const { return m_intent; }
    // Resolves when the phased background start-up has ended.
    bool backgroundDone() const;

    static QString engineLibraryName();

private:
    void installBrandAndDataRoot();
    QCoro::Task<> runChildWindow();
    std::vector<StartStep> mainWindowSteps();
    void openSessionMarker();
    void writeStartLog();
    void startBrowserSecretPurge();
    void applySavedProxy();
    void dispatchEarlyLinks();
    std::optional<QString> signalsDirectory();
    void startSessionMarker(const QString& supportFolder);
    QCoro::Task<> initAppConstants();
    QCoro::Task<> loadConsents();
    void configureCrashOutbox();
    QCoro::Task<> initErrorReporter();
    QCoro::Task<> runMigrations();
    void initPlayerLibrary();
    QCoro::Task<> initEngineBridge();
    EngineStartRequest engineStartRequest(bool crashReportsEnabled) const;
    void followCrashReportConsent();
    QCoro::Task<> openPreferences();
    QCoro::Task<> initLocalization();
    void createContainer();
    void loadRootView();
    void createLinkIntake();
    // Where the links land: the main window, the shell's mailbox, the
    // companion browser's inbox and its update requests.
    QCoro::Task<> showWindow() override { return showMainWindow(); }
    QCoro::Task<> handleWebsiteRequest(WebsiteDownloadDeepLinkRequest request) override;
    QCoro::Task<> handleHandoff(Uri uri) override;
    QCoro::Task<> handleBrowserUpdate(Uri uri) override;
    QCoro::Task<> showMainWindow();

    ProcessEntryOptions m_options;
    std::unique_ptr<StartupProfiler> m_profiler;
    std::shared_ptr<PathService> m_paths;
    AppLaunchIntent m_intent;
    std::optional<QString> m_supportFolder;
    std::optional<QString> m_bridgeFailure;
    std::shared_ptr<PreferenceStore> m_preferences;
    std::unique_ptr<ProviderObserver> m_observer;
    std::unique_ptr<ProviderContainer> m_container;
    std::shared_ptr<l10n::TranslationService> m_translations;
    std::unique_ptr<RootView> m_root;
    std::unique_ptr<AppLinkIntake> m_links;
    // Made at the first hand-over: it remembers the ids it took.
    std::shared_ptr<browser::DownloadInboxHandler> m_inbox;
    std::shared_ptr<browser::BrowserUpdateInboxHandler> m_browserUpdates;
    QList<SessionRecord> m_previousSessions;
    std::shared_ptr<TelemetryPolicy> m_telemetryPolicy;
    // Ended first when this goes, so a step still awaiting touches nothing of it.
    LifetimeScope m_scope;
};

} // namespace korvel
