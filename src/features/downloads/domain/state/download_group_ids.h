#pragma once

#include <QString>

namespace korvel::DownloadGroupIds {

// "batch_..."
bool isBatchDownloadGroupId(const QString& id);
// "yt_" followed by more.
bool isYouTubeSourcePlaylistId(const QString& id);
// Anything ending in "__sel_" and 16 lower-case hex digits.
bool isSourceExecutionGroupId(const QString& id);
bool isDownloadSourceGroupId(const QString& id);
// A YouTube source playlist id without its "__sel_" selection suffix; any
// other id trimmed.
QString canonicalYouTubeSourcePlaylistId(const QString& id);

} // namespace korvel::DownloadGroupIds
