#include "support/test_registry.h"
#include "playback_road.h"

using namespace korvel::test;

// A downloaded clip played in the floating video of the built app: what the
// surface shows is the clip's own picture, a kill -9 while it plays loses
// at most the last few seconds of the resume point, which the restart plays
// on from, and leaving the window does not stop it; the card's size outlives
// a restart.
class PlaybackResumeRoadTest : public PlaybackRoad {
    Q_OBJECT

private Q_SLOTS:
    // The person downloads the clip, opens its row and watches: the floating
    // video shows the clip's pictures. At 0:12 the app is killed; after the
    // restart the same row plays on from at most 5 s before that.
    void playedClipResumesAfterAKill() {
        ROAD_STEP(downloadClip());
        ROAD_STEP(waitForHomeScreen());
        QElapsedTimer sinceFirstOpen;
        sinceFirstOpen.start();
        ROAD_STEP(openNewestRow());

        // A look matches only when the card happens to show one of the
        // clip's pictures judged, two a second, each matched to the nearest
        // (a quarter second either way), and a busy machine looks seldom:
        // the first match may come a while into the play, never further in
        // than the time since the row was opened.
        const Shown first = waitForClipAt(0, roadBound(30000));
        const double firstPlaying = sinceFirstOpen.elapsed() / 1000.0;
        saveShot(QStringLiteral("playback-first-frame"));
        QVERIFY2(first.difference < mostDifference,
                 qPrintable(QStringLiteral("the surface never showed the clip (closest %1 % off at %2 s)")
                                .arg(first.difference * 100)
                                .arg(first.seconds)));
        QVERIFY2(first.seconds <= firstPlaying + 0.25,
                 qPrintable(QStringLiteral("a fresh clip showed %1 s %2 s after its row was opened")
                                .arg(first.seconds)
                                .arg(firstPlaying, 0, 'f', 2)));

        // The app is killed as soon as a look shows the clip at 0:12: the
        // time from that look to the kill is all the clip can play on
        // unseen before the kill.
        QElapsedTimer sinceLook;
        QImage lookedAt;
        const Shown late = waitForShown(
            [&] {
                sinceLook.start();
                lookedAt = windowPicture();
                return closestFrame(surfaceCard(lookedAt), m_frames, judged);
            },
            killAt, roadBound(90000));
        QVERIFY2(late.seconds >= killAt && late.difference < mostDifference,
                 qPrintable(QStringLiteral("the clip never reached 0:12 (last %1 s, %2 % off)")
                                .arg(late.seconds)
                                .arg(late.difference * 100)));
        m_app->signal(SIGKILL);
        const double unseen = sinceLook.elapsed() / 1000.0;
        lookedAt.save(QDir(m_shots).filePath(QStringLiteral("playback-before-kill.png")));
        qInfo("killed %.2f s after the clip showed %.1f s (%.2f %% off its frame)", unseen, late.seconds,
              late.difference * 100);
        QVERIFY(m_app->waitForExit(roadBound(10000)));

        // What the app kept: where the clip was at its last save, every 5 s
        // while it plays, so at most 5 s before where it was killed (and a
        // second more for a save that comes late on a busy machine), and
        // never past where it was: past the moment the look showed by no
        // more than the time since the look, and a second the surface may
        // trail the player's clock by (the half second between two of the
        // clip's pictures judged, and a frame drawn late on a busy machine).
        const double kept = storedResumeSeconds();
        qInfo("the resume point kept at the kill: %.2f s", kept);
        QVERIFY2(kept >= late.seconds - 6 && kept <= late.seconds + unseen + 1,
                 qPrintable(QStringLiteral("killed %1 s after the clip showed %2 s, the resume point kept is %3 s")
                                .arg(unseen, 0, 'f', 2)
                                .arg(late.seconds)
                                .arg(kept)));

        ROAD_STEP(turnBackgroundAudioOff());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        QElapsedTimer sinceOpen;
        sinceOpen.start();
        ROAD_STEP(openNewestRow());
        const Shown resumed = waitForClipAt(0, roadBound(30000));
        const double playing = sinceOpen.elapsed() / 1000.0;
        saveShot(QStringLiteral("playback-resumed"));
        qInfo("resumed at %.1f s of the clip (%.2f %% off its frame), %.2f s after the row was opened",
              resumed.seconds, resumed.difference * 100, playing);
        QVERIFY2(resumed.difference < mostDifference, "after the restart the surface never showed the clip");
        // It plays on from the point kept: the first picture matched after
        // the restart is that moment (or the frame before it), or one the
        // clip has reached since the row was opened, each to a quarter second.
        QVERIFY2(resumed.seconds >= kept - 0.5 && resumed.seconds <= kept + playing + 0.25,
                 qPrintable(QStringLiteral("kept %1 s, resumed at %2 s, %3 s after the row was opened")
                                .arg(kept)
                                .arg(resumed.seconds)
                                .arg(playing, 0, 'f', 2)));

        // The person turns to another window with background audio off: the
        // floating video is a picture-in-picture player and plays on.
        QProcess other;
        ROAD_STEP(focusAnotherWindow(other));
        // Each wait allows for many looks, as the first one's does. A
        // stopped video fails either way, as it never moves two seconds on.
        const Shown left = waitForClipAt(0, roadBound(30000));
        const Shown after = waitForClipAt(left.seconds + 2, roadBound(20000));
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

    // The resume point the app stored for the clip, in seconds; -1 while
    // none is stored.
    double storedResumeSeconds() const {
        const QJsonObject values = storedValues();
        for (auto entry = values.begin(); entry != values.end(); ++entry) {
            if (!entry.key().startsWith(QLatin1String("watch_progress_")))
                continue;
            const QJsonValue value = entry.value();
            const QJsonObject point =
                value.isString() ? QJsonDocument::fromJson(value.toString().toUtf8()).object() : value.toObject();
            return point.value(QStringLiteral("positionMs")).toDouble(-1000) / 1000.0;
        }
        return -1;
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
