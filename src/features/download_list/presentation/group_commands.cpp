/*
 * Runs member commands over a group's downloads and reports how they went. A command builds a
 * Step, overMembers wraps it with visitActionPages into deferred work, and runGuarded executes
 * that work and turns an exception into a log entry and a warning. One shared tally links them:
 * steps count into it, and the reporting reads it afterwards. Cancelling works from a list of ids
 * fixed beforehand instead of pages. The tasks use the commands object itself, which must
 * therefore outlive them.
 */
#include "features/download_list/presentation/group_commands.h"

#include "core/utils/required_port.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "features/download_list/domain/download_list_helpers.h"

namespace korvel {

namespace {

using Tally = GroupCommands::Tally;

void count(GroupCommandTally& tally, bool accepted) {
    (accepted ? tally.accepted : tally.refused) += 1;
}

// The members a command acts on, and the call it makes for each.
using Pick = bool (*)(const DownloadEntity&);
using Call = QCoro::Task<bool> (*)(DownloadCommandTarget&, qint64);

// Calls the command for each picked member, one after the other, in list order.
QCoro::Task<> walkMembers(std::shared_ptr<DownloadCommandTarget> target, Tally tally, QList<DownloadEntity> page,
                          Pick pick, Call call) {
    // Members the pick rejects are not counted. An exception ends the walk: earlier members stay
    // counted, the one that threw is in neither counter and later ones are not called.
    for (const DownloadEntity& d : page) {
        if (!pick(d))
            continue;
        auto task = call(*target, d.id);
        const bool done = co_await std::move(task);
        count(*tally, done);
    }
}

GroupCommands::Step memberStep(Pick pick, Call call) {
    return [pick, call](std::shared_ptr<DownloadCommandTarget> target, Tally tally, QList<DownloadEntity> page) {
        return walkMembers(std::move(target), std::move(tally), std::move(page), pick, call);
    };
}

// A one-shot browser post is passed over even while downloading, so a group pause neither stops it
// nor counts it as refused.
bool pausable(const DownloadEntity& d) {
    return d.status == DownloadStatus::downloading && !d.isOneShotBrowserPost();
}
bool paused(const DownloadEntity& d) { return d.status == DownloadStatus::paused; }
bool waiting(const DownloadEntity& d) {
    return d.status == DownloadStatus::pending || d.status == DownloadStatus::queued;
}
QCoro::Task<bool> pauseCall(DownloadCommandTarget& target, qint64 id) { return target.pauseDownload(id); }
QCoro::Task<bool> resumeCall(DownloadCommandTarget& target, qint64 id) { return target.resumeDownload(id); }
// Starting has no outcome of its own to report; it counts as done.
QCoro::Task<bool> startCall(DownloadCommandTarget& target, qint64 id) {
    auto task = target.startNow(id);
    co_await std::move(task);
    co_return true;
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
    // One call covers the page, and its answer is matched against the ids asked for. With 4, 7 and
    // 9 sent and 4 and 9 returned, accepted grows by 2 and refused by 1.
    auto task = target->bulkRetryAcceptedIds(ids);
    const QSet<qint64> accepted = co_await std::move(task);
    for (const qint64 id : ids)
        count(*tally, accepted.contains(id));
}

QCoro::Task<> cancelEach(std::shared_ptr<DownloadCommandTarget> target, Tally tally, QList<qint64> ids) {
    for (const qint64 id : ids) {
        auto task = target->cancelDownload(id);
        const bool cancelled = co_await std::move(task);
        count(*tally, cancelled);
    }
}

// The bool can be dropped because runGuarded has already logged and shown a failure.
QCoro::Task<> discardOutcome(QCoro::Task<bool> run) {
    co_await std::move(run);
}

} // namespace

GroupCommands::GroupCommands(Deps deps)
    : m_deps(std::move(deps)) {
    requiredPort(m_deps.target, "GroupCommands", "DownloadCommandTarget");
}

// Looks at the target's downloads as they are at this call, so two calls around a state change can
// differ.
QList<DownloadEntity> GroupCommands::actionDownloads(const GroupedItem& group) const {
    return DownloadListHelpers::resolveGroupedActionDownloads(group, m_deps.target->state().downloads);
}

QCoro::Task<> GroupCommands::visitActionPages(GroupedItem group, Visitor visitor) {
    // A live group is visited once, even when its list is empty; the steps then find nothing to
    // do.
    if (!group.historyEntry) {
        auto task = visitor(actionDownloads(group));
        co_await std::move(task);
        co_return;
    }
    std::optional<DownloadHistoryMemberCursor> cursor;
    while (true) {
        auto loading = m_deps.loadMemberPage(*group.historyEntry, cursor);
        DownloadHistoryMemberPage page = co_await std::move(loading);
        // Only the downloads are moved out; hasMore and nextCursor are still read from the page
        // below.
        auto visiting = visitor(std::move(page.downloads));
        co_await std::move(visiting);
        // Both conditions are needed: a page claiming more without giving a cursor would set the
        // cursor back to empty and repeat the first request without end.
        if (!page.hasMore || !page.nextCursor)
            co_return;
        cursor = page.nextCursor;
    }
}

QCoro::Task<bool> GroupCommands::runGuarded(View view, Work work, Tally tally) {
    std::optional<LogError> failure;
    try {
        auto task = work();
        co_await std::move(task);
    } catch (const std::exception& error) {
        failure.emplace(error);
    } catch (...) {
        failure.emplace(QStringLiteral("unknown error"));
    }
    if (!failure)
        co_return true;
    appLogger().error(QStringLiteral("Group command failed"), failure);
    // Shows the counts reached before the exception: with three accepted, one refused and the
    // fifth call throwing, the warning carries 3 and 1.
    m_deps.feedback.show(view, AppSnackBar::Warning,
                         DownloadFeedback::partialFailure(tally->accepted, tally->refused));
    co_return false;
}

GroupCommands::Work GroupCommands::overMembers(GroupedItem group, Step step, Tally tally) {
    // Nothing runs until runGuarded calls the returned work. The tally is the caller's own object,
    // so the counts survive an exception in the step.
    return [this, group = std::move(group), step = std::move(step), target = m_deps.target, tally = std::move(tally)] {
        return visitActionPages(group, [step, target, tally](QList<DownloadEntity> page) {
            return step(target, tally, std::move(page));
        });
    };
}

// Refusals are counted, but no message follows for them alone: they appear only in the warning for
// a run that threw. Resuming and starting behave alike.
QCoro::Task<> GroupCommands::pauseActive(View view, GroupedItem group) {
    const auto tally = std::make_shared<GroupCommandTally>();
    return discardOutcome(
        runGuarded(std::move(view), overMembers(std::move(group), memberStep(&pausable, &pauseCall), tally), tally));
}

QCoro::Task<> GroupCommands::resumePaused(View view, GroupedItem group) {
    const auto tally = std::make_shared<GroupCommandTally>();
    return discardOutcome(
        runGuarded(std::move(view), overMembers(std::move(group), memberStep(&paused, &resumeCall), tally), tally));
}

QCoro::Task<> GroupCommands::startPending(View view, GroupedItem group) {
    const auto tally = std::make_shared<GroupCommandTally>();
    return discardOutcome(
        runGuarded(std::move(view), overMembers(std::move(group), memberStep(&waiting, &startCall), tally), tally));
}

QCoro::Task<> GroupCommands::retryFailed(View view, GroupedItem group, RetryReport report) {
    const auto tally = std::make_shared<GroupCommandTally>();
    return reportRetry(view, runGuarded(view, overMembers(std::move(group), Step(&retryPage), tally), tally), tally,
                       report);
}

QCoro::Task<> GroupCommands::reportRetry(View view, QCoro::Task<bool> run, Tally tally, RetryReport report) {
    // A run that failed was already reported by runGuarded, so a second message is avoided.
    const bool completed = co_await std::move(run);
    if (!completed)
        co_return;
    // With three accepted and one refused both modes warn; with none refused, refusalsOnly stays
    // silent and outcome goes on to the success message.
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
        return []() -> QCoro::Task<> { co_return; }();
    // The cancellable members are taken before the session ends.
    const QList<qint64> ids = cancellableIds(group);
    m_deps.target->endPlaylistSession(group.session->id);
    return cancelIds(std::move(view), ids);
}

QCoro::Task<> GroupCommands::cancelMembers(View view, GroupedItem group) {
    return cancelIds(std::move(view), cancellableIds(group));
}

// The canCancel test is made here once, before the first cancel call; a member that finishes in
// the meantime is still asked to cancel.
QList<qint64> GroupCommands::cancellableIds(const GroupedItem& group) const {
    QList<qint64> ids;
    for (const DownloadEntity& d : actionDownloads(group)) {
        if (d.canCancel())
            ids.append(d.id);
    }
    return ids;
}

QCoro::Task<> GroupCommands::cancelIds(View view, QList<qint64> ids) {
    const auto tally = std::make_shared<GroupCommandTally>();
    auto run = runGuarded(view, cancelWork(m_deps.target, tally, std::move(ids)), tally);
    const bool completed = co_await std::move(run);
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

QCoro::Task<> GroupCommands::deleteAll(View view, GroupedItem group, DownloadDeletionService::Accepted onAccepted) {
    // This path has no runGuarded around it, so an exception from the deletion service goes on to
    // the caller.
    auto deleting = m_deps.deletion->deleteMany(std::move(view), actionDownloads(group), std::move(onAccepted));
    co_await std::move(deleting);
}

void GroupCommands::copyUrl(const View& view, const GroupedItem& group) const {
    if (const DownloadEntity* first = group.first())
        m_deps.commands->copyUrl(view, *first);
}

QCoro::Task<> GroupCommands::openFolder(View view, GroupedItem group) {
    // Points into the coroutine's own copy of the group, so it stays valid across the await. With
    // no first download the command ends quietly.
    const DownloadEntity* first = group.first();
    if (!first)
        co_return;
    auto revealing = m_deps.opener->openFileLocation(std::move(view), *first);
    co_await std::move(revealing);
}

} // namespace korvel
