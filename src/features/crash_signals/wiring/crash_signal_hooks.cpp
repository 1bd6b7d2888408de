/*
 * Connects the downloads, playback and conversion state to the session marker and the crash
 * signals controller. One chain condenses the three sources into a SessionActivity and writes it
 * to the marker when it changes. The other needs a current session record and passes download rows
 * to an interruption tracker and to the card's pruning. Both chains run once right after
 * connecting, so the state present at startup counts too. The callbacks hold the controller weakly
 * and do nothing once it is gone.
 */
#include "features/crash_signals/wiring/crash_signal_hooks.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/providers/provider_container.h"
#include "core/services/diagnostics/crash_signals_controller.h"
#include "core/services/session/session_marker.h"
#include "features/conversion/data/conversion_queue_notifier.h"
#include "features/conversion/domain/conversion_providers.h"
#include "features/crash_signals/domain/session_activity_rules.h"
#include "features/crash_signals/domain/startup_interruption_tracker.h"
#include "features/crash_signals/wiring/crash_signals_providers.h"
#include "features/crash_signals/wiring/notifier_listed_downloads.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/playback_state/presentation/playback_surface_session.h"
#include "features/support/data/conversation_deleted_hooks.h"
#include "features/support/domain/support_providers.h"

#include <QPointer>
#include <QSet>

namespace korvel {

namespace {

// The controller's reactions to one downloads state.
void followDownloads(CrashSignalsController& controller, StartupInterruptionTracker& tracker,
                     const QList<DownloadStatusRow>& rows)
{
    // The tracker sees each set of rows first, even when there is no card and the pruning below is
    // skipped.
    tracker.observe(rows);
    const auto card = controller.visibleCard();
    if (!card || card->interruptedIds.isEmpty())
        return;
    // Two sets are handed over because a row can be absent from the failed ones for two reasons.
    // With rows 1 failed and 2 running, failed is {1} and all is {1, 2}; an id 3 is in neither, so
    // the controller can tell a download that moved on from one that isn't listed.
    QSet<qint64> failed;
    QSet<qint64> all;
    for (const DownloadStatusRow& row : rows) {
        all.insert(row.id);
        if (row.status == DownloadStatus::failed)
            failed.insert(row.id);
    }
    controller.pruneInterrupted(failed, all);
}

// Deleting the support conversation also removes the crash receipts.
void removeReceiptsWithConversation(ProviderContainer& container, QObject* view,
                                    std::weak_ptr<CrashSignalsController> controller)
{
    const std::shared_ptr<ConversationDeletedHooks> hooks = container.readShared(conversationDeletedHooksProvider);
    // The hook holds a weak pointer, so being registered doesn't keep the controller alive.
    const int id = hooks->add([controller]() -> QCoro::Task<> {
        if (const auto target = controller.lock())
            target->clearReceipts();
        co_return;
    });
    // The hook is taken out by its id when the view goes. The weak pointer covers the case where
    // the hook list is destroyed before the view.
    QObject::connect(view, &QObject::destroyed, [weakHooks = std::weak_ptr(hooks), id] {
        if (const auto target = weakHooks.lock())
            target->remove(id);
    });
}

} // namespace

void attachCrashSignalHooks(ProviderContainer& container, QObject* view, SessionMarker& marker,
                            std::shared_ptr<const Clock> clock)
{
    // Held as long as the view: the lambdas below read it through its pointer.
    const std::shared_ptr<DownloadStatusWatch> shared = container.readShared(downloadStatusWatchProvider);
    DownloadStatusWatch* watch = shared.get();
    QObject::connect(view, &QObject::destroyed, view, [shared] {});

    const auto surface = container.readShared(playbackSurfaceSessionProvider);
    const auto conversions = container.readShared(conversionQueueProvider);
    // Starts without a value, so the first call below differs from it and writes to the marker. It
    // is shared because each connection stores its own copy of the lambda, and all copies must
    // compare against the same last activity.
    auto activity = std::make_shared<std::optional<SessionActivity>>();
    // The marker is captured by reference, so it has to outlive the watch these connections are
    // bound to. The playback session and the queue are held weakly; once gone, they count as
    // inactive.
    const auto followActivity = [watch, weakSurface = std::weak_ptr(surface), weakQueue = std::weak_ptr(conversions),
                                 activity, &marker] {
        const auto session = weakSurface.lock();
        const auto queue = weakQueue.lock();
        const SessionActivity now = sessionActivityOf(watch->rows(), queue && queue->activeCount() > 0,
                                                      session && session->state().kind.has_value());
        // The sources report far more than changes of activity; the marker is written when the
        // combined value differs.
        if (*activity == now)
            return;
        *activity = now;
        marker.setActivity(now);
    };
    // The watch is the context object of all three connections, so they end with it and its raw
    // pointer isn't used afterwards.
    QObject::connect(watch, &DownloadStatusWatch::changed, watch, followActivity);
    QObject::connect(surface.get(), &StateNotifierBase::stateChanged, watch, followActivity);
    QObject::connect(conversions.get(), &StateNotifierBase::stateChanged, watch, followActivity);
    followActivity();

    // Without a current session record there is no start time for the tracker. The activity
    // connections above stay in place.
    if (!marker.current())
        return;
    std::shared_ptr<CrashSignalsController> controller;
    // A controller that can't be built is logged and leaves the crash signals unattached, rather
    // than stopping the caller.
    try {
        controller = container.readShared(crashSignalsControllerProvider);
    } catch (...) {
        appLogger().debug(QStringLiteral("Crash signal hooks not attached: ") + errorText(std::current_exception()));
        return;
    }
    const std::weak_ptr<CrashSignalsController> weak = controller;
    removeReceiptsWithConversation(container, view, weak);
    StartupInterruptionTracker::Callbacks callbacks;
    callbacks.onCompleted = [weak] {
        if (const auto target = weak.lock())
            target->recordCompletion();
    };
    callbacks.onNewDownloadSeen = [weak] {
        if (const auto target = weak.lock())
            target->onNewDownload();
    };
    callbacks.onRecoveryFailed = [weak](const QList<qint64>& ids) {
        if (const auto target = weak.lock())
            target->onRecoveryFailedRows(ids);
    };
    // The connection's lambda shares ownership of the tracker, so it lives on after this function
    // returns and keeps what it has observed from one change to the next.
    auto tracker = std::make_shared<StartupInterruptionTracker>(marker.current()->startedAt, std::move(clock),
                                                                std::move(callbacks));
    const auto follow = [watch, tracker, weak] {
        if (const auto target = weak.lock())
            followDownloads(*target, *tracker, watch->rows());
    };
    QObject::connect(watch, &DownloadStatusWatch::changed, watch, follow);
    // Rows already loaded would otherwise go unnoticed until the next change.
    follow();
}

} // namespace korvel
