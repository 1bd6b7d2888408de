#include "support/test_registry.h"
#include "playback_road.h"

using namespace korvel::test;

// In the full-window player: a subtitle beside the clip or found online
// shows over it, and a marked range is exported beside it.
class PlaybackSubtitlesRoadTest : public PlaybackRoad {
    Q_OBJECT

    // The finished `clip` played in the full-window player and seen there,
    // against frames ffmpeg drew of it at the picture's size into the work
    // folder's `framesName`; `window` is the window's picture before it.
    void playInFullPlayer(const QString& clip, const QString& framesName, QImage& window) {
        window = windowPicture();
        QVERIFY2(!window.isNull(), "the main window shows nothing");
        const QString frames = m_work.filePath(framesName);
        QVERIFY(QDir().mkpath(frames));
        m_fullFrames = referenceFrames(clip, frames, fittedPicture(window.size()).size());
        QVERIFY2(!m_fullFrames.isEmpty(), "ffmpeg drew no full-size frames of the clip");
        ROAD_STEP(playNewestRow());
        const auto full = [this] { return shownInFullPlayer(); };
        QVERIFY2(waitForShown(full, 0, roadBound(30000)).difference < mostDifference,
                 "the full player never showed the clip");
    }

private Q_SLOTS:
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
        QImage window;
        ROAD_STEP(playInFullPlayer(clip, QStringLiteral("subtitle-frames"), window));
        const QRect area = fittedPicture(window.size());

        // The file beside the clip is taken on its own; the menu turns it
        // off, then on again. The subtitles button is the sixth of the bottom
        // row from the right; the menu opens above it: heading, "off",
        // divider, heading, the file, and below it a divider and four
        // commands, 410 px with its padding.
        const QPoint button = subtitlesButton(window.size());
        const QPoint menuTop = button + QPoint(-150, -16 - 8 - 410 + 4);
        const auto pick = [&](int rowOffset, const QString& shot) {
            ROAD_STEP(pointAt(button));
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
        QImage window;
        ROAD_STEP(playInFullPlayer(clip, QStringLiteral("online-subtitle-frames"), window));
        const QRect area = fittedPicture(window.size());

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
        ROAD_STEP(pointAt(button));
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
        QImage window;
        ROAD_STEP(playInFullPlayer(clip, QStringLiteral("trim-frames"), window));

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
};

KORVEL_TEST_CLASS(PlaybackSubtitlesRoadTest);

#include "tst_playback_subtitles_road.moc"
