/*
 * Tests the arithmetic of the preview's stage, seek bar and crop box on plain numbers, and then
 * StudioPreviewPlayer itself over a short clip that ffmpeg generates once for the class.
 * openPreview builds a player in the order QML would, and SilentPlayers hands out the media
 * players and remembers them, so a test can see how many were made and whether they were disposed.
 * Playback runs asynchronously, which is why positions and lengths are waited for with a time
 * limit.
 */
#include "silent_players.h"
#include "features/studio/domain/studio_stage.h"
#include "features/studio/presentation/studio_preview_player.h"
#include "support/test_registry.h"

#include <QProcess>
#include <algorithm>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

// FrameRect is a column type of the drag table, and QTest keeps columns in QVariant, which needs
// this declaration at global scope before the first use.
Q_DECLARE_METATYPE(korvel::FrameRect)
Q_DECLARE_METATYPE(korvel::BoxHandle)

namespace {
// Plays the part of the QML engine: classBegin, then the properties, then componentComplete. The
// token is set before completion, so it counts as the first one and causes no seek.
std::unique_ptr<StudioPreviewPlayer> openPreview(StudioPreviewSource* source, const QString& path, int token = 0) {
    auto preview = std::make_unique<StudioPreviewPlayer>();
    preview->classBegin();
    preview->setSource(source);
    preview->setPath(path);
    preview->setSeekToken(token);
    preview->componentComplete();
    return preview;
}
} // namespace

// The previews' players over real libmpv, and the rules of their stage,
// seek bar and crop box.
class StudioPreviewTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_clip;

private Q_SLOTS:
    void initTestCase() {
        m_clip = m_dir.filePath(QStringLiteral("clip.mp4"));
        QProcess ffmpeg;
        // Six seconds at 25 frames a second with a keyframe at least every 25 frames, so there is
        // one within every second for the seeks to 4 s and 3 s. The clip has no sound.
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25",
                      "-t", "6", "-g", "25", "-c:v", "libx264", "-pix_fmt", "yuv420p", m_clip});
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    }

    void theStageAndTheSeekBarFollowTheLength() {
        // The second argument counts quarter turns. An odd count inverts the shape, 1.5 becoming
        // 2/3, and an even one leaves it. A shape that is zero or not a number falls back to 16:9,
        // which one turn makes 9:16.
        QCOMPARE(StudioStage::stageAspect(0, 0), 16.0 / 9.0);
        QCOMPARE(StudioStage::stageAspect(qQNaN(), 1), 9.0 / 16.0);
        QCOMPARE(StudioStage::stageAspect(1.5, 1), 2.0 / 3.0);
        QCOMPARE(StudioStage::stageAspect(1.5, 2), 1.5);
        // The target is the fraction times the length, 0.5 of 61000 being 30500. Without a length,
        // or with a fraction that is not a number, there is no target; 1.7 is held at 1 and gives
        // the end.
        QCOMPARE(StudioStage::seekTarget(0.5, 61000), std::optional<qint64>(30500));
        QCOMPARE(StudioStage::seekTarget(0.5, 0), std::nullopt);
        QCOMPARE(StudioStage::seekTarget(qQNaN(), 61000), std::nullopt);
        QCOMPARE(StudioStage::seekTarget(1.7, 1000), std::optional<qint64>(1000));
        QCOMPARE(StudioStage::seekValue(500, 0), 0.0);
        // 9000 of 6000 would be 1.5 and is held at 1, so a position past the end leaves the bar
        // full.
        QCOMPARE(StudioStage::seekValue(9000, 6000), 1.0);
        QCOMPARE(StudioStage::seekValue(1500, 6000), 0.25);
    }

    void aDragMovesTheBoxWithinTheFrame_data() {
        QTest::addColumn<int>("handle");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<FrameRect>("expected");
        // From a box at 0.25..0.75 both ways on a 200 x 100 stage.
        QTest::newRow("body") << int(BoxHandle::body) << 20.0 << -10.0 << FrameRect{0.35, 0.15, 0.85, 0.65};
        // The step of 0.5 would put the right edge at 1.25. It is shortened to 0.25, so the box
        // keeps its width of 0.5 instead of being squeezed.
        QTest::newRow("body past the right edge stops there")
            << int(BoxHandle::body) << 100.0 << 0.0 << FrameRect{0.5, 0.25, 1.0, 0.75};
        QTest::newRow("body past the top stops there")
            << int(BoxHandle::body) << 0.0 << -80.0 << FrameRect{0.25, 0.0, 0.75, 0.5};
        QTest::newRow("top left") << int(BoxHandle::topLeft) << -20.0 << -10.0 << FrameRect{0.15, 0.15, 0.75, 0.75};
        QTest::newRow("top right") << int(BoxHandle::topRight) << 20.0 << 10.0 << FrameRect{0.25, 0.35, 0.85, 0.75};
        QTest::newRow("bottom left") << int(BoxHandle::bottomLeft) << 20.0 << 10.0 << FrameRect{0.35, 0.25, 0.75, 0.85};
        QTest::newRow("bottom right") << int(BoxHandle::bottomRight) << -20.0 << 10.0
                                      << FrameRect{0.25, 0.25, 0.65, 0.85};
        // The corner would land at -0.75 both ways. It stops at 0.25 + 0.05 = 0.30, which keeps
        // left before right and top before bottom.
        QTest::newRow("never under 5 % of the frame")
            << int(BoxHandle::bottomRight) << -200.0 << -100.0 << FrameRect{0.25, 0.25, 0.30, 0.30};
        // The pull of 2.0 is far wider than the frame. The box is expected to span the full width,
        // its left edge going to 0 as well, while top and bottom stay.
        QTest::newRow("a corner dragged past the edge")
            << int(BoxHandle::bottomRight) << 400.0 << 0.0 << FrameRect{0.0, 0.25, 1.0, 0.75};
        QTest::newRow("a step that is not a number") << int(BoxHandle::body) << qQNaN() << 0.0
                                                     << FrameRect{0.25, 0.25, 0.75, 0.75};
    }
    void aDragMovesTheBoxWithinTheFrame() {
        QFETCH(int, handle);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(FrameRect, expected);
        const FrameRect got =
            StudioStage::dragBox(FrameRect{0.25, 0.25, 0.75, 0.75}, BoxHandle(handle), dx, dy, 200, 100);
        // Steps of 0.1 have no exact binary form, so the edges are compared within 1e-9. On a
        // failure the box that came out is printed.
        QVERIFY2(qAbs(got.left - expected.left) < 1e-9 && qAbs(got.top - expected.top) < 1e-9 &&
                     qAbs(got.right - expected.right) < 1e-9 && qAbs(got.bottom - expected.bottom) < 1e-9,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.left).arg(got.top).arg(got.right).arg(got.bottom)));
    }

    // Opened paused at 0:00; a first token never seeks, a new one does, a
    // new time alone does not; the player goes with its view.
    void aPreviewOpensPausedAndSeeksOnANewToken() {
        auto players = std::make_shared<SilentPlayers>();
        StudioPreviewSource source(players);
        auto preview = openPreview(&source, m_clip, 3);
        QTRY_VERIFY_WITH_TIMEOUT(preview->ready(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(preview->durationMs() >= 5900, 10000);
        QCOMPARE(preview->positionMs(), 0);
        QVERIFY(!preview->playing());
        QCOMPARE(preview->timeText(), u"0:00 / 0:06"_qs);
        QList<double> reported;
        connect(preview.get(), &StudioPreviewPlayer::positionReported, this, [&](double ms) { reported << ms; });
        // The time has to be set before the token: the change of token is what asks for the seek,
        // and it uses the time that stands at that moment.
        preview->setSeekMs(4000);
        preview->setSeekToken(4);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(preview->positionMs() - 4000) < 100, 10000);
        QVERIFY(!reported.isEmpty());
        // A new time alone asks nothing: the player takes its seeks in order,
        // so one to 1 s would be reported before the release's to 3 s lands.
        reported.clear();
        preview->setSeekMs(1000);
        // A release at 0.5 of the 6 s clip seeks to 3 s.
        preview->releaseAt(0.5);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(preview->positionMs() - 3000) < 100, 10000);
        QVERIFY(std::none_of(reported.begin(), reported.end(), [](double ms) { return qAbs(ms - 1000) < 500; }));
        // The view follows no later path: a new input gets a new view.
        preview->setPath(m_dir.filePath(QStringLiteral("other.mp4")));
        // One player was made in all, so the later path opened nothing. The list holds weak
        // references; the locked one keeps the player alive past the preview, so that disposed can
        // still be asked.
        QCOMPARE(players->made.size(), 1u);
        const std::shared_ptr<MediaPlayer> player = players->made.front().lock();
        QVERIFY(player && !player->disposed());
        preview.reset();
        QVERIFY(player->disposed());
    }

    void aFileThatCannotOpenStillBecomesReady() {
        const QString text = m_dir.filePath(QStringLiteral("notes.mp4"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a video\n");
        file.close();
        auto players = std::make_shared<SilentPlayers>();
        StudioPreviewSource source(players);
        auto preview = openPreview(&source, text);
        // Ready here means that opening has come to an end, not that there is a picture. A view
        // waiting for it would otherwise wait forever on such a file, whose length stays 0.
        QTRY_VERIFY_WITH_TIMEOUT(preview->ready(), 40000);
        QCOMPARE(preview->durationMs(), 0);
        QCOMPARE(preview->timeText(), u"0:00 / 0:00"_qs);
        // Without a length the seek bar sends the player nothing, so nothing
        // can arrive later: the state is checked as the calls return.
        QList<double> reported;
        connect(preview.get(), &StudioPreviewPlayer::positionReported, this, [&](double ms) { reported << ms; });
        preview->dragTo(0.5);
        preview->releaseAt(0.5);
        QCOMPARE(preview->positionMs(), 0);
        QVERIFY(std::none_of(reported.begin(), reported.end(), [](double ms) { return ms > 0; }));
    }
};

KORVEL_TEST_CLASS(StudioPreviewTest);
#include "tst_studio_preview.moc"
