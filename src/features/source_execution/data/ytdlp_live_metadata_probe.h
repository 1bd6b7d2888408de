#pragma once

#include "features/source_execution/domain/live_probe_observation.h"
#include "features/source_execution/domain/source_live_probe_claim.h"

#include <QCoroTask>
#include <QVariantMap>
#include <functional>

namespace korvel {

enum class YtDlpErrorType;
struct YtDlpVideoInfo;

// Asks yt-dlp for the current state of one watched stream; every failure
// becomes an observation, so a probe never fails.
class YtDlpLiveMetadataProbe final {
public:
    using Extract = std::function<QCoro::Task<YtDlpVideoInfo>(QString url, int timeoutSecs)>;
    static constexpr int kTimeoutSecs = 45;

    explicit YtDlpLiveMetadataProbe(Extract extract)
        : m_extract(std::move(extract))
    {
    }

    QCoro::Task<LiveProbeObservation> probe(SourceLiveProbeClaim claim) const;

    static LiveProbeObservationKind observationForError(YtDlpErrorType type);
    // The first positive wait under one of the keys a failure may carry it in.
    static std::optional<std::chrono::seconds> retryAfter(const QVariantMap& metadata);
    static LiveProbeObservation observationFor(const SourceLiveProbeClaim& claim, const YtDlpVideoInfo& info);

private:
    Extract m_extract;
};

} // namespace korvel
