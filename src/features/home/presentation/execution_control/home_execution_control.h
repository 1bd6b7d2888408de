#pragma once

#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/download_status.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/download_list/presentation/download_feedback.h"
#include "features/home/presentation/execution_control/failed_items_retry.h"
#include "features/home/presentation/execution_control/implied_item_states.h"
#include "features/library/domain/library_destination_choice.h"
#include "features/playlists/domain/playlist_execution_item.h"
#include "features/playlists/domain/playlist_execution_retry_batch.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <memory>
#include <optional>

namespace korvel {

class DeletionHistoryRefresh;
class DownloadsNotifier;
class ExecutionDestinationDialog;
class ExecutionNotifications;
class HeroFormatChoice;
class HomeLibraryServices;
class HomeShownView;
class PendingHeroChoices;
class PlaylistExecutionControls;
class PlaylistExecutionStarter;
class SourceExecutionControls;
struct DownloadEntity;

// The home screen's control of durable executions: pause, resume, cancel,
// removal and the retries the user asks for from an execution's row, panel
// or detail dialog, a new destination for one whose library folder could
// not be made, and the items kept in step with their downloads. Downloads
// that refuse a control are counted, kept on the execution and reported.
// Whatever sets an execution going again hands it to the runner.
class HomeExecutionControl final : public FailedItemsRetry, public std::enable_shared_from_this<HomeExecutionControl> {
public:
    using View = QPointer<QObject>;
    using ItemState = PlaylistExecutionItemState;
    // Every port is required: a missing one throws std::invalid_argument naming it.
    struct Deps {
        std::shared_ptr<PlaylistExecutionControls> executions;
        std::shared_ptr<SourceExecutionControls> sources;
        std::shared_ptr<DownloadsNotifier> downloads;
        std::shared_ptr<PendingHeroChoices> heroChoices;
        // Sets the execution going; the runner waits for its own work.
        std::shared_ptr<PlaylistExecutionStarter> runner;
        // The choice sheet of an execution that waits for the user's format.
        std::shared_ptr<HeroFormatChoice> formatChoice;
        // Shows the execution notifications waiting in the outbox.
        std::shared_ptr<ExecutionNotifications> notifications;
        std::shared_ptr<HomeShownView> view;
        DownloadFeedback feedback;
        // The brand files downloads into a library whose root must be
        // confirmed; `library` is then bound.
        bool requiresLibraryRoot = false;
        std::shared_ptr<HomeLibraryServices> library;
        // The library destination dialog without the computer folder
        // choice, for a new destination of the library folder.
        std::shared_ptr<ExecutionDestinationDialog> destinationDialog;
        std::shared_ptr<DeletionHistoryRefresh> history;
        RuntimeLog log;
    };

    explicit HomeExecutionControl(Deps deps);
    ~HomeExecutionControl() override;

    QCoro::Task<> pausePlaylistExecution(QString executionId);
    QCoro::Task<> resumePlaylistExecution(QString executionId);
    // The home screen asks for confirmation before.
    QCoro::Task<> cancelPlaylistExecution(QString executionId);
    QCoro::Task<> removePlaylistExecution(QString executionId, bool deleteFiles);
    QCoro::Task<> retryPlaylistExecutionForCurrentState(QString executionId);
    QCoro::Task<> retryPlaylistExecution(QString executionId);
    QCoro::Task<> retryPlaylistExecutionCancelledItems(QString executionId);
    QCoro::Task<> retryPlaylistExecutionFailedItems(QString executionId) override;
    QCoro::Task<> retryPlaylistExecutionItem(QString executionId, QString videoId);
    QCoro::Task<> changePlaylistExecutionDestination(QString executionId);
    QCoro::Task<> reconcilePlaylistExecutions(DownloadRecords downloads);

    static ItemState playlistExecutionItemStateForDownloadStatus(DownloadStatus status, bool recoveryPending);

    // Reconciles now and after every change of the downloads list, one
    // pass at a time with the latest list, until disposed.
    void followDownloads();
    // Nothing is set going, reconciled or shown any more.
    void dispose();

private:
    struct Preflight {
        std::optional<QSet<ItemState>> retryStates;
        std::optional<QSet<QString>> videoIds;
    };
    QCoro::Task<bool> isPausedAndUnfinished(QString executionId);
    QCoro::Task<bool> cancelCounted(qint64 downloadId);
    QCoro::Task<> retryItemsInStates(QString executionId, QSet<ItemState> states);
    QCoro::Task<bool> resumeLinkedMeanwhile(QString executionId, QList<qint64> kept, qint64 succeeded);
    QCoro::Task<> dispatchPlaylistExecutionRetry(QString executionId, PlaylistExecutionRetryBatch batch);
    QCoro::Task<bool> preflightExecutionLibraryRoot(QString executionId, Preflight filters);
    QCoro::Task<bool> anItemNeedsLibraryRoot(QString executionId, Preflight filters);
    QCoro::Task<QString> destinationFolderFor(LibraryDestinationChoice choice, QString root);
    QCoro::Task<> changeDestinationOrThrow(QString executionId);
    QCoro::Task<> drainReconciliation();
    void onDownloadsChanged();
    void reportPlaylistControlRefusals(qint64 succeeded, qint64 failed) const;
    void run(const QString& executionId) const;
    bool mounted() const;
    View view() const;
    void log(LogLevel level, const QString& line) const;

    Deps m_deps;
    // Ends at dispose; the reconciliation follows it after every wait.
    LifetimeScope m_disposal;
    QMetaObject::Connection m_downloadsChanged;
    bool m_reconciling = false;
    bool m_reconcileAgain = false;
    std::optional<DownloadRecords> m_reconciledList;
    // What the lists reconciled imply, kept in step from one to the next.
    ImpliedItemStates m_implied;
};

} // namespace korvel
