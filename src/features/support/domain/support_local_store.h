#pragma once

#include "core/platform/clock.h"
#include "core/providers/state_notifier.h"
#include "features/support/domain/failure_facts_recorder.h"
#include "features/support/domain/support_local_state.h"

#include <QCoroTask>
#include <QMap>
#include <optional>

namespace korvel {

// The support side's state on this device as the screens read and change
// it; each change is published before the call returns, and the returned
// task completes once it is stored.
class SupportLocalStore : public StateNotifier<SupportLocalState>, public FailureFactsRecorder {
public:
    using StateNotifier::StateNotifier;

    // Does nothing when a line with `id` exists. Without an id the line gets
    // a fresh one; without a time, now.
    virtual QCoro::Task<> addLine(LocalLineKind kind, QMap<QString, QString> args = {},
                                  std::optional<Instant> at = std::nullopt, QString id = {}) = 0;
    virtual QCoro::Task<> setFlag(TellMeFlag flag) = 0;
    // The user said their failure differs from the known incident.
    virtual QCoro::Task<> markMineDifferent(QString failureId) = 0;
    // A message reached the support team; writes nothing when already known.
    virtual QCoro::Task<> markHasConversation() = 0;
};

} // namespace korvel
