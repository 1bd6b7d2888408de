#include "features/player/data/player_trim_use_case.h"
#include "features/player/presentation/seek_bar_painters.h"
#include "features/player/presentation/trim_export_session.h"
#include "features/player/presentation/video_player_screen_state.h"
#include "playback_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "support/unprivileged_rerun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QCoroSignal>
#include <QQmlComponent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

// The chapter table keeps lists of these types in its columns, which need their element types
// known to Qt's meta-type system. The macro has to stand at global scope, hence the qualified
// names ahead of the unnamed namespace.
Q_DECLARE_METATYPE(korvel::ChapterInfo)
Q_DECLARE_METATYPE(korvel::ChapterSegment)

namespace {

// Wraps a fixed answer in the asynchronous lookup that PlayerFfmpegTools takes. An empty optional
// plays a machine without the program, as the "no ffmpeg" row needs.
PlayerFfmpegTools::ToolPath tool(std::optional<QString> path)
{
    return [path]() -> QCoro::Task<std::optional<QString>> { co_return path; };
}

// An ffmpeg that reports 1.998 s done and then takes its time.
QString slowFfmpeg(const QTemporaryDir& folder)
{
    const QString script = folder.filePath(QStringLiteral("slow-ffmpeg"));
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    // The exec makes sleep take over the shell's process, so ending that process ends the sleep
    // too. Without it, killing the shell could leave a child behind that still holds the output
    // pipe.
    file.write("#!/bin/sh\necho out_time=00:00:01.998000\nexec sleep 30\n");
    // Closing flushes the script to disk and also frees it to be run: Linux refuses to execute a
    // file that is still open for writing.
    file.close();
    // A newly written file has no execute bit, so it is added to the permissions already there.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return script;
}

// The clip as a finished download named Clip.MP4 in its own folder.
DownloadEntity clipIn(const QTemporaryDir& folder, const QString& name = QStringLiteral("Clip.MP4"))
{
    QFile::copy(playerClip(), folder.filePath(name));
    DownloadEntity clip = clipDownload();
    clip.savePath = folder.path();
    clip.filename = name;
    return clip;
}

// A trim command that records what it is asked, reports half done, and
// runs until it is cancelled.
class HeldTrimmer final : public QObject, public VideoTrimmer {
    Q_OBJECT
public:
    // One entry is kept for each call of run, so the length of the list also shows whether a
    // second start got through.
    struct Asked {
        qint64 startMs = 0;
        qint64 endMs = 0;
        TrimMode mode = TrimMode::fast;
    };
    QList<Asked> asked;
    int cancels = 0;

    // The callback is taken by value, so it lives in the coroutine's frame and can still be called
    // after the wait. The arguments are recorded and the half-way step is sent before the first
    // suspension, which lets a test read both right after starting.
    QCoro::Task<TrimProgress> run(DownloadEntity, qint64 startMs, qint64 endMs, TrimMode mode,
                                  std::function<void(const TrimProgress&)> onProgress) override
    {
        asked.append({startMs, endMs, mode});
        // Half of the range is given as processed: marks at 2000 and 9000 make (9000 - 2000) / 2 =
        // 3500 ms.
        onProgress({0.5, (endMs - startMs) / 2, TrimProgress::Status::processing});
        // Nothing but the cancelled signal ends this wait, so a run can't finish by itself while a
        // test is looking at it.
        co_await qCoro(this, &HeldTrimmer::cancelled);
        // The last step is sent even if the session that asked for the run has been destroyed
        // meanwhile, which is the case aDialogThatGoesStopsItsExport sets up.
        onProgress(TrimProgress::cancelled());
        co_return TrimProgress::cancelled();
    }
    void cancel() override
    {
        ++cancels;
        Q_EMIT cancelled();
    }

Q_SIGNALS:
    void cancelled();
};

// Calls paint directly, with no window or scene graph, so the size must be set by hand first.
QImage painted(QQuickPaintedItem& painter, int width, int height)
{
    painter.setSize(QSizeF(width, height));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Clearing it makes alpha 0 mean that nothing was painted
    // there, which the range checks depend on.
    image.fill(Qt::transparent);
    QPainter canvas(&image);
    painter.paint(&canvas);
    return image;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot once for each row
// of the _data slot with the same name. A failed QCOMPARE or QVERIFY returns from its slot at
// once, so any state that must be put back has to be restored before the comparison.
class TstVideoTrim : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before the other slots, and a failure here keeps them from running. The translations
    // are needed because later tests compare whole messages.
    void initTestCase()
    {
        QVERIFY2(!playerClip().isEmpty(), "ffmpeg could not make the clip");
        installTranslations();
    }

    void timesAreWrittenAsTheDialogShowsThem()
    {
        // 3605 s is one hour, no minutes and 5 s. The hour is written without padding and left out
        // below one hour, while minutes and seconds keep two digits.
        QCOMPARE(trimTimestamp(3'605'000), QStringLiteral("1:00:05"));
        QCOMPARE(trimTimestamp(3'695'000), QStringLiteral("1:01:35"));
        QCOMPARE(trimTimestamp(90'000), QStringLiteral("01:30"));
        QCOMPARE(trimTimestamp(0), QStringLiteral("00:00"));
    }

    void badTrimsAreRefused_data()
    {
        QTest::addColumn<bool>("hasFfmpeg");
        QTest::addColumn<bool>("hasSource");
        QTest::addColumn<qint64>("startMs");
        QTest::addColumn<qint64>("endMs");
        QTest::addColumn<QString>("error");
        // Qt Test turns a plain literal into a QString as UTF-8, so the arrow in this message
        // survives.
        QTest::newRow("no ffmpeg") << false << true << qint64(0) << qint64(2000)
                                   << "FFmpeg is not installed. Go to Settings → Binaries to download it.";
        QTest::newRow("no source") << true << false << qint64(0) << qint64(2000) << "Source file not found: Clip.MP4";
        QTest::newRow("negative") << true << true << qint64(-1) << qint64(2000) << "Start time cannot be negative";
        QTest::newRow("reversed") << true << true << qint64(3000) << qint64(2000) << "End time must be after start time";
        QTest::newRow("equal") << true << true << qint64(2000) << qint64(2000) << "End time must be after start time";
        // 1999 - 1000 is 999 ms, one short of the smallest length allowed.
        QTest::newRow("under a second") << true << true << qint64(1000) << qint64(1999)
                                        << "Trim duration must be at least 1 second";
    }
    void badTrimsAreRefused()
    {
        QFETCH(bool, hasFfmpeg);
        QFETCH(bool, hasSource);
        QFETCH(qint64, startMs);
        QFETCH(qint64, endMs);
        QFETCH(QString, error);
        QTemporaryDir folder;
        DownloadEntity clip = clipIn(folder);
        if (!hasSource)
            QFile::remove(folder.filePath(clip.filename));
        TrimVideoUseCase trim(std::make_shared<PlayerFfmpegTools>(tool(hasFfmpeg ? std::optional(QStringLiteral("ffmpeg")) : std::nullopt)));
        QList<TrimProgress> steps;
        const TrimProgress last = waitTask(trim.run(clip, startMs, endMs, TrimMode::fast,
                                                    [&steps](const TrimProgress& step) { steps.append(step); }));
        QCOMPARE(last, TrimProgress::failed(error));
        // A refusal is reported exactly once, and that step equals the returned result; no
        // processing step may come before it.
        QCOMPARE(steps, QList<TrimProgress>{last});
        // Hidden files are counted as well, so a leftover working file with a dot name would show.
        // The one file expected is the source itself, or none where the row removed it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(), hasSource ? 1 : 0);
    }

    void aReadOnlyFolderIsRefused()
    {
        // Root is not held back by permission bits, so under root the folder would stay writable
        // and the refusal would never come.
        KORVEL_RUN_UNPRIVILEGED();
        QTemporaryDir folder;
        const DownloadEntity clip = clipIn(folder);
        // The copy has to be in place before the write bit goes. The execute bit stays, since
        // without it the files inside couldn't be reached and the trim might fail for another
        // reason.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        TrimVideoUseCase trim(std::make_shared<PlayerFfmpegTools>(tool(QStringLiteral("ffmpeg"))));
        const TrimProgress last = waitTask(trim.run(clip, 0, 2000, TrimMode::fast, {}));
        // Write access returns before the comparison, because a failed QCOMPARE leaves the
        // function and QTemporaryDir could then not delete its contents.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(last, TrimProgress::failed(QStringLiteral("Cannot write to directory: ") + folder.path()));
    }

    // The copy lands beside the source with the extension in lower case,
    // numbered when the plain name is taken, and lasts the marked range.
    void aTrimLandsBesideTheSource()
    {
        QTemporaryDir folder;
        const DownloadEntity clip = clipIn(folder);
        // Takes the plain output name in advance, with known contents, so that an overwrite can be
        // told from a numbered copy.
        QFile taken(folder.filePath(QStringLiteral("Clip (trimmed).mp4")));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("mine");
        taken.close();
        TrimVideoUseCase trim(std::make_shared<PlayerFfmpegTools>(tool(QStringLiteral("ffmpeg"))));
        const TrimProgress last = waitTask(trim.run(clip, 1000, 3000, TrimMode::precise, {}));
        const QString output = folder.filePath(QStringLiteral("Clip (trimmed) (1).mp4"));
        QCOMPARE(last, TrimProgress::completed(output));
        // The range is 3000 - 1000 = 2000 ms. The slack of 0.3 s allows for frame boundaries and
        // container rounding.
        QVERIFY(qAbs(mediaSeconds(output) - 2.0) < 0.3);
        QVERIFY(taken.open(QIODevice::ReadOnly));
        QCOMPARE(taken.readAll(), QByteArray("mine"));
    }

    // The dialog's run: a finished export names its file; a failure offers
    // retry with the mode kept; progress reads as a whole percent, and a
    // cancel closes the dialog.
    void theExportDialogFollowsItsRun()
    {
        QTemporaryDir folder;
        const DownloadEntity clip = clipIn(folder);
        const auto desktop = std::make_shared<RecordingDesktop>();
        auto real = std::make_shared<TrimVideoUseCase>(std::make_shared<PlayerFfmpegTools>(tool(QStringLiteral("ffmpeg"))));

        TrimExportSession done({clip, 1000, 3000, real, desktop});
        QCOMPARE(done.previewName(), QStringLiteral("Clip (trimmed).mp4"));
        QCOMPARE(done.lengthText(), QStringLiteral("00:02"));
        done.startExport();
        QCOMPARE(done.state(), TrimExportSession::State::Exporting);
        // A real encode runs here, so the deadline is well above the 5 s that QTRY_COMPARE gives
        // by default.
        QTRY_COMPARE_WITH_TIMEOUT(done.state(), TrimExportSession::State::Completed, 30000);
        QCOMPARE(done.outputName(), QStringLiteral("Clip (trimmed).mp4"));
        QCOMPARE(done.percent(), 100);
        done.showInFolder();
        QTRY_COMPARE(desktop->revealed, QStringList{folder.filePath(QStringLiteral("Clip (trimmed).mp4"))});
        // The spy must exist before dismiss, as closed has to be emitted within that call.
        QSignalSpy doneClosed(&done, &TrimExportSession::closed);
        done.dismiss();
        QCOMPARE(doneClosed.size(), 1);

        // This entity names a file that was never put in the folder, so the use case fails on its
        // source check.
        DownloadEntity gone = clip;
        gone.filename = QStringLiteral("Gone.mp4");
        TrimExportSession failing({gone, 1000, 3000, real, desktop});
        failing.setPrecise(true);
        failing.startExport();
        QTRY_COMPARE(failing.state(), TrimExportSession::State::Error);
        // Retry only goes back to Idle; the user has to start again, with the precise choice still
        // set.
        failing.retry();
        QCOMPARE(failing.state(), TrimExportSession::State::Idle);
        QVERIFY(failing.precise());

        auto slow = std::make_shared<TrimVideoUseCase>(std::make_shared<PlayerFfmpegTools>(tool(slowFfmpeg(folder))));
        TrimExportSession cancelled({clip, 0, 2000, slow, desktop});
        QSignalSpy closed(&cancelled, &TrimExportSession::closed);
        cancelled.startExport();
        // 1998 of 2000 ms is 99.9 %, which must read 99: the percentage is cut off, not rounded,
        // so 100 isn't shown before the end. The text drops the fraction in the same way, turning
        // 1.998 s into 00:01.
        QTRY_COMPARE(cancelled.percent(), 99);
        QCOMPARE(cancelled.processedText(), QStringLiteral("00:01"));
        // Closing is refused while it runs; cancel ends the run, which closes it.
        cancelled.dismiss();
        QCOMPARE(closed.size(), 0);
        cancelled.cancelExport();
        QTRY_COMPARE(closed.size(), 1);
    }

    // The dialog hands its trim command the marks and the chosen mode once;
    // a dialog that goes away while its export runs stops it, and the step
    // that ends the run then reaches nothing.
    void aDialogThatGoesStopsItsExport()
    {
        QTemporaryDir folder;
        const auto held = std::make_shared<HeldTrimmer>();
        // Held by pointer so that the test can destroy the session in the middle of its run. The
        // trimmer is shared and outlives it.
        auto session = std::make_unique<TrimExportSession>(
            TrimExportSession::Inputs{clipIn(folder), 2000, 9000, held, std::make_shared<RecordingDesktop>()});
        session->setPrecise(true);
        session->startExport();
        // The second start comes while the first is running and must not reach the trimmer.
        session->startExport();
        QCOMPARE(held->asked.size(), 1);
        QCOMPARE(held->asked[0].startMs, 2000);
        QCOMPARE(held->asked[0].endMs, 9000);
        QCOMPARE(held->asked[0].mode, TrimMode::precise);
        QCOMPARE(session->percent(), 50);
        // The 3500 ms reported by HeldTrimmer are cut to whole seconds.
        QCOMPARE(session->processedText(), QStringLiteral("00:03"));
        // Nobody calls cancelExport here, so the single cancel counted next comes from the
        // session's destruction.
        session.reset();
        QCOMPARE(held->cancels, 1);

        // A missing trim command is refused on construction, with an exception that names the
        // interface, rather than at the first export.
        try {
            TrimExportSession unbound({clipIn(folder), 0, 2000, nullptr, std::make_shared<RecordingDesktop>()});
            QFAIL("the dialog was made without its trim command");
        } catch (const std::invalid_argument& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("VideoTrimmer")), error.what());
        }
    }

    void chapterSegmentsShareTheTrack_data()
    {
        QTest::addColumn<QList<ChapterInfo>>("chapters");
        QTest::addColumn<double>("positionMs");
        QTest::addColumn<QList<ChapterSegment>>("segments");
        // Chapter bounds are in seconds, while the position and the duration are in milliseconds.
        const ChapterInfo first{QStringLiteral("a"), 0, 60};
        const ChapterInfo second{QStringLiteral("b"), 60, 100};
        // On a 402 px track one 2 px gap leaves 400 px. The chapters take 60 % and 40 % of it, 240
        // and 160, and the second starts at 240 + 2 = 242. At 30 s half of the first is played,
        // 120 px.
        QTest::newRow("two at 30 s") << QList<ChapterInfo>{first, second} << 30'000.0
                                     << QList<ChapterSegment>{{0, 240, 120}, {242, 160, 0}};
        // At 80 s the first chapter is full and 20 of the second's 40 s are played, half of 160
        // px.
        QTest::newRow("played into the second") << QList<ChapterInfo>{first, second} << 80'000.0
                                                << QList<ChapterSegment>{{0, 240, 240}, {242, 160, 80}};
        // An empty chapter takes no room: the 2 px it would have had stays unused.
        QTest::newRow("empty chapter") << QList<ChapterInfo>{first, {QStringLiteral("x"), 60, 60}, second} << 0.0
                                       << QList<ChapterSegment>{{0, 238.8, 0}, {240.8, 159.2, 0}};
    }
    void chapterSegmentsShareTheTrack()
    {
        QFETCH(QList<ChapterInfo>, chapters);
        QFETCH(double, positionMs);
        QFETCH(QList<ChapterSegment>, segments);
        const QList<ChapterSegment> got = chapterSegments(chapters, 100'000, positionMs, 402);
        // Comparing the sizes first keeps the indexing below within both lists.
        QCOMPARE(got.size(), segments.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            QVERIFY(qAbs(got[i].x - segments[i].x) < 0.01);
            QVERIFY(qAbs(got[i].width - segments[i].width) < 0.01);
            QVERIFY(qAbs(got[i].played - segments[i].played) < 0.01);
        }
        // With no duration there are no shares to work out, so the result is empty whatever the
        // chapters are.
        QVERIFY(chapterSegments(chapters, 0, positionMs, 402).isEmpty());
    }

    // The whole range shades nothing; equal marks paint nothing; the A-B
    // diamonds sit at their points, a point past the end at the right edge.
    void rangesPaintWhereTheirPointsAre()
    {
        TrimRangePainter trim;
        trim.setColor(QColor(255, 0, 0));
        trim.setBandHeight(6);
        trim.setStartFraction(0);
        trim.setEndFraction(1);
        QImage image = painted(trim, 200, 30);
        const QColor middle = image.pixelColor(100, 15);
        QVERIFY(middle.red() > 0 && middle.green() == 0 && middle.alpha() < 255);
        // Row 5 lies outside the 6 px band around the middle row 15, so it stays clear.
        QCOMPARE(image.pixelColor(100, 5).alpha(), 0);
        trim.setStartFraction(0.25);
        image = painted(trim, 200, 30);
        // A start of 0.25 on 200 px puts the mark at x = 50. Pixel 20 is before it and gets the
        // shade, black at alpha 102, which is 40 % of 255. The mark itself is checked at row 10,
        // where it reaches beyond the band.
        QCOMPARE(image.pixelColor(20, 15), QColor(0, 0, 0, 102));
        QCOMPARE(image.pixelColor(50, 10).red(), 255);
        trim.setEndFraction(0.25);
        image = painted(trim, 200, 30);
        QCOMPARE(image.pixelColor(100, 15).alpha(), 0);

        AbRepeatRangePainter ab;
        ab.setColor(QColor(0, 0, 255));
        // 10,000 ms over 100 px is 100 ms a pixel, so A at 2000 sits at x = 20 and B at 8000 at x
        // = 80. Pixel 50 stays clear until both points exist.
        ab.setDuration(10'000);
        ab.setPointA(2'000);
        image = painted(ab, 100, 12);
        QCOMPARE(image.pixelColor(20, 6), QColor(0, 0, 255));
        QCOMPARE(image.pixelColor(50, 6).alpha(), 0);
        ab.setPointB(8'000);
        image = painted(ab, 100, 12);
        QVERIFY(image.pixelColor(50, 6).alpha() > 0);
        QCOMPARE(image.pixelColor(80, 6), QColor(0, 0, 255));
        ab.setPointA(20'000);
        // -1 stands for a point that isn't set, which leaves A alone, clamped from 20,000 ms to
        // the last pixel.
        ab.setPointB(-1);
        image = painted(ab, 100, 12);
        QCOMPARE(image.pixelColor(99, 6), QColor(0, 0, 255));
    }

    // A then B loop the clip between them; B at or before A is refused and
    // each step says what it did.
    void theAbLoopNeverPassesB()
    {
        VideoScreenFixture app;
        QVERIFY(app.open(clipDownload()));
        VideoPlayerScreenState* screen = app.screen();
        QVERIFY(app.seekAndWait(1000));
        screen->toggleAbRepeatPoint();
        QCOMPARE(screen->abPointA(), screen->position());
        QCOMPARE(screen->feedback().type, VideoFeedback::Type::message);
        QVERIFY(screen->feedback().label.startsWith(QStringLiteral("Point A set at 1s")));
        QVERIFY(app.seekAndWait(500));
        // Hiding the controls first lets the next two steps differ: a refused B leaves them
        // hidden, an accepted one brings them back.
        screen->setShowControls(false);
        screen->toggleAbRepeatPoint();
        QCOMPARE(screen->feedback().label, QStringLiteral("Point B must come after point A."));
        QCOMPARE(screen->abPointB(), -1.0);
        QVERIFY(!screen->showControls());
        QVERIFY(app.seekAndWait(2500));
        screen->toggleAbRepeatPoint();
        const double b = screen->abPointB();
        // A seek may land a little off its target, so B is only required to be near 2500, and
        // later limits use the value read here.
        QVERIFY(b >= 2400);
        QVERIFY(screen->showControls());
        // Playback now stands at B, so falling below 1500 shows the jump back to A near 1000.
        QTRY_VERIFY(screen->position() < 1500);
        if (!screen->playing())
            screen->togglePlayPause();
        // Over two loops it never plays on past B: each loop ends with a jump
        // from near B back to A.
        double furthest = 0;
        double last = screen->position();
        int loops = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const double now = screen->position();
                furthest = std::max(furthest, now);
                // A loop spans about 1500 ms, so a drop of more than 800 between two looks is a
                // jump to A and not jitter in the reported position.
                if (now < last - 800)
                    ++loops;
                last = now;
                return loops >= 2;
            },
            20000));
        // The 400 ms above B allow for the delay before the jump takes effect. The lower limit
        // rules out loops that turn back long before B.
        QVERIFY2(furthest < b + 400, qPrintable(QString::number(furthest)));
        QVERIFY(furthest > b - 600);
        // With both points set, the third toggle clears them.
        screen->toggleAbRepeatPoint();
        QCOMPARE(screen->abPointA(), -1.0);
        QCOMPARE(screen->feedback().label, QStringLiteral("A-B repeat cleared"));
    }

    void theExportDialogShowsInEachLook_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("dark") << true << QStringLiteral("en");
        QTest::newRow("arabic") << false << QStringLiteral("ar");
    }
    void theExportDialogShowsInEachLook()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        // The language is chosen before the view is built, so its texts are translated from the
        // start.
        installTranslations(language);
        QTemporaryDir folder;
        VideoScreenFixture app;
        // QML singletons belong to an engine, so the theme is switched by a small object created
        // in this view's own engine.
        QQmlComponent look(app.view.engine());
        look.setData(QByteArrayLiteral("import QtQuick\nimport Korvel.Theme\nQtObject { property bool dark\n"
                                       "  onDarkChanged: Theme.dark = dark }"),
                     QUrl());
        std::unique_ptr<QObject> theme(look.createWithInitialProperties({{QStringLiteral("dark"), dark}}));
        QVERIFY2(theme, qPrintable(look.errorString()));
        QVERIFY(app.open(clipIn(folder)));
        VideoPlayerScreenState* screen = app.screen();
        screen->toggleTrimMode();
        QVERIFY(app.seekAndWait(1000));
        screen->setTrimStartHere();
        QVERIFY(app.seekAndWait(4000));
        screen->setTrimEndHere();
        screen->openTrimExport();
        // The button doesn't exist until the dialog is created, so the lookup is tested for null
        // before its visibility is asked.
        QTRY_VERIFY(app.item(QStringLiteral("trim_export_start")) && app.item(QStringLiteral("trim_export_start"))->isVisible());
        // The shot waits for the dialog's entrance to end.
        QTRY_VERIFY(app.view.rootObject()->findChild<QObject*>(QStringLiteral("trim_export_dialog")) &&
                    app.view.rootObject()->findChild<QObject*>(QStringLiteral("trim_export_dialog"))->property("opened").toBool());
        // The row's name is part of the picture's name, which keeps one look from overwriting the
        // other.
        shoot(app.view, QStringLiteral("video_trim_export_dialog_") + QTest::currentDataTag());
        // Goes back to the default language for the tests that follow.
        installTranslations();
    }

    // Trim mode pauses and pins the controls; marks half a second apart show
    // a length but no export; the dialog exports the range beside the clip.
    void trimModeMarksAndExportsTheRange()
    {
        QTemporaryDir folder;
        VideoScreenFixture app;
        QVERIFY(app.open(clipIn(folder, QStringLiteral("Trip.mp4"))));
        VideoPlayerScreenState* screen = app.screen();
        screen->toggleTrimMode();
        QTRY_VERIFY(!screen->playing());
        QVERIFY(screen->showControls());
        QVERIFY(app.seekAndWait(1000));
        screen->setTrimStartHere();
        QVERIFY(app.seekAndWait(1500));
        screen->setTrimEndHere();
        // Marks near 1000 and 1500 give a length of about 500 ms, valid as a range but below the
        // one second the use case demands.
        QVERIFY(screen->trimLength() > 0 && screen->trimLength() < 1000);
        QVERIFY(!screen->canExportTrim());
        // The call itself must refuse too, not just the button, so no session may exist
        // afterwards.
        screen->openTrimExport();
        QVERIFY(!screen->trimExport());
        QVERIFY(app.seekAndWait(3500));
        // Setting the end again replaces the old mark, and the range grows to about 3500 - 1000 =
        // 2500 ms.
        screen->setTrimEndHere();
        QVERIFY(screen->canExportTrim());
        QTRY_VERIFY(app.item(QStringLiteral("video_player_trim_export"))->isVisible());
        shoot(app.view, QStringLiteral("video_trim_toolbar"));
        screen->openTrimExport();
        QVERIFY(screen->trimExport());
        QTRY_VERIFY(app.item(QStringLiteral("trim_export_start")) && app.item(QStringLiteral("trim_export_start"))->isVisible());
        shoot(app.view, QStringLiteral("video_trim_export_dialog"));
        screen->trimExport()->setPrecise(true);
        screen->trimExport()->startExport();
        QTRY_COMPARE_WITH_TIMEOUT(screen->trimExport()->state(), TrimExportSession::State::Completed, 30000);
        shoot(app.view, QStringLiteral("video_trim_export_done"));
        const QString output = folder.filePath(QStringLiteral("Trip (trimmed).mp4"));
        // Both marks come from where the seeks landed, so the length is allowed more slack than in
        // the test with exact times.
        QVERIFY(qAbs(mediaSeconds(output) - 2.5) < 0.6);
        // Dismissing drops the session from the screen at once, so trimExport must not be used
        // after this without a new openTrimExport.
        screen->trimExport()->dismiss();
        QVERIFY(!screen->trimExport());
        screen->toggleTrimMode();
        // Leaving trim mode forgets both marks, with -1 again meaning unset.
        QCOMPARE(screen->trimStart(), -1.0);
        QCOMPARE(screen->trimEnd(), -1.0);
    }
};

// The moc include has to come after the classes, since it holds the meta-object code for the
// Q_OBJECT types declared in this source file.
KORVEL_TEST_CLASS(TstVideoTrim);
#include "tst_video_trim.moc"
