#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace korvel {

// How a run fetches its media: through which proxy and region, against
// which archive, which entries it skips by date or length, and at what pace.
// The start fills it once; the plan stored with the row and every yt-dlp run
// of that row hold the same record, so a retry fetches as the first run did.
struct DownloadFetchOptions {
    std::optional<QString> proxyUrl;
    bool geoBypass = false;
    std::optional<QString> geoBypassCountry;
    bool archiveEnabled = false;
    std::optional<QString> archiveFile;
    std::optional<QString> dateAfter;
    std::optional<QString> dateBefore;
    std::optional<int> minDuration;
    std::optional<int> maxDuration;
    int socketTimeout = 30;
    int maxRetries = 5;
    int httpChunkSizeMb = 10;
    int numSegments = 1;
    std::optional<qint64> speedLimitBytes;

    bool operator==(const DownloadFetchOptions&) const = default;
};

// The fields as members of `object` under their own names, an unset one as
// null: the keys and shapes the stored plans have always had.
void writeDownloadFetchOptions(const DownloadFetchOptions& options, Json& object);
// Reads the members `object` has into `options`; an absent or null one keeps
// its value. False for one of the wrong type.
bool readDownloadFetchOptions(const Json& object, DownloadFetchOptions& options);

} // namespace korvel
