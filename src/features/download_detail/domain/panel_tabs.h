#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QList>
#include <QString>

namespace korvel {

// The tabs under the panel's player, in their fixed order.
enum class PanelTab { queue = 0, tracks = 1, chapters = 2 };

// The first tab: chapters when the download has any stored, else the queue
// when it holds more than one item, else the tracks.
PanelTab pickDefaultPanelTab(bool hasChapters, int queueCount);

// The height of the tab bodies: the room the panel has left under its 16:9
// media area, or the whole queue when that is smaller, within 240..720.
double rightPanelTabViewportHeight(int itemCount, double width, double availableHeight);

// A chapter start: "1:15" under an hour, "1:02:05" from one hour.
QString formatChapterTimestamp(double seconds);

// Where a tap on a chapter seeks: its start in whole milliseconds.
qint64 chapterSeekTarget(const ChapterInfo& chapter);

// A queued download's second line: uploader, quality and extension, or its status.
QString queueItemMeta(const DownloadEntity& download);

// A track as the tracks tab lists it.
struct PanelTrack {
    QString id;
    QString language;
    QString title;
    bool operator==(const PanelTrack&) const = default;
};

struct PanelTracks {
    QList<PanelTrack> audio;
    QList<PanelTrack> subtitles;
    bool operator==(const PanelTracks&) const = default;
};

// Without the player's pseudo-tracks "auto" and "no".
QList<PanelTrack> withoutPseudoTracks(const QList<PanelTrack>& tracks);

// An audio line: language, else title, else "Track <position>" (1-based).
QString audioTrackLabel(const PanelTrack& track, int position);
// A subtitle line: title, else language, else the fallback naming its id.
QString subtitleTrackLabel(const PanelTrack& track);

} // namespace korvel
