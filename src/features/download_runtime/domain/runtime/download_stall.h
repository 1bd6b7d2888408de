#pragma once

#include "core/platform/clock.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"

#include <QString>
#include <optional>
#include <variant>

namespace korvel {

enum class StallPhase { download, encode };
// "download" and "encode", as telemetry sends them.
QString toString(StallPhase phase);

// Changes whenever a download made progress: the transfer snapshot, or the
// time of the latest encode report.
using StallProgressToken = std::variant<DownloadProgressSnapshot, Instant>;

struct StallSample {
    qint64 downloadId = 0;
    QString jobKey;
    StallPhase phase = StallPhase::download;
    StallProgressToken token;
    std::optional<QString> qualityBucket;
};

struct StallReport {
    QString downloadKey;
    StallPhase phase = StallPhase::download;
    qint64 stallDurationMs = 0;
    std::optional<QString> qualityGroup;
};

struct DownloadStall {
    qint64 downloadId = 0;
    StallPhase phase = StallPhase::download;
    int ticks = 0;
    Microseconds tickLength = std::chrono::seconds(30);

    Microseconds stalledFor() const { return tickLength * ticks; }
    qint64 minutes() const { return std::chrono::duration_cast<std::chrono::minutes>(stalledFor()).count(); }
    bool operator==(const DownloadStall& other) const
    {
        return downloadId == other.downloadId && phase == other.phase && ticks == other.ticks;
    }
};

} // namespace korvel
