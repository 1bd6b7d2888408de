#pragma once

#include "features/playlists/domain/playlist_execution_item.h"

namespace korvel {

class TableRow;

namespace PlaylistExecutionItemRows {
PlaylistExecutionItem toItem(const TableRow& row);
// The download column first when above 0, then the JSON list's integers
// above 0, without repeats; anything malformed adds nothing.
QList<qint64> linkedDownloadIds(const std::optional<qint64>& downloadId, const std::optional<QString>& idsJson);
} // namespace PlaylistExecutionItemRows

} // namespace korvel
