#pragma once

#include "features/player/domain/player_track.h"
#include "features/player/presentation/video_subtitle_files.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <optional>

namespace korvel {

// The name of a three-letter language code ("eng"), matched in any case;
// the code unchanged when unknown.
QString isoToLanguageName(const QString& code);
// "English (eng)", else the title, else "Track " and the position from 1.
QString audioTrackLabel(const PlayerTrack& track, int position);
// What an embedded subtitle track is called in the menu.
QString embeddedSubtitleLabel(const PlayerTrack& track);
// "+500ms", "-300ms"; empty for no delay.
QString subtitleDelayText(qint64 delayMs);

// One row of the subtitles-and-audio menu, as the menu also draws it.
struct TrackMenuItem {
    Q_GADGET
    QML_VALUE_TYPE(trackMenuItem)
    QML_UNCREATABLE("Made by the track menu")
    // "heading", "check", "divider" or "command".
    Q_PROPERTY(QString kind READ kindName)
    Q_PROPERTY(QString textKey MEMBER textKey)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(bool checked MEMBER checked)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString chip MEMBER chip)
public:
    enum class Kind { heading, check, divider, command };
    Kind kind = Kind::check;
    // A translation key, or a text shown as it stands when `textKey` is empty.
    QString textKey;
    QString text;
    QString value;
    bool checked = false;
    QString icon;
    // The small chip after a command's text.
    QString chip;
    bool operator==(const TrackMenuItem&) const = default;
    QString kindName() const;
};

struct TrackMenuInputs {
    QList<PlayerTrack> audioTracks;
    QList<PlayerTrack> subtitleTracks;
    QList<ExternalSubtitle> externalSubtitles;
    PlayerTrack currentAudio = PlayerTrack::none();
    PlayerTrack currentSubtitle = PlayerTrack::none();
    qint64 delayMs = 0;
};

QList<TrackMenuItem> buildTrackMenu(const TrackMenuInputs& inputs);

// What choosing a menu value does.
struct TrackMenuChoice {
    enum class Kind { none, audio, subtitle, delay, loadFile, searchOnline, appearance };
    Kind kind = Kind::none;
    PlayerTrack track;
    bool operator==(const TrackMenuChoice&) const = default;
};

TrackMenuChoice chooseTrackMenuValue(const QString& value, const TrackMenuInputs& inputs);

// The current track as the menu records it, for the one the player shows:
// a file beside the media as its entry would choose it, any other file by
// its name, an embedded track as the player lists it, else "no". What is
// recorded already stays when it is the same track.
PlayerTrack shownTrack(const PipTrack& shown, const QList<PlayerTrack>& listed, const QList<ExternalSubtitle>& files,
                       const PlayerTrack& recorded);

// The look of text subtitles, saved in the preferences at every change.
struct SubtitleAppearance {
    double fontSize = 32.0;
    QColor textColor = QColor::fromRgba(0xFFFFFFFF);
    QColor backgroundColor = QColor::fromRgba(0xAA000000);
    bool backgroundEnabled = true;
    double bottomPadding = 24.0;
    bool operator==(const SubtitleAppearance&) const = default;
};

inline constexpr std::array<QRgb, 6> subtitleTextColors{0xFFFFFFFF, 0xFFFFFF00, 0xFF00FF00,
                                                        0xFF00FFFF, 0xFFFF8800, 0xFFFF4444};
inline constexpr std::array<double, 4> backgroundOpacityPresets{0.0, 0.25, 0.5, 0.75};
// The preset nearest `alpha` (0 to 1); a tie keeps the lower one.
double nearestBackgroundOpacityPreset(double alpha);
// Black at the preset's opacity.
QColor backgroundForOpacityPreset(double preset);

} // namespace korvel
