/*
 * Turns the player's JSON track list into PlayerTrack values and filters them by type and codec.
 * The text goes from the player's property through one parser, and callers then narrow its result.
 * Parsing is lenient: an absent or mistyped field leaves its member empty or false, and only an
 * entry without an id is dropped.
 */
#include "features/player/domain/player_track.h"

#include "features/player/domain/media_player.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace korvel {

namespace {

// A numeric id such as 3 becomes "3"; null, booleans, arrays and objects count as absent.
std::optional<QString> textOf(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toInteger());
    return std::nullopt;
}

} // namespace

std::optional<qint64> playerJsonNumber(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // toInteger falls back to 0 for a number that is not whole, so 2.5 gives 0 rather than none.
    return value.isDouble() ? std::optional<qint64>(value.toInteger()) : std::nullopt;
}

PlayerTrack PlayerTrack::file(const QString& path, std::optional<QString> title, std::optional<QString> language)
{
    // Filled by position: id, type, isUri. selected and external keep their false defaults.
    PlayerTrack track{path, QStringLiteral("sub"), true};
    track.title = std::move(title);
    track.language = std::move(language);
    return track;
}

QList<PlayerTrack> parsePlayerTrackList(const QByteArray& json)
{
    QList<PlayerTrack> tracks;
    // Text that does not parse, or whose root is not an array, yields an empty array, so the loop
    // never runs.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    for (const QJsonValue& entry : document.array()) {
        const QJsonObject object = entry.toObject();
        const std::optional<QString> id = textOf(object, "id");
        // The id is what selection() hands on, so an entry without one could not be chosen.
        if (!id)
            continue;
        PlayerTrack track{*id, object.value(QLatin1String("type")).toString()};
        track.title = textOf(object, "title");
        track.language = textOf(object, "lang");
        track.codec = textOf(object, "codec");
        track.channelLayout = textOf(object, "demux-channels");
        track.channelCount = playerJsonNumber(object, "demux-channel-count");
        track.sampleRate = playerJsonNumber(object, "demux-samplerate");
        track.bitrate = playerJsonNumber(object, "demux-bitrate");
        track.selected = object.value(QLatin1String("selected")).toBool();
        track.external = object.value(QLatin1String("external")).toBool();
        tracks.append(track);
    }
    return tracks;
}

QList<PlayerTrack> playerTracks(const MediaPlayer& player)
{
    if (player.disposed())
        return {};
    return parsePlayerTrackList(player.property("track-list").value_or(QString()).toUtf8());
}

bool isTextSubtitleCodec(const std::optional<QString>& codec)
{
    static const QStringList text{QStringLiteral("subrip"), QStringLiteral("srt"),  QStringLiteral("ass"),
                                  QStringLiteral("ssa"),    QStringLiteral("webvtt"), QStringLiteral("vtt"),
                                  QStringLiteral("mov_text"), QStringLiteral("text")};
    // Whole names are compared without regard to case: "SubRip" matches, while an absent codec
    // counts as not text.
    return codec && text.contains(codec->toLower());
}

QList<PlayerTrack> tracksOfType(const QList<PlayerTrack>& tracks, const QString& type)
{
    QList<PlayerTrack> chosen;
    for (const PlayerTrack& track : tracks) {
        // The pseudo-tracks have an empty type, so the id checks matter when `type` is empty too.
        if (track.type == type && track.id != QLatin1String("auto") && track.id != QLatin1String("no"))
            chosen.append(track);
    }
    return chosen;
}

} // namespace korvel
