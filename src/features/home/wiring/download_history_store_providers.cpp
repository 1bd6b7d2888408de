/*
 * Builds the download history's repository and controller and connects the controller to what
 * decides its contents. Pages are fetched through callbacks into the repository, while filter
 * changes, watch progress, repository revisions and batch selection are pushed in through Qt
 * connections. The query and the selection state are each pushed once by hand before their signals
 * are connected, so the controller starts from current values.
 */
#include "features/home/wiring/download_history_store_providers.h"

#include "core/database/database_provider.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/home/data/download_history_repository.h"
#include "features/home/presentation/batch_selection_notifier.h"
#include "features/home/presentation/download_history_source.h"
#include "features/home/presentation/history/download_history_controller.h"
#include "features/home/wiring/home_list_state_providers.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "features/playback_state/wiring/watch_progress_provider.h"

namespace korvel {

const Provider<DownloadHistoryRepository> downloadHistoryRepositoryProvider(
    QStringLiteral("downloadHistoryRepositoryProvider"), [](ProviderRef& ref) {
        return std::make_shared<DownloadHistoryRepository>(ref.watchShared(databaseProvider),
                                                           ref.watchShared(timerSourceProvider));
    });

// Hands out the same repository instance under its narrower interface; the explicit return type
// makes the lambda convert the pointer.
const Provider<DownloadHistoryMemberPages>
    downloadHistoryMemberPagesProvider(QStringLiteral("downloadHistoryMemberPagesProvider"),
                                       [](ProviderRef& ref) -> std::shared_ptr<DownloadHistoryMemberPages> {
                                           return ref.watchShared(downloadHistoryRepositoryProvider);
                                       });

const Provider<DownloadHistoryController> downloadHistoryControllerProvider(
    QStringLiteral("downloadHistoryControllerProvider"), [](ProviderRef& ref) {
        const std::shared_ptr<DownloadHistoryRepository> repository =
            ref.watchShared(downloadHistoryRepositoryProvider);
        // The loading callbacks don't keep the repository alive. Once it is gone, a load fails
        // with an exception carried by its task.
        const std::weak_ptr<DownloadHistoryRepository> weak = repository;
        auto controller = std::make_shared<DownloadHistoryController>(
            [weak](DownloadHistoryQuery query, bool count) -> QCoro::Task<DownloadHistoryPage> {
                const auto repo = weak.lock();
                if (!repo)
                    throw std::runtime_error("download history closed");
                // The closure's weak pointer is read before the first suspension; from there repo,
                // a local in the coroutine frame, keeps the repository alive until the load ends.
                auto task = repo->loadPage(std::move(query), count);
                co_return co_await std::move(task);
            },
            [weak](QList<DownloadHistoryEntry> entries) -> QCoro::Task<DownloadHistoryLifecyclePatch> {
                const auto repo = weak.lock();
                if (!repo)
                    throw std::runtime_error("download history closed");
                auto task = repo->refreshVisibleEntries(std::move(entries));
                co_return co_await std::move(task);
            },
            ref.watchShared(timerSourceProvider));
        // The connections below capture this raw pointer, because a captured shared_ptr would let
        // the controller keep itself alive. It is also their context object, so Qt drops them when
        // the controller is destroyed.
        DownloadHistoryController* raw = controller.get();

        const std::shared_ptr<FilterNotifier> filter = ref.watchShared(filterProvider);
        const std::shared_ptr<Clock> clock = ref.watchShared(clockProvider);
        const std::shared_ptr<WatchProgressService> progress = ref.watchShared(watchProgressServiceProvider);
        // Rebuilds the whole query from current values at each push, including the clock, so a
        // later push uses the local time of that moment.
        const auto pushQuery = [raw, filter, clock, progress](bool hadPrevious) {
            raw->updateQuery(downloadHistoryQueryFor(filter->state(), progress->downloadIdsWithProgress(),
                                                     toLocalDateTime(clock->now())),
                             hadPrevious);
        };
        // The first query has no predecessor, hence false; each later push passes true.
        pushQuery(false);
        QObject::connect(filter.get(), &StateNotifierBase::stateChanged, raw,
                         [pushQuery] { pushQuery(true); });
        // Resume points narrow the page only under a watch filter.
        QObject::connect(progress.get(), &WatchProgressService::progressChanged, raw, [pushQuery, filter] {
            if (filter->state().watchFilter != WatchFilter::all)
                pushQuery(true);
        });

        // The first revision is the one the first page already carries.
        auto* watch = new DownloadHistoryRevisionWatch(repository, raw);
        QObject::connect(
            watch, &DownloadHistoryRevisionWatch::revision, raw,
            [raw, first = std::make_shared<bool>(true)](const DownloadHistoryRevision& revision) {
                // The flag sits behind a shared_ptr because the lambda's call operator is const.
                // The first call reads true, stores false and returns; the second reads false and
                // reaches handleRevision.
                if (std::exchange(*first, false))
                    return;
                raw->handleRevision(revision);
            });

        const std::shared_ptr<BatchSelectionNotifier> selection = ref.watchShared(batchSelectionProvider);
        const auto pushSelection = [raw, selection] {
            // The controller learns only whether something is selected, not what: one entry or
            // five both give true, so it needn't know the ids.
            raw->setInteractionContext(std::nullopt, !selection->state().isEmpty());
        };
        pushSelection();
        QObject::connect(selection.get(), &StateNotifierBase::stateChanged, raw, pushSelection);
        return controller;
    });

} // namespace korvel
