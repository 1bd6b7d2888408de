#include "support/test_registry.h"
#include "playback_road.h"

using namespace korvel::test;

// A downloaded clip played in the floating video of the built app: what the
// surface shows is the clip's own picture, a kill -9 while it plays loses
// at most the last few seconds of the resume point, and leaving the window
// does not stop it; the card's size outlives a restart.
class PlaybackResumeRoadTest : public PlaybackRoad {
    Q_OBJECT

private Q_SLOTS:
    // The person downloads the clip, opens its row and watches: the floating
    // video shows the clip's pictures. At 0:12 the app is killed; after the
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
                 qPrintable(QStringLiteral("the clip never reached 0:12 (last %1 s, %2 % off)")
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
};

KORVEL_TEST_CLASS(PlaybackResumeRoadTest);

#include "tst_playback_resume_road.moc"
