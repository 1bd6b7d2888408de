#pragma once

#include <QString>

// The names of the two execution tables and of the session states that end an
// execution, as the statements over them spell them.
namespace korvel::PlaylistExecutionTables {

inline const QString kItems = QStringLiteral("playlist_execution_items");
inline const QString kSessions = QStringLiteral("playlist_execution_sessions");
inline const QString kDownloads = QStringLiteral("downloads");
// The SQL list of the session states in which an execution has ended.
inline const QString kTerminalStates =
    QStringLiteral("('completed', 'completed_with_errors', 'needs_attention', 'cancelled', 'failed')");

inline bool isTerminalSessionState(const QString& state)
{
    return state == QLatin1String("completed") || state == QLatin1String("completed_with_errors")
        || state == QLatin1String("needs_attention") || state == QLatin1String("cancelled")
        || state == QLatin1String("failed");
}

} // namespace korvel::PlaylistExecutionTables
