#pragma once

#include "features/playback_state/domain/host_player.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace korvel {

class MediaPlayer;

// One track of the open file as the player lists it, or one the
// application made from a subtitle file (its path as the id, a URI).
struct PlayerTrack {
    QString id = QStringLiteral("auto");
    // "audio", "video" or "sub"; empty for the pseudo-tracks.
    QString type;
    bool isUri = false;
    // The player plays this one now.
    bool selected = false;
    // Loaded from a file of its own rather than from the media.
    bool external = false;
    std::optional<QString> title;
    std::optional<QString> language;
    std::optional<QString> codec;
    std::optional<QString> channelLayout;
    std::optional<qint64> channelCount;
    std::optional<qint64> sampleRate;
    std::optional<qint64> bitrate;
    bool operator==(const PlayerTrack&) const = default;

    static PlayerTrack automatic() { return {}; }
    static PlayerTrack none() { return PlayerTrack{QStringLiteral("no")}; }
    static PlayerTrack file(const QString& path, std::optional<QString> title, std::optional<QString> language);
    PipTrack selection() const { return PipTrack{id, isUri}; }
};

// A whole number of one of the player's JSON objects; none when absent or not a number.
std::optional<qint64> playerJsonNumber(const QJsonObject& object, const char* key);
// The tracks of the player's "track-list" text (a JSON array), in its
// order; a text that does not read gives no tracks.
QList<PlayerTrack> parsePlayerTrackList(const QByteArray& json);
// The open file's tracks; none for a disposed player.
QList<PlayerTrack> playerTracks(const MediaPlayer& player);
// Whether the player draws the track's codec as text (else as pictures).
bool isTextSubtitleCodec(const std::optional<QString>& codec);
// The tracks of one type, without the pseudo-tracks.
QList<PlayerTrack> tracksOfType(const QList<PlayerTrack>& tracks, const QString& type);

} // namespace korvel
