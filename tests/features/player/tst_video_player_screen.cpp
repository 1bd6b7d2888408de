/*
 * Runs the video player screen against a short test clip and checks what it does, from plain rule
 * functions up to a real window that is clicked, typed into and shot. The rule tests call their
 * functions directly with tables of inputs. Most of the others build a fixture, open a download,
 * drive the screen by key, mouse or method call, and then read the result from the screen state,
 * the host that registers and owns players, and the shared services. Playback, closing and
 * hand-offs finish later than the call that starts them, so those results are polled for or their
 * task is waited on. Where exact timing matters, a hand-driven clock replaces real time. Files
 * that a test spoils, locks or removes are private copies in temporary folders.
 */
#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"
#include "features/player/data/player_screenshot_tool.h"
#include "features/player/presentation/video_player_rules.h"
#include "features/player/presentation/video_player_screen_state.h"
#include "features/player/presentation/video_screen_keys.h"
#include "features/shell/shell_translations.h"
#include "playback_fixture.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"
#include "support/unprivileged_rerun.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QtQml/qqml.h>

using namespace korvel;
using namespace korvel::test;

// QTest stores column values as variants, so addColumn and QFETCH accept this enum only once it is
// declared as a metatype. The macro has to stand outside any namespace, which is why it comes
// before the anonymous one.
Q_DECLARE_METATYPE(korvel::VideoKeyAction)

namespace {

// Works on its own copy of the download. Chapter times are in seconds while player positions are
// in milliseconds, so the third chapter, starting at 4.5, is expected at position 4500. The three
// chapters cover the 6 s clip without gaps.
DownloadEntity withChapters(DownloadEntity download)
{
    download.chaptersJson = QStringLiteral(R"([{"title":"a","startTime":0,"endTime":2},)"
                                           R"({"title":"b","startTime":2,"endTime":4.5},)"
                                           R"({"title":"c","startTime":4.5,"endTime":6}])");
    return download;
}

// A copy of the clip named Trip.mkv in its own folder.
DownloadEntity tripCopy(const QTemporaryDir& folder)
{
    // Tests truncate this file, remove it or lock its folder, so they need a copy that leaves the
    // shared clip untouched. The id 20 also sets the player's registered name, seen later as
    // video_20, where the default download gives video_7.
    QFile::copy(playerClip(), folder.filePath(QStringLiteral("Trip.mkv")));
    DownloadEntity trip = clipDownload(20);
    trip.savePath = folder.path();
    trip.filename = QStringLiteral("Trip.mkv");
    return trip;
}

// Fills the mini video slot where a test only needs the service to be present. It shows nothing
// and reports that nothing is shown.
struct IdleMiniVideo final : MiniVideoSurface {
    void show(std::optional<MiniVideoPlayerState>) override {}
    std::optional<MiniVideoPlayerState> current() const override { return std::nullopt; }
};

// Fills the picture-in-picture slot in the same way: the request is empty, and the start finishes
// at once without opening a window.
struct IdlePipWindow final : PipWindowStarter {
    DesktopPipLaunchRequest request(const MiniVideoPlayerState&) override { return {}; }
    QCoro::Task<> start(DesktopPipLaunchRequest) override { co_return; }
};

// The preview's ffmpeg: a script that answers the position it is asked for
// as its picture, found through a locate step that waits until the test
// lets it through. Each locate is a start, so a test sees every start and
// how many run at once.
class HeldPreviewFfmpeg final : public QObject {
    Q_OBJECT
public:
    // Counts entries into the locate step, including ones that are still waiting for a permit.
    int starts = 0;
    // The highest number of locates that were waiting together. A value of 1 at the end of a test
    // means no two ever overlapped.
    int mostAtOnce = 0;

    HeldPreviewFfmpeg()
    {
        // The script prints its fifth argument and nothing else, so the caller must pass the
        // position in that place. The "picture" then reads, for example, 00:00:03.000, and
        // askedFor can turn a frame back into the position that was requested.
        QFile script(m_folder.filePath(QStringLiteral("ffmpeg")));
        if (script.open(QIODevice::WriteOnly))
            script.write("#!/bin/sh\nprintf '%s' \"$5\"\n");
        // Closing flushes the script to disk and gives up the write handle. Linux refuses to
        // execute a file that is still open for writing, so this has to happen before anyone runs
        // it.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    std::shared_ptr<PlayerFfmpegTools> tools()
    {
        // The lambda holds a plain pointer to this object, so this object must outlive the tools
        // it returns and any locate still waiting. Tests get that by declaring it before whatever
        // uses the tools.
        return std::make_shared<PlayerFfmpegTools>([this]() -> QCoro::Task<std::optional<QString>> {
            ++starts;
            // The waiting count is raised inside the comparison, so the locate now entering is
            // included. The first one gives 1, and a second arriving before the first is let
            // through gives 2.
            mostAtOnce = std::max(mostAtOnce, ++m_held);
            // Checked in a loop because one signal can wake several waiters while there is a
            // permit for just one of them; the rest must go back to waiting. A permit given before
            // any locate arrives is kept, and lets the next one straight through.
            while (m_permits == 0)
                co_await qCoro(this, &HeldPreviewFfmpeg::released);
            --m_permits;
            --m_held;
            co_return m_folder.filePath(QStringLiteral("ffmpeg"));
        });
    }
    void release()
    {
        // The permit is counted before the signal goes out, so that a waiter woken by it finds the
        // count above zero. In the other order the waiter could look, see zero and sleep again.
        ++m_permits;
        Q_EMIT released();
    }

Q_SIGNALS:
    void released();

private:
    QTemporaryDir m_folder;
    // Locates that have started and not yet been given a permit.
    int m_held = 0;
    // Releases not yet used up; each one lets a single locate pass.
    int m_permits = 0;
};

// The position a frame of that ffmpeg was asked for; empty for no frame.
QString askedFor(const QString& frame) { return QString::fromLatin1(QByteArray::fromBase64(frame.section(u',', 1).toLatin1())); }

} // namespace

// QTest runs the private slots in the order they are declared. A slot whose name ends in _data
// fills a table first, and the slot of the same name without the ending then runs once for each
// row, reading the columns with QFETCH. A failed QVERIFY or QCOMPARE returns from the slot it
// stands in, so the checks after it do not run.
class TstVideoPlayerScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The clip is what the playing tests open. A failure in this slot makes QTest skip the
        // whole class, which gives one clear message instead of a timeout in test after test.
        QVERIFY2(!playerClip().isEmpty(), "ffmpeg could not make the clip");
        // Installed before any test compares a message on screen with its translated text.
        installTranslations();
    }

    // Rows are streamed in the order the columns are declared, so adding a column means extending
    // each row at the same place. Key and modifiers travel as plain integers and are turned back
    // into Qt types by the test.
    void keysActByTheTable_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<bool>("fullscreen");
        QTest::addColumn<bool>("trimMode");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<VideoKeyAction>("action");
        using A = VideoKeyAction;
        // Typed as int on purpose: QTest checks the type of each streamed value against its
        // column, and the Qt enum itself would not match an int column.
        const int none = Qt::NoModifier;
        // The reference return type is needed. Without it the lambda would return QTestData by
        // value, which cannot be copied, and the values have to land in the row that QTest keeps.
        const auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        row("space") << int(Qt::Key_Space) << QStringLiteral(" ") << none << false << false << false << true << A::togglePlay;
        // The same key as in the next row, but marked as auto-repeat: holding the key must not go
        // on seeking.
        row("held right acts once") << int(Qt::Key_Right) << QStringLiteral("") << none << true << false << false << true << A::none;
        row("right") << int(Qt::Key_Right) << QStringLiteral("") << none << false << false << false << true << A::seekForward5;
        // Alt does not block a seek, whereas Control turns the space bar into no action in the row
        // after it.
        row("alt+left still seeks") << int(Qt::Key_Left) << QStringLiteral("") << int(Qt::AltModifier) << false << false << false << true << A::seekBackward5;
        row("ctrl+space nothing") << int(Qt::Key_Space) << QStringLiteral(" ") << int(Qt::ControlModifier) << false << false << false << true << A::none;
        row("ctrl+w closes") << int(Qt::Key_W) << QStringLiteral("w") << int(Qt::ControlModifier) << false << false << false << true << A::close;
        row("meta+w closes") << int(Qt::Key_W) << QStringLiteral("w") << int(Qt::MetaModifier) << false << false << false << true << A::close;
        row("j") << int(Qt::Key_J) << QStringLiteral("j") << none << false << false << false << true << A::seekBackward10;
        row("l") << int(Qt::Key_L) << QStringLiteral("l") << none << false << false << false << true << A::seekForward10;
        row("m") << int(Qt::Key_M) << QStringLiteral("m") << none << false << false << false << true << A::toggleMute;
        // Escape backs out one level at a time. It leaves full screen first, and closes the screen
        // only when it is windowed.
        row("escape in fullscreen") << int(Qt::Key_Escape) << QStringLiteral("") << none << false << true << false << true << A::toggleFullscreen;
        row("escape closes") << int(Qt::Key_Escape) << QStringLiteral("") << none << false << false << false << true << A::close;
        // The shortcut list belongs to the question mark, so the key and text of a plain slash do
        // nothing even though many layouts put both on one key.
        row("question mark") << int(Qt::Key_Question) << QStringLiteral("?") << int(Qt::ShiftModifier) << false << false << false << true << A::showShortcuts;
        row("plain slash") << int(Qt::Key_Slash) << QStringLiteral("/") << none << false << false << false << true << A::none;
        row("i without trim") << int(Qt::Key_I) << QStringLiteral("i") << none << false << false << false << true << A::none;
        row("i in trim") << int(Qt::Key_I) << QStringLiteral("i") << none << false << false << true << true << A::setTrimStart;
        row("o without trim") << int(Qt::Key_O) << QStringLiteral("o") << none << false << false << false << true << A::none;
        row("o in trim") << int(Qt::Key_O) << QStringLiteral("o") << none << false << false << true << true << A::setTrimEnd;
        // Z depends on Shift: alone it lowers the subtitle delay, with Shift it resets it.
        row("shift+z resets") << int(Qt::Key_Z) << QStringLiteral("Z") << int(Qt::ShiftModifier) << false << false << false << true << A::resetSubtitleDelay;
        row("z") << int(Qt::Key_Z) << QStringLiteral("z") << none << false << false << false << true << A::subtitleDelayDown;
        row("c") << int(Qt::Key_C) << QStringLiteral("c") << none << false << false << false << true << A::subtitleDelayUp;
        // With Shift held, Qt reports the shifted character as the key, so the speed keys arrive
        // as Less and Greater and stay distinct from the comma and period that step frames.
        row("shift+comma") << int(Qt::Key_Less) << QStringLiteral("<") << int(Qt::ShiftModifier) << false << false << false << true << A::slower;
        row("shift+period") << int(Qt::Key_Greater) << QStringLiteral(">") << int(Qt::ShiftModifier) << false << false << false << true << A::faster;
        // The last flag, playing, is false here. Stepping by a frame works only while paused, and
        // the next row gives no action for the same key during playback.
        row("comma paused") << int(Qt::Key_Comma) << QStringLiteral(",") << none << false << false << false << false << A::frameStepBackward;
        row("comma playing") << int(Qt::Key_Comma) << QStringLiteral(",") << none << false << false << false << true << A::none;
        row("period paused") << int(Qt::Key_Period) << QStringLiteral(".") << none << false << false << false << false << A::frameStepForward;
        row("digit") << int(Qt::Key_5) << QStringLiteral("5") << none << false << false << false << true << A::seekToTenth;
        // The key code is enough when no text comes with it, but text that is present and is not
        // the digit wins. On a layout where this key types a bracket, the next row expects nothing
        // to happen.
        row("digit without text") << int(Qt::Key_5) << QStringLiteral("") << none << false << false << false << true << A::seekToTenth;
        row("digit key typing another character") << int(Qt::Key_5) << QStringLiteral("(") << none << false << false << false << true << A::none;
        row("g") << int(Qt::Key_G) << QStringLiteral("g") << none << false << false << false << true << A::toggleCinemaMode;
        row("s") << int(Qt::Key_S) << QStringLiteral("s") << none << false << false << false << true << A::screenshot;
        row("e") << int(Qt::Key_E) << QStringLiteral("e") << none << false << false << false << true << A::toggleEditOverlay;
        row("unknown") << int(Qt::Key_Q) << QStringLiteral("q") << none << false << false << false << true << A::none;
    }
    void keysActByTheTable()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(bool, autoRepeat);
        QFETCH(bool, fullscreen);
        QFETCH(bool, trimMode);
        QFETCH(bool, playing);
        QFETCH(VideoKeyAction, action);
        // The braces hold the screen's flags in the order full screen, trim mode, playing. Three
        // booleans swapped by mistake would still compile.
        QCOMPARE(videoKeyAction(key, text, Qt::KeyboardModifiers(modifiers), autoRepeat, {fullscreen, trimMode, playing}),
                 action);
    }

    void screenshotsAreNamedByPosition_data()
    {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<QString>("name");
        // That is 3,725,400 ms. Taking out 1 hour and 2 minutes leaves 5.4 s, and the fraction is
        // dropped.
        QTest::newRow("hours") << qint64((3600 + 120 + 5) * 1000 + 400) << QStringLiteral("Trip_1h 2m 5s.jpg");
        // With no full hour, the hour part is left out rather than written as 0h.
        QTest::newRow("minutes") << qint64(35 * 60 * 1000 + 7000) << QStringLiteral("Trip_35m 7s.jpg");
        // 35.9 s becomes 35s and not 36s: the name cuts the position down to whole seconds.
        QTest::newRow("seconds") << qint64(35'900) << QStringLiteral("Trip_35s.jpg");
        // Position zero still needs a name, so the seconds part is kept even when it is 0.
        QTest::newRow("start") << qint64(0) << QStringLiteral("Trip_0s.jpg");
    }
    void screenshotsAreNamedByPosition()
    {
        QFETCH(qint64, positionMs);
        QFETCH(QString, name);
        // The brand is passed in and becomes part of the folder name. The path is only put
        // together as text, so this folder need not exist for the test.
        const QString folder = screenshotFolder(QStringLiteral("/media/films"), QStringLiteral("Korvel"));
        QCOMPARE(folder, QStringLiteral("/media/films/Korvel Screenshots"));
        // The video's own extension is dropped before the position and .jpg are added, giving
        // Trip_35s.jpg and not Trip.mp4_35s.jpg.
        QCOMPARE(screenshotPath(folder, QStringLiteral("Trip.mp4"), positionMs), folder + QLatin1Char('/') + name);
    }

    void smallRulesHoldTheirLimits()
    {
        // One frame step is 33 ms whatever the file's frame rate, as the function is given only a
        // position and a direction.
        QCOMPARE(frameStepTarget(1000, true), qint64(1033));
        // 20 - 33 would be -13, and the target is held at the start of the file.
        QCOMPARE(frameStepTarget(20, false), qint64(0));
        // Sixty steps of 100 would add up to 6000. The limit of 5000 is reached on the fiftieth,
        // and the ten after it must change nothing.
        qint64 delay = 0;
        for (int i = 0; i < 60; ++i)
            delay = steppedSubtitleDelay(delay, 100);
        QCOMPARE(delay, qint64(5000));
        // -4950 - 100 gives -5050, which is brought back to the lower limit.
        QCOMPARE(steppedSubtitleDelay(-4950, -100), qint64(-5000));
        // 3,723,045 ms is 3,600,000 + 120,000 + 3,000 + 45, so 1 hour, 2 minutes, 3 seconds and 45
        // ms. Each field is padded with zeros to a fixed width.
        QCOMPARE(ffmpegTimestamp(3'723'045), QStringLiteral("01:02:03.045"));
        QCOMPARE(ffmpegTimestamp(0), QStringLiteral("00:00:00.000"));
    }

    // A at 10 s, A at 5 s keeps only A; A at 20 s sets B and goes back to A;
    // one more clears both.
    void theAbPointsToggleInTurn()
    {
        // Each call is fed the points of the one before, because the function keeps no state of
        // its own. The third value of the result is the place to jump to, and is filled only by
        // the step that sets B.
        AbRepeatPoints points = toggledAbRepeatPoint(std::nullopt, std::nullopt, 10000);
        QCOMPARE(points, (AbRepeatPoints{10000, std::nullopt, std::nullopt}));
        points = toggledAbRepeatPoint(points.a, points.b, 5000);
        QCOMPARE(points, (AbRepeatPoints{10000, std::nullopt, std::nullopt}));
        points = toggledAbRepeatPoint(points.a, points.b, 20000);
        QCOMPARE(points, (AbRepeatPoints{10000, 20000, 10000}));
        // With both points set, the position passed in no longer matters; the result is fully
        // empty.
        QCOMPARE(toggledAbRepeatPoint(points.a, points.b, 30000), AbRepeatPoints{});
    }

    // A fresh screen opens the file, registers and owns it, plays, and keys
    // drive it; closing stores the place and lets go of the player.
    void aFreshScreenPlaysAndFollowsKeys()
    {
        VideoScreenFixture app;
        QVERIFY(app.open(withChapters(clipDownload())));
        VideoPlayerScreenState* screen = app.screen();
        // Opening returns before playback is under way, so this state has to be polled for.
        QTRY_VERIFY(screen->playing());
        // The host files the player under a name made from the download id, here 7. Comparing
        // addresses shows that the host and the screen hold one and the same player.
        QCOMPARE(app.host()->registeredPlayer(QStringLiteral("video_7")).get(), screen->player());
        QTRY_COMPARE(app.host()->surface()->first, PlaybackSurfaceKind::expanded);
        QTRY_VERIFY(app.item(QStringLiteral("video_player_screen")));
        // Counting coloured pixels in a shot shows that the picture itself has been drawn, which
        // the playing flag alone would not tell.
        QTRY_VERIFY(colouredPixels(shoot(app.view, QStringLiteral("video_screen_playing"))) > 300);

        // Playback is paused for the whole series of seeks below, so the position stands still
        // while it is compared.
        QTest::keyClick(&app.view, Qt::Key_Space);
        QTRY_VERIFY(!screen->playing());
        QTest::keyClick(&app.view, Qt::Key_5, Qt::NoModifier);
        // Digit 5 means five tenths of the 6 s clip, so 3000 ms.
        QTRY_VERIFY(qAbs(app.position() - 3000) < 150);
        // N goes to the next chapter more than a second ahead, P back past the 3 s grace.
        QTest::keyClick(&app.view, Qt::Key_N);
        // From 3000 the chapter in progress is b, and the next start is that of c at 4500.
        QTRY_VERIFY(qAbs(app.position() - 4500) < 150);
        QTest::keyClick(&app.view, Qt::Key_P);
        // From 4500, chapter b at 2000 lies only 2.5 s back and so inside the grace. P therefore
        // passes over it and lands on the first chapter at 0.
        QTRY_VERIFY(qAbs(app.position() - 0) < 150);
        QTest::keyClick(&app.view, Qt::Key_Right);
        QTRY_VERIFY(qAbs(app.position() - 5000) < 150);
        QTest::keyClick(&app.view, Qt::Key_Period);
        // The period key steps a frame only because the clip is still paused: 5000 + 33. The
        // feedback checked next tells a frame step from an ordinary seek.
        QTRY_VERIFY(qAbs(app.position() - 5033) < 60);
        QCOMPARE(screen->feedback().type, VideoFeedback::Type::frameStep);
        QCOMPARE(screen->feedback().icon, QStringLiteral("skip_next"));

        // Kept so that it can be shown below that the sound was on before the first M; otherwise
        // dropping to 0 would prove nothing.
        const double before = screen->volume();
        QTest::keyClick(&app.view, Qt::Key_M);
        QCOMPARE(screen->volume(), 0.0);
        QTest::keyClick(&app.view, Qt::Key_M);
        QCOMPARE(screen->volume(), 1.0);
        QVERIFY(before > 0);
        // The sequence number goes up with each feedback shown. Comparing it with the value from
        // before the key shows that exactly one was raised, even if the new feedback equals an
        // older one.
        const int sequence = screen->feedbackSequence();
        QTest::keyClick(&app.view, Qt::Key_G);
        QVERIFY(screen->cinemaMode());
        QCOMPARE(screen->feedbackSequence(), sequence + 1);
        QCOMPARE(screen->feedback().value, 1.0);
        QTest::keyClick(&app.view, Qt::Key_T);
        QVERIFY(screen->trimMode());
        QTest::keyClick(&app.view, Qt::Key_I);
        // The mark is taken from the current position, about 5033 ms at this point, with some room
        // for where the seek really landed.
        QVERIFY(screen->trimStart() >= 4900);
        QTest::keyClick(&app.view, Qt::Key_T);
        // Leaving trim mode throws the mark away, and -1 stands for no mark set.
        QCOMPARE(screen->trimStart(), -1.0);
        QTest::keyClick(&app.view, Qt::Key_Question, Qt::ShiftModifier);
        QTRY_VERIFY(screen->shortcutsOpen());
        QTRY_VERIFY(app.item(QStringLiteral("video_player_screen")));
        shoot(app.view, QStringLiteral("video_screen_shortcuts"));
        // The shortcut list is put away before the close button is clicked.
        screen->setShortcutsOpen(false);

        // A guarded pointer, because closing may delete the player. The last check accepts either
        // outcome: already deleted, or still there but disposed.
        const QPointer<MediaPlayer> player = screen->player();
        app.clickItem(QStringLiteral("video_player_close_button"));
        QTRY_VERIFY(!app.host()->videoScreen());
        QTRY_VERIFY(!app.item(QStringLiteral("video_player_screen")));
        // The name has to be free again once the screen is gone, or a later screen for this
        // download would meet the old entry.
        QVERIFY(!app.host()->registeredPlayer(QStringLiteral("video_7")));
        QVERIFY(!player || player->disposed());
    }

    // The clip is 6000 ms long. A saved place of 5520 is 92 percent of it and counts as finished,
    // 400 ms is too little to be worth resuming, and 3000 lies well between the two and is used as
    // it is.
    void savedProgressDecidesTheStart_data()
    {
        QTest::addColumn<qint64>("savedMs");
        QTest::addColumn<qint64>("startMs");
        QTest::newRow("nearly finished starts over") << qint64(5520) << qint64(0);
        QTest::newRow("barely begun starts over") << qint64(400) << qint64(0);
        QTest::newRow("resumes") << qint64(3000) << qint64(3000);
    }
    void savedProgressDecidesTheStart()
    {
        QFETCH(qint64, savedMs);
        QFETCH(qint64, startMs);
        VideoScreenFixture app;
        // Saved before the screen opens, since the starting place is decided while opening.
        app.progress->savePosition(7, savedMs, 6000);
        QVERIFY(app.open(clipDownload(), false));
        QVERIFY(qAbs(app.position() - startMs) < 200);
    }

    void aMissingFileShowsTheLoadError()
    {
        VideoScreenFixture app;
        // Only the name is changed, so the folder exists and just the file in it is absent.
        DownloadEntity gone = clipDownload(12);
        gone.filename = QStringLiteral("gone.mp4");
        app.host()->openVideoScreen({gone, nullptr, std::nullopt, true});
        const QString message = AppLocalizations::tr(QStringLiteral("player.videoFileNotFound"));
        QTRY_COMPARE(app.screen()->loadError(), message);
        // Comparing the whole list also shows that the main window was told once and not several
        // times.
        QCOMPARE(app.mainWindow->errors, QStringList{message});
        QTRY_VERIFY(app.item(QStringLiteral("video_player_load_error"))->isVisible());
        // The screen fades in, so the test waits for full opacity before it takes the shot and
        // clicks.
        QTRY_COMPARE(app.item(QStringLiteral("video_player_screen"))->opacity(), 1.0);
        shoot(app.view, QStringLiteral("video_screen_error"));
        app.clickItem(QStringLiteral("video_player_load_error_close"));
        QTRY_VERIFY(!app.host()->videoScreen());
    }

    // The picture lands in the brand's folder beside the file, named after
    // the position; a file that went bad under the player makes the
    // screenshot command answer nothing, which shows as the failure.
    void screenshotsGoBesideTheFile_data()
    {
        // Tells the two rows apart: true empties the file once it is open. Both rows take the same
        // path up to the capture.
        QTest::addColumn<bool>("spoiled");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::newRow("written") << false << QStringLiteral("player.controls.screenshotSaved")
                                 << QStringLiteral("camera_alt");
        QTest::newRow("file emptied under the player")
            << true << QStringLiteral("player.controls.screenshotFailed") << QStringLiteral("error_outline");
    }
    void screenshotsGoBesideTheFile()
    {
        QFETCH(bool, spoiled);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        QTemporaryDir media;
        DownloadEntity trip = tripCopy(media);
        VideoScreenFixture app;
        QVERIFY(app.open(trip, false));
        // The position gives the screenshot its name, so this seek is what makes the expected file
        // Trip_2s.jpg.
        waitTask(app.screen()->player()->seek(2000));
        // Emptied only after the screen has opened it. Loading therefore succeeds, and the failure
        // falls to the screenshot command, which reads the file anew.
        if (spoiled)
            QVERIFY(QFile::resize(media.filePath(trip.filename), 0));
        waitTask(app.screen()->captureScreenshotTask());
        const QString shot = media.filePath(QStringLiteral("Murello Screenshots/Trip_2s.jpg"));
        // The size of a file that does not exist is reported as 0, so one comparison covers both
        // rows: a written picture, or none at all.
        QCOMPARE(QFileInfo(shot).size() > 0, !spoiled);
        QCOMPARE(app.screen()->feedback().label, AppLocalizations::tr(label));
        QCOMPARE(app.screen()->feedback().icon, icon);
    }

    // A folder the screenshots folder cannot be made in shows the failure.
    void aScreenshotIntoAReadOnlyFolderShowsTheFailure()
    {
        // Permission bits do not hold back root, for whom the folder would stay writable and the
        // capture would succeed. The test only means something when run as an ordinary user.
        KORVEL_RUN_UNPRIVILEGED();
        QTemporaryDir media;
        DownloadEntity trip = tripCopy(media);
        VideoScreenFixture app;
        QVERIFY(app.open(trip, false));
        // Locked after opening. The owner can still list and enter the folder, so the video stays
        // readable, but nothing new can be created in it.
        QVERIFY(QFile::setPermissions(media.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        waitTask(app.screen()->captureScreenshotTask());
        // Write access is given back before the checks, as one that fails returns at once and the
        // temporary folder could not then remove its contents.
        QFile::setPermissions(media.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!QFileInfo::exists(media.filePath(QStringLiteral("Murello Screenshots"))));
        QCOMPARE(app.screen()->feedback().label, AppLocalizations::tr(QStringLiteral("player.controls.screenshotFailed")));
        QCOMPARE(app.screen()->feedback().icon, QStringLiteral("error_outline"));
    }

    // While the clip plays, the time everything on the screen draws from
    // moves in steps of at least 100 ms, however often the player reports.
    void thePositionReachesTheScreenInSteps()
    {
        VideoScreenFixture app;
        QVERIFY(app.open(clipDownload()));
        // Two counts taken over the same stretch of playback: how often the player itself reports,
        // and which positions reach the shared state that the screen reads.
        int reports = 0;
        connect(app.screen()->player(), &MpvPlayer::progressChanged, [&reports] { ++reports; });
        QList<qint64> published;
        connect(app.shared.position.get(), &StateNotifierBase::stateChanged,
                [&] { published.append(app.shared.position->state().count()); });
        // Playback runs in real time, so 3 s of the clip take at least about that long. The longer
        // timeout leaves room for a slow start.
        QTRY_VERIFY_WITH_TIMEOUT(app.screen()->player()->positionMs() >= 3000, 10000);
        // Steps of 100 ms allow some thirty values in 3 s. Requiring ten keeps the loop below from
        // passing on a list that is almost empty.
        QVERIFY2(published.size() >= 10, qPrintable(QString::number(published.size())));
        for (qsizetype i = 1; i < published.size(); ++i)
            QVERIFY2(std::abs(published[i] - published[i - 1]) >= 100,
                     qPrintable(QStringLiteral("%1 then %2").arg(published[i - 1]).arg(published[i])));
        // If the player reported no more often than the state changed, the spacing would come from
        // the player and would say nothing about the limit kept in between.
        QVERIFY2(reports > published.size(), qPrintable(QStringLiteral("%1 reports").arg(reports)));
    }

    // At the end of a file with nothing queued the screen stays, the entry
    // is cleared and the download counts as watched.
    void theEndOfTheFileMarksItWatched()
    {
        VideoScreenFixture app;
        // An entry has to exist beforehand, or finding none at the end would not show that it was
        // cleared.
        app.progress->savePosition(7, 3000, 6000);
        QVERIFY(app.open(clipDownload()));
        waitTask(app.screen()->player()->seek(5800));
        // The end is announced by hand, and twice in a row, so the outcome below must also hold
        // when the player repeats itself.
        Q_EMIT app.screen()->player()->completedChanged(true);
        Q_EMIT app.screen()->player()->completedChanged(true);
        QTRY_VERIFY(app.watched.contains(7));
        QVERIFY(!app.progress->getProgress(7));
        QVERIFY(app.host()->videoScreen());
    }

    // The subtitle file beside the video and both audio tracks are in the
    // menu; choosing them switches the player, the delay reaches it, the
    // information dialog reads the picture, and a reopen restores the audio
    // track and the delay. The menu and dialogs are shot dark and light.
    void theTrackMenuDrivesThePlayer()
    {
        VideoScreenFixture app;
        QTemporaryDir folder;
        DownloadEntity trip = tripCopy(folder);
        trip.url = QStringLiteral("https://example.com/trip");
        // The name is the video's base name plus a language, in the same folder, and the file is
        // written before the screen opens so that it is there to be found.
        QFile srt(folder.filePath(QStringLiteral("Trip.en.srt")));
        QVERIFY(srt.open(QIODevice::WriteOnly));
        srt.write("1\n00:00:00,000 --> 00:00:10,000\nHello there\n");
        srt.close();
        QVERIFY(app.open(trip));
        VideoSubtitleController* subtitles = app.screen()->subtitles();
        // The subtitle file turns up some time after opening, so its count is polled for before
        // the menu is read.
        QTRY_COMPARE(subtitles->externalSubtitleCount(), 1);
        QStringList values;
        for (const TrackMenuItem& row : subtitles->menuItems())
            values.append(row.value);
        QVERIFY2(values.contains(QStringLiteral("audio_1")) && values.contains(QStringLiteral("audio_2"))
                     && values.contains(QStringLiteral("external_0")),
                 qPrintable(values.join(u',')));

        MediaPlayer* player = app.screen()->player();
        // The player shows the file beside the video on its own: the menu
        // checks it and the first audio track, not "off".
        QTRY_VERIFY(player->subtitleTrack().isUri);
        // Collects the values of the ticked rows in menu order, so a comparison shows both the
        // audio choice and the subtitle choice, and also that nothing else is ticked.
        const auto checked = [subtitles] {
            QStringList rows;
            for (const TrackMenuItem& row : subtitles->menuItems()) {
                if (row.checked)
                    rows.append(row.value);
            }
            return rows;
        };
        QTRY_COMPARE(checked(), (QStringList{"audio_1", "external_0"}));
        QVERIFY(subtitles->subtitlesOn());
        // Turning subtitles off must leave the audio row ticked, as the two groups are chosen
        // independently. The player's own id for no track is the word no.
        subtitles->choose(QStringLiteral("off"));
        QTRY_COMPARE(checked(), (QStringList{"audio_1", "off"}));
        QCOMPARE(player->subtitleTrack().id, QStringLiteral("no"));

        subtitles->choose(QStringLiteral("external_0"));
        QTRY_VERIFY(player->subtitleTrack().isUri);
        // The same file again selects the track it loaded. The choice is
        // made on the player at once: a second load would show here already.
        subtitles->choose(QStringLiteral("external_0"));
        QCOMPARE(player->subtitleTrackIds().size(), 1);
        QVERIFY(player->subtitleTrack().id.endsWith(QStringLiteral("Trip.en.srt")));
        // A text track: the screen draws its lines, the player does not.
        QTRY_VERIFY(subtitles->drawsText());
        // The cue in the file runs from 0 to 10 s, longer than the clip, so its line is current
        // wherever playback happens to be.
        QTRY_COMPARE(player->subtitleText(), QStringLiteral("Hello there"));
        QCOMPARE(player->property("sub-visibility"), std::optional<QString>(QStringLiteral("no")));
        subtitles->choose(QStringLiteral("audio_2"));
        QTRY_COMPARE(player->audioTrack().id, QStringLiteral("2"));
        subtitles->stepDelay(500);
        // The controller counts in milliseconds and the player's property in seconds, so a step of
        // 500 reads back as 0.5.
        QTRY_COMPARE(player->property("sub-delay").value_or(QString()).toDouble(), 0.5);
        QCOMPARE(app.screen()->mediaInfo().at(0).rows.at(1).value, QStringLiteral("160×120"));

        // The theme is a singleton of the QML engine. Changing the object the engine itself uses
        // recolours the screen that is already open.
        QObject* theme = app.view.engine()->singletonInstance<QObject*>(qmlTypeId("Korvel.Theme", 1, 0, "Theme"));
        QVERIFY(theme);
        // Each pass also presses the -100 step once in the delay dialog, so the two passes change
        // the delay that is checked after the loop.
        for (const bool dark : {true, false}) {
            theme->setProperty("dark", dark);
            const QString shade = dark ? QStringLiteral("dark") : QStringLiteral("light");
            app.clickItem(QStringLiteral("video_player_subtitles"));
            QTRY_VERIFY(app.item(QStringLiteral("video_track_menu_external_0")));
            shoot(app.view, QStringLiteral("video_track_menu_") + shade);
            // The menu is open once its row lies inside the window.
            QQuickItem* delayRow = nullptr;
            // The row is looked up afresh on every try, and the assignment inside the condition
            // leaves the one found for the click below. Its mere existence is not enough: while it
            // lies outside the window, a click at its centre would miss.
            QTRY_VERIFY((delayRow = app.item(QStringLiteral("video_track_menu_delay")))
                        && QRectF(QPointF(0, 0), QSizeF(app.view.size()))
                               .contains(delayRow->mapRectToScene(delayRow->boundingRect())));
            QTest::mouseClick(&app.view, Qt::LeftButton, {},
                              delayRow->mapToScene(QPointF(delayRow->width() / 2, delayRow->height() / 2)).toPoint());
            QTRY_VERIFY(app.item(QStringLiteral("subtitle_delay_value")));
            app.clickItem(QStringLiteral("subtitle_delay_step_-100"));
            shoot(app.view, QStringLiteral("subtitle_delay_dialog_") + shade);
            app.clickItem(QStringLiteral("subtitle_delay_done"));
            // The dialog is opened through the menu's value instead of a click, which takes the
            // same controller call that the track choices above use.
            subtitles->choose(QStringLiteral("appearance"));
            QTRY_VERIFY(app.item(QStringLiteral("subtitle_appearance_preview")));
            shoot(app.view, QStringLiteral("subtitle_appearance_dialog_") + shade);
            app.clickItem(QStringLiteral("subtitle_appearance_ok"));
            app.clickItem(QStringLiteral("video_player_media_info"));
            QTRY_VERIFY(app.item(QStringLiteral("media_info_mediaInfo.resolution")));
            shoot(app.view, QStringLiteral("media_info_dialog_") + shade);
            app.clickItem(QStringLiteral("media_info_close"));
        }
        // 500 from the step above, less 100 in the dark pass and 100 in the light one.
        QCOMPARE(subtitles->delayMs(), 300);

        app.screen()->close();
        QTRY_VERIFY(!app.host()->videoScreen());
        // The same download is opened again, so what was stored for it must be found. The new
        // screen has its own player and controller, and the values can only have come through the
        // stores.
        QVERIFY(app.open(trip));
        QTRY_COMPARE(app.screen()->player()->audioTrack().id, QStringLiteral("2"));
        QCOMPARE(app.screen()->subtitles()->delayMs(), 300);
    }

    // Hovering the seek bar shows the frame of that second, 160 px wide,
    // and the chapter there.
    void hoveringTheSeekBarPreviewsTheFrame()
    {
        VideoScreenFixture app;
        QVERIFY(app.open(withChapters(clipDownload())));
        VideoSeekPreview* preview = app.screen()->seekPreview();
        QVERIFY(preview->showsFrames());
        QQuickItem* bar = app.item(QStringLiteral("video_player_seek_bar"));
        QVERIFY(bar);
        // 5 s of the 6 s clip: the third chapter.
        const QPointF at = bar->mapToScene(QPointF(bar->width() * 5.0 / 6.0, bar->height() / 2));
        // A real mouse move over the bar, so the hover handling of the QML item is tested along
        // with the preview object behind it.
        QTest::mouseMove(&app.view, at.toPoint());
        QTRY_VERIFY(!preview->frame().isEmpty());
        QCOMPARE(preview->chapter(), QStringLiteral("c"));
        // The frame is a data address: a header, a comma, then the JPEG in base64. Only the part
        // after the comma is decoded.
        const QByteArray jpeg = QByteArray::fromBase64(preview->frame().section(u',', 1).toLatin1());
        QCOMPARE(QImage::fromData(jpeg, "JPEG").width(), 160);
        QTRY_VERIFY(app.item(QStringLiteral("video_player_seek_preview"))->isVisible());
        shoot(app.view, QStringLiteral("video_seek_preview"));
        // Leaving the bar takes the frame and the chapter away.
        QTest::mouseMove(&app.view, QPoint(10, 10));
        // The frame is polled for because the move still has to reach the bar. Once it is empty,
        // the chapter and the preview item must be gone as well.
        QTRY_COMPARE(preview->frame(), QString());
        QCOMPARE(preview->chapter(), QString());
        QVERIFY(!app.item(QStringLiteral("video_player_seek_preview"))->isVisible());
    }

    // Frames are asked for once the pointer rests 100 ms, one ffmpeg at a
    // time: a sweep starts none, a rest one; rests while it runs leave the
    // newest waiting and drop the older frame; leaving the bar drops the
    // frame still to come.
    void aSweepOverTheSeekBarStartsOneFrameAtRest()
    {
        // Declared first and so destroyed last, because the tools handed to the preview point back
        // to it.
        HeldPreviewFfmpeg ffmpeg;
        // Time moves only when the test advances it, so the rest of 100 ms can be checked to the
        // millisecond.
        const auto timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        VideoSeekPreview preview(clipDownload(), playerClip(), ffmpeg.tools(), timers);
        // Each frame shown, as the second it was asked for (frames are of whole seconds).
        QStringList shown;
        connect(&preview, &VideoSeekPreview::frameChanged, [&] { shown.append(askedFor(preview.frame())); });
        // Forty moves from 0 to 5850 with only 20 ms after each. Every move starts the wait again,
        // so it never reaches 100 ms.
        for (int ms = 0; ms < 6000; ms += 150) {
            preview.hover(ms);
            timers->advance(std::chrono::milliseconds(20));
        }
        QCOMPARE(ffmpeg.starts, 0);
        // The last move was 20 ms ago; the rest ends 100 ms after it. A
        // hover at the same place again is no move and starts no new rest.
        timers->advance(std::chrono::milliseconds(40));
        preview.hover(5850);
        // 20 + 40 + 39 makes 99 ms since the last real move. If the repeated hover had started a
        // new wait, the single millisecond that follows would not be enough to start ffmpeg.
        timers->advance(std::chrono::milliseconds(39));
        QCOMPARE(ffmpeg.starts, 0);
        timers->advance(std::chrono::milliseconds(1));
        QTRY_COMPARE(ffmpeg.starts, 1);
        // The first ffmpeg is still held while these three rests run out. 1500 and 2500 are each
        // replaced in turn, which leaves 3500 as the one waiting.
        for (int ms : {1500, 2500, 3500}) {
            preview.hover(ms);
            timers->advance(std::chrono::milliseconds(100));
        }
        // This lets the first run finish. Its frame is for a place the pointer has left, so
        // nothing is shown, and the waiting request starts as the second run. That run answers for
        // 3500, which is asked for as the whole second 3.
        ffmpeg.release();
        QTRY_COMPARE(ffmpeg.starts, 2);
        QCOMPARE(shown, QStringList());
        ffmpeg.release();
        QTRY_COMPARE(shown, QStringList{QStringLiteral("00:00:03.000")});

        preview.hover(4200);
        timers->advance(std::chrono::milliseconds(100));
        QTRY_COMPARE(ffmpeg.starts, 3);
        // Leaving clears the frame on show at once, which adds the empty entry to the list, and
        // also disowns the third run that is still held.
        preview.leave();
        QCOMPARE(preview.frame(), QString());
        // This rest ends while the abandoned run still occupies the single place, so it has to
        // wait. The release below finishes the old run unseen and starts the fourth, for second 1.
        preview.hover(1200);
        timers->advance(std::chrono::milliseconds(100));
        ffmpeg.release();
        QTRY_COMPARE(ffmpeg.starts, 4);
        ffmpeg.release();
        // Second 4 is absent: the frame asked for before leaving never came up, although its
        // ffmpeg ran to the end.
        QTRY_COMPARE(shown, (QStringList{QStringLiteral("00:00:03.000"), QString(), QStringLiteral("00:00:01.000")}));
        QCOMPARE(ffmpeg.mostAtOnce, 1);
    }

    // The mini player button hands the same player, still playing, to the
    // floating video; a second press hands nothing more.
    void theMiniPlayerButtonHandsThePlayerOn()
    {
        VideoScreenFixture app;
        QVERIFY(app.open(clipDownload()));
        VideoPlayerScreenState* screen = app.screen();
        QTRY_VERIFY(screen->playing());
        const QPointer<MediaPlayer> player = screen->player();
        app.clickItem(QStringLiteral("video_player_mini_player"));
        // Called directly while the first press is still being carried out, so it meets a hand-off
        // that has already begun.
        screen->openMiniPlayer();
        QTRY_VERIFY(!app.host()->videoScreen());
        QTRY_VERIFY(app.item(QStringLiteral("mini_video_player")));
        QVERIFY(player && !player->disposed());
        // The player changes its name in the registry, from the one of the screen to the one of
        // the floating video. It must be found under the new name and no longer under the old.
        QCOMPARE(app.host()->registeredPlayer(floatingVideoPlayerName(QStringLiteral("7"))).get(), player.data());
        QVERIFY(!app.host()->registeredPlayer(QStringLiteral("video_7")));
        QVERIFY(app.host()->state() && app.host()->state()->player.get() == player.data());
        QCOMPARE(app.host()->surface()->first, PlaybackSurfaceKind::miniPlayer);
        QVERIFY(player->playing());
        // A count of one shows that the player was handed over and not rebuilt at the same
        // position.
        QCOMPARE(app.players->made, 1);
    }

    // The screen fades out for the whole fade before the floating video
    // takes the player; a screen closed during the fade hands nothing on.
    void theMiniPlayerHandOffWaitsForTheFade_data()
    {
        QTest::addColumn<bool>("closedDuringFade");
        QTest::newRow("fade runs out") << false;
        QTest::newRow("closed during the fade") << true;
    }
    void theMiniPlayerHandOffWaitsForTheFade()
    {
        QFETCH(bool, closedDuringFade);
        // Stands in for the timers behind the hand-off, so the test decides when the fade is over.
        const auto time = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        VideoScreenFixture app(std::chrono::seconds(5), time);
        QVERIFY(app.open(clipDownload()));
        VideoPlayerScreenState* screen = app.screen();
        QTRY_VERIFY(screen->playing());
        const QPointer<MediaPlayer> player = screen->player();
        app.clickItem(QStringLiteral("video_player_mini_player"));
        QTRY_VERIFY(screen->fadingOut());
        // The visible fade goes on in real time while the manual clock stands still, so the
        // opacity drops although the hand-off timer has not moved.
        QTRY_VERIFY(app.item(QStringLiteral("video_player_screen"))->opacity() < 0.5);
        // Stops one millisecond short of the full fade.
        time->advance(VideoPlayerScreenState::handoffFade - std::chrono::milliseconds(1));
        // Anything already due gets the chance to run here. Without it, the floating video could
        // be missing merely because its event had not been handled yet.
        QCoreApplication::processEvents();
        QVERIFY(!app.host()->state());
        QCOMPARE(app.host()->videoScreen(), screen);
        // Closed in the last millisecond before the hand-off. The timer still runs out below, and
        // must then find nothing to hand on.
        if (closedDuringFade)
            app.host()->closeVideoScreen();
        time->advance(std::chrono::milliseconds(1));
        if (closedDuringFade) {
            QTRY_VERIFY(!player || player->disposed());
            QVERIFY(!app.host()->state());
            QVERIFY(app.host()->surface()->first != PlaybackSurfaceKind::miniPlayer);
            return;
        }
        // The floating video holds the same object as before, and the screen has already let go of
        // it.
        QTRY_VERIFY(app.host()->state() && app.host()->state()->player.get() == player.data());
        QVERIFY(!app.host()->videoScreen());
        QVERIFY(player->playing());
    }

    // A hand-off, an export or a toast with nowhere to go would be a press
    // that does nothing: the screen cannot be made without its host, the
    // main window, the resume points, the queue, the surfaces it hands its
    // player to, the file manager, its ffmpeg, its trim and screenshot
    // commands, or its subtitles' stores, file dialog and online search.
    void theScreenNeedsItsPorts_data()
    {
        QTest::addColumn<QString>("missing");
        // Each name serves as the label of its row and as the text the error message must contain.
        // It must also be a key of the table of resets in the test.
        for (const char* port :
             {"PlayerScreenHost", "PlayerHostWindow", "WatchProgressService", "PlaybackQueueNotifier", "TimerSource",
              "PlayerFullscreenWindow", "MiniVideoSurface", "PipWindowStarter", "DesktopFiles", "PlayerFfmpegTools",
              "VideoTrimmer", "VideoScreenshotter", "PlayerPrefsService", "PreferenceStore", "SubtitleFilePicker",
              "SubtitleSearchSheets"})
            QTest::newRow(port) << QString::fromLatin1(port);
    }
    void theScreenNeedsItsPorts()
    {
        QFETCH(QString, missing);
        MemoryStore preferences = makeMemoryStore();
        const auto timers = std::make_shared<QtTimerSource>();
        // A fresh set of tools for each call, so that taking one service away does not touch the
        // one the trimmer was built with. The locate step answers with a bare name and starts
        // nothing.
        const auto ffmpeg = [] { return std::make_shared<PlayerFfmpegTools>(
                                     []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("ffmpeg"); }); };
        VideoPlayerScreenServices services;
        services.host = std::make_shared<IdleScreenHost>();
        services.window = std::make_shared<RecordingHostWindow>(timers);
        services.progress = std::make_shared<WatchProgressService>(preferences.store, std::make_shared<SystemClock>(), [](qint64) {});
        services.queue = std::make_shared<PlaybackQueueNotifier>();
        services.timers = timers;
        services.fullscreenWindow = std::make_shared<WindowedScreen>();
        services.miniVideo = std::make_shared<IdleMiniVideo>();
        services.pip = std::make_shared<IdlePipWindow>();
        services.desktop = std::make_shared<RecordingDesktop>();
        services.ffmpeg = ffmpeg();
        services.trim = std::make_shared<TrimVideoUseCase>(ffmpeg());
        services.screenshots = std::make_shared<PlayerScreenshotTool>(
            []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("ffmpeg"); });
        services.subtitles = {std::make_shared<PlayerPrefsService>(preferences.store), preferences.store,
                              std::make_shared<AnsweringPicker>(), std::make_shared<NoSubtitleSearch>()};
        // Every part given, the screen is made.
        QVERIFY(std::make_unique<VideoPlayerScreenState>(VideoPlayerScreenState::Inputs{clipDownload()}, services));
        // The entries hold references to the local services, so running one empties that slot of
        // the set used below. They may run only after the complete set has been shown to work,
        // since nothing is put back.
        const std::map<QString, std::function<void()>> leaveOut{
            {"PlayerScreenHost", [&] { services.host.reset(); }},
            {"PlayerHostWindow", [&] { services.window.reset(); }},
            {"WatchProgressService", [&] { services.progress.reset(); }},
            {"PlaybackQueueNotifier", [&] { services.queue.reset(); }},
            {"TimerSource", [&] { services.timers.reset(); }},
            {"PlayerFullscreenWindow", [&] { services.fullscreenWindow.reset(); }},
            {"MiniVideoSurface", [&] { services.miniVideo.reset(); }},
            {"PipWindowStarter", [&] { services.pip.reset(); }},
            {"DesktopFiles", [&] { services.desktop.reset(); }},
            {"PlayerFfmpegTools", [&] { services.ffmpeg.reset(); }},
            {"VideoTrimmer", [&] { services.trim.reset(); }},
            {"VideoScreenshotter", [&] { services.screenshots.reset(); }},
            {"PlayerPrefsService", [&] { services.subtitles.prefs.reset(); }},
            {"PreferenceStore", [&] { services.subtitles.preferences.reset(); }},
            {"SubtitleFilePicker", [&] { services.subtitles.picker.reset(); }},
            {"SubtitleSearchSheets", [&] { services.subtitles.search.reset(); }},
        };
        // A name from the rows without an entry here makes at() throw outside the try block, so a
        // new port needs both a row and an entry.
        leaveOut.at(missing)();
        // The constructor reports the lack by throwing. QFAIL handles a screen that was made all
        // the same, and the message must name the port, so an error about some other part does not
        // pass.
        try {
            VideoPlayerScreenState screen({clipDownload()}, services);
            QFAIL("the screen was made");
        } catch (const std::invalid_argument& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(missing), error.what());
        }
    }

    // The picture-in-picture button, or the shortcut over the screen,
    // pauses the screen's player, starts the window on the file at its place
    // and closes the screen; the floating video holds the player, bound to
    // the session, and gets it back at the end.
    void thePipButtonMovesPlaybackIntoTheWindow_data()
    {
        QTest::addColumn<bool>("shortcut");
        QTest::newRow("button") << false;
        QTest::newRow("shortcut") << true;
    }
    void thePipButtonMovesPlaybackIntoTheWindow()
    {
        QFETCH(bool, shortcut);
        VideoScreenFixture app;
        QVERIFY(app.open(clipDownload()));
        VideoPlayerScreenState* screen = app.screen();
        QTRY_VERIFY(screen->playing());
        // A known place, well away from the start, so that the position passed to the window can
        // be told from a default of 0.
        QVERIFY(app.seekAndWait(2000));
        const QPointer<MediaPlayer> player = screen->player();
        // The shortcut acts on the playback host and the button on the screen. Both have to end in
        // the same state, so all the checks below are shared.
        if (shortcut)
            detach(app.playback.togglePip(), &app.playback);
        else
            app.clickItem(QStringLiteral("video_player_pip"));
        QTRY_COMPARE(app.window()->phase(), DesktopPipSessionPhase::active);
        QTRY_VERIFY(!app.host()->videoScreen());
        // The request records that the clip was playing although the screen's own player is paused
        // for the hand-off, so the window knows to play. The place is allowed 300 ms, as playback
        // went on until the press.
        QVERIFY(app.window()->currentRequest()->playing);
        QVERIFY(qAbs(app.window()->currentRequest()->positionMs - 2000) < 300);
        QVERIFY(app.host()->state() && app.host()->state()->player.get() == player.data());
        QCOMPARE(app.host()->state()->pipSessionId, std::optional(app.window()->currentRequest()->sessionId));
        QCOMPARE(app.host()->surface()->first, PlaybackSurfaceKind::pictureInPicture);
        QCOMPARE(app.host()->registeredPlayer(floatingVideoPlayerName(QStringLiteral("7"))).get(), player.data());
        QVERIFY(!app.host()->registeredPlayer(QStringLiteral("video_7")));
        // The player is kept paused and alive, because it is needed again once the window ends.
        QVERIFY(player && !player->disposed() && !player->playing());
        QVERIFY(!app.miniShown());
        QVERIFY(app.mainWindow->errors.isEmpty());
        waitTask(app.playback.endPipSession());
        QTRY_COMPARE(app.window()->phase(), DesktopPipSessionPhase::idle);
        // Ending the session takes only the session id away; the floating video and its player
        // stay.
        QTRY_VERIFY(app.host()->state() && !app.host()->state()->pipSessionId);
    }

    // A window that cannot start puts everything back: the same player on
    // the screen, playing again if it played, full screen again if it was,
    // the screen's surface claimed, and the failure said.
    void aFailedPipStartPutsThePlayerBack_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("fullscreen");
        QTest::newRow("playing, windowed") << true << false;
        QTest::newRow("paused, windowed") << false << false;
        QTest::newRow("playing, full screen") << true << true;
    }
    void aFailedPipStartPutsThePlayerBack()
    {
        QFETCH(bool, playing);
        QFETCH(bool, fullscreen);
        QTemporaryDir folder;
        VideoScreenFixture app;
        app.host()->setWindow(&app.view);
        const DownloadEntity trip = tripCopy(folder);
        QVERIFY(app.open(trip));
        VideoPlayerScreenState* screen = app.screen();
        QTRY_VERIFY(screen->playing());
        if (!playing) {
            // Paused beforehand, so that a failed start which always resumed playback would be
            // caught in this row.
            screen->togglePlayPause();
            QTRY_VERIFY(!screen->playing());
        }
        if (fullscreen) {
            waitTask(screen->toggleFullscreenTask());
            QTRY_VERIFY(screen->fullscreen());
        }
        const QPointer<MediaPlayer> player = screen->player();
        // The screen's player keeps the open file; the window cannot open it.
        QVERIFY(QFile::remove(folder.filePath(trip.filename)));
        screen->openPip();
        QTRY_VERIFY(!app.mainWindow->errors.isEmpty());
        // The whole list is compared, so the failure must be reported once only. The check after
        // it shows that a real translation exists, as an unknown key could otherwise be equal on
        // both sides.
        QCOMPARE(app.mainWindow->errors, QStringList{AppLocalizations::tr(QStringLiteral("player.pipStartFailed"))});
        QVERIFY(app.mainWindow->errors.first() != QStringLiteral("player.pipStartFailed"));
        QTRY_COMPARE(app.window()->phase(), DesktopPipSessionPhase::idle);
        QCOMPARE(app.host()->videoScreen(), screen);
        QCOMPARE(screen->player(), player.data());
        // The player must be back under the screen's own name, and the surface back to expanded,
        // before the screen can be used as if nothing had happened.
        QCOMPARE(app.host()->registeredPlayer(QStringLiteral("video_20")).get(), player.data());
        QCOMPARE(app.host()->surface()->first, PlaybackSurfaceKind::expanded);
        QVERIFY(!app.host()->state());
        // Playback and full screen are restored after the failure is reported, so both are polled
        // for against the row's starting values.
        QTRY_COMPARE(player->playing(), playing);
        QTRY_COMPARE(screen->fullscreen(), fullscreen);
        // The hand-off can run again.
        app.clickItem(QStringLiteral("video_player_mini_player"));
        QTRY_VERIFY(app.host()->state() && app.host()->state()->player.get() == player.data());
    }

    // A start the host cancels says nothing; a screen closed meanwhile had
    // left its player to the session, which then goes with it.
    void aCancelledPipStartIsSilent_data()
    {
        QTest::addColumn<bool>("closedWhileStarting");
        QTest::newRow("screen open") << false;
        QTest::newRow("screen closed while starting") << true;
    }
    void aCancelledPipStartIsSilent()
    {
        QFETCH(bool, closedWhileStarting);
        VideoScreenFixture app;
        QVERIFY(app.open(clipDownload()));
        VideoPlayerScreenState* screen = app.screen();
        QTRY_VERIFY(screen->playing());
        const QPointer<MediaPlayer> player = screen->player();
        screen->openPip();
        // The cancel has to come while the window is still starting, so the test waits for exactly
        // that phase.
        QTRY_COMPARE(app.window()->phase(), DesktopPipSessionPhase::starting);
        if (closedWhileStarting) {
            app.host()->closeVideoScreen();
            // The player already belongs to the floating side at this point, which is why closing
            // the screen does not dispose of it.
            QCOMPARE(app.host()->registeredPlayer(floatingVideoPlayerName(QStringLiteral("7"))).get(), player.data());
        }
        // Ends the session from the host's side, before the window has come up.
        waitTask(app.window()->requestTerminal());
        QTRY_COMPARE(app.window()->phase(), DesktopPipSessionPhase::idle);
        QTRY_VERIFY(!app.host()->state());
        QVERIFY(app.mainWindow->errors.isEmpty());
        if (closedWhileStarting) {
            // With no screen left to take it back, the player goes with the session, and its
            // floating name is released.
            QTRY_VERIFY(!player || player->disposed());
            QVERIFY(!app.host()->registeredPlayer(floatingVideoPlayerName(QStringLiteral("7"))));
            return;
        }
        // With the screen still open, the same screen has to hold the surface again and go on
        // playing.
        QCOMPARE(app.host()->videoScreen(), screen);
        QCOMPARE(app.host()->surface()->first, PlaybackSurfaceKind::expanded);
        QTRY_VERIFY(player->playing());
    }

    // A row of the chapter panel seeks to its chapter's start; the panel
    // stays open and marks the chapter playing now.
    void aChapterRowSeeksAndThePanelStays()
    {
        VideoScreenFixture app;
        QVERIFY(app.open(withChapters(clipDownload())));
        VideoPlayerScreenState* screen = app.screen();
        // Playback starts at 0, inside the first chapter. Chapters are counted from zero, so the
        // row ending in 2 is the third, starting at 4500.
        QCOMPARE(screen->currentChapter(), 0);
        app.clickItem(QStringLiteral("video_player_chapters"));
        QVERIFY(screen->chaptersPanelOpen());
        QTRY_VERIFY(app.item(QStringLiteral("video_player_chapter_panel"))->isVisible());
        QTRY_VERIFY(app.item(QStringLiteral("video_player_chapter_2")));
        app.clickItem(QStringLiteral("video_player_chapter_2"));
        QTRY_VERIFY(qAbs(app.position() - 4500) < 150);
        QCOMPARE(screen->currentChapter(), 2);
        // Checked after the seek has arrived, so a panel closed by the row's click would show up
        // here.
        QVERIFY(screen->chaptersPanelOpen());
        QTRY_VERIFY(colouredPixels(shoot(app.view, QStringLiteral("video_chapter_panel"))) > 300);
        app.clickItem(QStringLiteral("video_player_chapter_panel_close"));
        QVERIFY(!screen->chaptersPanelOpen());
    }

    // Pressing close twice runs the close once.
    void closingTwiceClosesOnce()
    {
        VideoScreenFixture app;
        QVERIFY(app.open(clipDownload()));
        VideoPlayerScreenState* screen = app.screen();
        screen->close();
        screen->close();
        // Read straight after the calls, because closing is only marked as begun here; the host
        // lets go of the screen later.
        QVERIFY(screen->closing());
        QTRY_VERIFY(!app.host()->videoScreen());
    }
};

// Registers the class with the shared test runner. The include after it brings in the meta-object
// code for the Q_OBJECT classes defined in this source, without which their slots and signals
// would not link.
KORVEL_TEST_CLASS(TstVideoPlayerScreen);
#include "tst_video_player_screen.moc"
