#pragma once

#include "core/platform/timer_source.h"
#include "features/tool_setup/presentation/binary_setup_notifier.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class StartupProfiler;

// What the entry gate asks of the services around it. Each is set by the
// subsystem that owns it; an unset one is skipped.
struct EntryGateServices {
    // Awaits the tool manager's start and answers whether every tool is present.
    std::function<QCoro::Task<bool>()> allToolsPresent;
    // The one-time report of installed tool versions, then the update watch launch.
    std::function<void()> reportInstalledToolVersions;
    std::function<void()> launchUpdateWatch;
    // Refreshes the device playback capability probe.
    std::function<void()> refreshDevicePlayback;
    // Sends the setup telemetry's "closed" report.
    std::function<QCoro::Task<>()> closeSetupTelemetry;
    // Marks the running session as ended with a reason.
    std::function<void(const QString&)> stampSessionEnded;
    // Sends the "first_screen" analytics event with the screen and its milliseconds since start.
    std::function<void(const QString&, qint64)> trackFirstScreen;
    // Reports the bridge failure to the error reporter under a context text.
    std::function<void(const QString& error, const QString& context)> captureError;
    // Hides the main window; ends the process.
    std::function<QCoro::Task<>()> hideWindow;
    std::function<void()> hardExit;
    // Opens an address in the user's browser.
    std::function<void(const QUrl&)> openExternalUrl;
};

// Decides what the main window shows: the bridge-failure screen, the
// start-up splash while tools are checked, the tool setup screen, or the shell.
class AppEntryGate final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the start-up")
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
    // The setup run the tool setup screen shows; none until that screen is needed.
    Q_PROPERTY(korvel::BinarySetupNotifier* toolSetup READ toolSetup NOTIFY toolSetupChanged)
    Q_PROPERTY(QString bridgeFailure READ bridgeFailure CONSTANT)
    Q_PROPERTY(bool ownsWindowClose READ ownsWindowClose NOTIFY screenChanged)
public:
    enum class Screen { Splash, BridgeFailure, ToolSetup, Shell };
    Q_ENUM(Screen)

    AppEntryGate(std::optional<QString> bridgeFailure, EntryGateServices services, StartupProfiler& profiler,
                 TimerSource& timers, QObject* parent = nullptr);

    Screen screen() const;
    QString bridgeFailure() const { return m_bridgeFailure.value_or(QString()); }
    bool ownsWindowClose() const { return m_ownsWindowClose; }
    bool binaryCheckDone() const { return m_binaryCheckDone; }
    bool mainShellReady() const { return m_mainShellReady; }
    BinarySetupNotifier* toolSetup() const { return m_toolSetup; }
    void setToolSetup(BinarySetupNotifier* setup);

    // Runs after the first frame.
    QCoro::Task<> checkBinaries();
    // The setup screen's completion action.
    Q_INVOKABLE void onSetupComplete();
    // The window's close button; returns true when the gate handled it (setup is up).
    Q_INVOKABLE bool onWindowClose();
    // Reports the first screen the user sees (never the splash); once per gate.
    Q_INVOKABLE void reportFirstScreen();
    // The bridge-failure screen's actions: the brand's download page, and a
    // quit that records why the session ended and skips every other clean-up.
    Q_INVOKABLE void openDownloadPage();
    Q_INVOKABLE void quitFromBridgeFailure();

Q_SIGNALS:
    void screenChanged();
    void toolSetupChanged();

private:
    void setChecked(bool shellReady);
    void triggerAutoUpdateIfEnabled();
    void warmDevicePlayback();
    void ownWindowCloseDuringSetup(bool own);
    QCoro::Task<> quitDuringSetup();
    static QString screenName(Screen screen);
    // Records why the session ended, then ends the process at once.
    static void endProcess(const EntryGateServices& services, const QString& reason);

    std::optional<QString> m_bridgeFailure;
    EntryGateServices m_services;
    StartupProfiler& m_profiler;
    TimerSource& m_timers;
    std::unique_ptr<TimerSource::Handle> m_warmTimer;
    QPointer<BinarySetupNotifier> m_toolSetup;
    bool m_binaryCheckDone = false;
    bool m_mainShellReady = false;
    bool m_ownsWindowClose = false;
    bool m_firstScreenReported = false;
    bool m_toolVersionsReported = false;
};

} // namespace korvel
