#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

// The ids that mark a download row as part of a group. Every reader
// recognises a group only by the form of its id, so these forms are fixed:
// "batch_" + text, "yt_" + playlist id, and any id followed by "__sel_" and
// 16 lower-case hexadecimal digits for one selection of a source.
namespace DownloadGroupIds {

QString batchDownloadGroupId(const QString& text);
bool isBatchDownloadGroupId(const QString& id);
bool isYouTubeSourcePlaylistId(const QString& id);
bool isSourcePlaylistSelectionId(const QString& id);
bool isSourceExecutionGroupId(const QString& id);
bool isDownloadSourceGroupId(const QString& id);
// The playlist id without its selection marker.
QString canonicalYouTubeSourcePlaylistId(const QString& id);
// The "yt_" playlist id of a selection id, none for any other id.
std::optional<QString> stableSourceIdForSelection(const QString& id);
// The same selected URLs in the same order always give the same id.
QString sourcePlaylistSelectionId(const QString& playlistId, const QStringList& urls);

} // namespace DownloadGroupIds

} // namespace korvel
