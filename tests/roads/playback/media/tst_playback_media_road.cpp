#include "support/test_registry.h"
#include "playback_road.h"

using namespace korvel::test;

// A finished image opens in the viewer; a song plays in the audio mini
// player, which pauses when the window is left unless background audio is on.
class PlaybackMediaRoadTest : public PlaybackRoad {
    Q_OBJECT

private Q_SLOTS:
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
        // Its time moves on twice once the app has dealt with the leaving:
        // a pause it took then would stop it after one tick at most.
        QImage left = audioElapsed();
        int ticks = 0;
        const bool moved = QTest::qWaitFor(
            [&] {
                const QImage now = audioElapsed();
                if (now != left) {
                    left = now;
                    ++ticks;
                }
                return ticks >= 2;
            },
            roadBound(10000));
        saveShot(QStringLiteral("audio-mini-window-left-playing"));
        other.kill();
        other.waitForFinished(5000);
        QVERIFY2(moved, "the audio mini player paused when the window was left");
    }
};

KORVEL_TEST_CLASS(PlaybackMediaRoadTest);

#include "tst_playback_media_road.moc"
