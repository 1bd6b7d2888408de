#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

namespace korvel {

// What a live probe saw; the wire value goes to the item's live_status.
enum class LiveProbeObservationKind {
    isLive,
    isUpcoming,
    wasLive,
    postLive,
    notLive,
    authenticationRequired,
    unavailable,
    transientFailure,
    rateLimited,
};

QString wireValue(LiveProbeObservationKind kind);

struct LiveProbeObservation {
    LiveProbeObservationKind kind = LiveProbeObservationKind::transientFailure;
    // The release time the extraction reported for the stream.
    std::optional<QDateTime> scheduledStartAt;
    // A wait that the failure asked for.
    std::optional<std::chrono::seconds> retryAfter;

    bool isFailure() const
    {
        return kind == LiveProbeObservationKind::transientFailure || kind == LiveProbeObservationKind::rateLimited;
    }

    static LiveProbeObservation of(LiveProbeObservationKind kind, std::optional<QDateTime> scheduledStartAt = {})
    {
        return {kind, std::move(scheduledStartAt), std::nullopt};
    }
    bool operator==(const LiveProbeObservation&) const = default;
};

enum class LiveWatchDecisionKind { admitDownload, scheduleProbe, needsAttention, missed };

struct LiveWatchDecision {
    LiveWatchDecisionKind kind = LiveWatchDecisionKind::scheduleProbe;
    // Set only for scheduleProbe.
    std::optional<QDateTime> nextProbeAt;
    // A reason code, set only for needsAttention and missed.
    std::optional<QString> reason;

    static LiveWatchDecision admit() { return {LiveWatchDecisionKind::admitDownload, {}, {}}; }
    static LiveWatchDecision probeAt(QDateTime at) { return {LiveWatchDecisionKind::scheduleProbe, std::move(at), {}}; }
    static LiveWatchDecision needsAttention(QString reason)
    {
        return {LiveWatchDecisionKind::needsAttention, {}, std::move(reason)};
    }
    static LiveWatchDecision missed(QString reason) { return {LiveWatchDecisionKind::missed, {}, std::move(reason)}; }
    bool operator==(const LiveWatchDecision&) const = default;
};

} // namespace korvel
