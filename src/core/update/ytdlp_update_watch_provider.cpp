#include "core/update/ytdlp_update_watch_provider.h"

#include "core/binaries/binary_manager.h"
#include "core/binaries/binary_update_history.h"
#include "core/binaries/tool_providers.h"
#include "core/binaries/ytdlp_update_coordinator.h"
#include "core/providers/provider_container.h"

#include <QDir>
#include <QPointer>

namespace korvel {

namespace {
bool liesInside(const QString& path, const QString& folder)
{
    const QString prefix = QDir::cleanPath(folder) + QLatin1Char('/');
    return QDir::cleanPath(path).startsWith(prefix);
}

// The watch may drop its collaborators while a probe runs: the manager travels
// in this frame, not in the caller's closure.
QCoro::Task<ToolProbe> probeWhileManagerLives(QPointer<BinaryManager> manager, BinaryType type)
{
    if (!manager)
        throw std::runtime_error("The tool manager was disposed");
    auto probe = probeManagedTool(*manager, type);
    co_return co_await std::move(probe);
}
} // namespace

QCoro::Task<ToolProbe> probeManagedTool(BinaryManager& manager, BinaryType type)
{
    QPointer<BinaryManager> guard(&manager);
    co_await manager.initialize();
    if (!guard)
        co_return ToolProbe{};
    const std::optional<QString> path = co_await manager.getBinaryPath(type);
    if (!path || !guard)
        co_return ToolProbe{};
    ToolProbe probe;
    const bool bundled = co_await manager.isBundled(type);
    if (!guard)
        co_return ToolProbe{};
    if (bundled)
        probe.location = ToolLocation::bundled;
    else if (!manager.binDir().isEmpty() && liesInside(*path, manager.binDir()))
        probe.location = ToolLocation::managed;
    else
        probe.location = ToolLocation::legacy;
    probe.version = co_await manager.getVersion(type);
    co_return probe;
}

const Provider<DownloadActivity> downloadActivityProvider(QStringLiteral("downloadActivityProvider"),
                                                          [](ProviderRef&) { return DownloadActivity{}; });

const Provider<YtdlpUpdateWatch> ytdlpUpdateWatchProvider(QStringLiteral("ytdlpUpdateWatchProvider"), [](ProviderRef& ref) {
    const ToolsEnvironment& environment = ref.watch(toolsEnvironmentProvider);
    auto coordinator = ref.watchShared(ytdlpUpdateCoordinatorProvider);
    auto history = ref.watchShared(binaryUpdateHistoryServiceProvider);
    QPointer<BinaryManager> manager(&ref.watch(binaryManagerProvider));
    const DownloadActivity& activity = ref.watch(downloadActivityProvider);

    YtdlpUpdateWatch::Collaborators collaborators;
    collaborators.runYtdlpUpdate = [coordinator](bool urgent) { return coordinator->run(urgent); };
    collaborators.readUpdateHistory = [history] { return history->getHistoryForType(BinaryType::ytDlp); };
    collaborators.hasActiveDownloads = activity.anyRunning;
    collaborators.autoUpdateEnabled = environment.autoUpdateYtdlp ? environment.autoUpdateYtdlp : [] { return true; };
    collaborators.probeTool = [manager](BinaryType type) { return probeWhileManagerLives(manager, type); };
    collaborators.trackEvent = environment.track ? environment.track : [](const QString&, const QVariantMap&) {};
    auto watch = std::make_shared<YtdlpUpdateWatch>(std::move(collaborators), environment.clock, environment.timers);
    ref.onDispose([raw = watch.get()] { raw->dispose(); });
    return watch;
});

} // namespace korvel
