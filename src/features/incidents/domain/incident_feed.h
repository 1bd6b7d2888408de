#pragma once

#include "core/network/support_records.h"
#include "core/providers/state_notifier.h"

#include <QCoroTask>

namespace korvel {

// The maker's incident feed as the screens read it, kept current on request.
class IncidentFeed : public StateNotifierBase {
public:
    using StateNotifierBase::StateNotifierBase;

    virtual const IncidentFeedDto& state() const = 0;
    // Completes when the feed is current; a forced call skips the wait
    // between unforced fetches.
    virtual QCoro::Task<> refresh(bool force = false) = 0;
};

} // namespace korvel
