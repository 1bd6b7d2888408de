#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <atomic>
#include <csignal>
#include <functional>
#include <httplib.h>

using namespace korvel::test;

namespace {

// The clip's pictures, two a second, at the floating video's size: the
// surface shows one of them whatever moment of the clip it plays.
QList<QImage> referenceFrames(const QString& clip, const QString& folder, QSize size) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-i", clip, "-vf",
                  QStringLiteral("fps=2,scale=%1:%2").arg(size.width()).arg(size.height()),
                  QDir(folder).filePath(QStringLiteral("frame_%03d.png"))});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return {};
    QList<QImage> frames;
    for (const QString& name :
         QDir(folder).entryList({QStringLiteral("frame_*.png")}, QDir::Files, QDir::Name))
        frames.append(QImage(QDir(folder).filePath(name)).convertToFormat(QImage::Format_RGB32));
    return frames;
}

// Mean difference of the two pictures' channels inside `area`, 0 to 1,
// over every third pixel of every third line.
double meanDifference(const QImage& left, const QImage& right, const QRect& area) {
    qint64 sum = 0;
    qint64 samples = 0;
    for (int y = area.top(); y <= area.bottom(); y += 3) {
        const auto* a = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = area.left(); x <= area.right(); x += 3) {
            sum += qAbs(qRed(a[x]) - qRed(b[x])) + qAbs(qGreen(a[x]) - qGreen(b[x])) +
                   qAbs(qBlue(a[x]) - qBlue(b[x]));
            samples += 3;
        }
    }
    return samples == 0 ? 1.0 : double(sum) / double(samples) / 255.0;
}

} // namespace

// A downloaded clip played in the floating video of the built app: what the
// surface shows is the clip's own picture, a kill -9 while it plays loses
// at most the last few seconds of the resume point, and leaving the window
// does not stop it. Played from its thumbnail, it opens in the full-window
// player, which keys drive.
class PlaybackRoadTest : public RoadFixture {
    Q_OBJECT

    // The floating video's picture at the bottom right of the main window,
    // the whole card (20 px from the window's edges, 400x225).
    static constexpr QSize surfaceSize{400, 225};
    // The newest row's title in the download list.
    static constexpr QPoint firstRow{536, 400};
    // From the title to the middle of the row's thumbnail.
    static constexpr int thumbnailOffset = 200;
    // Inside the surface, clear of its rounded corners.
    static constexpr QRect judged{QPoint(12, 12), QSize(400 - 24, 225 - 24)};
    // Inside the picture-in-picture window: left of its play button, between
    // its title row and its progress bar (both come in while the pointer is
    // over it).
    static constexpr QRect pipJudged{QPoint(12, 50), QSize(150, 120)};
    // The most the surface's picture may differ from the clip's own.
    static constexpr double mostDifference = 0.03;
    static constexpr int clipSeconds = 50;
    static constexpr double killAt = 40.0;

    QList<QImage> m_frames;
    // From the middle of the window to the trim dialog's precise option and
    // to its export button.
    static constexpr int preciseOptionOffset = 62;
    static constexpr QPoint exportButtonOffset{97, 181};

    QString clipUrl() const { return m_server.baseUrl() + QStringLiteral("/play/testsrc.mp4"); }

    QImage surfacePicture() const {
        const QImage window = windowPicture();
        if (window.isNull())
            return {};
        const QPoint corner(window.width() - 20 - surfaceSize.width(), window.height() - 20 - surfaceSize.height());
        return window.copy(QRect(corner, surfaceSize)).convertToFormat(QImage::Format_RGB32);
    }

    // The moment of the clip the surface shows, in seconds, and how far it
    // is from the clip's picture there.
    struct Shown {
        double seconds = -1;
        double difference = 1;
    };
    static Shown closestFrame(const QImage& picture, const QList<QImage>& frames, const QRect& area) {
        Shown best;
        if (frames.isEmpty() || picture.size() != frames.first().size())
            return best;
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const double difference = meanDifference(picture, frames[i], area);
            if (difference < best.difference)
                best = {double(i) / 2.0, difference};
        }
        return best;
    }
    Shown shown() const { return closestFrame(surfacePicture(), m_frames, judged); }

    // Waits until `now` shows the clip at `from` seconds or later.
    static Shown waitForShown(const std::function<Shown()>& now, double from, int bound) {
        Shown last;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                last = now();
                return last.difference < mostDifference && last.seconds >= from;
            },
            bound));
        return last;
    }
    Shown waitForClipAt(double from, int bound) {
        return waitForShown([this] { return shown(); }, from, bound);
    }

    // The full-window player's picture: the 16:9 clip fitted into the shell's
    // content, right of the 240 px navigation and below the 40 px title bar.
    static QRect fittedPicture(QSize window) {
        const QRect content = QRect(QPoint(0, 0), window).adjusted(240, 40, 0, 0);
        const QSize fitted = QSize(16, 9).scaled(content.size(), Qt::KeepAspectRatio);
        return QRect(content.topLeft() + QPoint((content.width() - fitted.width()) / 2,
                                                (content.height() - fitted.height()) / 2),
                     fitted);
    }
    QList<QImage> m_fullFrames;
    Shown shownInFullPlayer() const {
        const QImage window = windowPicture();
        if (window.isNull())
            return {};
        const QRect area = fittedPicture(window.size());
        const QImage picture = window.copy(area).convertToFormat(QImage::Format_RGB32);
        // The middle of the picture, clear of the controls drawn over its
        // edges: the bottom panel's backing reaches past the picture's lower
        // third while trim mode pins the controls.
        const QRect middle(area.width() / 4, area.height() / 4, area.width() / 2, area.height() / 3);
        return closestFrame(picture, m_fullFrames, middle);
    }

    // Writes one value into the stored preferences of a stopped app.
    void setStoredPreference(const QString& key, const QJsonValue& value) {
        QFile file(QDir(m_home->supportFolder()).filePath(QStringLiteral("preferences.json")));
        QVERIFY2(file.open(QIODevice::ReadOnly), "the app left no preferences file");
        QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QVERIFY2(root.value(QStringLiteral("values")).isObject(), "the preferences file holds no values");
        QJsonObject values = root.value(QStringLiteral("values")).toObject();
        values.insert(key, value);
        root.insert(QStringLiteral("values"), values);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(QJsonDocument(root).toJson()) > 0);
    }
    // One value of the stored preferences; undefined while none is stored.
    QJsonValue storedPreference(const QString& key) const {
        QFile file(QDir(m_home->supportFolder()).filePath(QStringLiteral("preferences.json")));
        if (!file.open(QIODevice::ReadOnly))
            return QJsonValue(QJsonValue::Undefined);
        return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("values")).toObject().value(key);
    }
    void turnBackgroundAudioOff() {
        setStoredPreference(QStringLiteral("settings_background_audio_enabled"), false);
    }

    // Another client's window, at the screen's top right corner, clear of
    // the main window, takes the input focus; there is no window manager.
    void focusAnotherWindow(QProcess& other) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display->name());
        other.setProcessEnvironment(environment);
        other.start(QStringLiteral("xlogo"), {QStringLiteral("-geometry"), QStringLiteral("60x60+1216+0")});
        QVERIFY2(other.waitForStarted(10000), "xlogo did not start");
        QString window;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         window =
                             m_display->xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--class"), QStringLiteral("xlogo")});
                         return !window.isEmpty();
                     },
                     roadBound(10000)),
                 "xlogo showed no window");
        window = window.section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         m_display->xdotool({QStringLiteral("windowfocus"), window});
                         return m_display->xdotool({QStringLiteral("getwindowfocus")}) == window;
                     },
                     roadBound(10000)),
                 "the other window never took the focus");
    }

    // A fresh start of the app on a seasoned home, and the clip downloaded.
    void downloadClip() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(startFromUrlField(clipUrl()));
        QVERIFY(waitForStatus(clipUrl(), {QStringLiteral("completed")}, roadBound(120000)));
    }

    // The newest row's thumbnail, left of its title: it plays the file.
    void playNewestRow() {
        ROAD_STEP(waitForHomeScreen());
        m_display->click(m_app->at(firstRow.x() - thumbnailOffset, firstRow.y()));
    }
    void openNewestRow() {
        ROAD_STEP(waitForHomeScreen());
        m_display->click(m_app->at(firstRow.x(), firstRow.y()));
    }

    // Strongly changed pixels of `picture` against `frame` inside `area`
    // that are near white: the letters subtitles draw over the clip, which
    // the clip's own moving shapes are not.
    static int changedPixels(const QImage& picture, const QImage& frame, const QRect& area) {
        int changed = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                const bool white = qRed(a[x]) > 215 && qGreen(a[x]) > 215 && qBlue(a[x]) > 215;
                if (white && qAbs(qRed(a[x]) - qRed(b[x])) + qAbs(qGreen(a[x]) - qGreen(b[x])) + qAbs(qBlue(a[x]) - qBlue(b[x])) > 240)
                    ++changed;
            }
        }
        return changed;
    }

    // The full player's controls have gone: the strip under the picture in
    // `area`, where their bar sits, is black again.
    void waitForControlsGone(const QRect& area) {
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QImage shot = windowPicture();
                         if (shot.isNull())
                             return false;
                         const QRect strip(area.left(), area.bottom() + 8, area.width(),
                                           shot.height() - area.bottom() - 16);
                         const QImage under = shot.copy(strip).convertToFormat(QImage::Format_RGB32);
                         QImage black(under.size(), QImage::Format_RGB32);
                         black.fill(Qt::black);
                         return meanDifference(under, black, QRect(QPoint(0, 0), under.size())) < 0.01;
                     },
                     roadBound(15000)),
                 "the player's controls never went away");
    }
    // The pixels a subtitle line changes at the foot of the full player's
    // picture in `area`, against the clip's own frame; -1 while the picture
    // matches no frame.
    int subtitlePixels(const QRect& area) const {
        const QImage shot = windowPicture();
        if (shot.isNull())
            return -1;
        const QImage picture = shot.copy(area).convertToFormat(QImage::Format_RGB32);
        const Shown now = shownInFullPlayer();
        if (now.difference >= mostDifference || now.seconds < 0)
            return -1;
        const QRect foot(area.width() / 4, area.height() * 3 / 4, area.width() / 2, area.height() / 4 - 4);
        return changedPixels(picture, m_fullFrames.at(qsizetype(now.seconds * 2)), foot);
    }
    // Once the controls have gone, a line shows over the foot of the
    // picture (`shown`), or none does.
    void waitForSubtitleLine(const QRect& area, const QString& shotName, bool shown = true) {
        ROAD_STEP(waitForControlsGone(area));
        int changed = 0;
        const auto settled = [&] { return shown ? changed > 300 : changed >= 0 && changed < 50; };
        static_cast<void>(QTest::qWaitFor(
            [&] {
                changed = subtitlePixels(area);
                return settled();
            },
            roadBound(15000)));
        saveShot(shotName);
        QVERIFY2(settled(), qPrintable(QStringLiteral("%1 (%2 pixels changed)")
                                           .arg(shown ? QStringLiteral("no subtitle line showed")
                                                      : QStringLiteral("a subtitle line stayed"))
                                           .arg(changed)));
    }

    // The pointer moves over the picture onto a button of the full player,
    // which brings its controls back first.
    void pointAt(QPoint button) const {
        for (const QPoint at : {button - QPoint(40, 40), button}) {
            m_display->xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
            QTest::qWait(300);
        }
    }

    // Presses a button and waits until the menu it opens stands still in
    // `menu` (screen coordinates): the picture there has changed from before
    // the press, and two looks in a row agree (the video behind no longer
    // shows, and the menu's fade is over).
    bool openMenu(QPoint button, QRect menu) const {
        const QRect area = menu.translated(-m_app->at(0, 0));
        const QImage before = windowPicture();
        m_display->click(button);
        QImage last;
        return QTest::qWaitFor(
            [&] {
                const QImage now = windowPicture();
                const bool opened = !now.isNull() && !before.isNull() && !last.isNull() &&
                                    now.size() == before.size() && last.size() == now.size() &&
                                    meanDifference(before, now, area) > 0.02 &&
                                    meanDifference(last, now, area) < 0.002;
                last = now;
                return opened;
            },
            roadBound(10000));
    }

    // The full player's subtitles button, sixth of the bottom row from the
    // right (fullscreen, edit, chapters, screenshot and information after it),
    // on the screen.
    QPoint subtitlesButton(const QSize& window) const {
        return m_app->at(window.width() - 12 - 5 * 40 - 16, window.height() - 12 - 16);
    }

    // The subtitle service's stand-in: one English hit for the person's
    // key, its link, and the file, a line over the whole clip.
    std::atomic<int> m_subtitleSearches{0};
    void serveSubtitleService() {
        m_server.server().Get("/api/v1/subtitles", [this](const httplib::Request& request, httplib::Response& response) {
            ++m_subtitleSearches;
            if (request.get_header_value("Api-Key") != "road-key") {
                response.status = 401;
                return;
            }
            response.set_content(R"({"data":[{"attributes":{"language":"en","download_count":1200,
                "files":[{"file_id":7,"file_name":"testsrc.en.srt"}]}}]})",
                                 "application/json");
        });
        m_server.server().Post("/api/v1/download", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"link":")" + m_server.baseUrl().toStdString() + R"(/subs/testsrc.en.srt"})",
                                 "application/json");
        });
        m_server.server().Get("/subs/testsrc.en.srt", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("1\n00:00:00,000 --> 00:00:50,000\nWWWWWWWWWWWWWWWW\n", "text/plain");
        });
    }

    QString songUrl() const { return m_server.baseUrl() + QStringLiteral("/play/song.m4a"); }
    // The elapsed time of the audio mini player's card, under the left end
    // of its progress bar; the card stands at the bottom right of the main
    // window (400x240, 20 px from the window's edges).
    QImage audioElapsed() const {
        const QImage window = windowPicture();
        if (window.isNull())
            return {};
        const QPoint card(window.width() - 20 - 400, window.height() - 20 - 240);
        return window.copy(QRect(card + QPoint(8, 156), QSize(120, 24)));
    }

    // The still picture the image road downloads, and where it is served.
    QImage m_still;
    QString stillUrl() const { return m_server.baseUrl() + QStringLiteral("/pics/still.png"); }
    // The image viewer's picture area: the shell's content less the
    // viewer's margins (40 px at the sides, 52 above, 100 below).
    static QRect viewerArea(QSize window) {
        return QRect(QPoint(0, 0), window).adjusted(240, 40, 0, 0).adjusted(40, 52, -40, -100);
    }
    // How far the viewer's area is from `expected`, over its middle half.
    double viewerDifference(const QImage& expected) const {
        const QImage window = windowPicture();
        if (window.isNull())
            return 1;
        const QRect area = viewerArea(window.size());
        const QImage shown = window.copy(area).convertToFormat(QImage::Format_RGB32);
        if (shown.size() != expected.size())
            return 1;
        return meanDifference(shown, expected, QRect(area.width() / 4, area.height() / 4, area.width() / 2,
                                                     area.height() / 2));
    }

    // The clip's pictures at the full player's size, drawn once.
    void drawFullPlayerFrames() {
        if (!m_fullFrames.isEmpty())
            return;
        const QImage window = windowPicture();
        QVERIFY2(!window.isNull(), "the main window shows nothing");
        const QString frames = m_work.filePath(QStringLiteral("full-frames"));
        QVERIFY(QDir().mkpath(frames));
        m_fullFrames = referenceFrames(m_work.filePath(QStringLiteral("testsrc.mp4")), frames,
                                       fittedPicture(window.size()).size());
        QVERIFY2(!m_fullFrames.isEmpty(), "ffmpeg drew no full-size frames of the clip");
    }

    // The person downloads the song and plays its row in the audio mini
    // player: its elapsed time moves.
    void playDownloadedSong() {
        // A song asks for its quality first: the sheet's download button, at
        // the right of its foot in the middle of the window, takes the one chosen.
        ROAD_STEP(pasteIntoUrlField(songUrl()));
        m_display->key(QStringLiteral("Return"));
        const auto downloadButton = [this] {
            const QImage window = windowPicture();
            // Left of its icon and text.
            return window.isNull() ? QPoint() : QPoint(window.width() / 2 + 104, window.height() / 2 + 277);
        };
        // The button stands in the accent colour once the sheet is up.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QImage window = windowPicture();
                         const QPoint at = downloadButton();
                         if (window.isNull())
                             return false;
                         const QRgb pixel = window.pixel(at);
                         return qRed(pixel) > 100 && qGreen(pixel) < 60 && qBlue(pixel) < 80;
                     },
                     roadBound(30000)),
                 "no quality sheet opened");
        m_display->click(m_app->at(downloadButton().x(), downloadButton().y()));
        QVERIFY(waitForStatus(songUrl(), {QStringLiteral("completed")}, roadBound(120000)));
        ROAD_STEP(openNewestRow());
        // Once the card has come up, its elapsed time moves while it plays.
        QVERIFY2(QTest::qWaitFor([&] { return pictureSettled([this] { return audioElapsed(); }); }, roadBound(20000)),
                 "no audio mini player showed");
        const QImage first = audioElapsed();
        QVERIFY2(QTest::qWaitFor([&] { return audioElapsed() != first; }, roadBound(10000)),
                 "the audio mini player did not play");
        saveShot(QStringLiteral("audio-mini-playing"));
    }

    // The right panel's video, the 16:9 box below its header, inside the
    // margins of a panel laid over the content of a window this narrow.
    static QRect panelVideo(QSize window) {
        constexpr int panelWidth = 320;
        return QRect(window.width() - panelWidth + 17, 40 + 52 + 8, panelWidth - 33, (panelWidth - 33) * 9 / 16);
    }
    // How much the panel's video changes over `gap` ms; -1 without two pictures.
    double panelMotion(int gap) const {
        const QImage before = windowPicture();
        QTest::qWait(gap);
        const QImage after = windowPicture();
        if (before.isNull() || after.size() != before.size())
            return -1;
        return meanDifference(before, after, panelVideo(before.size()));
    }

private Q_SLOTS:
    void initTestCase() {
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
        m_frames = referenceFrames(clip, frames, surfaceSize);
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
        m_server.start();
    }

    void cleanup() { finishRoad(); }

    // The person downloads the clip, opens its row and watches: the floating
    // video shows the clip's pictures. At 0:40 the app is killed; after the
    // restart the same row plays on from at most 5 s before that.
    void playedClipResumesAfterAKill() {
        ROAD_STEP(downloadClip());
        ROAD_STEP(openNewestRow());

        const Shown first = waitForClipAt(0, roadBound(30000));
        saveShot(QStringLiteral("playback-first-frame"));
        QVERIFY2(first.difference < mostDifference,
                 qPrintable(QStringLiteral("the surface never showed the clip (closest %1 % off at %2 s)")
                                .arg(first.difference * 100)
                                .arg(first.seconds)));
        QVERIFY2(first.seconds < 10,
                 qPrintable(QStringLiteral("a fresh clip started at %1 s").arg(first.seconds)));

        const Shown late = waitForClipAt(killAt, roadBound(90000));
        QVERIFY2(late.seconds >= killAt && late.difference < mostDifference,
                 qPrintable(QStringLiteral("the clip never reached 0:40 (last %1 s, %2 % off)")
                                .arg(late.seconds)
                                .arg(late.difference * 100)));
        saveShot(QStringLiteral("playback-before-kill"));
        qInfo("killed at %.1f s of the clip (%.2f %% off its frame)", late.seconds, late.difference * 100);
        m_app->signal(SIGKILL);
        QVERIFY(m_app->waitForExit(roadBound(10000)));

        ROAD_STEP(turnBackgroundAudioOff());
        ROAD_STEP(startApp());
        ROAD_STEP(openNewestRow());
        const Shown resumed = waitForClipAt(0, roadBound(30000));
        saveShot(QStringLiteral("playback-resumed"));
        qInfo("resumed at %.1f s of the clip (%.2f %% off its frame)", resumed.seconds,
              resumed.difference * 100);
        QVERIFY2(resumed.difference < mostDifference, "after the restart the surface never showed the clip");
        // The first picture after the restart may be a moment into the play.
        QVERIFY2(
            resumed.seconds >= late.seconds - 5 && resumed.seconds <= late.seconds + 3,
            qPrintable(
                QStringLiteral("killed at %1 s, resumed at %2 s").arg(late.seconds).arg(resumed.seconds)));

        // The person turns to another window with background audio off: the
        // floating video is a picture-in-picture player and plays on.
        QProcess other;
        ROAD_STEP(focusAnotherWindow(other));
        const Shown left = waitForClipAt(0, roadBound(10000));
        const Shown after = waitForClipAt(left.seconds + 2, roadBound(15000));
        saveShot(QStringLiteral("playback-window-left"));
        qInfo("window left at %.1f s of the clip (%.2f %% off), still playing at %.1f s (%.2f %% off)",
              left.seconds, left.difference * 100, after.seconds, after.difference * 100);
        other.kill();
        other.waitForFinished(5000);
        QVERIFY2(left.difference < mostDifference && after.seconds >= left.seconds + 2 &&
                     after.difference < mostDifference,
                 qPrintable(QStringLiteral(
                                "the floating video stopped when the window was left (at %1 s, then %2 s)")
                                .arg(left.seconds)
                                .arg(after.seconds)));
    }

    // The picture-in-picture window of the clip: its id and its geometry
    // (x, y, width, height), or nothing while it is not shown.
    QString pipWindow() const {
        return m_display
            ->xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                       QStringLiteral("testsrc")})
            .section(QLatin1Char('\n'), 0, 0);
    }
    QRect geometryOf(const QString& window) const {
        QRect geometry;
        const QString shell =
            m_display->xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        for (const QString& line : shell.split(QLatin1Char('\n'))) {
            const int value = line.section(QLatin1Char('='), 1).toInt();
            if (line.startsWith(QLatin1String("X=")))
                geometry.moveLeft(value);
            else if (line.startsWith(QLatin1String("Y=")))
                geometry.moveTop(value);
            else if (line.startsWith(QLatin1String("WIDTH=")))
                geometry.setWidth(value);
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                geometry.setHeight(value);
        }
        return geometry;
    }

    // What the picture-in-picture window at `placed` shows of the clip.
    Shown shownInPip(const QRect& placed) const {
        const QImage screen = m_display->grab();
        return screen.isNull() ? Shown{}
                               : closestFrame(screen.copy(placed).convertToFormat(QImage::Format_RGB32),
                                              m_frames, pipJudged);
    }

    // "Back to app", the first of the title row's three buttons, pressed once
    // the window draws the clip, as a person sees it first: the window is
    // mapped before its first frame, and a row of buttons is laid out anew
    // only as a frame is drawn, so a press before then may meet no button.
    void pressBackToApp(const QRect& placed) {
        const Shown drawn = waitForShown([&] { return shownInPip(placed); }, 0, roadBound(15000));
        QVERIFY2(drawn.difference < mostDifference,
                 qPrintable(
                     QStringLiteral("the picture-in-picture window never showed the clip (closest %1 % off)")
                         .arg(drawn.difference * 100)));
        m_display->click(placed.topLeft() + QPoint(307, 21));
    }

    // The person watches the clip in the floating video, sends it to the
    // picture-in-picture window with the card's button, and brings it back
    // with the window's "back to app": the window sits at the screen's bottom
    // right, the card hides meanwhile and then plays on.
    void theClipGoesToPictureInPictureAndBack() {
        ROAD_STEP(downloadClip());
        ROAD_STEP(openNewestRow());
        const Shown card = waitForClipAt(0, roadBound(30000));
        QVERIFY2(card.difference < mostDifference, "the floating video never showed the clip");

        // The card's picture-in-picture button, second from the right of its
        // top bar; the download's toast may cover it for its first seconds.
        const QImage window = windowPicture();
        QString pip;
        for (int attempt = 0; attempt < 5 && pip.isEmpty(); ++attempt) {
            m_display->click(m_app->at(window.width() - 20 - 48, window.height() - 20 - surfaceSize.height() + 18));
            static_cast<void>(
                QTest::qWaitFor([&] { return !(pip = pipWindow()).isEmpty(); }, roadBound(3000)));
        }
        QVERIFY2(!pip.isEmpty(), "no picture-in-picture window showed");
        const QRect placed = geometryOf(pip);
        qInfo("picture-in-picture window at %d,%d %dx%d", placed.x(), placed.y(), placed.width(),
              placed.height());
        QCOMPARE(placed, QRect(VirtualDisplay::width - 416, VirtualDisplay::height - 241, 400, 225));
        QVERIFY2(QTest::qWaitFor([&] { return shown().difference > 0.1; }, roadBound(10000)),
                 "the card stayed shown beside the picture-in-picture window");
        saveShot(QStringLiteral("playback-pip"));

        ROAD_STEP(pressBackToApp(placed));
        const Shown back = waitForClipAt(card.seconds, roadBound(15000));
        saveShot(QStringLiteral("playback-pip-back"));
        QVERIFY2(back.difference < mostDifference,
                 qPrintable(QStringLiteral("the card did not come back playing (closest %1 % off at %2 s)")
                                .arg(back.difference * 100)
                                .arg(back.seconds)));
        QVERIFY2(QTest::qWaitFor([&] { return pipWindow().isEmpty(); }, roadBound(10000)),
                 "the picture-in-picture window stayed after going back to the app");
    }

    // The person plays the finished clip from its thumbnail: the full-window
    // player shows it over the whole window, "5" jumps to half of it, and
    // Escape closes the player back to the list.
    void aFinishedClipPlaysInTheFullPlayer() {
        ROAD_STEP(downloadClip());
        ROAD_STEP(drawFullPlayerFrames());
        saveShot(QStringLiteral("full-player-list"));
        ROAD_STEP(playNewestRow());

        const auto full = [this] { return shownInFullPlayer(); };
        const Shown first = waitForShown(full, 0, roadBound(30000));
        saveShot(QStringLiteral("full-player-playing"));
        QVERIFY2(first.difference < mostDifference,
                 qPrintable(QStringLiteral("the full player never showed the clip (closest %1 % off at %2 s)")
                                .arg(first.difference * 100)
                                .arg(first.seconds)));

        // "5" jumps to half the clip, wherever it started.
        m_display->key(QStringLiteral("5"));
        Shown half;
        const double middle = clipSeconds / 2.0;
        // What the player showed, look by look, for the failure message.
        QStringList trail;
        QElapsedTimer since;
        since.start();
        static_cast<void>(QTest::qWaitFor(
            [&] {
                half = full();
                trail.append(QStringLiteral("%1 ms: %2 s %3 %")
                                 .arg(since.elapsed())
                                 .arg(half.seconds)
                                 .arg(half.difference * 100, 0, 'f', 2));
                return half.difference < mostDifference && half.seconds >= middle - 1 &&
                       half.seconds <= middle + 3;
            },
            roadBound(15000)));
        saveShot(QStringLiteral("full-player-seeked"));
        QVERIFY2(half.difference < mostDifference && half.seconds >= middle - 1 && half.seconds <= middle + 3,
                 qPrintable(QStringLiteral("\"5\" led to %1 s (%2 % off); looks: %3")
                                .arg(half.seconds)
                                .arg(half.difference * 100)
                                .arg(trail.mid(std::max<qsizetype>(0, trail.size() - 40)).join(QStringLiteral("; ")))));

        // It plays on from there.
        const Shown later = waitForShown(full, half.seconds + 2, roadBound(15000));
        QVERIFY2(later.difference < mostDifference && later.seconds >= half.seconds + 2,
                 qPrintable(QStringLiteral("the player stopped after \"5\" (%1 s, then %2 s)")
                                .arg(half.seconds)
                                .arg(later.seconds)));

        m_display->key(QStringLiteral("Escape"));
        QVERIFY2(QTest::qWaitFor([&] { return shownInFullPlayer().difference > 0.1; }, roadBound(10000)),
                 "Escape left the full player open");
        saveShot(QStringLiteral("full-player-closed"));
    }

    // The person presses Ctrl+Shift+M while the full player plays: the
    // clip moves into the picture-in-picture window, the full player closes,
    // and "back to app" brings the clip into the floating card.
    void theShortcutSendsTheFullPlayerToPictureInPicture() {
        ROAD_STEP(downloadClip());
        ROAD_STEP(drawFullPlayerFrames());
        ROAD_STEP(playNewestRow());
        const auto full = [this] { return shownInFullPlayer(); };
        const Shown playing = waitForShown(full, 0, roadBound(30000));
        QVERIFY2(playing.difference < mostDifference, "the full player never showed the clip");

        m_display->key(QStringLiteral("ctrl+shift+m"));
        QString pip;
        QVERIFY2(QTest::qWaitFor([&] { return !(pip = pipWindow()).isEmpty(); }, roadBound(10000)),
                 "Ctrl+Shift+M showed no picture-in-picture window over the full player");
        QVERIFY2(QTest::qWaitFor([&] { return shownInFullPlayer().difference > 0.1; }, roadBound(10000)),
                 "the full player stayed open beside the picture-in-picture window");
        saveShot(QStringLiteral("full-player-pip-shortcut"));

        ROAD_STEP(pressBackToApp(geometryOf(pip)));
        const Shown back = waitForClipAt(playing.seconds, roadBound(15000));
        QVERIFY2(back.difference < mostDifference,
                 qPrintable(QStringLiteral("the card did not come back playing (closest %1 % off at %2 s)")
                                .arg(back.difference * 100)
                                .arg(back.seconds)));
    }

    // The floating card's picture once it is `width` wide, above its
    // control bar, 16 px from the window's right and bottom edges.
    QImage widenedPicture(int width) const {
        const QImage window = windowPicture();
        if (window.isNull())
            return {};
        const QSize size(width, width * 9 / 16);
        const QPoint corner(window.width() - 20 - size.width(), window.height() - 20 - size.height());
        return window.copy(QRect(corner, size)).convertToFormat(QImage::Format_RGB32);
    }

    // The person pulls the floating card's corner grip 100 px to the right:
    // the card grows to 500 px, its bottom-right corner in place, and after
    // a restart the next card opens at that size.
    void theFloatingCardKeepsItsSizeAfterARestart() {
        ROAD_STEP(downloadClip());
        ROAD_STEP(openNewestRow());
        QVERIFY2(waitForClipAt(0, roadBound(30000)).difference < mostDifference,
                 "the floating video never showed the clip");
        constexpr int grown = 500;
        const QString frames = m_work.filePath(QStringLiteral("grown-frames"));
        QVERIFY(QDir().mkpath(frames));
        const QList<QImage> grownFrames = referenceFrames(m_work.filePath(QStringLiteral("testsrc.mp4")), frames,
                                                          QSize(grown, grown * 9 / 16));
        QVERIFY2(!grownFrames.isEmpty(), "ffmpeg drew no frames at the grown size");
        const QRect grownJudged(QPoint(12, 12), QSize(grown - 24, grown * 9 / 16 - 24));
        const auto grownShown = [&] { return closestFrame(widenedPicture(grown), grownFrames, grownJudged); };

        // The grip: the card's bottom-right corner.
        const QImage window = windowPicture();
        const QPoint grip = m_app->at(window.width() - 20 - 8, window.height() - 20 - 8);
        const auto move = [this](QPoint to) {
            m_display->xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
        };
        move(grip);
        m_display->xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        move(grip + QPoint(50, 10));
        move(grip + QPoint(100, 20));
        m_display->xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        // Away from the card, whose bar and play button show under the pointer.
        move(m_app->at(300, 100));
        const auto grownCard = [&](const QString& shot, int bound) {
            const Shown card = waitForShown(grownShown, 0, bound);
            saveShot(shot);
            return card.difference < mostDifference
                       ? QString()
                       : QStringLiteral("%1: the card was not %2 px wide (closest %3 % off)")
                             .arg(shot)
                             .arg(grown)
                             .arg(card.difference * 100);
        };
        const QString widened = grownCard(QStringLiteral("playback-card-resized"), roadBound(15000));
        QVERIFY2(widened.isEmpty(), qPrintable(widened));

        ROAD_STEP(stopApp());
        ROAD_STEP(startApp());
        ROAD_STEP(openNewestRow());
        const QString kept = grownCard(QStringLiteral("playback-card-size-kept"), roadBound(30000));
        QVERIFY2(kept.isEmpty(), qPrintable(kept));
    }

    // A subtitle file lies beside the finished clip. The person plays the
    // clip in the full-window player, opens the subtitles menu with its
    // button and picks the file: its line shows over the foot of the picture.
    void aSubtitleBesideTheClipShowsInTheFullPlayer() {
        ROAD_STEP(downloadClip());
        const QString clip = completedFile(clipUrl(), clipSeconds);
        QVERIFY2(!clip.isEmpty(), "the finished clip is not on disk");
        const QFileInfo media(clip);
        QFile srt(media.dir().filePath(media.completeBaseName() + QStringLiteral(".en.srt")));
        QVERIFY(srt.open(QIODevice::WriteOnly));
        srt.write("1\n00:00:00,000 --> 00:00:50,000\nWWWWWWWWWWWWWWWW\n");
        srt.close();
        const QImage window = windowPicture();
        QVERIFY2(!window.isNull(), "the main window shows nothing");
        const QRect area = fittedPicture(window.size());
        const QString frames = m_work.filePath(QStringLiteral("subtitle-frames"));
        QVERIFY(QDir().mkpath(frames));
        m_fullFrames = referenceFrames(clip, frames, area.size());
        QVERIFY2(!m_fullFrames.isEmpty(), "ffmpeg drew no full-size frames of the clip");
        ROAD_STEP(playNewestRow());
        const auto full = [this] { return shownInFullPlayer(); };
        QVERIFY2(waitForShown(full, 0, roadBound(30000)).difference < mostDifference,
                 "the full player never showed the clip");

        // The file beside the clip is taken on its own; the menu turns it
        // off, then on again. The subtitles button is the sixth of the bottom
        // row from the right; the menu opens above it: heading, "off",
        // divider, heading, the file, and below it a divider and four
        // commands, 410 px with its padding.
        const QPoint button = subtitlesButton(window.size());
        const QPoint menuTop = button + QPoint(-150, -16 - 8 - 410 + 4);
        const auto pick = [&](int rowOffset, const QString& shot) {
            pointAt(button);
            QVERIFY2(openMenu(button, QRect(menuTop + QPoint(-20, 0), QSize(60, 300))), "the subtitle menu never opened");
            saveShot(shot);
            m_display->click(menuTop + QPoint(0, rowOffset));
        };
        ROAD_STEP(waitForSubtitleLine(area, QStringLiteral("full-player-subtitle-taken")));
        ROAD_STEP(pick(48 + 24, QStringLiteral("full-player-track-menu")));
        ROAD_STEP(waitForSubtitleLine(area, QStringLiteral("full-player-subtitle-off"), false));
        ROAD_STEP(pick(48 * 3 + 9 + 24, QStringLiteral("full-player-track-menu-again")));
        ROAD_STEP(waitForSubtitleLine(area, QStringLiteral("full-player-subtitle")));
        m_display->key(QStringLiteral("Escape"));
    }
    // The person opens the full player's subtitle menu, asks for subtitles
    // online, gives the key, searches and downloads the hit: its line shows
    // over the picture. The app asks the local stand-in of the service.
    void aSubtitleFoundOnlineShowsInTheFullPlayer() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(setStoredPreference(QStringLiteral("opensubtitles_api_host"), m_server.baseUrl()));
        ROAD_STEP(startApp());
        ROAD_STEP(startFromUrlField(clipUrl()));
        QVERIFY(waitForStatus(clipUrl(), {QStringLiteral("completed")}, roadBound(120000)));
        const QString clip = completedFile(clipUrl(), clipSeconds);
        QVERIFY2(!clip.isEmpty(), "the finished clip is not on disk");
        const QImage window = windowPicture();
        QVERIFY2(!window.isNull(), "the main window shows nothing");
        const QRect area = fittedPicture(window.size());
        const QString frames = m_work.filePath(QStringLiteral("online-subtitle-frames"));
        QVERIFY(QDir().mkpath(frames));
        m_fullFrames = referenceFrames(clip, frames, area.size());
        QVERIFY2(!m_fullFrames.isEmpty(), "ffmpeg drew no full-size frames of the clip");
        ROAD_STEP(playNewestRow());
        const auto full = [this] { return shownInFullPlayer(); };
        QVERIFY2(waitForShown(full, 0, roadBound(30000)).difference < mostDifference,
                 "the full player never showed the clip");

        // Heading, "off", a divider and four commands (305 px with the
        // padding) above the subtitles button; the online search is the third.
        const QPoint button = subtitlesButton(window.size());
        // The light "Started downloading" toast sits over the buttons until it goes.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QImage shot = windowPicture();
                         return !shot.isNull() &&
                                qGreen(shot.pixel(shot.width() - 250, shot.height() - 42)) < 200;
                     },
                     roadBound(15000)),
                 "the download's toast never went");
        pointAt(button);
        const QPoint onlineMenuTop = button + QPoint(-150, -16 - 8 - 305 + 4);
        QVERIFY2(openMenu(button, QRect(onlineMenuTop + QPoint(-20, 0), QSize(60, 250))), "the subtitle menu never opened");
        m_display->click(onlineMenuTop + QPoint(0, 48 * 2 + 9 + 48 * 2 + 24));

        // The sheet stands on the foot of the player, 720 px wide and 60 % of
        // its height; inside its padding the key row, then the search row.
        const QRect screen = QRect(QPoint(0, 0), window.size()).adjusted(240, 40, 0, 0);
        const QSize sheet(std::min(720, screen.width()), int(std::lround(screen.height() * 0.6)));
        const QPoint content(screen.left() + (screen.width() - sheet.width()) / 2 + 16,
                             screen.bottom() + 1 - sheet.height() + 8);
        // Inside the sheet, clear of its rounded corners. The sheet is opaque,
        // so the clip playing behind the dim reaches this only while the
        // sheet still loads at its short height, where a spinner turns too.
        const QRect inside(content, QSize(sheet.width() - 32, sheet.height() - 24));
        const auto sheetPicture = [&] { return windowPicture().copy(inside); };
        // The sheet's next state has come: its rows from `top` to `bottom`
        // (down from its inside's top) look unlike `before`, and the sheet
        // has stopped changing (no spinner turns in it).
        const auto cameAndSettled = [&](const QImage& before, int top, int bottom) {
            const QImage now = sheetPicture();
            return now.size() == before.size() &&
                   meanDifference(before, now, QRect(0, top, now.width(), bottom - top)) > 0.01 &&
                   pictureSettled(sheetPicture);
        };
        QVERIFY2(QTest::qWaitFor([&] { return modalShowing() && pictureSettled(sheetPicture); }, roadBound(10000)),
                 "no subtitle search sheet opened");
        saveShot(QStringLiteral("online-subtitles-sheet"));
        m_display->click(m_app->at(content.x() + 120, content.y() + 74));
        m_display->type(QStringLiteral("road-key"));
        // The key row gives way to the saved key's line, and the search row
        // moves up under it.
        const QImage typed = sheetPicture();
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return cameAndSettled(typed, 48, 168); }, roadBound(10000)),
                 "the key was not taken");
        const QImage asked = sheetPicture();
        m_display->click(m_app->at(content.x() + 120, content.y() + 128));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return m_subtitleSearches > 0; }, roadBound(10000)),
                 "the sheet never searched");
        // The hit's row stands under the divider once the search button's spinner has gone.
        QVERIFY2(QTest::qWaitFor([&] { return cameAndSettled(asked, 170, 232); }, roadBound(10000)),
                 "the sheet showed no hit");
        saveShot(QStringLiteral("online-subtitles-results"));
        m_display->click(m_app->at(content.x() + sheet.width() - 32 - 20, content.y() + 201));

        const QString saved = QFileInfo(clip).dir().filePath(QFileInfo(clip).completeBaseName() +
                                                             QStringLiteral(".en.srt"));
        QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(saved); }, roadBound(10000)),
                 "the subtitle was not saved beside the clip");
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(10000)), "the sheet stayed open");
        ROAD_STEP(waitForSubtitleLine(area, QStringLiteral("online-subtitles-line")));
        m_display->key(QStringLiteral("Escape"));
    }
    // The person plays the clip in the full-window player, turns trim mode
    // on with T, marks 10 s with "2" and I and 20 s with "4" and O, presses
    // the trim bar's export button, picks the precise trim and exports: a
    // copy of those 10 s lands beside the clip.
    void aMarkedRangeIsExportedBesideTheClip() {
        ROAD_STEP(downloadClip());
        const QString clip = completedFile(clipUrl(), clipSeconds);
        QVERIFY2(!clip.isEmpty(), "the finished clip is not on disk");
        const QImage window = windowPicture();
        QVERIFY2(!window.isNull(), "the main window shows nothing");
        const QString frames = m_work.filePath(QStringLiteral("trim-frames"));
        QVERIFY(QDir().mkpath(frames));
        m_fullFrames = referenceFrames(clip, frames, fittedPicture(window.size()).size());
        QVERIFY2(!m_fullFrames.isEmpty(), "ffmpeg drew no full-size frames of the clip");
        ROAD_STEP(playNewestRow());
        const auto full = [this] { return shownInFullPlayer(); };
        QVERIFY2(waitForShown(full, 0, roadBound(30000)).difference < mostDifference,
                 "the full player never showed the clip");

        // Each digit seeks the paused clip; the mark takes the position once
        // the picture has moved there and stands still. The clip's clock in
        // the picture's top-left corner shows the move, clear of the
        // feedback drawn in the middle.
        const QRect clock = [&] {
            const QRect picture = fittedPicture(window.size());
            return QRect(picture.topLeft(), picture.size() / 4);
        }();
        const auto clockPicture = [&] { return windowPicture().copy(clock); };
        const auto markAt = [&](const QString& digit, const QString& mark) {
            const QImage before = clockPicture();
            m_display->key(digit);
            QVERIFY2(QTest::qWaitFor([&] { return clockPicture() != before; }, roadBound(15000)),
                     qPrintable(QStringLiteral("\"%1\" did not move the clip").arg(digit)));
            QVERIFY2(QTest::qWaitFor([&] { return pictureSettled(clockPicture); }, roadBound(15000)),
                     qPrintable(QStringLiteral("the clip never stood still after \"%1\"").arg(digit)));
            m_display->key(mark);
        };
        m_display->key(QStringLiteral("t"));
        ROAD_STEP(markAt(QStringLiteral("2"), QStringLiteral("i")));
        ROAD_STEP(markAt(QStringLiteral("4"), QStringLiteral("o")));
        QVERIFY2(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)), "the marked trim bar never settled");
        saveShot(QStringLiteral("trim-marked"));

        // The export button ends the trim bar, above the bottom row of buttons.
        m_display->click(m_app->at(window.width() - 12 - 40, window.height() - 12 - 32 - 4 - 20));
        QVERIFY2(QTest::qWaitFor([&] { return modalShowing(); }, roadBound(10000)), "no trim export dialog opened");
        QVERIFY2(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)), "the dialog never settled");
        saveShot(QStringLiteral("trim-export-dialog"));
        // The dialog sits in the middle of the window: the precise option
        // under the fast one, the export button at the right of its foot.
        const QPoint middle(window.width() / 2, window.height() / 2);
        QVERIFY2(clickAndSettle(middle + QPoint(0, preciseOptionOffset)), "the precise option was not taken");
        m_display->click(m_app->at(middle.x() + exportButtonOffset.x(), middle.y() + exportButtonOffset.y()));

        const QFileInfo media(clip);
        const QString output = media.dir().filePath(media.completeBaseName() + QStringLiteral(" (trimmed).mp4"));
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo(output).size() > 0; }, roadBound(60000)),
                 qPrintable(QStringLiteral("no trimmed copy appeared at ") + output));
        QVERIFY2(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)), "the window never settled after the export");
        saveShot(QStringLiteral("trim-exported"));
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"),
                    {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", output});
        QVERIFY(probe.waitForFinished(60000) && probe.exitCode() == 0);
        const double length = probe.readAllStandardOutput().trimmed().toDouble();
        QVERIFY2(qAbs(length - 10.0) < 0.3, qPrintable(QStringLiteral("the copy lasts %1 s").arg(length)));
        m_display->key(QStringLiteral("Escape"));
    }

    // The person downloads a still picture and opens it from its row's
    // thumbnail: the picture shows in the image viewer, "+" zooms it about
    // the area's top-left corner, "0" takes it back, and Escape leaves the viewer.
    void aFinishedImageOpensInTheViewer() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(startFromUrlField(stillUrl()));
        QVERIFY(waitForStatus(stillUrl(), {QStringLiteral("completed")}, roadBound(120000)));
        const QImage window = windowPicture();
        QVERIFY2(!window.isNull(), "the main window shows nothing");
        const QRect area = viewerArea(window.size());
        // The still fitted into the area, as the viewer draws it.
        QImage fitted(area.size(), QImage::Format_RGB32);
        fitted.fill(Qt::black);
        const QImage scaled = m_still.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter(&fitted).drawImage((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2,
                                    scaled);
        ROAD_STEP(playNewestRow());
        double difference = 1;
        static_cast<void>(QTest::qWaitFor([&] { return (difference = viewerDifference(fitted)) < 0.05; },
                                          roadBound(20000)));
        saveShot(QStringLiteral("image-viewer-open"));
        QVERIFY2(difference < 0.05,
                 qPrintable(QStringLiteral("the viewer never showed the still (%1 % off)").arg(difference * 100)));

        // Zoomed by half about the area's top-left corner: what showed there,
        // half as large again.
        const QImage unzoomed = windowPicture().copy(area).convertToFormat(QImage::Format_RGB32);
        const QImage zoomed =
            unzoomed.scaled(area.size() * 1.5, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).copy(QRect(QPoint(0, 0), area.size()));
        m_display->key(QStringLiteral("plus"));
        static_cast<void>(QTest::qWaitFor([&] { return (difference = viewerDifference(zoomed)) < 0.05; },
                                          roadBound(10000)));
        saveShot(QStringLiteral("image-viewer-zoomed"));
        QVERIFY2(difference < 0.05,
                 qPrintable(QStringLiteral("\"+\" did not zoom the still by half (%1 % off)").arg(difference * 100)));
        m_display->key(QStringLiteral("0"));
        QVERIFY2(QTest::qWaitFor([&] { return viewerDifference(fitted) < 0.05; }, roadBound(10000)),
                 "\"0\" left the still zoomed");

        m_display->key(QStringLiteral("Escape"));
        QVERIFY2(QTest::qWaitFor([&] { return viewerDifference(fitted) > 0.15; }, roadBound(10000)),
                 "Escape left the viewer open");
        saveShot(QStringLiteral("image-viewer-closed"));
    }

    // With background audio off, the person plays a downloaded song in the
    // audio mini player and turns to another window: the song pauses (its
    // time stands still), where the floating video would play on.
    void theAudioMiniPlayerPausesWhenTheWindowIsLeft() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(turnBackgroundAudioOff());
        ROAD_STEP(startApp());
        ROAD_STEP(playDownloadedSong());
        QProcess other;
        ROAD_STEP(focusAnotherWindow(other));
        QVERIFY2(QTest::qWaitFor([&] { return pictureSettled([this] { return audioElapsed(); }); }, roadBound(10000)),
                 "the audio mini player's time never stood still");
        const QImage paused = audioElapsed();
        // Longer than the second its elapsed time takes to move on.
        const bool playedOn = QTest::qWaitFor([&] { return audioElapsed() != paused; }, 2500);
        saveShot(QStringLiteral("audio-mini-window-left"));
        other.kill();
        other.waitForFinished(5000);
        QVERIFY2(!playedOn, "the audio mini player played on after the window was left");
    }

    // The person, who had background audio off, turns it on on the
    // settings' Player page (the preference file holds it at once), plays
    // the song and turns to another window: the song plays on (its time
    // keeps moving).
    void theAudioMiniPlayerPlaysOnWithBackgroundAudio() {
        // The settings' Player entry and the background audio switch of its page.
        constexpr QPoint playerEntry{360, 320};
        constexpr QPoint backgroundAudioSwitch{1090, 195};
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(turnBackgroundAudioOff());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        m_display->key(QStringLiteral("ctrl+comma"));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        m_display->click(m_app->at(playerEntry.x(), playerEntry.y()));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        m_display->click(m_app->at(backgroundAudioSwitch.x(), backgroundAudioSwitch.y()));
        QVERIFY2(QTest::qWaitFor([&] { return storedPreference(QStringLiteral("settings_background_audio_enabled")) == QJsonValue(true); },
                                 roadBound(15000)),
                 "background audio was not stored on");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("audio-background-on"));

        ROAD_STEP(playDownloadedSong());
        QProcess other;
        ROAD_STEP(focusAnotherWindow(other));
        // Past the moment a pause would have taken; then its time still moves.
        QTest::qWait(1500);
        const QImage left = audioElapsed();
        const bool moved = QTest::qWaitFor([&] { return audioElapsed() != left; }, roadBound(10000));
        saveShot(QStringLiteral("audio-mini-window-left-playing"));
        other.kill();
        other.waitForFinished(5000);
        QVERIFY2(moved, "the audio mini player paused when the window was left");
    }

    // With background audio on, the person shows the clip in its row's
    // right panel, plays it there and turns to another window: the panel's
    // video pauses all the same (its picture stands still).
    void aPanelVideoPausesWhenTheWindowIsLeft() {
        ROAD_STEP(downloadClip());
        QVERIFY(storedPreference(QStringLiteral("settings_background_audio_enabled")) != QJsonValue(false));
        // A click on the row plays it in the floating video; Enter then opens
        // the row's detail, and the floating video's close, at the right of
        // its top bar, hands the clip to the panel's own player, paused.
        ROAD_STEP(openNewestRow());
        QVERIFY2(waitForClipAt(0, roadBound(30000)).difference < mostDifference, "the floating video showed no clip");
        const auto panel = [this] {
            const QImage window = windowPicture();
            return window.isNull() ? window : window.copy(panelVideo(window.size()));
        };
        const QImage before = panel();
        m_display->key(QStringLiteral("Down"));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return panel() != before && pictureSettled(panel); }, roadBound(15000)),
                 "Enter did not show the row in the panel");
        const QImage waiting = panel();
        const QSize window = windowPicture().size();
        m_display->click(m_app->at(window.width() - 38, window.height() - 227));
        QVERIFY2(QTest::qWaitFor([&] { return panel() != waiting && pictureSettled(panel); }, roadBound(20000)),
                 "the panel showed no picture of the clip");
        const QPoint middle = panelVideo(window).center();
        m_display->click(m_app->at(middle.x(), middle.y()));
        m_display->key(QStringLiteral("space"));
        QVERIFY2(QTest::qWaitFor([&] { return panelMotion(500) > 0.01; }, roadBound(15000)),
                 "Space did not play the clip in the panel");
        saveShot(QStringLiteral("panel-video-playing"));

        QProcess other;
        ROAD_STEP(focusAnotherWindow(other));
        const bool stood = QTest::qWaitFor([&] { const double motion = panelMotion(800); return motion >= 0 && motion < 0.002; },
                                           roadBound(10000));
        saveShot(QStringLiteral("panel-video-window-left"));
        other.kill();
        other.waitForFinished(5000);
        QVERIFY2(stood, "the panel's video played on after the window was left");
    }
};

KORVEL_TEST_CLASS(PlaybackRoadTest);
#include "tst_playback_road.moc"
