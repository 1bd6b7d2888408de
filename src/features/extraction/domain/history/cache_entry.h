#pragma once

#include "core/platform/clock.h"
#include "core/utils/json.h"
#include "features/download_model/domain/entities/video_info.h"

namespace korvel {

// One remembered extraction result.
struct CacheEntry {
    static constexpr int kMetadataSchemaVersion = 4;
    static constexpr std::chrono::seconds kLifetime{3600};

    VideoInfo videoInfo;
    Instant extractedAt;
    Instant lastAccessedAt;
    Instant savedAt;
    bool keepAfterDownload = false;

    // More than an hour since extraction; exactly an hour still serves.
    bool isExpired(Instant now) const { return now - extractedAt > kLifetime; }
    CacheEntry copyWithAccess(Instant now) const;

    Json toJson() const;
    // Throws FormatError for an entry of the wrong shape or one that must be
    // extracted again.
    static CacheEntry fromJson(const Json& json);
};

// "YYYY-MM-DDTHH:MM:SS.mmm" local time, then three more digits when the
// microseconds are not zero.
QString formatCacheTime(Instant instant);

} // namespace korvel
