#pragma once

#include "core/utils/url/video_platform.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace korvel {

// One claimed probe of a live-watch item, as the claim read it.
struct SourceLiveProbeClaim {
    QString executionId;
    VideoPlatform platform = VideoPlatform::unknown;
    // The canonical media id, else the video id.
    QString mediaId;
    QString canonicalUrl;
    QString ownerId;
    QString attemptId;
    qint64 consecutiveProbeFailures = 0;
    qint64 consecutiveUnchangedProbeCount = 0;
    std::optional<QDateTime> scheduledStartAt;
    std::optional<QDateTime> watchDeadlineAt;
    std::optional<QDateTime> archiveDeadlineAt;

    bool operator==(const SourceLiveProbeClaim&) const = default;
};

} // namespace korvel
