/*
 * Watches the downloads state and starts repairs for rows that have failed. Each new list is
 * compared with the previous one, the changed rows go to `failedDownloadRepairs`, and its
 * decisions are passed to the actions object. The first list seen serves only as the baseline, so
 * failures already in it start nothing at construction.
 */
#include "features/home/presentation/home_failed_download_repairs.h"

#include "core/utils/required_port.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/home/presentation/failed_download_repair_actions.h"
#include "features/home/domain/failed_download_repair.h"

#include <QTimer>

namespace korvel {

ChangedDownloadRows changedDownloadRows(const DownloadRecords& previous, const DownloadRecords& next) {
    // Rows are paired by position, which works only for lists of equal length; otherwise both are
    // returned whole. A, B, C becoming A, D, C yields just B and D.
    if (previous.size() != next.size())
        return {previous, next};
    ChangedDownloadRows changed;
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (next.record(i) == previous.record(i))
            continue;
        changed.previous.append(previous.record(i));
        changed.next.append(next.record(i));
    }
    return changed;
}

HomeFailedDownloadRepairs::HomeFailedDownloadRepairs(std::shared_ptr<DownloadsNotifier> downloads,
                                                     std::shared_ptr<FailedDownloadRepairActions> actions,
                                                     QObject* parent)
    : QObject(parent)
    , m_downloads(requiredPort(std::move(downloads), "HomeFailedDownloadRepairs", "downloads state"))
    , m_actions(requiredPort(std::move(actions), "HomeFailedDownloadRepairs", "repair actions")) {
    connect(m_downloads.get(), &DownloadsNotifier::stateChanged, this,
            &HomeFailedDownloadRepairs::onDownloadsChanged);
    // Records the baseline right away; otherwise the first real change would be taken for it and
    // its failures missed.
    onDownloadsChanged();
}

void HomeFailedDownloadRepairs::onDownloadsChanged() {
    const DownloadRecords& next = m_downloads->state().downloads;
    if (!m_seen) {
        m_seen = true;
        m_previous = next;
        return;
    }
    // A publish of the flags alone hands back the list as it was.
    if (next.isSharedWith(m_previous))
        return;
    // Only a row failed now can ask for a repair: a history without one is
    // not compared row by row.
    if (!m_downloads->state().statusCounts().any(DownloadStatus::failed)) {
        // The baseline still moves on, or a later failure would be compared with outdated rows.
        m_previous = next;
        return;
    }
    const ChangedDownloadRows changed = changedDownloadRows(m_previous, next);
    std::weak_ptr<DownloadsNotifier> downloads = m_downloads;
    const QList<FailedDownloadRepair> repairs = failedDownloadRepairs(
        changed.previous, changed.next,
        [downloads](qint64 id) {
            const auto notifier = downloads.lock();
            return notifier && notifier->hasPendingAutomaticFailureRecovery(id);
        },
        [actions = m_actions](qint64 id) { return actions->retriedAfterSignIn(id); });
    // Set before any action runs, so a state change caused by one is compared with this list and
    // does not find the same failures again.
    m_previous = next;
    for (const FailedDownloadRepair& repair : repairs) {
        // Independent of the action: a repair whose action is `none` can still ask for this check.
        if (repair.checkBlockedExtractor)
            m_actions->checkBlockedExtractor();
        if (repair.action == FailedDownloadRepair::Action::none)
            continue;
        // Runs from the event loop after the state notification has returned. With `this` as the
        // context, it is dropped if the object is destroyed first.
        QTimer::singleShot(0, this, [this, repair] {
            using Action = FailedDownloadRepair::Action;
            switch (repair.action) {
            case Action::updateExtractor:
                m_actions->updateExtractor();
                m_actions->showHint(repair.kind, false);
                break;
            case Action::signIn:
                m_actions->signIn(repair.url, repair.id, repair.freshSession);
                break;
            case Action::repairJsRuntime:
                // Falls through to show the hint as an error too, while `updateExtractor` shows
                // its hint as information.
                m_actions->repairJsRuntime();
                [[fallthrough]];
            case Action::showHint:
                m_actions->showHint(repair.kind, true);
                break;
            case Action::none:
                break;
            }
        });
    }
}

} // namespace korvel
