#pragma once

#include "core/binaries/binary_download_progress.h"
#include "core/binaries/tools_http.h"
#include "core/binaries/ytdlp_update_ports.h"
#include "core/providers/provider.h"
#include "core/services/analytics/usage_events.h"

#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace korvel {

class BinaryManager;
class BinarySetupTelemetry;
class BinaryUpdateHistoryService;
class Clock;
class TimerSource;
class ToolPreferences;
class ToolProcessRunner;
class UpdateScheduleService;
class WindowsSignatureCheck;
class YtDlpVersionService;
class YtdlpUpdateCoordinator;

// Everything the tool services are built from. Its provider builds it from the
// process's inputs the container holds; tests put one of their own in place.
struct ToolsEnvironment {
    QString supportFolder;
    QString legacyToolsFolder;
    QUrl catalogBaseUrl;
    ToolsHttp http;
    std::shared_ptr<QNetworkAccessManager> network;
    std::shared_ptr<ToolPreferences> preferences;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<TimerSource> timers;
    std::shared_ptr<ToolProcessRunner> runner;
    // Where the tools' usage events go; dropped until the process binds its analytics.
    std::shared_ptr<UsageEvents> events = std::make_shared<NoUsageEvents>();
    // The yt-dlp auto-update choice; on where no choice is stored.
    std::shared_ptr<const YtdlpAutoUpdateSetting> autoUpdate = std::make_shared<YtdlpAutoUpdateOn>();

    // The given support folder (the platform's when empty), the catalog base
    // of the setting and real timers and processes.
    static ToolsEnvironment standard(const QString& supportFolder = {});
};

// The catalog base URL setting: KORVEL_TOOLS_CATALOG (an https URL, a file:
// URL or a folder path) or the maker's download server.
QUrl toolsCatalogBaseUrl();

// The latest download event of a running yt-dlp update, none when idle.
class YtdlpUpdateProgress final : public QObject {
    Q_OBJECT
public:
    const std::optional<BinaryDownloadProgress>& value() const { return m_value; }
    void set(const std::optional<BinaryDownloadProgress>& value);
Q_SIGNALS:
    void changed();

private:
    std::optional<BinaryDownloadProgress> m_value;
};

extern const Provider<ToolsEnvironment> toolsEnvironmentProvider;
extern const Provider<WindowsSignatureCheck> windowsSignatureCheckProvider;
extern const Provider<BinaryManager> binaryManagerProvider;
extern const Provider<YtDlpVersionService> ytdlpVersionServiceProvider;
extern const Provider<UpdateScheduleService> updateScheduleServiceProvider;
extern const Provider<BinaryUpdateHistoryService> binaryUpdateHistoryServiceProvider;
extern const Provider<YtdlpUpdateProgress> ytdlpUpdateProgressProvider;
extern const Provider<YtdlpUpdateCoordinator> ytdlpUpdateCoordinatorProvider;
extern const Provider<BinarySetupTelemetry> binarySetupTelemetryProvider;

} // namespace korvel
