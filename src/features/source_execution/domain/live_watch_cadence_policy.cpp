/*
 * Decides what follows a live probe: download, probe again at a computed time, or stop with a
 * reason code. The counters are derived from the claim and the observation first, then passed to
 * the decision, which picks a delay by time to start, by unchanged probes or by consecutive
 * failures. The functions keep no state and take the current time as an argument, so equal inputs
 * give equal results.
 */
#include "features/source_execution/domain/live_watch_cadence_policy.h"

#include <algorithm>

namespace korvel {

using std::chrono::seconds;

namespace {

constexpr seconds kDay{86400};
constexpr seconds kCappedBackoff{21600};

// The deadline itself counts as reached; without a deadline the answer is false, so such a watch
// has no end from this check.
bool reached(const std::optional<QDateTime>& deadline, const QDateTime& now)
{
    return deadline && now >= *deadline;
}

} // namespace

QString wireValue(LiveProbeObservationKind kind)
{
    switch (kind) {
    case LiveProbeObservationKind::isLive:
        return QStringLiteral("is_live");
    case LiveProbeObservationKind::isUpcoming:
        return QStringLiteral("is_upcoming");
    case LiveProbeObservationKind::wasLive:
        return QStringLiteral("was_live");
    case LiveProbeObservationKind::postLive:
        return QStringLiteral("post_live");
    case LiveProbeObservationKind::notLive:
        return QStringLiteral("not_live");
    case LiveProbeObservationKind::authenticationRequired:
        return QStringLiteral("authentication_required");
    case LiveProbeObservationKind::unavailable:
        return QStringLiteral("unavailable");
    case LiveProbeObservationKind::transientFailure:
        return QStringLiteral("transient_failure");
    case LiveProbeObservationKind::rateLimited:
        return QStringLiteral("rate_limited");
    }
    // Reached just by a value outside the enumerators.
    return QStringLiteral("transient_failure");
}

// A failure raises the first counter and clears the second. From 2 failures and 3 unchanged
// probes, a failure gives 3 and 0, a success with the same release time 0 and 4, one with a new
// release time 0 and 0.
LiveProbeCounters LiveWatchCadencePolicy::countersAfter(const SourceLiveProbeClaim& claim,
                                                        const LiveProbeObservation& observation)
{
    const bool failed = observation.isFailure();
    // A release time that disappears is not a change; one that appears or moves is.
    const bool changed = observation.scheduledStartAt
        && (!claim.scheduledStartAt || *observation.scheduledStartAt != *claim.scheduledStartAt);
    return {failed ? claim.consecutiveProbeFailures + 1 : 0,
            failed || changed ? 0 : claim.consecutiveUnchangedProbeCount + 1};
}

int LiveWatchCadencePolicy::stableBucket(const QString& key)
{
    quint64 h = 2166136261u;
    for (const QChar unit : key)
        h = ((h ^ unit.unicode()) * 16777619u) & 2147483647u;
    return int(h % 31u);
}

QDateTime LiveWatchCadencePolicy::startupGraceRetryAt(const QString& mediaKey, const QDateTime& now)
{
    // A time to start of zero falls through each threshold to the shortest cadence, 30 to 60
    // seconds.
    return now.addSecs(scheduledCadence(mediaKey, seconds(0)).count());
}

// The limits are strict: 3 hours ahead waits an hour, exactly 2 hours waits 10 minutes. Each
// longer wait is shorter than its limit, so the next probe still falls before the announced start.
// A start already past gives a negative value and the shortest cadence.
seconds LiveWatchCadencePolicy::scheduledCadence(const QString& key, seconds untilStart)
{
    if (untilStart > kDay)
        return seconds(21600);
    if (untilStart > seconds(7200))
        return seconds(3600);
    if (untilStart > seconds(900))
        return seconds(600);
    return seconds(30 + stableBucket(key));
}

seconds LiveWatchCadencePolicy::failureBackoff(qint64 failures, const std::optional<seconds>& requested)
{
    // The clamp keeps the shift in range for zero or very large counts. The wait doubles from 1
    // minute: 4 minutes at 3 failures, 256 at 9, and 512 cut to 360 at 10.
    const qint64 n = std::clamp<qint64>(failures, 1, 10);
    const qint64 minutes = std::min<qint64>(qint64(1) << (n - 1), 360);
    seconds wait{minutes * 60};
    // A requested wait can lengthen the backoff but not shorten it, and the cap still holds: after
    // 3 failures a request of 600 seconds gives 600 instead of 240, one of 86400 gives 21600.
    if (requested && *requested > wait)
        wait = *requested;
    return std::min(wait, kCappedBackoff);
}

LiveWatchDecision LiveWatchCadencePolicy::decide(const std::optional<QDateTime>& archiveDeadlineAt,
                                                 const QString& mediaId, qint64 consecutiveFailures,
                                                 const QDateTime& now, const LiveProbeObservation& observation,
                                                 qint64 unchangedProbeCount,
                                                 const std::optional<QDateTime>& watchDeadlineAt)
{
    switch (observation.kind) {
    case LiveProbeObservationKind::isLive:
    // A finished stream that is reported as wasLive is admitted just like a running one.
    case LiveProbeObservationKind::wasLive:
        return LiveWatchDecision::admit();
    case LiveProbeObservationKind::isUpcoming:
    case LiveProbeObservationKind::notLive:
        // With a release time the start sets the pace, and the watch deadline below is not
        // consulted.
        if (observation.scheduledStartAt) {
            const seconds until{now.secsTo(*observation.scheduledStartAt)};
            return LiveWatchDecision::probeAt(now.addSecs(scheduledCadence(mediaId, until).count()));
        }
        if (reached(watchDeadlineAt, now))
            return LiveWatchDecision::needsAttention(QStringLiteral("watch_window_expired"));
        // The count includes the current probe, so unchanged probes 1 to 3 wait 15 minutes and the
        // fourth and later ones an hour.
        return LiveWatchDecision::probeAt(now.addSecs(unchangedProbeCount < 4 ? 900 : 3600));
    case LiveProbeObservationKind::postLive:
        // After the stream has ended, the watch waits for its archive in 5 minute steps until the
        // archive deadline.
        if (reached(archiveDeadlineAt, now))
            return LiveWatchDecision::missed(QStringLiteral("archive_window_expired"));
        return LiveWatchDecision::probeAt(now.addSecs(300));
    case LiveProbeObservationKind::authenticationRequired:
        return LiveWatchDecision::needsAttention(QStringLiteral("authentication_required"));
    case LiveProbeObservationKind::unavailable:
        return LiveWatchDecision::needsAttention(QStringLiteral("source_unavailable"));
    case LiveProbeObservationKind::transientFailure:
    case LiveProbeObservationKind::rateLimited:
        break;
    }
    // Failures keep the watch going whatever the deadlines say; they are checked again once a
    // probe gives an answer that uses them.
    return LiveWatchDecision::probeAt(
        now.addSecs(failureBackoff(consecutiveFailures, observation.retryAfter).count()));
}

} // namespace korvel
