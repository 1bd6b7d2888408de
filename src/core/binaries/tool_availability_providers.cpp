/*
 * Turns queries on the tool manager into cached provider values. The query providers go through
 * askManager, which starts a task that waits for the manager's start-up before it runs the query.
 * Other functions here combine those values into tasks for a provider being built, and take what
 * they need from its reference before the first wait. A refresh drops the cached values, so that
 * later reads ask the manager again.
 */
#include "core/binaries/tool_availability_providers.h"

#include "core/binaries/binary_manager.h"
#include "core/binaries/tool_path_waiter.h"
#include "core/binaries/tool_providers.h"
#include "core/binaries/ytdlp_js_runtime.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_invalidator.h"

#include <QPointer>

namespace korvel {

namespace {

// A type absent from this list would keep its old availability, path and version after a refresh.
const QList<BinaryType>& refreshOrder()
{
    static const QList<BinaryType> order{BinaryType::ytDlp, BinaryType::ffmpeg, BinaryType::galleryDl,
                                         BinaryType::deno};
    return order;
}

// Runs `query` on the manager once its start-up has finished.
template <class T, class Query>
QCoro::Task<T> afterStartUp(QPointer<BinaryManager> manager, Query query)
{
    if (!manager)
        throw std::runtime_error("The tool manager was disposed");
    co_await manager->initialize();
    // The manager can be destroyed while its start-up is awaited, so the pointer is tested again;
    // a QPointer turns null when its object goes.
    if (!manager)
        throw std::runtime_error("The tool manager was disposed");
    auto answer = query(*manager);
    co_return co_await std::move(answer);
}

// Watches the manager provider, so a new manager rebuilds the asking provider. The task gets a
// QPointer because it can outlive this call.
template <class T, class Query>
std::shared_ptr<AsyncValue<T>> askManager(ProviderRef& ref, Query query)
{
    QPointer<BinaryManager> manager(&ref.watch(binaryManagerProvider));
    return std::make_shared<AsyncValue<T>>(afterStartUp<T>(manager, std::move(query)));
}

// Parameters are taken by value because the coroutine can go on after awaitBinaryPath has
// returned. A known path ends it without polling; a failure of `known` reaches whoever awaits the
// result.
QCoro::Task<std::optional<QString>> waitForPath(QCoro::Task<std::optional<QString>> known,
                                                QPointer<BinaryManager> manager, std::shared_ptr<TimerSource> timers,
                                                std::shared_ptr<const Clock> clock, std::shared_ptr<bool> cancelled)
{
    std::optional<QString> path = co_await std::move(known);
    if (path || *cancelled || !manager)
        co_return path;
    auto polled = pollForBinaryPath(*manager, timers, clock, cancelled);
    co_return co_await std::move(polled);
}

// Without a runtime the version does not matter and is not awaited. A failed runtime lookup is
// passed on, while a failed version lookup leaves the version empty for jsRuntimeForYtdlp to
// judge.
QCoro::Task<std::optional<QString>> gateJsRuntime(QCoro::Task<std::optional<QString>> runtime,
                                                  QCoro::Task<std::optional<QString>> ytdlpVersion)
{
    std::optional<QString> path = co_await std::move(runtime);
    if (!path)
        co_return path;
    std::optional<QString> version;
    try {
        version = co_await std::move(ytdlpVersion);
    } catch (...) {
        // An unknown version is taken for one that refuses the option.
    }
    co_return jsRuntimeForYtdlp(std::move(path), version);
}

} // namespace

const ProviderFamily<AsyncValue<bool>, BinaryType> binaryAvailableProvider(
    QStringLiteral("binaryAvailableProvider"), [](ProviderRef& ref, BinaryType type) {
        return askManager<bool>(ref, [type](BinaryManager& manager) { return manager.isAvailable(type); });
    });

const ProviderFamily<AsyncValue<std::optional<QString>>, BinaryType> binaryPathProvider(
    QStringLiteral("binaryPathProvider"), [](ProviderRef& ref, BinaryType type) {
        return askManager<std::optional<QString>>(
            ref, [type](BinaryManager& manager) { return manager.getBinaryPath(type); });
    });

const ProviderFamily<AsyncValue<std::optional<QString>>, BinaryType> binaryVersionProvider(
    QStringLiteral("binaryVersionProvider"), [](ProviderRef& ref, BinaryType type) {
        return askManager<std::optional<QString>>(ref,
                                                  [type](BinaryManager& manager) { return manager.getVersion(type); });
    });

const Provider<AsyncValue<QList<BinaryType>>> missingBinariesProvider(
    QStringLiteral("missingBinariesProvider"), [](ProviderRef& ref) {
        return askManager<QList<BinaryType>>(ref, [](BinaryManager& manager) { return manager.getMissingBinaries(); });
    });

const Provider<AsyncValue<bool>> allBinariesAvailableProvider(
    QStringLiteral("allBinariesAvailableProvider"), [](ProviderRef& ref) {
        return askManager<bool>(ref, [](BinaryManager& manager) { return manager.allBinariesAvailable(); });
    });

QCoro::Task<std::optional<QString>> awaitBinaryPath(ProviderRef& ref)
{
    // Everything that needs the reference is taken now: it is only valid
    // while the calling provider is being built.
    auto known = ref.watch(binaryPathProvider(BinaryType::ytDlp)).future();
    QPointer<BinaryManager> manager(&ref.read(binaryManagerProvider));
    const ToolsEnvironment& environment = ref.read(toolsEnvironmentProvider);
    // Shared by the dispose callback and the polling task, so the flag stays valid whichever of
    // them ends last.
    auto cancelled = std::make_shared<bool>(false);
    ref.onDispose([cancelled] { *cancelled = true; });
    return waitForPath(std::move(known), manager, environment.timers, environment.clock, cancelled);
}

QCoro::Task<std::optional<QString>> awaitJsRuntimeForYtdlp(ProviderRef& ref)
{
    // Both values are watched before any wait, so the caller depends on the version even when the
    // deno path turns out to be none.
    auto runtime = ref.watch(binaryPathProvider(BinaryType::deno)).future();
    auto version = ref.watch(binaryVersionProvider(BinaryType::ytDlp)).future();
    return gateJsRuntime(std::move(runtime), std::move(version));
}

// Asks the manager through the two-argument overload, not the cached version provider, and only
// reads, so the caller gains no dependency.
QCoro::Task<std::optional<QString>> installedYtdlpVersion(ProviderRef& ref)
{
    auto& manager = ref.read(binaryManagerProvider);
    return installedYtdlpVersion(manager, ref.read(toolsEnvironmentProvider).timers);
}

// The two combined values query the manager themselves and do not follow from the per-tool ones,
// so they are dropped too: 2 + 4 * 3 = 14 calls.
void refreshBinaryAvailability(const std::function<void(const ProviderBase&)>& invalidate)
{
    invalidate(allBinariesAvailableProvider);
    invalidate(missingBinariesProvider);
    for (BinaryType type : refreshOrder()) {
        invalidate(binaryAvailableProvider(type));
        invalidate(binaryPathProvider(type));
        invalidate(binaryVersionProvider(type));
    }
}

namespace {

class ContainerToolFactsRefresh final : public ToolFactsRefresh {
public:
    explicit ContainerToolFactsRefresh(ProviderInvalidator invalidate)
        : m_invalidate(invalidate)
    {
    }
    void refresh() override { refreshBinaryAvailability(m_invalidate); }

private:
    ProviderInvalidator m_invalidate;
};

} // namespace

const Provider<std::shared_ptr<ToolFactsRefresh>> toolFactsRefreshProvider(
    QStringLiteral("toolFactsRefreshProvider"), [](ProviderRef& ref) -> std::shared_ptr<ToolFactsRefresh> {
        // Built from the container because the object is used after this builder has returned,
        // when `ref` is no longer valid.
        return std::make_shared<ContainerToolFactsRefresh>(ProviderInvalidator(ref.container()));
    });

} // namespace korvel
