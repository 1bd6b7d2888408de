#pragma once

#include "core/platform/clock.h"

#include <QString>

namespace korvel {

struct ConversionJob;
struct DownloadEntity;

// A finished conversion output presented to the players as a completed
// download record.
class ConversionPlaybackAdapter final {
public:
    static DownloadEntity toDownloadEntity(const ConversionJob& job, Instant now);
    // Negative, so it never meets a database download id; the same job id
    // always gives the same number.
    static qint64 stablePlaybackId(const QString& jobId);
};

} // namespace korvel
