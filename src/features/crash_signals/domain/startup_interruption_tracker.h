#pragma once

#include "features/crash_signals/domain/download_status_rows.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace korvel {

// Watches the downloads of the first minutes after an unclean end: a download
// that was busy when the earlier run ended and fails within 300 s of this
// session's start counts as interrupted. Also tells of the first download of
// this session and of every completion.
class StartupInterruptionTracker final {
public:
    struct Callbacks {
        std::function<void(const QList<qint64>&)> onRecoveryFailed;
        std::function<void()> onCompleted;
        std::function<void()> onNewDownloadSeen;
    };

    StartupInterruptionTracker(Instant startedAt, std::shared_ptr<const Clock> clock, Callbacks callbacks);

    void observe(const QList<DownloadStatusRow>& downloads);

    static constexpr std::chrono::seconds window{300};

private:
    Instant m_startedAt;
    std::shared_ptr<const Clock> m_clock;
    Callbacks m_callbacks;
    // The status a download had when last observed; none when it is seen
    // for the first time.
    DownloadStatus* lastStatusOf(qint64 id);
    // Books the downloads seen for the first time by one observation.
    void book(std::vector<std::pair<qint64, DownloadStatus>> firstSeen);

    // A first list of at least this many downloads is booked whole.
    static constexpr size_t firstListMinimum = 64;

    QHash<qint64, DownloadStatus> m_recovering;
    // The status each download had when last observed; one in neither is
    // seen for the first time. A long history's first list sits in a
    // vector of ids sorted, a fraction of what a table of it costs to
    // build and hold, their statuses in a vector beside it in the same
    // order (no padding between an id and its status); downloads seen
    // after it go to the table.
    std::vector<qint64> m_firstIds;
    std::vector<DownloadStatus> m_firstStatuses;
    QHash<qint64, DownloadStatus> m_lastStatus;
    // The rows last observed: a row as it was there has nothing new to tell.
    QList<DownloadStatusRow> m_observed;
    bool m_newDownloadSeen = false;
};

} // namespace korvel
