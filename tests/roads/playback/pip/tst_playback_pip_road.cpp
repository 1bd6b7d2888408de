#include "support/test_registry.h"
#include "playback_road.h"

using namespace korvel::test;

// Played from its thumbnail, a downloaded clip opens in the full-window
// player, which keys drive; from there or from the floating video it goes
// to the picture-in-picture window and back. Played in the right panel, it
// pauses when the window is left.
class PlaybackPictureInPictureRoadTest : public PlaybackRoad {
    Q_OBJECT

    // Back from the picture-in-picture window, the card opens the clip in a
    // player made anew and seeks it, as it did when it first showed: on a
    // busy machine that takes as long, and the card shows the clip's poster
    // meanwhile.
    const int cardComesBack = roadBound(30000);

private Q_SLOTS:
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
        const Shown back = waitForClipAt(card.seconds, cardComesBack);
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
        const Shown back = waitForClipAt(playing.seconds, cardComesBack);
        QVERIFY2(back.difference < mostDifference,
                 qPrintable(QStringLiteral("the card did not come back playing (closest %1 % off at %2 s)")
                                .arg(back.difference * 100)
                                .arg(back.seconds)));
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
        MovingPicture playing(0.01);
        QVERIFY2(QTest::qWaitFor([&] { return playing.keptMoving(panelPicture()); }, roadBound(15000)),
                 "Space did not play the clip in the panel");
        saveShot(QStringLiteral("panel-video-playing"));

        QProcess other;
        ROAD_STEP(focusAnotherWindow(other));
        StillPicture stopped(0.002, 800);
        const bool stood = QTest::qWaitFor([&] { return stopped.heldStill(panelPicture()); }, roadBound(10000));
        saveShot(QStringLiteral("panel-video-window-left"));
        other.kill();
        other.waitForFinished(5000);
        QVERIFY2(stood, "the panel's video played on after the window was left");
    }
};

KORVEL_TEST_CLASS(PlaybackPictureInPictureRoadTest);

#include "tst_playback_pip_road.moc"
