#pragma once

#include "core/platform/clock.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <chrono>
#include <functional>
#include <memory>

namespace korvel {

class TimerSource;

// The one pace of writes to a download's progress columns (downloaded and
// total bytes, speed). Every writer of a row goes through the same
// throttle: the yt-dlp attempts, the direct transfer's poll and the
// completion, so the row takes at most one such write a second however
// many writers it has at once. The second runs from the end of a write, so
// a write that waited in the database's queue never brings the next closer.
// Held by shared_ptr: a write under way keeps it alive.
class ProgressWriteThrottle final : public std::enable_shared_from_this<ProgressWriteThrottle> {
public:
    static constexpr std::chrono::milliseconds kInterval{1000};
    // How often a final write looks whether a write under way has ended.
    static constexpr std::chrono::milliseconds kInFlightLook{50};

    using Write = std::function<QCoro::Task<>()>;

    ProgressWriteThrottle(std::shared_ptr<const Clock> clock, std::shared_ptr<TimerSource> timers);

    // A sample: written now when the row's second has passed and no write
    // of it is under way, else dropped. Answers whether it was written.
    QCoro::Task<bool> writeIfDue(qint64 downloadId, Write write);
    // The final count of a completion, which must land and is written
    // whatever the row's second (the last samples of a transfer always are):
    // waits only for a write of the row under way, then writes, and the
    // row's next second runs from its end.
    QCoro::Task<> writeFinal(qint64 downloadId, Write write);

private:
    bool isDue(qint64 downloadId) const;
    QCoro::Task<> writeNow(qint64 downloadId, Write write);

    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<TimerSource> m_timers;
    QHash<qint64, Instant> m_lastWriteEnd;
    QSet<qint64> m_writing;
};

} // namespace korvel
