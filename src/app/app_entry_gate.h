#pragma once

#include "app/app_entry_gate_ports.h"
#include "core/platform/timer_source.h"
#include "features/tool_setup/presentation/binary_setup_notifier.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

class StartupProfiler;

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

    AppEntryGate(std::optional<QString> bridgeFailure, EntryGatePorts ports, StartupProfiler& profiler,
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
    static void endProcess(EntryGateReports& reports, EntryGateWindow& window, const QString& reason);

    std::optional<QString> m_bridgeFailure;
    std::shared_ptr<EntryGateTools> m_tools;
    std::shared_ptr<EntryGateReports> m_reports;
    std::shared_ptr<EntryGateWindow> m_window;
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
