#pragma once

#include "core/network/proxy_url.h"
#include "core/platform/clock.h"
#include "core/services/uri_scheme/website_download_deep_link.h"
#include "core/services/work_admission/active_work_activity.h"
#include "core/services/work_admission/process_admission_lease.h"
#include "core/services/work_admission/quit_work_handoff.h"
#include "features/browser/domain/browser_shortcut_controller.h"
#include "features/capture/domain/capture_download_request.h"
#include "features/capture/domain/capture_request_queue.h"
#include "features/download_model/domain/entities/download_records.h"
#include "features/following/domain/following_auto_admission_slot.h"
#include "features/shell/domain/shell_layout.h"
#include "features/shell/presentation/right_panel_notifier.h"
#include "features/shell/presentation/shell_ports.h"
#include "features/shell/presentation/shell_status_banners.h"
#include "features/shell/presentation/shell_style.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <map>
#include <memory>


namespace korvel {

class HomeCommands;

class AppDatabase;
class Clock;
class DatabaseWatchBase;
class DownloadSchedulerService;
class DownloadsNotifier;
class FollowingDownloadIntake;
class Latch;
class NavigationNotifier;
class PreferenceStore;
class ProcessWorkAdmissionGate;
class ProviderContainer;
class SettingsScreenServices;
struct SettingsPageSources;
class SourceExecutionActivity;
class SourceLiveWatch;
class TimerSource;
class UpdateWorkPause;

// The state of the main window's shell: the destination and its jumps, the
// history drawer, the right panel's host, the window frame flags, drops, the
// durable due-work tick, the tray status and the quit flow. Views read it and
// call its operations; every asynchronous path re-checks that the shell is
// still alive after each wait.
// Runs the browser's action when the browser destination shows and it
// answers true; otherwise runs the fallback and answers false.
bool dispatchContextualBrowserShortcut(const std::function<bool()>& browserAction, bool browserShowing,
                                       const std::function<void()>& fallback);

class AppScaffoldState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the start-up")
    Q_PROPERTY(int destination READ destination NOTIFY destinationChanged)
    Q_PROPERTY(korvel::RightPanelNotifier* rightPanel READ rightPanel CONSTANT)
    Q_PROPERTY(bool historyDrawerOpen READ historyDrawerOpen NOTIFY historyDrawerOpenChanged)
    Q_PROPERTY(bool dropHighlight READ dropHighlight WRITE setDropHighlight NOTIFY dropHighlightChanged)
    Q_PROPERTY(bool windowMaximized READ windowMaximized NOTIFY windowFrameChanged)
    Q_PROPERTY(bool windowFullScreen READ windowFullScreen NOTIFY windowFrameChanged)
    Q_PROPERTY(bool showFrameBorder READ showFrameBorder NOTIFY windowFrameChanged)
    Q_PROPERTY(bool browserVisited READ browserVisited NOTIFY browserVisitedChanged)
    Q_PROPERTY(QObject* browserShortcuts READ browserShortcuts CONSTANT)
    Q_PROPERTY(bool batchSelectionEmpty READ batchSelectionEmpty WRITE setBatchSelectionEmpty NOTIFY
                   batchSelectionEmptyChanged)
    Q_PROPERTY(bool usesFullWidthTopStrip READ usesFullWidthTopStrip CONSTANT)
    Q_PROPERTY(double dropHighlightRadius READ dropHighlightRadius CONSTANT)
    // The theme the settings choose; the system's when they follow it.
    Q_PROPERTY(bool darkTheme READ darkTheme NOTIFY darkThemeChanged)
    Q_PROPERTY(QList<korvel::RailItem> railPrimaryDestinations READ railPrimaryDestinations CONSTANT)
    Q_PROPERTY(QList<korvel::RailItem> railBottomDestinations READ railBottomDestinations CONSTANT)
    // The persistent home screen, set by the view once it exists.
    Q_PROPERTY(QObject* homeScreen READ homeScreen WRITE setHomeScreen NOTIFY homeScreenChanged)
    // The window whose frames "after the next frame" waits for.
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    // The app-wide status banners under the content; none until the start-up gives them.
    Q_PROPERTY(korvel::AppGlobalBannerModel* statusBanners READ statusBanners CONSTANT)
    // What the settings destination's screen is built from.
    Q_PROPERTY(korvel::SettingsScreenServices* settingsScreen READ settingsScreen CONSTANT)
public:
    // What the shell reads after it is built; the shell's wiring fills it
    // from the container.
    struct Stores;

    // The stores and every port are required: a missing one throws
    // std::invalid_argument naming it.
    AppScaffoldState(ProviderContainer& container, std::unique_ptr<const Stores> stores, ShellPorts ports,
                     QObject* parent = nullptr);
    ~AppScaffoldState() override;

    // Installs the listeners and starts the scheduler; the views call it once they exist.
    Q_INVOKABLE void start();

    // Set by the start-up before the views exist.
    void setStatusBanners(std::unique_ptr<ShellStatusBanners> banners);
    AppGlobalBannerModel* statusBanners() const { return m_statusBanners ? m_statusBanners->model() : nullptr; }
    SettingsScreenServices* settingsScreen();

    int destination() const;
    RightPanelNotifier* rightPanel() const { return m_rightPanel.get(); }
    bool historyDrawerOpen() const { return m_historyDrawerOpen; }
    bool dropHighlight() const { return m_dropHighlight; }
    void setDropHighlight(bool on);
    bool windowMaximized() const { return m_windowMaximized; }
    bool windowFullScreen() const { return m_windowFullScreen; }
    bool showFrameBorder() const { return !m_windowMaximized && !m_windowFullScreen; }
    bool browserVisited() const { return m_browserVisited; }
    // The browser screen attaches its find and close-tab actions here.
    BrowserShortcutController* browserShortcuts() const { return m_browserShortcuts; }
    // Ctrl+F: find in the browser's page when the browser shows, else the
    // home screen's search.
    void findInBrowserOrSearch();
    // Ctrl+W: true when the browser closed its tab; false tells the caller
    // to minimise the window.
    bool closeBrowserTab();
    bool batchSelectionEmpty() const { return m_batchSelectionEmpty; }
    void setBatchSelectionEmpty(bool empty);
    bool usesFullWidthTopStrip() const;
    double dropHighlightRadius() const;
    QList<RailItem> railPrimaryDestinations() const;
    QList<RailItem> railBottomDestinations() const;
    QObject* homeScreen() const { return m_homeScreen; }
    void setHomeScreen(QObject* home);
    // The home screen's state: the shell's commands, the capture hand-overs
    // and the following admissions reach it once its view is loaded.
    void setHomeState(QObject* state);
    QQuickWindow* window() const { return m_window; }
    void setWindow(QQuickWindow* window);

    // Navigation.
    Q_INVOKABLE void handleNavigationTap(int index);
    Q_INVOKABLE void navigateToHome();
    Q_INVOKABLE void navigateToSettings();
    Q_INVOKABLE void navigateToAllDownloads();
    Q_INVOKABLE void focusSearch();
    Q_INVOKABLE QString appDestinationSemanticLabel(int index) const;
    Q_INVOKABLE int railHighlightedIndex(int selected) const;
    Q_INVOKABLE bool isHomeLikeDestination(int index) const;
    Q_INVOKABLE bool showsDownloadsHistoryScreen(int index) const;
    // The layout of a content area of this width; the other arguments are the
    // values it depends on, so bindings follow them.
    Q_INVOKABLE korvel::ContentAreaLayout contentLayout(double width, int destination, bool panelHasContent,
                                                        bool batchSelectionEmpty) const;
    bool darkTheme() const;
    // The rail's theme switch: always an explicit light or dark mode.
    Q_INVOKABLE void switchTheme(bool dark);
    // The desktop's colour scheme, which the system theme mode follows; none
    // when the desktop states no preference.
    void setSystemPrefersDark(std::optional<bool> prefersDark);

    // History drawer.
    Q_INVOKABLE void toggleHistoryDrawer();
    Q_INVOKABLE void closeHistoryDrawer();

    // Window events.
    Q_INVOKABLE void setWindowFrameState(bool maximized, bool fullScreen);
    Q_INVOKABLE void onWindowFocus();
    Q_INVOKABLE void onWindowMovedOrResized();
    // The application or the system came back: the clipboard is looked at
    // again where it matters and due work runs now.
    Q_INVOKABLE void onApplicationResumed();
    // The system is about to sleep: the video surfaces are quieted.
    void onSystemSuspend();
    Q_INVOKABLE void onWindowClose();
    // Shortcuts of the main window.
    Q_INVOKABLE void pasteUrlAndStart();
    Q_INVOKABLE void pauseAllDownloads();
    Q_INVOKABLE void resumeAllDownloads();
    Q_INVOKABLE void quitNow(const QString& reason);
    // The picture-in-picture shortcut: the floating video moves into the
    // window, or a running session hands playback back.
    Q_INVOKABLE void togglePip();
    // The tray's and the notification's restart-to-update.
    Q_INVOKABLE void restartAndUpdate();
    // The self-update's install admission: the install lease or none.
    QCoro::Task<AdmissionLease> updateInstallAdmission();
    UpdateWorkPause* updateWorkPause() const { return m_updatePause.get(); }

    // A website link handed to the application: the window comes forward, the
    // address goes into the home screen's field, and it starts only once the
    // user has agreed to download from its host.
    QCoro::Task<> handleWebsiteDownloadDeepLink(WebsiteDownloadDeepLinkRequest request);

    // The capture popup's requests. A download request takes the preset in
    // force on arrival and waits its turn behind earlier ones; it starts in
    // the background when it can, else the home screen takes it.
    QCoro::Task<> handleCaptureDownloadRequest(CaptureDownloadRequest request);
    QCoro::Task<> routeCaptureDownloadToHome(CaptureDownloadRequest request, ProxyRouteSnapshot route);
    QCoro::Task<> openCapturePlaylist(QString url);
    // The home screen's playlist sheet for the link; throws when it cannot show.
    QCoro::Task<> showCapturePlaylist(QString url);
    QCoro::Task<> handleCapturePlaySavedFile(QString path);
    // The first download whose file, inside its save folder, is at that path.
    std::optional<DownloadEntity> findDownloadBySavedPath(const QString& path) const;
    // Downloads of followed uploads, handed to the home screen once it exists;
    // none when the shell or the home screen is gone. Neither changes the
    // destination or shows the window.
    QCoro::Task<std::optional<qint64>> admitFollowingDownload(QString url);
    QCoro::Task<std::optional<qint64>> admitFollowingDownloadAutomatically(QString url,
                                                                           SubscriptionAutoDownloadConfig config);

    // Durable source executions reach the home screen, now or after the next
    // frame: one a live probe admitted, or those start-up recovery left to run.
    void resumeAdmittedSourceExecution(const QString& executionId);
    void resumeRecoveredSourceExecutions();
    // Whether start-up recovery of source executions has ended; due work waits for it.
    bool sourceExecutionRecoveryEnded() const;

    // Drops: the dropped items' paths or link texts, in drop order.
    Q_INVOKABLE void handleDrop(const QStringList& items);

    // The user's answer to a question the shell asked.
    Q_INVOKABLE void answerConfirmation(int id, bool confirmed);

    // The quit flow, awaitable by tests; never completes normally once the process ends.
    QCoro::Task<> quit(QString reason);
    QCoro::Task<> closeWindow();
    QCoro::Task<> drop(QStringList items);
    // The end of the desktop session: no question, a bounded flush, then the end.
    QCoro::Task<> quitForSessionEnd();
    // The shared measurement of running work.
    QCoro::Task<ActiveWorkActivity> activeWorkActivity(bool requireAuthoritative = false);
    // Runs the function after the next presented frame, or after a short
    // fallback when the window draws none (hidden to the tray).
    void scheduleAfterFrame(std::function<void()> action);
    QCoro::Task<> endOfFrame();
    // The home screen once it exists, waiting at most three frames.
    QCoro::Task<QObject*> waitForHomeScreen();

    // Counters for the performance checks: how often each tray listener ran.
    int trayDownloadListenerRuns() const { return m_trayListenerRuns; }
    int trayConversionListenerRuns() const { return m_conversionListenerRuns; }
    int trayUpdateListenerRuns() const { return m_updateListenerRuns; }
    // Whether a pass of the durable due work is running now.
    bool dueWorkRunning() const { return m_dueWorkRunning; }
    bool quitting() const { return m_quitting; }

Q_SIGNALS:
    void destinationChanged();
    void historyDrawerOpenChanged();
    void dropHighlightChanged();
    void windowFrameChanged();
    void browserVisitedChanged();
    void batchSelectionEmptyChanged();
    void homeScreenChanged();
    void windowChanged();
    void darkThemeChanged();
    // Every change of destination moves focus to the new destination's top.
    void destinationFocusRequested();
    // A toast for the views: tone is "success", "warning", "error" or "info".
    void toastRequested(const QString& tone, const QString& message, int durationMs);
    // A question for the user; the views answer through answerConfirmation.
    // `overUpdateGate`: the question must be answerable while the mandatory
    // update gate covers the window (the quit questions).
    void confirmationRequested(int id, const QString& title, const QString& message, const QString& confirmLabel,
                               bool overUpdateGate);

private:
    SettingsPageSources settingsPageSources();
    void onDestinationChanged();
    void setupCaptureDownloadListeners();
    // Brings the window forward; a failure is logged with `warning` and the route goes on.
    QCoro::Task<> showWindowFor(QString warning);
    // The same, then home and the home screen, none when it does not come.
    QCoro::Task<QObject*> showHomeScreen(QString warning);
    QCoro::Task<> dispatchCaptureDownloadRequest(CaptureDownloadRequest request);
    QCoro::Task<> runCaptureDownloadRequest(CaptureDownloadRequest request);
    void onRightPanelChanged(const std::shared_ptr<const RightPanelState>& previous,
                             const std::shared_ptr<const RightPanelState>& next);
    // The home screen's state and its commands while its view is loaded;
    // none otherwise.
    QObject* homeState() const;
    HomeCommands* home() const;
    // The home screen's intake of followed uploads once it exists; none when
    // the shell or the home screen went meanwhile.
    QCoro::Task<FollowingDownloadIntake*> followingIntakeOnceShown();
    // Goes home and starts the link there once the home screen has drawn.
    void startAfterFrame(const QString& link);
    void setHistoryDrawerOpen(bool open);
    // After the first frame the poller may hand its downloads to this shell.
    void publishFollowingAutoAdmission();
    void withdrawFollowingAutoAdmission();
    void startDownloadScheduler();
    QCoro::Task<std::optional<Instant>> schedulerTick();
    QCoro::Task<std::optional<Instant>> runDueWork();
    // The repository and the live watch over the application database; the
    // watch hands admitted executions to this shell.
    void bindSourceExecutions();
    // A download's detail asked for from outside the window; one no longer listed is left.
    void showDownloadDetail(qint64 downloadId);
    void withdrawSourceLiveAdmission();
    // Never fails: a failed recovery is logged and due work goes on.
    QCoro::Task<> recoverSourceExecutionsOnStartup();
    // Repair, then the outbox, then the resume; failures reach the caller.
    QCoro::Task<> runSourceExecutionRecovery();
    QCoro::Task<> publishPendingExecutionNotifications();
    // Runs the action now while the home screen is there, or after the next
    // frame if the shell and the home screen are there then.
    void onHomeScreenNowOrAfterFrame(std::function<void()> action);
    void setupDownloadTrayStatus();
    QCoro::Task<> refreshTrayStatus();
    QCoro::Task<QuitWorkCounts> measureQuitWork(bool admissionClosed);
    QCoro::Task<bool> confirmQuitWork(QuitWorkCounts current, QuitWorkCounts acknowledged);
    QCoro::Task<bool> ask(QString title, QString message, QString confirmLabel, bool overUpdateGate = false);
    // True once every step ran; bounded by the quit limit.
    QCoro::Task<bool> flushBeforeQuit();
    QCoro::Task<> flushWithinLimit();
    void endProcess(const std::optional<QString>& stampReason);
    QuitWorkHandoff& quitWorkHandoff();
    ProcessWorkAdmissionGate* workGate();

    std::unique_ptr<const Stores> m_stores;
    ShellPorts m_ports;
    std::shared_ptr<NavigationNotifier> m_navigation;
    std::shared_ptr<RightPanelNotifier> m_rightPanel;
    std::shared_ptr<DownloadsNotifier> m_downloads;
    std::shared_ptr<TimerSource> m_timers;
    SettingsScreenServices* m_settingsScreen = nullptr;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<DownloadSchedulerService> m_scheduler;
    // Opens once start-up recovery of source executions has run.
    std::shared_ptr<Latch> m_sourceExecutionRecovery;
    std::shared_ptr<SourceExecutionActivity> m_sourceExecutions;
    std::shared_ptr<SourceLiveWatch> m_sourceLiveWatch;
    std::shared_ptr<DatabaseWatchBase> m_liveWorkWatch;
    std::shared_ptr<DatabaseWatchBase> m_activeExecutionCountWatch;
    // The first tick with a work lease has passed its one-time recovery step.
    bool m_startupRecoveryPassDone = false;
    bool m_startupRecoveryFailed = false;
    std::unique_ptr<QuitWorkHandoff> m_quitWorkHandoff;
    std::unique_ptr<UpdateWorkPause> m_updatePause;
    std::unique_ptr<ShellStatusBanners> m_statusBanners;
    std::unique_ptr<CaptureRequestQueue> m_captureRequests;
    // The download list the capture coordinator last saw.
    DownloadRecords m_captureDownloadsSeen;
    std::shared_ptr<const FollowingAutoAdmission> m_followingAutoAdmission;
    QPointer<QObject> m_homeScreen;
    QPointer<QObject> m_homeState;
    QPointer<QQuickWindow> m_window;
    int m_lastDestination = 0;
    bool m_started = false;
    bool m_historyDrawerOpen = false;
    bool m_dropHighlight = false;
    bool m_windowMaximized = false;
    bool m_windowFullScreen = false;
    bool m_browserVisited = false;
    BrowserShortcutController* m_browserShortcuts = new BrowserShortcutController(this);
    bool m_batchSelectionEmpty = true;
    bool m_backgroundNoticeShown = false;
    bool m_quitting = false;
    std::optional<bool> m_systemPrefersDark;
    int m_lastActiveExecutionCount = 0;
    int m_trayRefreshGeneration = 0;
    int m_lastLiveDownloadCount = -1;
    std::optional<qint64> m_lastEarliestScheduled;
    std::optional<bool> m_lastOnline;
    bool m_earliestScheduledRead = false;
    int m_trayListenerRuns = 0;
    int m_conversionListenerRuns = 0;
    int m_updateListenerRuns = 0;
    int m_lastActiveConversions = -1;
    bool m_dueWorkRunning = false;
    int m_nextQuestion = 1;
    std::map<int, std::shared_ptr<std::optional<bool>>> m_answers;
    std::map<int, std::shared_ptr<Latch>> m_questions;
};

// True for the download statuses that count as running work.
bool isLiveDownload(const DownloadEntity& download);

} // namespace korvel
