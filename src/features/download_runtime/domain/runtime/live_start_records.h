#pragma once

#include <QCoroTask>
#include <QtGlobal>

namespace korvel {

// What the source executions keep of the live streams their downloads run:
// the start a follower is told of, and the return of a stream that had not
// begun to the live watch. A download that belongs to no execution's live
// item changes nothing.
class LiveStartRecords {
public:
    virtual ~LiveStartRecords() = default;

    // The download's live stream delivered its first bytes; answers whether
    // the start was newly recorded.
    virtual QCoro::Task<bool> markStarted(qint64 downloadId) = 0;
    // The download's live stream had not begun within the start-up grace;
    // answers whether its item went back to the live watch, which then
    // holds the row. When it did not, the run fails the row.
    virtual QCoro::Task<bool> requeueDeferred(qint64 downloadId) = 0;
};

} // namespace korvel
