#pragma once

#include <QtGlobal>

namespace korvel {

// Where a newer request on a row (pause, cancel, delete) ends its recovery.
class RecoveryInvalidation {
public:
    virtual ~RecoveryInvalidation() = default;
    // Ends the row's recovery and its parked replay.
    virtual void invalidate(qint64 id) = 0;
};

} // namespace korvel
