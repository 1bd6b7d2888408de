/*
 * Classifies and names execution states and builds the group id that ties an execution to its
 * downloads.
 */
#include "features/download_list/domain/playlist_execution.h"

namespace korvel {

// needsAttention counts as finished here, while awaitingChoice does not.
bool PlaylistExecutionStateX::isTerminal(PlaylistExecutionState state) {
    switch (state) {
    case PlaylistExecutionState::completed:
    case PlaylistExecutionState::completedWithErrors:
    case PlaylistExecutionState::needsAttention:
    case PlaylistExecutionState::cancelled:
    case PlaylistExecutionState::failed:
        return true;
    default:
        return false;
    }
}

// Without a default, compilers can warn when a new state has no name; a value outside the enum
// gives an empty text.
QString PlaylistExecutionStateX::sortName(PlaylistExecutionState state) {
    switch (state) {
    case PlaylistExecutionState::enumerating: return QStringLiteral("enumerating");
    case PlaylistExecutionState::preparing: return QStringLiteral("preparing");
    case PlaylistExecutionState::queueing: return QStringLiteral("queueing");
    case PlaylistExecutionState::active: return QStringLiteral("active");
    case PlaylistExecutionState::completed: return QStringLiteral("completed");
    case PlaylistExecutionState::completedWithErrors: return QStringLiteral("completed_with_errors");
    case PlaylistExecutionState::needsAttention: return QStringLiteral("needs_attention");
    case PlaylistExecutionState::awaitingChoice: return QStringLiteral("awaitingChoice");
    case PlaylistExecutionState::cancelled: return QStringLiteral("cancelled");
    case PlaylistExecutionState::failed: return QStringLiteral("failed");
    }
    return {};
}

QString PlaylistExecutionSession::downloadGroupId() const {
    // Tested before the playlist id, so hero-12 of kind single_media gives single_hero-12 even
    // when a playlist id is set.
    if (sourceKind == QStringLiteral("single_media") && id.startsWith(QStringLiteral("hero-")))
        return QStringLiteral("single_") + id;
    const QString playlist = sourcePlaylistId.trimmed();
    if (playlist.isEmpty())
        return QStringLiteral("batch_") + id;
    // Keeps the first 16 hex digits of the id in lower case and pads a shorter result with zeros:
    // 3f9A-x7b2 becomes 3f9a7b2000000000.
    QString hex;
    for (const QChar c : id) {
        if (hex.size() == 16)
            break;
        if (c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            hex += c.toLower();
    }
    hex = hex.leftJustified(16, QLatin1Char('0'));
    return playlist + QStringLiteral("__sel_") + hex;
}

} // namespace korvel
