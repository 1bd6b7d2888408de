/*
 * Makes the media the playback roads run on and puts it behind the test server. Once per suite,
 * ffmpeg generates a clip, a still and a song in the work folder, and the clip is also cut into
 * reference pictures that later tell which second a surface shows. The files are read into memory
 * and registered as routes before the server starts. After each test, the cleanup slot hands over
 * to the fixture's own ending.
 */
#include "playback_road.h"

namespace korvel::test {

// The clip's pictures, two a second, at the floating video's size: the
// surface shows one of them whatever moment of the clip it plays.
QList<QImage> referenceFrames(const QString& clip, const QString& folder, QSize size) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-i", clip, "-vf",
                  QStringLiteral("fps=2,scale=%1:%2").arg(size.width()).arg(size.height()),
                  QDir(folder).filePath(QStringLiteral("frame_%03d.png"))});
    // An empty list tells the caller that ffmpeg failed or ran past two minutes.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return {};
    QList<QImage> frames;
    // The index of a picture gives its time, index / 2 seconds, so order matters: the padded
    // numbers make the sort by name a sort by time. frame_021.png lands at index 20 and stands for
    // second 10.
    for (const QString& name :
         QDir(folder).entryList({QStringLiteral("frame_*.png")}, QDir::Files, QDir::Name))
        frames.append(QImage(QDir(folder).filePath(name)).convertToFormat(QImage::Format_RGB32));
    return frames;
}

// Qt Test runs this once before the first test, and a failed check here keeps the tests from
// running.
void PlaybackRoad::initTestCase() {
    ROAD_STEP(prepareSuite());
    const QString clip = m_work.filePath(QStringLiteral("testsrc.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel",
                                            "error",        "-y",
                                            "-f",           "lavfi",
                                            "-i",           "testsrc2=size=640x360:rate=30",
                                            "-f",           "lavfi",
                                            "-i",           "sine=frequency=440",
                                            "-t",           QString::number(clipSeconds),
                                            "-c:v",         "libx264",
                                            "-preset",      "veryfast",
                                            "-pix_fmt",     "yuv420p",
                                            "-c:a",         "aac",
                                            "-shortest",    clip});
    QVERIFY2(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0, "ffmpeg could not make the clip");
    const QString frames = m_work.filePath(QStringLiteral("frames"));
    QVERIFY(QDir().mkpath(frames));
    // Clip and card are both 16:9 (640x360 and 400x225), so the scaling does not distort the
    // pictures.
    m_frames = referenceFrames(clip, frames, surfaceSize);
    // For 50 seconds at two pictures a second this asks for at least 99, which leaves room for one
    // missing.
    QVERIFY2(m_frames.size() >= clipSeconds * 2 - 1, "ffmpeg drew no frames of the clip");
    QFile file(clip);
    QVERIFY(file.open(QIODevice::ReadOnly));
    serveClip("/play/testsrc.mp4", file.readAll());
    serveSubtitleService();
    const QString still = m_work.filePath(QStringLiteral("still.png"));
    QProcess still_ffmpeg;
    still_ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                  "testsrc2=size=800x450", "-frames:v", "1", still});
    QVERIFY2(still_ffmpeg.waitForFinished(60000) && still_ffmpeg.exitCode() == 0, "ffmpeg could not make the still");
    m_still = QImage(still).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!m_still.isNull());
    QFile stillFile(still);
    QVERIFY(stillFile.open(QIODevice::ReadOnly));
    // The handler runs after this function has returned, so it shares ownership of the bytes
    // instead of referring to a local.
    const auto png = std::make_shared<const std::string>(stillFile.readAll().toStdString());
    m_server.server().Get("/pics/still.png", [png](const httplib::Request&, httplib::Response& response) {
        response.set_content(*png, "image/png");
    });
    const QString song = m_work.filePath(QStringLiteral("song.m4a"));
    QProcess song_ffmpeg;
    song_ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                 "sine=frequency=440", "-t", "60", "-c:a", "aac", song});
    QVERIFY2(song_ffmpeg.waitForFinished(60000) && song_ffmpeg.exitCode() == 0, "ffmpeg could not make the song");
    QFile songFile(song);
    QVERIFY(songFile.open(QIODevice::ReadOnly));
    const auto m4a = std::make_shared<const std::string>(songFile.readAll().toStdString());
    m_server.server().Get("/play/song.m4a", [m4a](const httplib::Request& request, httplib::Response& response) {
        clampRangesToBody(request, m4a->size());
        response.set_content(*m4a, "audio/mp4");
    });
    // Started last, so that the routes above are in place before the first request.
    m_server.start();
}

void PlaybackRoad::cleanup() {
    finishRoad();
}

} // namespace korvel::test
