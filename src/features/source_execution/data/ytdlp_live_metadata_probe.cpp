/*
 * Turns one yt-dlp extraction into an observation for the live watch. Errors are sorted by type
 * and may carry a requested wait; a successful extraction is checked for identity, then access,
 * then live status. The order matters, because a stream that can't be accessed must not be
 * admitted on its live flag.
 */
#include "features/source_execution/data/ytdlp_live_metadata_probe.h"

#include "features/ytdlp/domain/ytdlp_error_type.h"
#include "features/ytdlp/domain/ytdlp_exception.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"

#include <cmath>

namespace korvel {

using ObservationKind = LiveProbeObservationKind;

namespace {

// Reads a number of seconds from a loosely typed value. A double is rounded, so 12.5 gives 13, and
// the text " 30 " gives 30, but the text "12.5" is no whole number and gives nothing.
std::optional<qint64> wholeSeconds(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return qint64(std::round(value.toDouble()));
    case QMetaType::QString: {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional(parsed) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString lowered(const std::optional<QString>& text)
{
    return text ? text->trimmed().toLower() : QString();
}

} // namespace

// The grouping decides what happens to the watch: the cadence policy retries rate limits and
// transient failures with a backoff, and hands the other two results to the user.
LiveProbeObservationKind YtDlpLiveMetadataProbe::observationForError(YtDlpErrorType type)
{
    switch (type) {
    case YtDlpErrorType::loginRequired:
    case YtDlpErrorType::ageRestricted:
        return ObservationKind::authenticationRequired;
    case YtDlpErrorType::notFound:
    case YtDlpErrorType::geoRestricted:
    case YtDlpErrorType::formatNotAvailable:
    case YtDlpErrorType::contentUnavailable:
        return ObservationKind::unavailable;
    case YtDlpErrorType::rateLimited:
    case YtDlpErrorType::botWall:
    case YtDlpErrorType::circuitBreakerOpen:
        return ObservationKind::rateLimited;
    // Unlisted error types are retried rather than ending the watch.
    default:
        return ObservationKind::transientFailure;
    }
}

std::optional<std::chrono::seconds> YtDlpLiveMetadataProbe::retryAfter(const QVariantMap& metadata)
{
    for (const char* key : {"retryAfterSeconds", "retry_after_seconds", "retryAfter", "retry_after"}) {
        const auto it = metadata.constFind(QLatin1String(key));
        if (it == metadata.constEnd())
            continue;
        // An unusable or non-positive value doesn't end the search: with retryAfterSeconds at 0
        // and retry_after at "30", the result is 30 seconds.
        if (const std::optional<qint64> seconds = wholeSeconds(*it); seconds && *seconds > 0)
            return std::chrono::seconds(*seconds);
    }
    return std::nullopt;
}

LiveProbeObservation YtDlpLiveMetadataProbe::observationFor(const SourceLiveProbeClaim& claim, const YtDlpVideoInfo& info)
{
    const QString id = info.id.trimmed();
    // The extraction may describe another video than the claimed one; its release time is then
    // left out too, as it would belong to that other video.
    if (id.isEmpty() || id != claim.mediaId)
        return LiveProbeObservation::of(ObservationKind::unavailable);
    const QString availability = lowered(info.availability);
    // These win over the live status below: a private stream that is live still reports
    // authenticationRequired.
    if (availability == QLatin1String("private") || availability == QLatin1String("premium_only")
        || availability == QLatin1String("subscriber_only") || availability == QLatin1String("needs_auth"))
        return LiveProbeObservation::of(ObservationKind::authenticationRequired, info.releaseTimestamp);
    if (availability == QLatin1String("unavailable") || availability == QLatin1String("removed"))
        return LiveProbeObservation::of(ObservationKind::unavailable, info.releaseTimestamp);
    const QString status = lowered(info.liveStatus);
    // The flag is the fallback for a missing or unknown status. A known status overrides it, so
    // isLive with was_live gives wasLive.
    ObservationKind kind = info.isLive ? ObservationKind::isLive : ObservationKind::notLive;
    if (status == QLatin1String("is_live"))
        kind = ObservationKind::isLive;
    else if (status == QLatin1String("is_upcoming"))
        kind = ObservationKind::isUpcoming;
    else if (status == QLatin1String("was_live"))
        kind = ObservationKind::wasLive;
    else if (status == QLatin1String("post_live"))
        kind = ObservationKind::postLive;
    else if (status == QLatin1String("not_live"))
        kind = ObservationKind::notLive;
    return LiveProbeObservation::of(kind, info.releaseTimestamp);
}

QCoro::Task<LiveProbeObservation> YtDlpLiveMetadataProbe::probe(SourceLiveProbeClaim claim) const
{
    // Other platforms are answered without an extraction, and the policy then stops the watch as
    // source_unavailable.
    if (claim.platform != VideoPlatform::youtube)
        co_return LiveProbeObservation::of(ObservationKind::unavailable);
    // Copied into the coroutine frame; from here on no member of the probe is read, so the
    // suspended extraction doesn't depend on this object.
    const Extract extract = m_extract;
    std::optional<LiveProbeObservation> failure;
    std::optional<YtDlpVideoInfo> info;
    try {
        auto extraction = extract(claim.canonicalUrl, kTimeoutSecs);
        info.emplace(co_await std::move(extraction));
    } catch (const YtDlpException& error) {
        // The requested wait is kept for each error type, though the policy uses it just for
        // transient failures and rate limits.
        failure = LiveProbeObservation{observationForError(error.type()), std::nullopt, retryAfter(error.metadata())};
    } catch (...) {
        failure = LiveProbeObservation::of(ObservationKind::transientFailure);
    }
    if (failure)
        co_return *failure;
    co_return observationFor(claim, *info);
}

} // namespace korvel
