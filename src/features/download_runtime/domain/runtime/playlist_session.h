#pragma once

#include <QSet>
#include <QString>
#include <optional>

namespace korvel {

enum class PlaylistSessionPhase { extracting, selecting, queueing, finished };
// "PlaylistSessionPhase." and the value's name.
QString toString(PlaylistSessionPhase phase);

// The progress of the one active batch of the downloads view. A changed
// session is a plain copy with fields assigned.
struct PlaylistSession {
    QString id;
    QString title;
    std::optional<QString> playlistId;
    int total = 0;
    int completed = 0;
    int failed = 0;
    int skipped = 0;
    QSet<qint64> failureDownloadIds;
    PlaylistSessionPhase phase = PlaylistSessionPhase::extracting;
    bool isActive = true;

    // A new batch: nothing counted yet, extracting, active.
    static PlaylistSession start(QString id, QString title, std::optional<QString> playlistId, int total);
    bool operator==(const PlaylistSession&) const = default;
};

} // namespace korvel
