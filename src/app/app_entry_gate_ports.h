#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <memory>

namespace korvel {

// The managed tools the entry gate checks, and the work a good check starts.
class EntryGateTools {
public:
    virtual ~EntryGateTools() = default;
    // Awaits the tool manager's start; whether every tool is present.
    virtual QCoro::Task<bool> allToolsPresent() = 0;
    // The tool-update watch's one-time report of the installed versions.
    virtual QCoro::Task<> reportInstalledVersions() = 0;
    virtual QCoro::Task<> launchUpdateWatch() = 0;
    // Measures again what the machine can decode.
    virtual QCoro::Task<> refreshDevicePlayback() = 0;
};

// What the entry gate tells about the start and its end.
class EntryGateReports {
public:
    virtual ~EntryGateReports() = default;
    // The setup telemetry's "closed" report.
    virtual QCoro::Task<> closeSetupTelemetry() = 0;
    // Marks the running session as ended with a reason.
    virtual void stampSessionEnded(const QString& reason) = 0;
    // The first screen the person sees and its milliseconds since the start.
    virtual void trackFirstScreen(const QString& screen, qint64 msSinceStart) = 0;
    // The bridge failure for the error reporter, under a context text.
    virtual void captureError(const QString& error, const QString& context) = 0;
};

// The main window and the process the entry gate closes.
class EntryGateWindow {
public:
    virtual ~EntryGateWindow() = default;
    virtual QCoro::Task<> hideWindow() = 0;
    // Ends the process at once.
    virtual void hardExit() = 0;
    // Opens an address in the person's browser.
    virtual void openExternalUrl(const QUrl& url) = 0;
};

// Every role the entry gate needs; each is required.
struct EntryGatePorts {
    std::shared_ptr<EntryGateTools> tools;
    std::shared_ptr<EntryGateReports> reports;
    std::shared_ptr<EntryGateWindow> window;
};

} // namespace korvel
