#include "features/download_list/presentation/group_commands.h"

#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "features/download_list/domain/download_list_helpers.h"

namespace korvel {

namespace {

using Tally = GroupCommands::Tally;

void count(GroupCommandTally& tally, bool accepted) {
    (accepted ? tally.accepted : tally.refused) += 1;
}

QCoro::Task<> pauseEach(std::shared_ptr<DownloadCommandTarget> target, Tally tally,
                        QList<DownloadEntity> page) {
    for (const DownloadEntity& d : page) {
        if (d.status != DownloadStatus::downloading || d.isOneShotBrowserPost())
            continue;
        auto task = target->pauseDownload(d.id);
        const bool paused = co_await task;
        count(*tally, paused);
    }
}

QCoro::Task<> resumeEach(std::shared_ptr<DownloadCommandTarget> target, Tally tally,
                         QList<DownloadEntity> page) {
    for (const DownloadEntity& d : page) {
        if (d.status != DownloadStatus::paused)
            continue;
        auto task = target->resumeDownload(d.id);
        const bool resumed = co_await task;
        count(*tally, resumed);
    }
}

QCoro::Task<> startEach(std::shared_ptr<DownloadCommandTarget> target, Tally tally,
                        QList<DownloadEntity> page) {
    for (const DownloadEntity& d : page) {
        if (d.status != DownloadStatus::pending && d.status != DownloadStatus::queued)
            continue;
        auto task = target->startNow(d.id);
        co_await task;
        // Starting has no outcome of its own to report; it counts as done.
        count(*tally, true);
    }
}

QCoro::Task<> retryPage(std::shared_ptr<DownloadCommandTarget> target, Tally tally,
                        QList<DownloadEntity> page) {
    QList<qint64> ids;
    for (const DownloadEntity& d : page) {
        if (d.status == DownloadStatus::failed)
            ids.append(d.id);
    }
    if (ids.isEmpty())
        co_return;
    auto task = target->bulkRetryAcceptedIds(ids);
    const QSet<qint64> accepted = co_await task;
    for (const qint64 id : ids)
        count(*tally, accepted.contains(id));
}

QCoro::Task<> cancelEach(std::shared_ptr<DownloadCommandTarget> target, Tally tally, QList<qint64> ids) {
    for (const qint64 id : ids) {
        auto task = target->cancelDownload(id);
        const bool cancelled = co_await task;
        count(*tally, cancelled);
    }
}

QCoro::Task<> discardOutcome(QCoro::Task<bool> run) {
    co_await run;
}

} // namespace

QList<DownloadEntity> GroupCommands::actionDownloads(const GroupedItem& group) const {
    return DownloadListHelpers::resolveGroupedActionDownloads(group, m_deps.target()->state().downloads);
}

QCoro::Task<> GroupCommands::visitActionPages(GroupedItem group, Visitor visitor) {
    if (!group.historyEntry) {
        auto task = visitor(actionDownloads(group));
        co_await task;
        co_return;
    }
    std::optional<DownloadHistoryMemberCursor> cursor;
    while (true) {
        auto loading = m_deps.loadMemberPage(*group.historyEntry, cursor);
        DownloadHistoryMemberPage page = co_await loading;
        auto visiting = visitor(std::move(page.downloads));
        co_await visiting;
        if (!page.hasMore || !page.nextCursor)
            co_return;
        cursor = page.nextCursor;
    }
}

QCoro::Task<bool> GroupCommands::runGuarded(View view, Work work, Tally tally) {
    std::optional<LogError> failure;
    try {
        auto task = work();
        co_await task;
    } catch (const std::exception& error) {
        failure.emplace(error);
    } catch (...) {
        failure.emplace(QStringLiteral("unknown error"));
    }
    if (!failure)
        co_return true;
    appLogger().error(QStringLiteral("Group command failed"), failure);
    m_deps.feedback.show(view, AppSnackBar::Warning,
                         DownloadFeedback::partialFailure(tally->accepted, tally->refused));
    co_return false;
}

GroupCommands::Work GroupCommands::overMembers(GroupedItem group, Step step, Tally tally) {
    return [this, group = std::move(group), step, target = m_deps.target(), tally = std::move(tally)] {
        return visitActionPages(group, [step, target, tally](QList<DownloadEntity> page) {
            return step(target, tally, std::move(page));
        });
    };
}

QCoro::Task<> GroupCommands::pauseActive(View view, GroupedItem group) {
    const auto tally = std::make_shared<GroupCommandTally>();
    return discardOutcome(
        runGuarded(std::move(view), overMembers(std::move(group), &pauseEach, tally), tally));
}

QCoro::Task<> GroupCommands::resumePaused(View view, GroupedItem group) {
    const auto tally = std::make_shared<GroupCommandTally>();
    return discardOutcome(
        runGuarded(std::move(view), overMembers(std::move(group), &resumeEach, tally), tally));
}

QCoro::Task<> GroupCommands::startPending(View view, GroupedItem group) {
    const auto tally = std::make_shared<GroupCommandTally>();
    return discardOutcome(
        runGuarded(std::move(view), overMembers(std::move(group), &startEach, tally), tally));
}

QCoro::Task<> GroupCommands::retryFailed(View view, GroupedItem group, RetryReport report) {
    const auto tally = std::make_shared<GroupCommandTally>();
    return reportRetry(view, runGuarded(view, overMembers(std::move(group), &retryPage, tally), tally), tally,
                       report);
}

QCoro::Task<> GroupCommands::reportRetry(View view, QCoro::Task<bool> run, Tally tally, RetryReport report) {
    const bool completed = co_await run;
    if (!completed)
        co_return;
    if (report == RetryReport::refusalsOnly || tally->refused > 0) {
        warnIfRefused(view, *tally);
        co_return;
    }
    m_deps.feedback.show(view, AppSnackBar::Success,
                         AppLocalizations::tr(QStringLiteral("batchOps.successRetry"), {},
                                              {{QStringLiteral("count"), QString::number(tally->accepted)}}));
}

QCoro::Task<> GroupCommands::cancelGroup(View view, GroupedItem group) {
    if (!group.session || !group.session->isActive)
        co_return;
    const auto target = m_deps.target();
    QList<qint64> ids;
    for (const DownloadEntity& d : actionDownloads(group)) {
        if (d.canCancel())
            ids.append(d.id);
    }
    target->endPlaylistSession(group.session->id);
    const auto tally = std::make_shared<GroupCommandTally>();
    auto run = runGuarded(view, cancelWork(target, tally, std::move(ids)), tally);
    const bool completed = co_await run;
    if (completed)
        warnIfRefused(view, *tally);
}

GroupCommands::Work GroupCommands::cancelWork(std::shared_ptr<DownloadCommandTarget> target, Tally tally,
                                              QList<qint64> ids) {
    return [target = std::move(target), tally = std::move(tally), ids = std::move(ids)] {
        return cancelEach(target, tally, ids);
    };
}

void GroupCommands::warnIfRefused(const View& view, const GroupCommandTally& tally) const {
    if (tally.refused > 0)
        m_deps.feedback.show(view, AppSnackBar::Warning,
                             DownloadFeedback::partialFailure(tally.accepted, tally.refused));
}

} // namespace korvel
