#include "road_database.h"
#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace korvel::test;

// A person opens the Converter from the rail, picks a clip of their own in
// the file dialog, compresses it and finds the smaller copy in the studio's
// folder; a downloaded clip's Convert opens the studio on that file; a clip
// chosen for Speed shows in its preview and comes out faster, at a preset's
// speed kept over a restart; a frame is saved where the preview's playhead
// stands; a clip trimmed by dragging a handle comes out as long as the kept
// range; a clip merged with itself comes out twice as long, and so does a
// finished download picked twice from the merge's list of downloads; a previewed
// silence is taken out of a sound file; an SRT imported into a clip is saved
// as its soft track, exported and burnt into the picture; a transcribed
// track is saved as a soft track; a typed caption is
// burnt into its window and two pixelated boxes hide their parts.
class StudioRoadTest : public RoadFixture {
    Q_OBJECT

    // In the main window at the size it opens with (1152x720): the rail's
    // Converter, the studio's choose-file button, and, scrolled to its end,
    // the compress panel's run button.
    static constexpr QPoint converterEntry{92, 186};
    static constexpr QPoint chooseFile{816, 450};
    static constexpr QPoint processView{816, 500};
    static constexpr QPoint runButton{816, 470};
    // The first row's menu button, the menu's File group and its Convert;
    // the convert panel scrolled to its end, with its MP3 chip.
    static constexpr QPoint rowMenuButton{1026, 403};
    static constexpr QPoint fileGroupEntry{900, 481};
    static constexpr QPoint convertEntry{760, 521};
    static constexpr QPoint mp3Chip{560, 98};
    // The sidebar's Speed row, and its one-line guide's choose-file button;
    // with a file and scrolled to its end, the 2x chip; at its top, the preset
    // bar's Save and its first chip.
    static constexpr QPoint speedTool{330, 610};
    static constexpr QPoint chooseFileUnderOneLine{816, 424};
    static constexpr QPoint doubleSpeedChip{907, 258};
    static constexpr QPoint savePreset{1070, 443};
    static constexpr QPoint firstPreset{578, 443};
    // The sidebar scrolled to its end, with its Frames row; the frames
    // panel scrolled to its end, with the middle of its preview's seek bar.
    static constexpr QPoint sidebar{360, 500};
    static constexpr QPoint framesTool{330, 532};
    static constexpr QPoint subtitlesTool{330, 665};
    // Scrolled to its end, the subtitle panel's Add track.
    static constexpr QPoint addSubtitleTrack{594, 265};
    // The add-track dialog's language field, its import choice and its Add
    // track; the language picker's first row.
    static constexpr QPoint trackLanguageField{575, 181};
    static constexpr QPoint importSource{381, 556};
    static constexpr QPoint addTrackContent{575, 450};
    static constexpr QPoint addTrackConfirm{765, 561};
    static constexpr QPoint firstLanguage{576, 222};
    // The add-track dialog's Transcribe, with transcription chosen.
    static constexpr QPoint transcribeConfirm{740, 639};
    // The line editor's All tracks, once a transcript opened it.
    static constexpr QPoint transcribedAllTracks{593, 394};
    // Scrolled to its end with one track, the panel's Save video.
    static constexpr QPoint saveSubtitledVideo{816, 435};
    // Its track row's .srt and Burn in.
    static constexpr QPoint exportTrackSrt{857, 205};
    static constexpr QPoint burnTrack{941, 205};
    static constexpr QPoint seekBarMiddle{799, 100};
    // The mode bar's Library, the library's search field, the first row's
    // box and the batch bar's Remove.
    static constexpr QPoint libraryMode{650, 66};
    static constexpr QPoint librarySearch{700, 182};
    static constexpr QPoint firstLibraryBox{520, 286};
    static constexpr QPoint batchRemove{955, 240};
    // The sidebar's Trim row; with a file and scrolled to its end, under the
    // preview, the range slider's start handle.
    static constexpr QPoint trimTool{330, 566};
    static constexpr QPoint trimStartHandle{553, 297};
    // Scrolled there, the sidebar's Merge row.
    static constexpr QPoint mergeTool{338, 354};
    // The empty merge panel's choose-files and from-downloads buttons.
    static constexpr QPoint chooseMergeFiles{723, 471};
    static constexpr QPoint mergeFromDownloads{893, 471};
    // With one file, its add-more and from-downloads buttons; with two, the run button.
    static constexpr QPoint addMoreToMerge{736, 395};
    static constexpr QPoint moreFromDownloads{881, 395};
    static constexpr QPoint mergeRun{817, 683};
    // The downloads picker's first row and its add button.
    static constexpr QPoint firstPickedDownload{576, 231};
    static constexpr QPoint addPickedDownloads{777, 609};
    // The sidebar scrolled to its end, with its Text and logo and Blur rows.
    static constexpr QPoint overlayTool{330, 444};
    static constexpr QPoint blurTool{330, 488};
    // Scrolled to its end, the overlay panel's Add caption; once added, the
    // caption's text field under its row.
    static constexpr QPoint addCaption{1060, 275};
    static constexpr QPoint captionText{816, 387};
    // Scrolled to its end, the blur panel's Add box and, with two boxes, its Pixelate.
    static constexpr QPoint addBlurBox{1060, 126};
    static constexpr QPoint pixelateChip{640, 206};
    // The sidebar's Remove silence row.
    static constexpr QPoint desilenceTool{373, 389};
    // With a file, its preview button.
    static constexpr QPoint previewCuts{620, 636};

    // A clip at a high bitrate, so that compressing it saves space.
    static bool makeLargeClip(const QString& path, int seconds) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30",
                      "-f", "lavfi", "-i", "sine=frequency=440", "-t", QString::number(seconds), "-c:v", "libx264", "-crf", "8",
                      "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "256k", "-shortest", path});
        return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
    }
    // The files under the home whose names end with `suffix`.
    QStringList filesEndingWith(const QString& suffix) const {
        QStringList found;
        QDirIterator it(m_home->root(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(suffix))
                found << path;
        }
        return found;
    }
    // `notches` turns of the wheel over `at`, as one quick spin of a
    // person's wheel: 5 scrolls down, 4 up.
    void turnWheel(QPoint at, int button, int notches) {
        const QPoint on = m_app->at(at.x(), at.y());
        m_display->xdotool({QStringLiteral("mousemove"), QString::number(on.x()), QString::number(on.y()),
                            QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(notches),
                            QStringLiteral("--delay"), QStringLiteral("25"), QString::number(button)});
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
    }
    // The wheel over the studio's right column, past its end or its top.
    void scrollFully(int button) { turnWheel(processView, button, 15); }
    void scrollToEnd() { scrollFully(5); }
    void scrollToTop() { scrollFully(4); }
    // The rail's Converter, a sidebar row (the sidebar scrolled to its end
    // first when asked) and the clip from the file dialog.
    void openToolOn(QPoint tool, const QString& clip, bool sidebarAtEnd = false) {
        QVERIFY2(clickAndSettle(converterEntry), "the rail's Converter showed nothing");
        if (sidebarAtEnd) {
            ROAD_STEP(turnWheel(sidebar, 5, 15));
            saveShot(QStringLiteral("studio-sidebar-end"));
        }
        QVERIFY2(clickAndSettle(tool), "the sidebar's row changed nothing");
        ROAD_STEP(openDialogWith(chooseFileUnderOneLine, "the choose file button"));
        ROAD_STEP(typeIntoDialogPathBar(clip, false));
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing() && screenSettled(); }, roadBound(20000)));
    }
    void openSpeedOn(const QString& clip) { openToolOn(speedTool, clip); }
    // Waits for a completed job of the input whose row matches `also`.
    void waitForCompletedJob(const QString& input, const QByteArray& also = {}, int ms = 120000) {
        const QByteArray done = "SELECT COUNT(*) FROM conversion_jobs WHERE status = 'completed' AND input_path = '" +
                                input.toUtf8().replace("'", "''") + "'" + also;
        QVERIFY2(QTest::qWaitFor([&] { return countRows(m_home->databaseFile(), done) == 1; }, roadBound(ms)),
                 qPrintable(m_app->logTail()));
    }
    // A band of the frame at `seconds`, in grey, from `top` to `bottom` (fractions of the height).
    static QByteArray greyBand(const QString& path, double seconds, double top, double bottom) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-v", "error", "-ss", QString::number(seconds), "-i", path, "-frames:v", "1", "-vf",
                      QStringLiteral("crop=iw:ih*%1:0:ih*%2").arg(bottom - top).arg(top), "-f", "rawvideo", "-pix_fmt",
                      "gray", "-"});
        ffmpeg.waitForFinished(30000);
        return ffmpeg.readAllStandardOutput();
    }
    // Pixels of that band whose grey differs by more than `by` between the output and the clip.
    static qsizetype changedPixels(const QString& output, const QString& clip, double seconds, double top, double bottom,
                                   int by = 80) {
        const QByteArray with = greyBand(output, seconds, top, bottom), without = greyBand(clip, seconds, top, bottom);
        if (with.isEmpty() || with.size() != without.size())
            return -1;
        qsizetype changed = 0;
        for (qsizetype i = 0; i < with.size(); ++i)
            changed += std::abs(int(quint8(with[i])) - int(quint8(without[i]))) > by;
        return changed;
    }
    // The codecs of the file's streams, in order, joined by commas.
    static QString streamCodecs(const QString& path) {
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"),
                    {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", path});
        probe.waitForFinished(30000);
        return QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).join(u',');
    }
    // A speech engine and a balanced model where the app installs them, the
    // engine a script of the accepted size that notes the language it was
    // given and writes two timed lines.
    void installStubSpeechEngine() {
        const QString whisper = m_home->supportFolder() + QStringLiteral("/whisper");
        QVERIFY(QDir().mkpath(whisper + QStringLiteral("/bin")) && QDir().mkpath(whisper + QStringLiteral("/models")));
        QFile engine(whisper + QStringLiteral("/bin/whisper-cli"));
        QVERIFY(engine.open(QIODevice::WriteOnly));
        engine.write("#!/bin/sh\necho \"$9\" > \"$(dirname \"$0\")/heard.txt\"\n"
                     "echo 'progress = 50%' >&2\n"
                     "printf '1\\n00:00:00,500 --> 00:00:02,000\\nHello from the road\\n\\n"
                     "2\\n00:00:02,000 --> 00:00:03,500\\nSecond line\\n' > \"$7.srt\"\nexit 0\n#");
        engine.write(QByteArray(2 * 1024 * 1024, 'x'));
        engine.close();
        QVERIFY(engine.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile model(whisper + QStringLiteral("/models/ggml-small-q5_1.bin"));
        QVERIFY(model.open(QIODevice::WriteOnly) && model.resize(20 * 1024 * 1024));
    }
    // The codec and language of the file's subtitle streams, a line each.
    static QString subtitleStreams(const QString& path) {
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "s", "-show_entries",
                                                "stream=codec_name:stream_tags=language", "-of", "csv=p=0", path});
        probe.waitForFinished(30000);
        return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    }
    // The studio at another window width, as a person narrows the window.
    void shotAt(int width, int height, const QString& name) {
        m_display->place(m_app->window(), QRect(0, 0, width, height));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(name);
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        m_server.start();
    }
    void cleanup() { finishRoad(); }

    void aPickedClipIsCompressedIntoTheStudioFolder() {
        const QString clip = m_work.filePath(QStringLiteral("holiday clip.mp4"));
        QVERIFY(makeLargeClip(clip, 6));
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        QVERIFY2(clickAndSettle(converterEntry), "the rail's Converter showed nothing");
        saveShot(QStringLiteral("studio-empty"));

        ROAD_STEP(openDialogWith(chooseFile, "the choose file button"));
        ROAD_STEP(typeIntoDialogPathBar(clip, false));
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing() && screenSettled(); }, roadBound(20000)));
        saveShot(QStringLiteral("studio-picked"));
        ROAD_STEP(scrollToEnd());
        saveShot(QStringLiteral("studio-compress-panel"));

        m_display->click(m_app->at(runButton.x(), runButton.y()));
        ROAD_STEP(closeToast());
        ROAD_STEP(waitForCompletedJob(clip));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        ROAD_STEP(scrollToEnd());
        saveShot(QStringLiteral("studio-finished"));

        // The output sits in the studio's own folder, named after the clip.
        const QStringList outputs = filesEndingWith(QStringLiteral("/holiday clip_compressed.mp4"));
        QCOMPARE(outputs.size(), 1);
        QVERIFY2(QFileInfo(outputs.front()).absolutePath().endsWith(QStringLiteral(" Studio")), qPrintable(outputs.front()));
        QVERIFY(std::abs(durationOf(outputs.front()) - 6) < 0.5);

        ROAD_STEP(shotAt(1280, 800, QStringLiteral("studio-1280")));
        ROAD_STEP(shotAt(860, 800, QStringLiteral("studio-860")));
        ROAD_STEP(shotAt(859, 800, QStringLiteral("studio-859")));
        // The rail's theme switch at the foot of the wide rail: the studio in the dark.
        ROAD_STEP(shotAt(1280, 800, QStringLiteral("studio-1280-light")));
        QVERIFY2(clickAndSettle(QPoint(72, 768)), "the theme switch changed nothing");
        saveShot(QStringLiteral("studio-1280-dark"));
        ROAD_STEP(shotAt(859, 800, QStringLiteral("studio-859-dark")));
    }

    // The row's menu, its File group and Convert: the studio opens in the
    // convert tool on the downloaded file; its sound goes out as MP3.
    void aRowsConvertOpensTheStudioOnItsFile() {
        m_clipSeconds = serveMadeClip("/studio/.*", 3);
        const QString url = m_server.baseUrl() + QStringLiteral("/studio/clip.mp4");
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(startFromUrlField(url));
        ROAD_STEP(closeToast());
        QVERIFY(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)));
        const QString downloaded = completedFile(url, m_clipSeconds);
        QVERIFY(!downloaded.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        QVERIFY2(clickAndSettle(rowMenuButton), "the row's menu button opened nothing");
        QVERIFY2(clickAndSettle(fileGroupEntry), "the file group opened nothing");
        saveShot(QStringLiteral("row-convert-entry"));
        QVERIFY2(clickAndSettle(convertEntry), "Convert opened nothing");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        saveShot(QStringLiteral("row-studio-convert"));

        ROAD_STEP(scrollToEnd());
        QVERIFY2(clickAndSettle(mp3Chip), "the MP3 chip changed nothing");
        m_display->click(m_app->at(runButton.x(), runButton.y()));
        ROAD_STEP(closeToast());
        ROAD_STEP(waitForCompletedJob(downloaded));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("row-studio-finished"));
        // Convert names its output after the configuration, in the studio's folder.
        const QString stem = QFileInfo(downloaded).completeBaseName();
        QStringList outputs = filesEndingWith(QStringLiteral(".mp3"));
        outputs.removeIf([&](const QString& path) {
            return !QFileInfo(path).fileName().startsWith(stem) || !QFileInfo(path).absolutePath().endsWith(u" Studio");
        });
        QCOMPARE(outputs.size(), 1);
        QVERIFY(std::abs(durationOf(outputs.front()) - m_clipSeconds) < 0.5);
    }

    // Speed from the sidebar, picked from the file dialog, 2× saved as a
    // preset; after a restart the preset's chip brings 2× back and the 6 s
    // clip comes out in 3 s.
    void aSpeedPresetOutlivesARestart() {
        const QString clip = m_work.filePath(QStringLiteral("walk clip.mp4"));
        QVERIFY(makeLargeClip(clip, 6));
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openSpeedOn(clip));
        // The clip's first frame shows in the preview above the options.
        saveShot(QStringLiteral("studio-speed-picked"));
        ROAD_STEP(scrollToEnd());
        saveShot(QStringLiteral("studio-speed-options"));
        QVERIFY2(clickAndSettle(doubleSpeedChip), "the 2x chip changed nothing");
        ROAD_STEP(scrollToTop());
        QVERIFY2(clickAndSettle(savePreset), "the preset bar's Save opened nothing");
        m_display->type(QStringLiteral("Double"));
        m_display->key(QStringLiteral("Return"));
        ROAD_STEP(closeToast());
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("studio-preset-saved"));

        ROAD_STEP(stopApp());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openSpeedOn(clip));
        saveShot(QStringLiteral("studio-preset-after-restart"));
        QVERIFY2(clickAndSettle(firstPreset), "the preset's chip changed nothing");
        ROAD_STEP(scrollToEnd());
        saveShot(QStringLiteral("studio-speed-panel"));
        m_display->click(m_app->at(runButton.x(), runButton.y()));
        ROAD_STEP(closeToast());
        ROAD_STEP(waitForCompletedJob(clip));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("studio-speed-finished"));
        const QStringList outputs = filesEndingWith(QStringLiteral("/walk clip_speed.mp4"));
        QCOMPARE(outputs.size(), 1);
        QVERIFY2(std::abs(durationOf(outputs.front()) - 3) < 0.3, qPrintable(QString::number(durationOf(outputs.front()))));
    }

    // Frames from the sidebar on a picked clip: the preview shows its first
    // frame, a click halfway along its seek bar moves the playhead to 3 s,
    // and Save frame writes the still taken there.
    void aFrameIsSavedAtThePreviewsPlayhead() {
        const QString clip = m_work.filePath(QStringLiteral("street clip.mp4"));
        QVERIFY(makeLargeClip(clip, 6));
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openToolOn(framesTool, clip, true));
        ROAD_STEP(scrollToEnd());
        saveShot(QStringLiteral("studio-frames-picked"));
        QVERIFY2(clickAndSettle(seekBarMiddle), "the preview's seek bar moved nothing");
        saveShot(QStringLiteral("studio-frames-seeked"));
        m_display->click(m_app->at(runButton.x(), runButton.y()));
        ROAD_STEP(closeToast());
        ROAD_STEP(waitForCompletedJob(clip, " AND json_extract(config_json, '$.thumbnailTimestamp') BETWEEN 2.5 AND 3.5", 60000));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("studio-frames-finished"));
        QStringList stills = filesEndingWith(QStringLiteral(".jpg"));
        stills.removeIf([](const QString& path) { return !QFileInfo(path).fileName().startsWith(u"street clip"); });
        QCOMPARE(stills.size(), 1);
        QVERIFY(QFileInfo(stills.front()).size() > 0);

        // The library from the mode bar: the search finds the still's job,
        // its box selects it and the batch bar's Remove takes it off the list.
        QVERIFY2(clickAndSettle(libraryMode), "the mode bar's Library showed nothing");
        saveShot(QStringLiteral("studio-library"));
        m_display->click(m_app->at(librarySearch.x(), librarySearch.y()));
        m_display->type(QStringLiteral("STREET"));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("studio-library-search"));
        QVERIFY2(clickAndSettle(firstLibraryBox), "the row's box selected nothing");
        saveShot(QStringLiteral("studio-library-selected"));
        m_display->click(m_app->at(batchRemove.x(), batchRemove.y()));
        const QByteArray left = "SELECT COUNT(*) FROM conversion_jobs WHERE input_path = '" + clip.toUtf8() + "'";
        QVERIFY2(QTest::qWaitFor([&] { return countRows(m_home->databaseFile(), left) == 0; }, roadBound(20000)),
                 qPrintable(m_app->logTail()));
        ROAD_STEP(closeToast());
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("studio-library-removed"));
        // Removing keeps the file.
        QVERIFY(QFileInfo::exists(stills.front()));
    }

    // Trim from the sidebar: the start handle dragged a third of the way in
    // keeps the rest of a 9 s clip, by stream copy, and the output is as long
    // as the range the job stored.
    void aDraggedRangeIsKept() {
        const QString clip = m_work.filePath(QStringLiteral("long walk.mp4"));
        QVERIFY(makeLargeClip(clip, 9));
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openToolOn(trimTool, clip));
        saveShot(QStringLiteral("studio-trim-picked"));
        ROAD_STEP(scrollToEnd());
        m_display->dragInSteps(trimStartHandle, trimStartHandle + QPoint(180, 0), 10);
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("studio-trim-panel"));
        m_display->click(m_app->at(runButton.x(), runButton.y()));
        ROAD_STEP(waitForCompletedJob(clip));
        const QStringList outputs = filesEndingWith(QStringLiteral("/long walk_trimmed.mp4"));
        QCOMPARE(outputs.size(), 1);
        // The range the job stored, as the handle left it.
        const QByteArray where = " FROM conversion_jobs WHERE input_path = '" + clip.toUtf8() + "'";
        const qint64 startMs = countRows(m_home->databaseFile(), "SELECT json_extract(config_json, '$.trim.startMs')" + where);
        const qint64 endMs = countRows(m_home->databaseFile(), "SELECT json_extract(config_json, '$.trim.endMs')" + where);
        QVERIFY2(startMs > 1000 && startMs < 8000 && endMs == 9000,
                 qPrintable(QString::number(startMs) + u' ' + QString::number(endMs)));
        const double kept = double(endMs - startMs) / 1000.0;
        QVERIFY2(std::abs(durationOf(outputs.front()) - kept) < 0.3,
                 qPrintable(QString::number(durationOf(outputs.front())) + QStringLiteral(" for ") + QString::number(kept)));
    }

    // Merge from the sidebar: the same clip chosen twice in the file dialog
    // is joined by stream copy into one twice as long.
    void aClipMergedWithItselfDoublesItsLength() {
        const QString clip = m_work.filePath(QStringLiteral("short walk.mp4"));
        QVERIFY(makeLargeClip(clip, 3));
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        QVERIFY2(clickAndSettle(converterEntry), "the rail's Converter showed nothing");
        ROAD_STEP(turnWheel(sidebar, 5, 5));
        QVERIFY2(clickAndSettle(mergeTool), "the sidebar's Merge changed nothing");
        saveShot(QStringLiteral("studio-merge-empty"));
        ROAD_STEP(openDialogWith(chooseMergeFiles, "the merge's choose files button"));
        ROAD_STEP(typeIntoDialogPathBar(clip, false));
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing() && screenSettled(); }, roadBound(20000)));
        saveShot(QStringLiteral("studio-merge-one"));
        ROAD_STEP(openDialogWith(addMoreToMerge, "the merge's add more button"));
        ROAD_STEP(typeIntoDialogPathBar(clip, false));
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing() && screenSettled(); }, roadBound(20000)));
        saveShot(QStringLiteral("studio-merge-two"));
        m_display->click(m_app->at(mergeRun.x(), mergeRun.y()));
        ROAD_STEP(closeToast());
        ROAD_STEP(waitForCompletedJob(clip));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("studio-merge-finished"));
        const QStringList outputs = filesEndingWith(QStringLiteral("/short walk_merged.mp4"));
        QCOMPARE(outputs.size(), 1);
        QVERIFY2(std::abs(durationOf(outputs.front()) - 6) < 0.3, qPrintable(QString::number(durationOf(outputs.front()))));
    }

    // A finished download, picked twice through the merge tool's From
    // downloads (a row ticked, then Add), is joined with itself.
    void aFinishedDownloadIsMergedFromThePicker() {
        m_clipSeconds = serveMadeClip("/picked/.*", 3);
        const QString url = m_server.baseUrl() + QStringLiteral("/picked/walk.mp4");
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(startFromUrlField(url));
        ROAD_STEP(closeToast());
        QVERIFY(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)));
        const QString downloaded = completedFile(url, m_clipSeconds);
        QVERIFY(!downloaded.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        QVERIFY2(clickAndSettle(converterEntry), "the rail's Converter showed nothing");
        ROAD_STEP(turnWheel(sidebar, 5, 5));
        QVERIFY2(clickAndSettle(mergeTool), "the sidebar's Merge changed nothing");
        saveShot(QStringLiteral("picker-merge-empty"));
        for (const QPoint fromDownloads : {mergeFromDownloads, moreFromDownloads}) {
            m_display->click(m_app->at(fromDownloads.x(), fromDownloads.y()));
            QVERIFY2(QTest::qWaitFor([&] { return modalShowing() && dialogSettled(); }, roadBound(15000)),
                     "From downloads opened no picker");
            saveShot(QStringLiteral("picker-open"));
            QVERIFY2(clickInDialog(firstPickedDownload), "the picker's row did not tick");
            saveShot(QStringLiteral("picker-ticked"));
            m_display->click(m_app->at(addPickedDownloads.x(), addPickedDownloads.y()));
            QVERIFY2(QTest::qWaitFor([&] { return !modalShowing() && screenSettled(); }, roadBound(15000)),
                     "the picker's Add left it open");
            saveShot(QStringLiteral("picker-merge-added"));
        }
        m_display->click(m_app->at(mergeRun.x(), mergeRun.y()));
        ROAD_STEP(waitForCompletedJob(downloaded));
        const QStringList outputs = filesEndingWith(u'/' + QFileInfo(downloaded).completeBaseName() + QStringLiteral("_merged.mp4"));
        QCOMPARE(outputs.size(), 1);
        QVERIFY2(std::abs(durationOf(outputs.front()) - 2 * m_clipSeconds) < 0.3,
                 qPrintable(QString::number(durationOf(outputs.front()))));
    }

    // Remove silence from the sidebar: the preview finds the one gap of a
    // tone, silence and tone, and the run takes it out.
    void aPreviewedSilenceIsRemoved() {
        const QString clip = m_work.filePath(QStringLiteral("talk gap.m4a"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                      "sine=frequency=440:duration=2,apad=pad_dur=1.5[a];sine=frequency=440:duration=2[b];"
                      "[a][b]concat=n=2:v=0:a=1",
                      "-c:a", "aac", clip});
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openToolOn(desilenceTool, clip));
        saveShot(QStringLiteral("studio-desilence-picked"));
        QVERIFY2(clickAndSettle(previewCuts), "the preview button changed nothing");
        saveShot(QStringLiteral("studio-desilence-preview"));
        ROAD_STEP(scrollToEnd());
        saveShot(QStringLiteral("studio-desilence-panel"));
        m_display->click(m_app->at(runButton.x(), runButton.y()));
        ROAD_STEP(waitForCompletedJob(clip));
        const QStringList outputs = filesEndingWith(QStringLiteral("/talk gap_nosilence.m4a"));
        QCOMPARE(outputs.size(), 1);
        // 5.5 s less the 1.5 s gap, 60 ms kept on each side of it.
        QVERIFY2(std::abs(durationOf(outputs.front()) - 4.12) < 0.15,
                 qPrintable(QString::number(durationOf(outputs.front()))));
    }

    // Subtitles from the sidebar: an SRT imported as a new track of a clip
    // without any is saved as a soft track, then burnt into the picture.
    void anImportedSrtIsSavedAsASoftTrackAndBurntIn() {
        const QString clip = m_work.filePath(QStringLiteral("talk clip.mp4"));
        QVERIFY(makeLargeClip(clip, 4));
        const QString srt = m_work.filePath(QStringLiteral("talk clip.srt"));
        {
            QFile file(srt);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("1\n00:00:00,500 --> 00:00:03,500\nWELCOME TO THE SHOW\n\n");
        }
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openToolOn(subtitlesTool, clip, true));
        saveShot(QStringLiteral("studio-subtitles-picked"));
        ROAD_STEP(scrollToEnd());
        saveShot(QStringLiteral("studio-subtitles-empty"));
        QVERIFY2(clickAndSettle(addSubtitleTrack), "Add track opened nothing");
        saveShot(QStringLiteral("studio-subtitles-add-dialog"));
        // English from the language picker, searched by name.
        QVERIFY2(clickAndSettle(trackLanguageField), "the language field opened nothing");
        m_display->type(QStringLiteral("english"));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("studio-subtitles-language-picker"));
        QVERIFY2(clickAndSettle(firstLanguage), "the picker's first language changed nothing");
        // The dialog opens on transcription; its last choice, import, is under the fold.
        ROAD_STEP(turnWheel(addTrackContent, 5, 10));
        saveShot(QStringLiteral("studio-subtitles-add-scrolled"));
        QVERIFY2(clickAndSettle(importSource), "the import choice changed nothing");
        saveShot(QStringLiteral("studio-subtitles-add-import"));
        ROAD_STEP(openDialogWith(addTrackConfirm, "the dialog's Add track"));
        ROAD_STEP(typeIntoDialogPathBar(srt, false));
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(20000)));
        ROAD_STEP(closeToast());
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing() && screenSettled(); }, roadBound(20000)));
        // The imported track is listed, not opened.
        ROAD_STEP(scrollToEnd());
        saveShot(QStringLiteral("studio-subtitles-one-track"));
        m_display->click(m_app->at(saveSubtitledVideo.x(), saveSubtitledVideo.y()));
        ROAD_STEP(closeToast());
        ROAD_STEP(waitForCompletedJob(clip, " AND output_path LIKE '%_subs.mp4'"));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("studio-subtitles-saved"));
        const QStringList soft = filesEndingWith(QStringLiteral("/talk clip_subs.mp4"));
        QCOMPARE(soft.size(), 1);
        QCOMPARE(subtitleStreams(soft.front()), QStringLiteral("mov_text,eng"));

        // The row's .srt writes the track beside the other outputs.
        const QImage beforeExport = windowPicture();
        m_display->click(m_app->at(exportTrackSrt.x(), exportTrackSrt.y()));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != beforeExport; }, roadBound(15000)),
                 "the row's .srt changed nothing");
        QVERIFY(QTest::qWaitFor([&] { return filesEndingWith(QStringLiteral("/talk clip.en.srt")).size() == 1; },
                                roadBound(10000)));
        ROAD_STEP(closeToast());
        // The row's Burn in draws the line into the picture: the middle frame's
        // lower half differs from the clip's where the text stands.
        m_display->click(m_app->at(burnTrack.x(), burnTrack.y()));
        ROAD_STEP(closeToast());
        ROAD_STEP(waitForCompletedJob(clip, " AND output_path LIKE '%_subtitled.mp4'"));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("studio-subtitles-burnt"));
        const QStringList drawn = filesEndingWith(QStringLiteral("/talk clip_subtitled.mp4"));
        QCOMPARE(drawn.size(), 1);
        const qsizetype changed = changedPixels(drawn.front(), clip, 2, 0.5, 1.0);
        QVERIFY2(changed > 500, qPrintable(QString::number(changed)));
    }

    // Text and logo from the sidebar: a caption added at the start of a clip
    // and typed is burnt into its first three seconds only, the sound copied.
    void aCaptionIsBurntIntoItsWindow() {
        const QString clip = m_work.filePath(QStringLiteral("caption clip.mp4"));
        QVERIFY(makeLargeClip(clip, 5));
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openToolOn(overlayTool, clip, true));
        saveShot(QStringLiteral("studio-overlay-picked"));
        ROAD_STEP(scrollToEnd());
        saveShot(QStringLiteral("studio-overlay-empty"));
        QVERIFY2(clickAndSettle(addCaption), "Add caption changed nothing");
        saveShot(QStringLiteral("studio-overlay-added"));
        QVERIFY2(clickAndSettle(captionText), "the caption's field changed nothing");
        m_display->type(QStringLiteral("50%: it's fine"));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("studio-overlay-typed"));
        ROAD_STEP(scrollToEnd());
        saveShot(QStringLiteral("studio-overlay-panel"));
        m_display->click(m_app->at(runButton.x(), runButton.y()));
        ROAD_STEP(waitForCompletedJob(clip));
        const QStringList outputs = filesEndingWith(QStringLiteral("/caption clip_captioned.mp4"));
        QCOMPARE(outputs.size(), 1);
        QCOMPARE(streamCodecs(outputs.front()), QStringLiteral("h264,aac"));
        // The caption stands in the lower band at 1 s and is gone at 4 s.
        const qsizetype shown = changedPixels(outputs.front(), clip, 1, 0.75, 0.95);
        const qsizetype gone = changedPixels(outputs.front(), clip, 4, 0.75, 0.95);
        QVERIFY2(shown > 300 && gone >= 0 && gone < 50, qPrintable(QString::number(shown) + u' ' + QString::number(gone)));
    }

    // Blur from the sidebar: a second box added and the pixelated style
    // chosen hide both boxes' parts of the picture and nothing above them.
    void twoPixelatedBoxesHideTheirParts() {
        const QString clip = m_work.filePath(QStringLiteral("plate clip.mp4"));
        QVERIFY(makeLargeClip(clip, 4));
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openToolOn(blurTool, clip, true));
        saveShot(QStringLiteral("studio-blur-picked"));
        ROAD_STEP(scrollToEnd());
        saveShot(QStringLiteral("studio-blur-one-box"));
        QVERIFY2(clickAndSettle(addBlurBox), "Add box changed nothing");
        ROAD_STEP(scrollToEnd());
        QVERIFY2(clickAndSettle(pixelateChip), "Pixelate changed nothing");
        saveShot(QStringLiteral("studio-blur-panel"));
        m_display->click(m_app->at(runButton.x(), runButton.y()));
        ROAD_STEP(waitForCompletedJob(clip));
        const QStringList outputs = filesEndingWith(QStringLiteral("/plate clip_blurred.mp4"));
        QCOMPARE(outputs.size(), 1);
        QCOMPARE(streamCodecs(outputs.front()), QStringLiteral("h264,aac"));
        // The boxes cover 0.3 to 0.7 of the height; the top fifth is untouched.
        // Pixelation evens out detail rather than changing flat colours, so
        // smaller differences count.
        const qsizetype hidden = changedPixels(outputs.front(), clip, 2, 0.35, 0.65, 20);
        const qsizetype above = changedPixels(outputs.front(), clip, 2, 0.0, 0.2, 20);
        QVERIFY2(hidden > 1500 && above >= 0 && above < 50, qPrintable(QString::number(hidden) + u' ' + QString::number(above)));
    }

    // Subtitles from the sidebar: the clip's speech transcribed by the
    // speech engine in the home's support folder becomes a new track, saved
    // as the video's soft track. The engine here writes a known transcript.
    void aTranscribedTrackIsSavedAsASoftTrack() {
        const QString clip = m_work.filePath(QStringLiteral("spoken clip.mp4"));
        QVERIFY(makeLargeClip(clip, 4));
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(installStubSpeechEngine());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openToolOn(subtitlesTool, clip, true));
        ROAD_STEP(scrollToEnd());
        QVERIFY2(clickAndSettle(addSubtitleTrack), "Add track opened nothing");
        saveShot(QStringLiteral("studio-subtitles-add-transcribe"));
        m_display->click(m_app->at(transcribeConfirm.x(), transcribeConfirm.y()));
        const QString heard = m_home->supportFolder() + QStringLiteral("/whisper/bin/heard.txt");
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(heard); }, roadBound(60000)), qPrintable(m_app->logTail()));
        ROAD_STEP(closeToast());
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(20000)));
        saveShot(QStringLiteral("studio-subtitles-transcribed"));
        {
            QFile file(heard);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The dialog's language, Vietnamese, as the engine takes it.
            QCOMPARE(QString::fromUtf8(file.readAll()).trimmed(), QStringLiteral("vi"));
        }
        QVERIFY2(clickAndSettle(transcribedAllTracks), "All tracks changed nothing");
        ROAD_STEP(scrollToEnd());
        saveShot(QStringLiteral("studio-subtitles-transcribed-track"));
        m_display->click(m_app->at(saveSubtitledVideo.x(), saveSubtitledVideo.y()));
        ROAD_STEP(waitForCompletedJob(clip, " AND output_path LIKE '%_subs.mp4'"));
        const QStringList soft = filesEndingWith(QStringLiteral("/spoken clip_subs.mp4"));
        QCOMPARE(soft.size(), 1);
        QCOMPARE(subtitleStreams(soft.front()), QStringLiteral("mov_text,vie"));
    }

private:
    double m_clipSeconds = 0;
};

KORVEL_TEST_CLASS(StudioRoadTest);
#include "tst_studio_road.moc"
