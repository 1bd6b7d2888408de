#pragma once

#include "features/support/domain/support_local_records.h"

#include <QCoroTask>
#include <optional>

namespace korvel {

// Where the facts of each failed download or extraction are kept for the
// support side; the task completes once they are stored.
class FailureFactsRecorder {
public:
    virtual ~FailureFactsRecorder() = default;
    virtual QCoro::Task<> recordFailure(FailureFacts facts) = 0;
};

// What a failure's facts take from the moment it happened.
class FailureFactsContext {
public:
    virtual ~FailureFactsContext() = default;
    // An application proxy, a proxy variable or a system proxy is in force.
    virtual bool proxyInUseNow() const = 0;
    // The installed yt-dlp version; none when unknown or not answered within 5 s.
    virtual QCoro::Task<std::optional<QString>> installedEngine() = 0;
};

} // namespace korvel
