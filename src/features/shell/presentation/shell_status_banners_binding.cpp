/*
 * Creates the shell's status banners over the provider container and keeps them current. Two
 * inputs drive them: the missing-tools provider, followed through its loading and its
 * invalidation, and the connectivity service, asked once and then listened to. The connectivity
 * answer sits in a shared optional that both paths write and the banners' source reads; it stays
 * empty until something is known. Failing providers leave the banners without that information
 * instead of stopping the shell.
 */
#include "features/shell/presentation/shell_status_banners_binding.h"

#include "core/binaries/binary_manager.h"
#include "core/binaries/tool_availability_providers.h"
#include "core/binaries/tool_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/network/connectivity_provider.h"
#include "core/network/connectivity_service.h"
#include "features/downloads/presentation/download_providers.h"

#include <QPointer>
#include <QTimer>

namespace korvel {

namespace {

// An empty list counts as no connection, as does one holding only `none`; a single other kind
// beside `none` is enough for true.
bool anyConnection(const QList<ConnectionKind>& connections)
{
    return std::any_of(connections.cbegin(), connections.cend(),
                       [](ConnectionKind kind) { return kind != ConnectionKind::none; });
}

// The parameters are taken by value because the coroutine outlives the call that starts it. The
// banners are held weakly and tested after the await, as they may be gone by then.
QCoro::Task<> learnConnectivity(std::shared_ptr<ConnectivityService> connectivity,
                                std::shared_ptr<std::optional<bool>> online, QPointer<ShellStatusBanners> banners)
{
    try {
        auto asking = connectivity->checkConnectivity();
        const QList<ConnectionKind> connections = co_await std::move(asking);
        *online = anyConnection(connections);
    } catch (...) {
        // Unknown connectivity shows no offline banner.
    }
    if (banners)
        banners->refresh();
}

// Refreshes the banners once the tool facts being read now have settled, and
// again whenever they are dropped and read anew.
void followToolFacts(const CurrentValue<AsyncValue<QList<BinaryType>>>& missingTools,
                     QPointer<ShellStatusBanners> banners)
{
    if (!banners)
        return;
    try {
        const std::shared_ptr<AsyncValue<QList<BinaryType>>> missing = missingTools();
        // Only a value still loading needs the signal; one already settled is covered by the
        // refresh at the end.
        if (missing->isLoading())
            QObject::connect(&missing->settled(), &FlightSignal::done, banners, [banners] { banners->refresh(); });
    } catch (...) {
        // Without a tool manager there is nothing to tell.
    }
    banners->refresh();
}

} // namespace

std::unique_ptr<ShellStatusBanners> bindShellStatusBanners(ProviderContainer& container,
                                                           std::shared_ptr<const SnackBarHost> snackBars)
{
    // Shared, because the source, the signal handler and the first check use it after this
    // function has returned.
    auto online = std::make_shared<std::optional<bool>>();
    ShellStatusBanners::Sources sources;
    const CurrentValue missing(container, missingBinariesProvider);
    const CurrentValue tools(container, binaryManagerProvider);
    sources.missingTools = [missing]() -> std::optional<QList<BinaryType>> {
        // A provider that throws reads as not known yet, so no missing-tools banner appears.
        try {
            return missing()->value();
        } catch (...) {
            return std::nullopt;
        }
    };
    sources.online = [online] { return *online; };
    sources.downloadAllMissing = [tools](SetupProgressSink sink) {
        return tools()->downloadAllMissing(std::move(sink));
    };
    sources.clearOptionalSkipMarks = [tools](QList<BinaryType> skipped) {
        tools()->clearOptionalSkipMarks(std::move(skipped));
    };
    sources.refreshTools = container.read(toolFactsRefreshProvider);
    sources.snackBars = std::move(snackBars);
    auto banners = std::make_unique<ShellStatusBanners>(std::move(sources));
    const QPointer<ShellStatusBanners> weak(banners.get());

    followToolFacts(missing, weak);
    const int listening = missing.listen([missing, weak] {
        // Read again after the drop has finished, never inside it.
        QTimer::singleShot(0, weak, [missing, weak] { followToolFacts(missing, weak); });
    });
    // The container's listener isn't tied to the banners' life by itself, so it is removed when
    // they are destroyed.
    QObject::connect(banners.get(), &QObject::destroyed, [missing, listening] { missing.unlisten(listening); });

    try {
        const std::shared_ptr<ConnectivityService> connectivity = container.readShared(downloadConnectivityProvider);
        // Connected before the first check is started, so a change that arrives while the check is
        // running is not missed.
        QObject::connect(connectivity.get(), &ConnectivityService::connectivityChanged, banners.get(),
                         [online, weak](const QList<ConnectionKind>& connections) {
                             *online = anyConnection(connections);
                             if (weak)
                                 weak->refresh();
                         });
        detach(learnConnectivity(connectivity, online, weak), banners.get());
    } catch (...) {
        // No connectivity service: no offline banner.
    }
    return banners;
}

} // namespace korvel
