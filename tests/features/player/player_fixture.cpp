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

QString playerClip()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString clip = folder.filePath(QStringLiteral("clip.mkv"));
        QProcess ffmpeg;
        const QStringList arguments{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                    "testsrc=size=160x120:rate=25", "-f", "lavfi", "-i", "sine=frequency=440",
                                    "-f", "lavfi", "-i", "sine=frequency=660", "-map", "0:v", "-map", "1:a",
                                    "-map", "2:a", "-t", "6", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                    "-c:a", "aac", "-shortest", clip};
        ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
        if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
            return QString();
        return clip;
    }();
    return path;
}

DownloadEntity clipDownload(qint64 id)
{
    DownloadEntity download;
    download.id = id;
    download.status = DownloadStatus::completed;
    download.savePath = QFileInfo(playerClip()).absolutePath();
    download.filename = QFileInfo(playerClip()).fileName();
    download.title = QStringLiteral("Colour bars");
    return download;
}

std::shared_ptr<MpvPlayer> silentPlayer()
{
    // libmpv reads numbers in the C locale only.
    std::setlocale(LC_NUMERIC, "C");
    MpvPlayer::Options options;
    options.audio = false;
    return std::make_shared<MpvPlayer>(options);
}

QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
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
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

} // namespace korvel::test
