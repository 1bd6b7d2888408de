#pragma once

#include <QCoroTask>

namespace korvel {

// The answer to a user's start-now request.
enum class StartNowOutcome { accepted, waitingForSlot, refused };

// A user's start of a queued or pending row ahead of the queue order.
class StartNowRequests {
public:
    virtual ~StartNowRequests() = default;
    // A resume keeps its start request while an update holds the queue.
    virtual QCoro::Task<StartNowOutcome> start(qint64 id, bool retainWhileBlocked = false) = 0;
};

} // namespace korvel
