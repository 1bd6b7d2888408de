/*
 * Implements the entry gate's three ports: tools, reports and window. The first two are built on
 * the provider container and look their services up through CurrentValue members when a port
 * method is called, while the third acts on the QML engine's window and on the process. Two free
 * coroutines do the tool check and the device measurement, so that the services they use are owned
 * by the coroutine frames.
 */
#include "app/root_entry_gate_ports.h"

#include "core/binaries/binary_manager.h"
#include "core/binaries/binary_setup_telemetry.h"
#include "core/binaries/tool_providers.h"
#include "core/media/device_playback.h"
#include "core/network/error_reporter_service.h"
#include "core/platform/hard_exit.h"
#include "core/providers/current_value.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/providers/backend_client_providers.h"
#include "core/services/session/session_marker.h"
#include "core/update/ytdlp_update_watch.h"
#include "core/update/ytdlp_update_watch_provider.h"
#include "core/utils/json.h"
#include "features/media_output/wiring/media_output_providers.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

#include <QDesktopServices>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <stdexcept>

namespace korvel {

namespace {

// Initialization has to finish before availability is asked for, hence two separate waits. The
// shared pointer parameter keeps the manager alive across both.
QCoro::Task<bool> everyToolPresent(std::shared_ptr<BinaryManager> tools)
{
    co_await tools->initialize();
    const bool present = co_await tools->allBinariesAvailable();
    co_return present;
}

// Owns the device object for the whole refresh, even if the port that started it is destroyed
// meanwhile.
QCoro::Task<> measureDevice(std::shared_ptr<DevicePlayback> device, std::optional<QString> ffmpeg)
{
    co_await device->refresh(std::move(ffmpeg));
}

class ContainerGateTools final : public EntryGateTools {
public:
    explicit ContainerGateTools(ProviderContainer& container)
        : m_tools(container, binaryManagerProvider)
        , m_updates(container, ytdlpUpdateWatchProvider)
        , m_device(container, devicePlaybackProvider)
        , m_ytdlp(container, ytdlpDataSourceProvider)
    {
    }

    QCoro::Task<bool> allToolsPresent() override { return everyToolPresent(m_tools()); }
    QCoro::Task<> reportInstalledVersions() override { return m_updates()->reportVersions(); }
    QCoro::Task<> launchUpdateWatch() override { return m_updates()->launch(); }
    // The ffmpeg path is read when the refresh is requested, not when the port is built, so a path
    // that becomes known in between is used.
    QCoro::Task<> refreshDevicePlayback() override { return measureDevice(m_device(), m_ytdlp()->ffmpegPath()); }

private:
    CurrentValue<BinaryManager> m_tools;
    CurrentValue<YtdlpUpdateWatch> m_updates;
    CurrentValue<DevicePlayback> m_device;
    CurrentValue<YtDlpDataSource> m_ytdlp;
};

class ContainerGateReports final : public EntryGateReports {
public:
    explicit ContainerGateReports(ProviderContainer& container)
        : m_setup(container, binarySetupTelemetryProvider)
        , m_analytics(container, analyticsServiceProvider)
        , m_errors(container, errorReporterServiceProvider)
    {
    }

    QCoro::Task<> closeSetupTelemetry() override { return m_setup()->closed(); }
    // Goes to the process-wide marker, not to a container service, so it needs no CurrentValue
    // member.
    void stampSessionEnded(const QString& reason) override { SessionMarker::instance().stampEnded(reason); }
    void trackFirstScreen(const QString& screen, qint64 msSinceStart) override
    {
        m_analytics()->track(QStringLiteral("first_screen"),
                             {{QStringLiteral("screen"), screen}, {QStringLiteral("ms_since_start"), msSinceStart}});
    }
    // The reporter takes an exception pointer, so the plain text is wrapped in a runtime_error
    // that is never thrown here. The context travels separately as the "context" tag of the scope.
    void captureError(const QString& error, const QString& context) override
    {
        ReportScope scope;
        scope.tags["context"] = toStdString(context);
        safeCaptureException(m_errors().get(), std::make_exception_ptr(std::runtime_error(error.toStdString())),
                             std::nullopt, scope);
    }

private:
    CurrentValue<BinarySetupTelemetry> m_setup;
    CurrentValue<AnalyticsService> m_analytics;
    CurrentValue<ErrorReporterService> m_errors;
};

class EngineGateWindow final : public EntryGateWindow {
public:
    // The QPointer does not own the engine and becomes null when the engine is destroyed.
    explicit EngineGateWindow(QPointer<QQmlApplicationEngine> engine) : m_engine(std::move(engine)) {}

    QCoro::Task<> hideWindow() override
    {
        if (m_engine) {
            // The value(0) call yields null when the engine has no root objects, and the cast
            // yields null for a root that is not a QQuickWindow. In both cases nothing is hidden
            // and the task still completes normally.
            if (auto* window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().value(0)))
                window->hide();
        }
        co_return;
    }
    // Qualified because the method's own name hides the namespace function inside the class.
    void hardExit() override { korvel::hardExit(0); }
    void openExternalUrl(const QUrl& url) override { QDesktopServices::openUrl(url); }

private:
    QPointer<QQmlApplicationEngine> m_engine;
};

} // namespace

EntryGatePorts rootEntryGatePorts(ProviderContainer& container, QPointer<QQmlApplicationEngine> engine)
{
    return {std::make_shared<ContainerGateTools>(container), std::make_shared<ContainerGateReports>(container),
            std::make_shared<EngineGateWindow>(std::move(engine))};
}

} // namespace korvel
