/*
 * Makes the short media files the player tests use by running ffmpeg, and wraps them as finished
 * downloads. The clips and the song are made on first request and their paths kept in statics, so
 * later calls cost nothing. The rest are helpers to create a silent player, find a QML item, save
 * a window's picture and measure a file.
 */
#include "player_fixture.h"

#include "features/player/data/mpv_player.h"

#include <QDir>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <clocale>

namespace korvel::test {

namespace {

// Created on first use and removed when the process exits normally, so paths into it hold for the
// whole run.
QTemporaryDir& playerMediaFolder()
{
    static QTemporaryDir folder;
    return folder;
}

QString makePlayerMedia(const QString& name, const QStringList& arguments)
{
    const QString file = playerMediaFolder().filePath(name);
    QProcess ffmpeg;
    // -y lets a repeated name, such as the same reference frame, overwrite its file instead of
    // stopping at a prompt. A missing ffmpeg, a run over two minutes and an error exit all give an
    // empty path.
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments + QStringList{file});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return QString();
    return file;
}

DownloadEntity finishedPlayerDownload(qint64 id, const QString& file, const QString& title)
{
    DownloadEntity download;
    download.id = id;
    download.status = DownloadStatus::completed;
    download.savePath = QFileInfo(file).absolutePath();
    download.filename = QFileInfo(file).fileName();
    download.title = title;
    return download;
}

} // namespace

QString playerClip()
{
    static const QString path = [] {
        // Without -map ffmpeg would keep only one audio stream; the three maps keep the picture
        // and both tones, 440 and 660 Hz. The sources are endless, so -t 6 sets the length.
        const QStringList arguments{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-f", "lavfi", "-i",
                                    "sine=frequency=440", "-f", "lavfi", "-i", "sine=frequency=660", "-map", "0:v",
                                    "-map", "1:a", "-map", "2:a", "-t", "6", "-c:v", "libx264", "-pix_fmt",
                                    "yuv420p", "-c:a", "aac", "-shortest"};
        return makePlayerMedia(QStringLiteral("clip.mkv"), arguments);
    }();
    return path;
}

DownloadEntity clipDownload(qint64 id) { return finishedPlayerDownload(id, playerClip(), QStringLiteral("Colour bars")); }

QString playerSong()
{
    static const QString path = [] {
        const QStringList arguments{"-f", "lavfi", "-i", "sine=frequency=523", "-t", "6", "-c:a", "aac"};
        return makePlayerMedia(QStringLiteral("song.m4a"), arguments);
    }();
    return path;
}

DownloadEntity songDownload(qint64 id) { return finishedPlayerDownload(id, playerSong(), QStringLiteral("Sine song")); }

QString patternClip()
{
    static const QString path = [] {
        // At 25 fps, -g 25 puts keyframes at most one second apart.
        const QStringList arguments{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t", "6",
                                    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "25"};
        return makePlayerMedia(QStringLiteral("pattern.mp4"), arguments);
    }();
    return path;
}

QImage referenceFrame(double seconds)
{
    const QString name = QStringLiteral("reference-%1.png").arg(seconds);
    // Not cached: each call runs ffmpeg. 1.5 gives reference-1.5.png, and a failed run gives a
    // null image.
    const QStringList arguments{"-ss", QString::number(seconds), "-i", patternClip(), "-frames:v", "1"};
    return QImage(makePlayerMedia(name, arguments));
}

std::shared_ptr<MpvPlayer> silentPlayer(bool hardwareDecode)
{
    // libmpv reads numbers in the C locale only.
    std::setlocale(LC_NUMERIC, "C");
    MpvPlayer::Options options;
    options.video = createVideoControllerConfiguration(hardwareDecode, true);
    options.audio = false;
    return std::make_shared<MpvPlayer>(options);
}

QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    // Goes depth first through the visual children, so a match deep in an earlier child wins over
    // a later sibling.
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

QImage shoot(QQuickWindow& window, const QString& name)
{
    const QString folder = QStringLiteral("/tmp/shots/player");
    QDir().mkpath(folder);
    const QImage image = window.grabWindow();
    // A later shot with the same name replaces this one, and the picture is returned even if
    // saving fails.
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

double mediaSeconds(const QString& file)
{
    QProcess probe;
    // The csv format with p=0 prints the bare number, such as 6.000000, so the trimmed output
    // converts directly.
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return -1;
    return probe.readAllStandardOutput().trimmed().toDouble();
}

} // namespace korvel::test
