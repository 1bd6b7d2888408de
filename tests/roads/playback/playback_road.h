#pragma once

#include "picture_motion.h"
#include "road_fixture.h"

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

namespace korvel::test {

// The clip's pictures, two a second, at the floating video's size: the
// surface shows one of them whatever moment of the clip it plays.
QList<QImage> referenceFrames(const QString& clip, const QString& folder, QSize size);

// What every playback road shares: the clip served with its pictures, two a
// second, to judge what a surface shows; a still, a song and a subtitle
// service; a seasoned home with the clip downloaded; and the surfaces the
// clip plays on (the floating video, the full-window player, the
// picture-in-picture window, the audio mini player), each as a picture.
class PlaybackRoad : public RoadFixture {
    Q_OBJECT

protected:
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
    // Where the resume road kills the app: well past the first saves of the
    // resume point, and far from the clip's end, where it would count as watched.
    static constexpr double killAt = 12.0;

    QList<QImage> m_frames;
    // From the middle of the window to the trim dialog's precise option and
    // to its export button.
    static constexpr int preciseOptionOffset = 62;
    static constexpr QPoint exportButtonOffset{97, 181};

    QString clipUrl() const { return m_server.baseUrl() + QStringLiteral("/play/testsrc.mp4"); }

    QImage surfacePicture() const { return surfaceCard(windowPicture()); }
    // The floating video's card in a picture of the window.
    static QImage surfaceCard(const QImage& window) {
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
    // the main window, takes the input focus (there is no window manager),
    // and the app has dealt with its players as the window was left.
    void focusAnotherWindow(QProcess& other) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display->name());
        other.setProcessEnvironment(environment);
        const qsizetype blurs = blursIn(roadLog());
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
        QVERIFY2(QTest::qWaitFor([&] { return blursIn(roadLog()) > blurs; }, roadBound(15000)),
                 "the app never applied its background audio rule as its window was left");
    }
    // How often the app, as its log tells, applied its background audio rule
    // to its players as its window was left.
    static qsizetype blursIn(const QString& log) {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count("Window blurred") : 0;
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

    // The strip under the full player's picture in `area`, where the bar of
    // its controls sits; null while the window shows nothing.
    QImage controlsStrip(const QRect& area) const {
        const QImage shot = windowPicture();
        if (shot.isNull())
            return shot;
        const QRect strip(area.left(), area.bottom() + 8, area.width(), shot.height() - area.bottom() - 16);
        return shot.copy(strip).convertToFormat(QImage::Format_RGB32);
    }
    // The part of the window is black: no control of the full player shows in it.
    static bool allBlack(const QImage& part) {
        QImage black(part.size(), QImage::Format_RGB32);
        black.fill(Qt::black);
        return meanDifference(part, black, part.rect()) < 0.01;
    }
    // The full player's controls have gone: the strip under the picture in
    // `area`, where their bar sits, is black again.
    void waitForControlsGone(const QRect& area) {
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QImage strip = controlsStrip(area);
                         return !strip.isNull() && allBlack(strip);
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

    // The pointer moves over the full player's picture, which brings its
    // controls back, and once `button` among them stands in full (the fade
    // that brings it is over), onto it. The button's own square is judged:
    // the bar's elapsed time and progress move on while the clip plays.
    void pointAt(QPoint button) {
        const QPoint near = button - QPoint(40, 40);
        m_display->xdotool({QStringLiteral("mousemove"), QString::number(near.x()), QString::number(near.y())});
        const auto control = [&] {
            const QImage window = windowPicture();
            return window.isNull() ? window
                                   : window.copy(QRect(button - m_app->at(0, 0) - QPoint(16, 16), QSize(32, 32)))
                                         .convertToFormat(QImage::Format_RGB32);
        };
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QImage shown = control();
                         return !shown.isNull() && !allBlack(shown) && pictureSettled(control);
                     },
                     roadBound(15000)),
                 "the pointer over the picture brought no controls back");
        // Onto the button: its hover has shown once its square has looked
        // the same for a while after the pointer came.
        m_display->xdotool({QStringLiteral("mousemove"), QString::number(button.x()), QString::number(button.y())});
        QImage last = control();
        QElapsedTimer steady;
        steady.start();
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QImage now = control();
                         if (now != last) {
                             last = now;
                             steady.restart();
                         }
                         return steady.elapsed() >= 300;
                     },
                     roadBound(15000)),
                 "the button under the pointer never stood still");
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
    // The panel's video, the part its motion is judged by.
    QImage panelPicture() const {
        const QImage window = windowPicture();
        return window.isNull() ? window : window.copy(panelVideo(window.size()));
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

private Q_SLOTS:
    void initTestCase();
    void cleanup();
};

} // namespace korvel::test
