#include "features/source_execution/data/ytdlp_live_metadata_probe.h"

#include "features/downloads/data/ytdlp/ytdlp_error_type.h"
#include "features/downloads/data/ytdlp/ytdlp_exception.h"
#include "features/downloads/data/ytdlp/ytdlp_video_info.h"

#include <cmath>

namespace korvel {

using Kind = LiveProbeObservationKind;

namespace {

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

LiveProbeObservationKind YtDlpLiveMetadataProbe::observationForError(YtDlpErrorType type)
{
    switch (type) {
    case YtDlpErrorType::loginRequired:
    case YtDlpErrorType::ageRestricted:
        return Kind::authenticationRequired;
    case YtDlpErrorType::notFound:
    case YtDlpErrorType::geoRestricted:
    case YtDlpErrorType::formatNotAvailable:
    case YtDlpErrorType::contentUnavailable:
        return Kind::unavailable;
    case YtDlpErrorType::rateLimited:
    case YtDlpErrorType::botWall:
    case YtDlpErrorType::circuitBreakerOpen:
        return Kind::rateLimited;
    default:
        return Kind::transientFailure;
    }
}

std::optional<std::chrono::seconds> YtDlpLiveMetadataProbe::retryAfter(const QVariantMap& metadata)
{
    for (const char* key : {"retryAfterSeconds", "retry_after_seconds", "retryAfter", "retry_after"}) {
        const auto it = metadata.constFind(QLatin1String(key));
        if (it == metadata.constEnd())
            continue;
        if (const std::optional<qint64> seconds = wholeSeconds(*it); seconds && *seconds > 0)
            return std::chrono::seconds(*seconds);
    }
    return std::nullopt;
}

LiveProbeObservation YtDlpLiveMetadataProbe::observationFor(const SourceLiveProbeClaim& claim, const YtDlpVideoInfo& info)
{
    const QString id = info.id.trimmed();
    if (id.isEmpty() || id != claim.mediaId)
        return LiveProbeObservation::of(Kind::unavailable);
    const QString availability = lowered(info.availability);
    if (availability == QLatin1String("private") || availability == QLatin1String("premium_only")
        || availability == QLatin1String("subscriber_only") || availability == QLatin1String("needs_auth"))
        return LiveProbeObservation::of(Kind::authenticationRequired, info.releaseTimestamp);
    if (availability == QLatin1String("unavailable") || availability == QLatin1String("removed"))
        return LiveProbeObservation::of(Kind::unavailable, info.releaseTimestamp);
    const QString status = lowered(info.liveStatus);
    Kind kind = info.isLive ? Kind::isLive : Kind::notLive;
    if (status == QLatin1String("is_live"))
        kind = Kind::isLive;
    else if (status == QLatin1String("is_upcoming"))
        kind = Kind::isUpcoming;
    else if (status == QLatin1String("was_live"))
        kind = Kind::wasLive;
    else if (status == QLatin1String("post_live"))
        kind = Kind::postLive;
    else if (status == QLatin1String("not_live"))
        kind = Kind::notLive;
    return LiveProbeObservation::of(kind, info.releaseTimestamp);
}

QCoro::Task<LiveProbeObservation> YtDlpLiveMetadataProbe::probe(SourceLiveProbeClaim claim) const
{
    if (claim.platform != VideoPlatform::youtube)
        co_return LiveProbeObservation::of(Kind::unavailable);
    const Extract extract = m_extract;
    std::optional<LiveProbeObservation> failure;
    std::optional<YtDlpVideoInfo> info;
    try {
        auto extraction = extract(claim.canonicalUrl, kTimeoutSecs);
        info.emplace(co_await std::move(extraction));
    } catch (const YtDlpException& error) {
        failure = LiveProbeObservation{observationForError(error.type()), std::nullopt, retryAfter(error.metadata())};
    } catch (...) {
        failure = LiveProbeObservation::of(Kind::transientFailure);
    }
    if (failure)
        co_return *failure;
    co_return observationFor(claim, *info);
}

} // namespace korvel
