#pragma once

#include "features/download_list/domain/download_list_item.h"
#include "features/download_list/presentation/download_command_target.h"
#include "features/download_list/presentation/download_commands.h"
#include "features/download_list/presentation/download_deletion_service.h"
#include "features/download_list/presentation/download_feedback.h"
#include "features/download_list/presentation/download_opener.h"
#include "features/download_list/domain/history/download_history_page.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// What one run of a group command has done so far.
struct GroupCommandTally {
    int accepted = 0;
    int refused = 0;
};

// The commands a grouped card runs on its members. A live group acts on the
// live downloads that belong to it; a group from the paged history carries
// one representative, so its member commands page through the history and
// handle one page before the next is read. A command that fails part-way
// (a refused call that throws, a page that cannot be read) is logged and
// reported with what it did so far: the user must not take it for done.
class GroupCommands final {
public:
    using MemberPageLoader = std::function<QCoro::Task<DownloadHistoryMemberPage>(
        DownloadHistoryEntry entry, std::optional<DownloadHistoryMemberCursor> cursor)>;
    struct Deps {
        std::shared_ptr<DownloadCommandTarget> target;
        // The history repository's member pages (at most 200 downloads each).
        MemberPageLoader loadMemberPage;
        DownloadFeedback feedback;
        // Delete, copy and reveal go through the list's shared commands.
        std::shared_ptr<DownloadDeletionService> deletion;
        std::shared_ptr<DownloadCommands> commands;
        std::shared_ptr<DownloadOpener> opener;
    };
    using View = QPointer<QObject>;
    // The grouped image card reports every retry; the grid card only refusals.
    enum class RetryReport { outcome, refusalsOnly };

    // A missing target throws std::invalid_argument naming it.
    explicit GroupCommands(Deps deps);

    QCoro::Task<> pauseActive(View view, GroupedItem group);
    QCoro::Task<> resumePaused(View view, GroupedItem group);
    QCoro::Task<> startPending(View view, GroupedItem group);
    QCoro::Task<> retryFailed(View view, GroupedItem group, RetryReport report);
    // Ends the group's active playlist session, then cancels its cancellable
    // live members; warns when some refused.
    QCoro::Task<> cancelGroup(View view, GroupedItem group);
    // Cancels the group's cancellable members, with no session to end.
    QCoro::Task<> cancelMembers(View view, GroupedItem group);
    // Confirms and deletes the live members; hands the accepted ids on.
    QCoro::Task<> deleteAll(View view, GroupedItem group, DownloadDeletionService::Accepted onAccepted = {});
    // The group's link, from its first download.
    void copyUrl(const View& view, const GroupedItem& group) const;
    // Reveals the first download's file; refuses a path outside its folder.
    QCoro::Task<> openFolder(View view, GroupedItem group);

    // The live members of the group, or its own downloads when none is live.
    QList<DownloadEntity> actionDownloads(const GroupedItem& group) const;

    using Tally = std::shared_ptr<GroupCommandTally>;
    // One member command's work on one list of downloads.
    using Step = std::function<QCoro::Task<>(std::shared_ptr<DownloadCommandTarget>, Tally, QList<DownloadEntity>)>;

private:
    using Visitor = std::function<QCoro::Task<>(QList<DownloadEntity>)>;
    using Work = std::function<QCoro::Task<>()>;
    QCoro::Task<> visitActionPages(GroupedItem group, Visitor visitor);
    Work overMembers(GroupedItem group, Step step, Tally tally);
    QList<qint64> cancellableIds(const GroupedItem& group) const;
    QCoro::Task<> cancelIds(View view, QList<qint64> ids);
    static Work cancelWork(std::shared_ptr<DownloadCommandTarget> target, Tally tally, QList<qint64> ids);
    // Runs the work; answers false after logging and reporting a failure.
    QCoro::Task<bool> runGuarded(View view, Work work, Tally tally);
    QCoro::Task<> reportRetry(View view, QCoro::Task<bool> run, Tally tally, RetryReport report);
    void warnIfRefused(const View& view, const GroupCommandTally& tally) const;

    Deps m_deps;
};

} // namespace korvel
