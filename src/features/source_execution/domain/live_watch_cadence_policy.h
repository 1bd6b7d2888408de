#pragma once

#include "features/source_execution/domain/live_probe_observation.h"
#include "features/source_execution/domain/source_live_probe_claim.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

namespace korvel {

// When a watched stream is probed again, admitted or given up. Pure: every
// observation kind has a decision.
// The probe counters of an item after one more probe.
struct LiveProbeCounters {
    qint64 consecutiveFailures = 0;
    qint64 unchangedProbes = 0;
};

class LiveWatchCadencePolicy final {
public:
    // A failure counts one more failure; a probe that neither failed nor saw
    // a new scheduled start counts one more unchanged probe.
    static LiveProbeCounters countersAfter(const SourceLiveProbeClaim& claim, const LiveProbeObservation& observation);
    // Both counts are the values after the current probe.
    static LiveWatchDecision decide(const std::optional<QDateTime>& archiveDeadlineAt, const QString& mediaId,
                                    qint64 consecutiveFailures, const QDateTime& now,
                                    const LiveProbeObservation& observation, qint64 unchangedProbeCount,
                                    const std::optional<QDateTime>& watchDeadlineAt);
    // The next probe of an item whose start is due now: 30 s plus its spread.
    static QDateTime startupGraceRetryAt(const QString& mediaKey, const QDateTime& now);

    // A per-item spread of 0 to 30 seconds that stays the same across
    // restarts, so that many watched items never probe in the same second.
    static int stableBucket(const QString& key);
    static std::chrono::seconds scheduledCadence(const QString& key, std::chrono::seconds untilStart);
    static std::chrono::seconds failureBackoff(qint64 failures, const std::optional<std::chrono::seconds>& requested);
};

} // namespace korvel
