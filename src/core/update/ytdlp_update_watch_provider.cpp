/*
 * Wires the update watch from the provider container and supplies two of its ports: tool probes
 * that follow the binary manager without owning it, and a downloads port for processes that link
 * none. probeManagedTool() does the actual lookup and sorts the path it finds into a location.
 */
#include "core/update/ytdlp_update_watch_provider.h"

#include "core/binaries/binary_manager.h"
#include "core/binaries/binary_update_history.h"
#include "core/binaries/tool_providers.h"
#include "core/binaries/ytdlp_update_coordinator.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"

#include <QDir>
#include <QPointer>

namespace korvel {

namespace {
// Compares cleaned text and does not resolve symbolic links. The added slash keeps siblings out:
// for the folder "/a/bin", "/a/bin/deno" is inside but "/a/bin2/deno" is not.
bool liesInside(const QString& path, const QString& folder)
{
    const QString prefix = QDir::cleanPath(folder) + QLatin1Char('/');
    return QDir::cleanPath(path).startsWith(prefix);
}

// The tools as the manager finds them, while it lives: the watch may drop
// its collaborators while a probe runs, so the manager travels in the
// probe's frame.
class ManagerToolProbes final : public ToolProbes {
public:
    explicit ManagerToolProbes(QPointer<BinaryManager> manager)
        : m_manager(std::move(manager))
    {
    }

    QCoro::Task<ToolProbe> probe(BinaryType type) override { return probeWhileManagerLives(m_manager, type); }

private:
    static QCoro::Task<ToolProbe> probeWhileManagerLives(QPointer<BinaryManager> manager, BinaryType type)
    {
        // Thrown inside the coroutine, so it reaches the caller when the task is awaited;
        // reportVersions() catches it there.
        if (!manager)
            throw std::runtime_error("The tool manager was disposed");
        auto probe = probeManagedTool(*manager, type);
        co_return co_await std::move(probe);
    }

    QPointer<BinaryManager> m_manager;
};

// A process that keeps no downloads: none is ever running.
class NoActiveDownloads final : public ActiveDownloads, public InertPort {
public:
    bool any() const override { return false; }
};
} // namespace

QCoro::Task<ToolProbe> probeManagedTool(BinaryManager& manager, BinaryType type)
{
    // The reference does not keep the manager alive, so the guard is checked after an await before
    // the manager is used again. A default ToolProbe, without version and with location missing,
    // is the answer if it has gone.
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
    // Bundled wins over any folder match. The empty check matters because an empty folder would
    // give the prefix "/", and every absolute path would then count as managed.
    if (bundled)
        probe.location = ToolLocation::bundled;
    else if (!manager.binDir().isEmpty() && liesInside(*path, manager.binDir()))
        probe.location = ToolLocation::managed;
    else
        probe.location = ToolLocation::legacy;
    // No guard check follows, as only the local probe is touched after this await.
    probe.version = co_await manager.getVersion(type);
    co_return probe;
}

const Provider<ActiveDownloads> activeDownloadsProvider(QStringLiteral("activeDownloadsProvider"),
                                                        [](ProviderRef& ref) -> std::shared_ptr<ActiveDownloads> {
    if (const auto* downloads = LinkedPart<ActiveDownloads>::linked())
        return downloads->build(ref);
    return std::make_shared<NoActiveDownloads>();
});

const Provider<YtdlpUpdateWatch> ytdlpUpdateWatchProvider(QStringLiteral("ytdlpUpdateWatchProvider"), [](ProviderRef& ref) {
    const ToolsEnvironment& environment = ref.watch(toolsEnvironmentProvider);
    YtdlpUpdateWatch::Collaborators collaborators;
    collaborators.updates = ref.watchShared(ytdlpUpdateCoordinatorProvider);
    collaborators.downloads = ref.watchShared(activeDownloadsProvider);
    collaborators.autoUpdate = environment.autoUpdate;
    // A QPointer, so the probes turn to an error once the manager is destroyed instead of reaching
    // a dead object.
    collaborators.tools = std::make_shared<ManagerToolProbes>(QPointer<BinaryManager>(&ref.watch(binaryManagerProvider)));
    collaborators.events = environment.events;
    auto watch = std::make_shared<YtdlpUpdateWatch>(std::move(collaborators), environment.clock, environment.timers);
    // The hook captures a raw pointer so that it does not itself become an owner of the watch.
    ref.onDispose([raw = watch.get()] { raw->dispose(); });
    return watch;
});

} // namespace korvel
