#pragma once

#include "features/download_model/domain/entities/playlist_execution_session.h"

#include <QMap>
#include <QSet>

namespace korvel {

class DatabaseSession;
class TableRow;

// Reads execution records for the history; the records themselves are
// written by the execution subsystem.
namespace PlaylistExecutionRows {
PlaylistExecutionSession toSession(const TableRow& row);
// Video id lists: the text elements of a JSON array, anything else empty;
// an empty list is stored as NULL.
QStringList decodeIdList(const std::optional<QString>& text);
std::optional<QString> encodeIdList(const QStringList& ids);
// The sessions of the ids that exist; no statement for an empty set.
QMap<QString, PlaylistExecutionSession> sessionsByIds(DatabaseSession& session, const QSet<QString>& ids);
} // namespace PlaylistExecutionRows

} // namespace korvel
