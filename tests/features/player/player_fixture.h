#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "support/video_pixels.h"

#include <QImage>
#include <QString>
#include <memory>

class QQuickItem;
class QQuickWindow;

namespace korvel {
class MpvPlayer;
}

namespace korvel::test {

// A 6 s colour-bar clip at 160x120 with two sine audio tracks, made by
// ffmpeg once per run; empty when ffmpeg failed.
QString playerClip();
// A 6 s testsrc2 clip at 320x240, 25 fps, and that clip's frame at
// `seconds` as ffmpeg decodes it.
QString patternClip();
QImage referenceFrame(double seconds);
// A finished download of the colour-bar clip.
DownloadEntity clipDownload(qint64 id = 7);
// A 6 s sine song beside the clip, and a finished download of it.
QString playerSong();
DownloadEntity songDownload(qint64 id = 8);
// A player that plays no sound, decoding in hardware where it can.
std::shared_ptr<MpvPlayer> silentPlayer(bool hardwareDecode = true);
// The first item under `item` with that object name.
QQuickItem* findItem(QQuickItem* item, const QString& name);
// The length of a media file in seconds as ffprobe reads it; -1 when it cannot.
double mediaSeconds(const QString& file);
// Saves the window's picture under /tmp/shots/player.
QImage shoot(QQuickWindow& window, const QString& name);

} // namespace korvel::test
