/*
 * Holds the start-up state that decides which screen the main window shows, and starts the
 * background work that a finished tool check allows. The check, or later the end of the setup run,
 * records its result through one setter, and the screen is worked out from the flags on each read
 * rather than stored. Work that suspends keeps its own copies of the ports or tests a lifetime
 * token before it goes back to members. Both ways of quitting end in one function that stamps the
 * reason and then ends the process.
 */
#include "app/app_entry_gate.h"

#include "core/config/brand_config.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/services/startup/startup_profiler.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"

#include <QTimer>
#include <cstdio>

namespace korvel {

namespace {
constexpr auto kDevicePlaybackWarmDelay = std::chrono::seconds(20);
constexpr auto kHideTimeout = std::chrono::milliseconds(500);

// The warm-up's errors are not the person's concern.
QCoro::Task<> ignoringErrors(QCoro::Task<> work)
{
    try {
        co_await std::move(work);
    } catch (...) {
    }
}
} // namespace

AppEntryGate::AppEntryGate(std::optional<QString> bridgeFailure, EntryGatePorts ports, StartupProfiler& profiler,
                           TimerSource& timers, QObject* parent)
    : QObject(parent)
    , m_bridgeFailure(std::move(bridgeFailure))
    , m_tools(requiredPort(std::move(ports.tools), "AppEntryGate", "EntryGateTools"))
    , m_reports(requiredPort(std::move(ports.reports), "AppEntryGate", "EntryGateReports"))
    , m_window(requiredPort(std::move(ports.window), "AppEntryGate", "EntryGateWindow"))
    , m_profiler(profiler)
    , m_timers(timers)
{
    // Only an absent value means the bridge came up; a failure with an empty text is still
    // reported and still selects the failure screen.
    if (m_bridgeFailure)
        m_reports->captureError(*m_bridgeFailure, QStringLiteral("native_bridge_init"));
}

void AppEntryGate::setToolSetup(BinarySetupNotifier* setup)
{
    if (m_toolSetup == setup)
        return;
    m_toolSetup = setup;
    Q_EMIT toolSetupChanged();
}

AppEntryGate::Screen AppEntryGate::screen() const
{
    // The order matters: a bridge failure wins over whatever the tool check finds, and
    // m_mainShellReady means nothing until the check is done. A finished check with a tool missing
    // gives ToolSetup, one with all tools present gives Shell.
    if (m_bridgeFailure)
        return Screen::BridgeFailure;
    if (!m_binaryCheckDone)
        return Screen::Splash;
    return m_mainShellReady ? Screen::Shell : Screen::ToolSetup;
}

QString AppEntryGate::screenName(Screen screen)
{
    switch (screen) {
    case Screen::BridgeFailure:
        return QStringLiteral("bridge_failure");
    case Screen::Shell:
        return QStringLiteral("home");
    case Screen::ToolSetup:
        return QStringLiteral("tool_setup");
    case Screen::Splash:
        break;
    }
    return {};
}

void AppEntryGate::setChecked(bool shellReady)
{
    // Both flags change before the one signal, so a reader woken by it cannot see the check done
    // beside an outdated shell flag.
    m_binaryCheckDone = true;
    m_mainShellReady = shellReady;
    Q_EMIT screenChanged();
}

QCoro::Task<> AppEntryGate::checkBinaries()
{
    const Lifetime life(this);
    bool allPresent = false;
    std::optional<QString> failure;
    // The local copy keeps the tools alive across the wait even if the gate is destroyed
    // meanwhile.
    const std::shared_ptr<EntryGateTools> tools = m_tools;
    try {
        allPresent = co_await tools->allToolsPresent();
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // Everything below uses members, so a gate that died during the wait stops here, with or
    // without a failure.
    if (!life)
        co_return;
    if (failure) {
        // The shell still opens; tools are checked again where they are used.
        setChecked(true);
        triggerAutoUpdateIfEnabled();
        std::fprintf(stderr, "\u26A0\uFE0F [App] Deferred binary check failed: %s\n", qPrintable(*failure));
        co_return;
    }
    setChecked(allPresent);
    if (allPresent) {
        triggerAutoUpdateIfEnabled();
        warmDevicePlayback();
    } else {
        ownWindowCloseDuringSetup(true);
    }
}

void AppEntryGate::onSetupComplete()
{
    // Clearing this first means ownsWindowClose already reads false when setChecked announces the
    // shell.
    ownWindowCloseDuringSetup(false);
    setChecked(true);
    triggerAutoUpdateIfEnabled();
    warmDevicePlayback();
}

void AppEntryGate::triggerAutoUpdateIfEnabled()
{
    // The flag is set before the report starts, so a repeated call launches only the update watch.
    if (!m_toolVersionsReported) {
        m_toolVersionsReported = true;
        detach(m_tools->reportInstalledVersions(), this);
    }
    detach(m_tools->launchUpdateWatch(), this);
}

void AppEntryGate::warmDevicePlayback()
{
    const Lifetime life(this);
    m_warmTimer = m_timers.singleShot(kDevicePlaybackWarmDelay, [this, life] {
        if (!life)
            return;
        detach(ignoringErrors(m_tools->refreshDevicePlayback()), this);
    });
}

void AppEntryGate::ownWindowCloseDuringSetup(bool own)
{
    if (own == m_ownsWindowClose)
        return;
    m_ownsWindowClose = own;
    // screenChanged is also the notify signal of ownsWindowClose, so it is raised although the
    // screen itself stays the same.
    Q_EMIT screenChanged();
}

bool AppEntryGate::onWindowClose()
{
    if (!m_ownsWindowClose || m_mainShellReady)
        return false;
    appLogger().warning(QStringLiteral("Quit: close requested (tool setup screen)"));
    detach(quitDuringSetup(), this);
    return true;
}

QCoro::Task<> AppEntryGate::quitDuringSetup()
{
    const std::shared_ptr<EntryGateReports> reports = m_reports;
    const std::shared_ptr<EntryGateWindow> window = m_window;
    // Hiding may hang; the process ends regardless after the wait.
    try {
        auto hidden = std::make_shared<bool>(false);
        // The lambda captures nothing and takes its pointers as parameters, because parameters are
        // moved into the coroutine's own frame while captures would vanish with the closure at the
        // end of this block. The flag is shared since a hanging hide can outlast the block too.
        auto hide = [](std::shared_ptr<EntryGateWindow> target, std::shared_ptr<bool> done) -> QCoro::Task<> {
            try {
                co_await target->hideWindow();
            } catch (...) {
            }
            *done = true;
        };
        detach(hide(window, hidden), this);
        // A hide that finishes without suspending has already set the flag and skips the wait.
        // Otherwise the 500 ms run in full, as the flag is not read again.
        if (!*hidden)
            co_await m_timers.delay(kHideTimeout);
    } catch (...) {
    }
    try {
        co_await reports->closeSetupTelemetry();
    } catch (...) {
    }
    endProcess(*reports, *window, QStringLiteral("setup"));
}

void AppEntryGate::openDownloadPage()
{
    m_window->openExternalUrl(QUrl(BrandConfig::current().websiteUrl()));
}

void AppEntryGate::quitFromBridgeFailure()
{
    endProcess(*m_reports, *m_window, QStringLiteral("bridge"));
}

void AppEntryGate::endProcess(EntryGateReports& reports, EntryGateWindow& window, const QString& reason)
{
    appLogger().warning(QStringLiteral("Exit: the entry screen ends the app (") + reason + QLatin1Char(')'));
    // The stamp comes first because nothing can follow hardExit, and its errors are dropped so
    // that the process still ends.
    try {
        reports.stampSessionEnded(reason);
    } catch (...) {
    }
    window.hardExit();
}

void AppEntryGate::reportFirstScreen()
{
    const Screen current = screen();
    // A call during the splash leaves the flag unset, so the one report stays available for a
    // later screen.
    if (current == Screen::Splash || m_firstScreenReported)
        return;
    m_firstScreenReported = true;
    const QString name = screenName(current);
    // After the next frame.
    QTimer::singleShot(0, this, [this, name] {
        try {
            // The mark must precede totalMsOf, which looks it up by the same name; 0 is reported
            // when there is no value.
            m_profiler.mark(QStringLiteral("first_screen"));
            m_reports->trackFirstScreen(name, m_profiler.totalMsOf(QStringLiteral("first_screen")).value_or(0));
        } catch (...) {
        }
    });
}

} // namespace korvel
