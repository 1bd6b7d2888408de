#pragma once

#include "core/errors/result.h"
#include "features/media_types/playlist_info.h"
#include "features/media_types/playlist_video.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace korvel {

struct YtDlpVideoInfo;

// What the browse adapters ask of the extraction repositories; the
// provider binds them, tests give their own.

// A 1-based inclusive range of any listable URL; 0 and 0 ask for all of it.
using PlaylistRangeLoader = std::function<QCoro::Task<Result<std::pair<PlaylistInfo, QList<PlaylistVideo>>>>(
    QString url, int startIndex, int endIndex)>;
// One media URL with yt-dlp; throws on any failure.
using MediaInfoExtractor = std::function<QCoro::Task<YtDlpVideoInfo>(QString url)>;

} // namespace korvel
