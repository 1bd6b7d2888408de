#include "../../core/storage/preferences/memory_store_fixture.h"
#include "../conversion/conversion_queue_fixture.h"
#include "../conversion/conversion_run_fixture.h"
#include "core/ui/app_file_picker.h"
#include "features/conversion/data/probe_media_use_case.h"
#include "features/conversion/data/whisper_service.h"
#include "features/conversion/presentation/studio_output_dir.h"
#include "features/conversion/domain/ffmpeg_command_builder.h"
#include "features/conversion/domain/subtitle_mux_arguments.h"
#include "features/studio/domain/studio_text.h"
#include "features/studio/presentation/studio_subtitle_lines_model.h"
#include "features/studio/presentation/studio_presets_notifier.h"
#include "features/studio/presentation/studio_screen_controller.h"
#include "features/studio/wiring/queue_studio_jobs.h"
#include "features/studio/wiring/studio_loudness.h"
#include "features/studio/wiring/studio_silence_scan.h"
#include "features/studio/wiring/studio_speech_engine.h"
#include "features/studio/wiring/studio_subtitle_files.h"
#include "core/theme/theme.h"
#include "features/download_runtime/data/download_store/repository_queue_store.h"
#include "features/download_runtime/domain/runtime/published_download_list.h"
#include "features/studio/presentation/studio_home_picker_model.h"
#include "repository_test_support.h"
#include "silent_players.h"
#include "support/fake_file_dialogs.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"

#include <QImage>
#include <QProcess>
#include <QQmlExtensionPlugin>
#include <QSignalSpy>
#include <QTest>

// The QML modules are static plugins, which have to be imported by name into the program. Without
// these the import statements in the QML snippets below would not resolve. The macro belongs at
// global scope.
Q_IMPORT_QML_PLUGIN(Korvel_StudioPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_PlayerPlugin)

using namespace korvel;
using namespace korvel::test;

namespace {
// Makes a 2 s clip of a 440 Hz tone, with a 160 x 120 test picture unless `video` is false. The
// size matters to the tests: drags are given on a 160 x 120 stage and the expected crops are in
// pixels of this frame. ffmpeg picks the container from the file's extension. The result is false
// when ffmpeg cannot start, takes over a minute or fails.
bool makeClip(const QString& path, bool video = true) {
    QStringList args{"-hide_banner", "-loglevel", "error", "-y"};
    if (video)
        args << "-f" << "lavfi" << "-i" << "testsrc=size=160x120:rate=15";
    args << "-f" << "lavfi" << "-i" << "sine=frequency=440" << "-t" << "2";
    if (video)
        args << "-c:v" << "libx264" << "-pix_fmt" << "yuv420p";
    args << "-shortest" << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}
// A 2 s mkv with two subtitle streams, the first "eng", the second untagged.
bool makeSubtitledClip(const QString& folder, const QString& path) {
    // The cue file is written into `folder` and then given to ffmpeg twice, as inputs 2 and 3,
    // which makes two streams with the same text. Only the first gets a language tag.
    QFile srt(folder + QStringLiteral("/cues.srt"));
    if (!srt.open(QIODevice::WriteOnly))
        return false;
    srt.write("1\n00:00:00,000 --> 00:00:01,500\nHello there\n\n2\n00:00:01,500 --> 00:00:02,000\nSecond line\n\n");
    // Closed before ffmpeg starts, since the cues may still sit in the file object's buffer until
    // then.
    srt.close();
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x180:rate=15", "-f",
                  "lavfi", "-i", "sine=frequency=440", "-i", srt.fileName(), "-i", srt.fileName(), "-t", "2", "-map",
                  "0:v", "-map", "1:a", "-map", "2:s", "-map", "3:s", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:s",
                  "srt", "-metadata:s:s:0", "language=eng", "-shortest", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}
// A speech engine of the accepted size that notes the language and
// translation it was given beside itself, then runs `body` (arguments: -m
// model -f wav -osrt -of out -l language ...).
QByteArray stubWhisper(const QByteArray& body) {
    // The ninth argument is the language and the tenth the option after it, "-t" or "-tr"; the
    // braces are needed because the shell reads $10 as $1 followed by a 0. The note is written
    // before `body` runs, so it exists even when the body replaces the shell or exits early. The
    // script ends in an open comment sign, which hides the filler that follows from the shell.
    QByteArray script = "#!/bin/sh\necho \"$9 ${10}\" > \"$(dirname \"$0\")/heard.txt\"\n" + body + "\nexit 0\n#";
    // The filler alone is as long as the smallest accepted engine, so the file passes the size
    // check whatever the length of `body`.
    return script + QByteArray(int(WhisperService::kMinEngineBytes), 'x') + '\n';
}
// The progress goes to stderr, where the service reads it. The transcript goes to $7.srt, the
// seventh argument being the output name without its extension. The doubled backslashes leave \n
// for the shell's printf to turn into line ends.
const QByteArray kTwoLines = "echo 'progress = 50%' >&2\n"
                             "printf '1\\n00:00:00,000 --> 00:00:01,000\\nHello\\n\\n"
                             "2\\n00:00:01,000 --> 00:00:02,000\\nWorld\\n' > \"$7.srt\"";
// An AI denoise engine that is installed at `path`, or absent.
struct InstalledEngine final : StudioDenoiseEngine {
    // Read afresh at every call, so a test can install or remove the engine between two refreshes
    // by changing this value. The file it names need not exist.
    std::optional<QString> path;
    QCoro::Task<std::optional<QString>> installedPath() override { co_return path; }
};
} // namespace

// The studio's state over a real queue and ffprobe's probes: launches, the
// batch's failures, and a newer choice winning over an older probe.
class StudioScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConversionQueueFixture> m_f;
    // The queue, the mailbox, the name and the presets are held here as well as in the
    // controller's services, so that a test can change them from outside and read what the
    // controller did to them.
    std::shared_ptr<ConversionQueueNotifier> m_queue;
    std::shared_ptr<StudioLaunchMailbox> m_launches;
    std::shared_ptr<StudioOutputNameNotifier> m_name;
    std::unique_ptr<StudioScreenController> m_studio;
    std::shared_ptr<StudioPresetsNotifier> m_presets;
    // Made once for the class and not per test, so whatever a test puts into its path has to be
    // cleared again; init does that.
    std::shared_ptr<InstalledEngine> m_engine = std::make_shared<InstalledEngine>();
    MemoryStore m_preferences;
    std::shared_ptr<SilentPlayers> m_players = std::make_shared<SilentPlayers>();
    std::shared_ptr<SystemClock> m_clock = std::make_shared<SystemClock>();
    std::shared_ptr<FakeFileDialogs> m_dialogs;
    // Kept beside the controller because the service outlives it: a running engine is still
    // watched here after the screen is gone, and the service knows where engine and model belong.
    std::shared_ptr<WhisperService> m_whisper;

    // The speech engine and the balanced model in place under the support folder.
    void installWhisper(const QByteArray& body) {
        // The engine's folder does not exist in a fresh support folder, and opening a file does
        // not create folders. A QVERIFY that fails in here only leaves this helper: the test is
        // marked as failed but its body goes on.
        QDir().mkpath(QFileInfo(m_whisper->enginePath()).absolutePath());
        QFile engine(m_whisper->enginePath());
        QVERIFY(engine.open(QIODevice::WriteOnly));
        engine.write(stubWhisper(body));
        engine.close();
        // A file created by QFile is not executable, and the service starts the engine as a
        // program.
        engine.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile model(waitTask(m_whisper->modelPath(WhisperQuality::balanced)));
        QVERIFY(model.open(QIODevice::WriteOnly));
        // resize gives the model the smallest accepted size without writing any content. The stub
        // engine never reads it.
        QVERIFY(model.resize(WhisperService::kMinModelBytes));
    }
    // What the stub engine noted on its last run, for example "de -t". It is empty when no engine
    // has run since the support folder was made.
    QString heardByEngine() const {
        QFile heard(QFileInfo(m_whisper->enginePath()).absolutePath() + u"/heard.txt"_qs);
        return heard.open(QIODevice::ReadOnly) ? QString::fromUtf8(heard.readAll()).trimmed() : QString();
    }

    // The downloads, in a database file of their own.
    std::unique_ptr<RepositoryFixture> m_downloads;
    // The list as the downloads screen shows it, read from that file.
    std::shared_ptr<PublishedDownloadList> m_list;
    // The list does not follow the database by itself: it shows what was last published. Downloads
    // inserted after this call are therefore not offered until it is called again. dataOrThrow
    // makes a failed read end the test instead of publishing an empty list.
    void publishDownloads() {
        m_list->publish(waitTask(RepositoryQueueStore(m_downloads->repository()).getAllDownloads()).dataOrThrow());
    }

    // A download of `status` whose file, in the downloads' folder, is `name`;
    // the file is made as a clip when `made`.
    QString download(const QString& name, std::optional<QString> title = {},
                     DownloadStatus status = DownloadStatus::completed, bool made = true) {
        // The same path is what the picker should show for this download, so it is returned for
        // comparisons. An empty string means that the file could not be written.
        const QString path = QDir(m_downloads->folder()).filePath(name);
        if (made) {
            QFile file(path);
            // The content is 2048 bytes of filler, so a probe finds no media in it. That is enough
            // for the picker, and the merge test relies on it to have its files turned down after
            // the probe.
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(2048, 'x')) != 2048)
                return QString();
        }
        DownloadInsert values;
        values.filename = name;
        values.title = std::move(title);
        m_downloads->insert(status, values);
        return path;
    }
    // The paths the home picker shows now, sorted.
    QStringList shownHomePaths() const {
        // Sorted, so comparisons with it say which files are shown and nothing about the order of
        // the rows.
        StudioHomePickerModel* picker = m_studio->homePicker();
        QStringList paths;
        for (int row = 0; row < picker->rowCount(); ++row)
            paths << picker->data(picker->index(row), StudioHomePickerModel::PathRole).toString();
        paths.sort();
        return paths;
    }
    // Opens the home picker and waits until it holds its files. The listing
    // may be done before the press returns, so the spy is read, not waited on.
    using HomePress = void (StudioScreenController::*)();
    bool openHome(HomePress press) {
        QSignalSpy shown(m_studio.get(), &StudioScreenController::homePickerRequested);
        // Published before each press, so that downloads added since the last opening are on the
        // list the picker reads.
        publishDownloads();
        (m_studio.get()->*press)();
        return QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000);
    }
    // True opens the picker for the batch with several choices, false for the single input. A
    // member pointer could convert to bool too, but the overload taking HomePress is the exact
    // match, so this call goes there and not back to itself.
    bool openHome(bool multi) {
        return openHome(multi ? &StudioScreenController::batchAddFromHome : &StudioScreenController::pickFromHome);
    }
    // Ticks the shown row of `path`.
    void tickHome(const QString& path) {
        // Rows are found by path because their numbers change with the search. A path that is not
        // shown ticks nothing and reports nothing. The call toggles, so a second one for the same
        // path takes the tick away again.
        StudioHomePickerModel* picker = m_studio->homePicker();
        for (int row = 0; row < picker->rowCount(); ++row)
            if (picker->index(row).data(StudioHomePickerModel::PathRole).toString() == path)
                picker->toggle(row);
    }

    // The subtitled clip probed as the subtitle tool's input.
    QString subtitledInput() {
        // Returns an empty string when the clip could not be made, which the callers check.
        // setFile is awaited, so the probe is done and its two streams are already tracks when the
        // tool is chosen.
        const QString clip = m_f->path(QStringLiteral("clip.mkv"));
        if (!makeSubtitledClip(m_f->path(QStringLiteral(".")), clip))
            return QString();
        waitTask(m_studio->setFile(clip));
        m_studio->selectTool(QStringLiteral("subtitles"));
        return clip;
    }
    // What ffprobe reads of the subtitle streams: "codec:language:title" each.
    static QStringList subtitleStreams(const QString& path) {
        // ffprobe prints one line per stream, and p=0 leaves out the section name, so a tagged and
        // titled stream reads "subrip,eng,English". An empty list stands for a failed probe as
        // well as for a file without subtitles.
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "s", "-show_entries",
                                                "stream=codec_name:stream_tags=language,title", "-of", "csv=p=0", path});
        if (!probe.waitForFinished(30000))
            return {};
        return QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The queued job's configuration run by real ffmpeg through the engine's own arguments.
    bool runJob(const ConversionJob& job, const QString& out) {
        // A job with subtitle tracks is muxed with arguments of its own; other jobs go through the
        // command builder. The length handed to the builder is fixed at 2000 ms, which fits the
        // clips made here and no longer ones.
        const QStringList args = job.config.subtitleTracks
                                     ? buildSubtitleMuxArgs(job.config, *job.config.subtitleTracks, job.inputPath, out)
                                     : FFmpegCommandBuilder().buildArgs(job.config, std::chrono::milliseconds(2000),
                                                                        job.inputPath, out);
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error"} + args);
        const bool ok = ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
        // The arguments and the last 800 characters of ffmpeg's output are logged, since the
        // QVERIFY at the call only shows that the run failed.
        if (!ok)
            qWarning().noquote() << args.join(u' ') << ffmpeg.readAllStandardError().right(800);
        return ok;
    }

    // Both conditions are needed. Without an input the controller is not probing either, so the
    // second alone would be true before anything had started; with an input set, the probe may
    // still be under way and the media facts missing.
    bool probed() {
        return QTest::qWaitFor([&] { return m_studio->hasInput() && !m_studio->probing(); }, 20000);
    }

private Q_SLOTS:
    void init() {
        m_f = std::make_unique<ConversionQueueFixture>();
        // Probes read the files with ffprobe; the queue's runs are scripted,
        // so no conversion outlives a test.
        const std::shared_ptr<ConversionRepository> probing = m_f->repository;
        // The order counts: the probe gets the repository taken just above, before this call, and
        // the queue's services are built after it. That is how probes read files with ffprobe
        // while the queue's runs stay scripted.
        m_f->useScriptedEngine();
        m_queue = std::make_shared<ConversionQueueNotifier>(m_f->services());
        // Awaited so that loading is over before a test counts jobs; otherwise it could still be
        // running while the first job is added.
        waitTask(m_queue->loaded());
        m_launches = std::make_shared<StudioLaunchMailbox>();
        m_name = std::make_shared<StudioOutputNameNotifier>();
        m_preferences = makeMemoryStore();
        StudioScreenController::Services services;
        services.queue = queueStudioJobs(m_queue, m_f->repository);
        services.probe = engineStudioProbe(std::make_shared<ProbeMediaUseCase>(probing));
        // The lambda gives the default output folder, which lies inside the fixture's folder. With
        // nothing stored in the fresh preferences, jobs write below "out" and then the folder
        // named by folderName, which is the path the batch and export tests expect.
        services.outputDir = std::make_shared<StudioOutputDirNotifier>(
            m_preferences.store, [this] { return std::optional<QString>(m_f->path(QStringLiteral("out"))); });
        services.outputName = m_name;
        services.launches = m_launches;
        m_dialogs = std::make_shared<FakeFileDialogs>();
        services.picker = std::make_shared<AppFilePicker>(m_dialogs);
        // The tools are named without a path and are looked up on PATH when started, so ffmpeg and
        // ffprobe have to be installed where these tests run.
        services.loudness = ffmpegStudioLoudness([]() -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("ffmpeg");
        });
        services.silence = ffmpegStudioSilenceScan(
            []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("ffmpeg"); }, m_f->gate);
        m_presets = std::make_shared<StudioPresetsNotifier>(m_preferences.store);
        services.presets = m_presets;
        // Two folders with different lives: "tmp" for work in progress, and "support/subs" for the
        // SRT files that queued jobs read later. The tests look into the second one.
        services.subtitleFiles = ffmpegStudioSubtitleFiles(
            []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("ffmpeg"); }, m_f->gate,
            m_f->path(QStringLiteral("tmp")), m_f->path(QStringLiteral("support/subs")), m_clock);
        m_engine->path.reset();
        services.denoiseEngine = m_engine;
        // No source is configured: nothing is ever downloaded.
        m_whisper = std::make_shared<WhisperService>(
            m_f->path(QStringLiteral("support")), WhisperSources{}, ToolsHttp{},
            std::make_shared<FixedPathService>(m_f->path(QStringLiteral("support")), m_f->path(QStringLiteral("cache"))));
        services.speech = whisperStudioSpeech(m_whisper, []() -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("ffmpeg");
        });
        services.players = m_players;
        services.clock = m_clock;
        m_downloads = std::make_unique<RepositoryFixture>();
        m_list = std::make_shared<PublishedDownloadList>();
        services.downloads = m_list;
        // The services are moved into the controller, so whatever a test needs afterwards must
        // already be in a member. There is no QObject parent, because the unique_ptr alone owns
        // the controller.
        m_studio = std::make_unique<StudioScreenController>(std::move(services), nullptr);
    }
    // From user to used: the controller goes first because it works with everything else, then the
    // speech service and the queue, and the fixture with its folder and gate last. A test that has
    // already closed the screen is fine, as resetting an empty pointer does nothing.
    void cleanup() {
        m_studio.reset();
        m_whisper.reset();
        m_queue.reset();
        m_f.reset();
    }

    void aLaunchSelectsTheToolAndProbesTheFile() {
        const QString clip = m_f->path(QStringLiteral("clip.mp4"));
        QVERIFY(makeClip(clip));
        m_name->setName(QStringLiteral("typed"));
        // The controller takes the request while put is running, so the mailbox is empty again as
        // soon as the call returns. A request left in it would be taken a second time by a later
        // reader.
        m_launches->put(StudioLaunchRequest{clip, StudioToolId::convert});
        QVERIFY(!m_launches->value());
        QVERIFY(probed());
        QCOMPARE(m_studio->toolId(), u"convert"_qs);
        QCOMPARE(m_studio->input().path, clip);
        QVERIFY(m_studio->input().mediaInfo && m_studio->input().mediaInfo->hasVideo);
        QCOMPARE(m_studio->durationMs(), 2000);
        // A new probe result empties the typed name.
        QCOMPARE(m_name->name(), QString());
    }

    // One row for each way a file can fail to fit: sound where a picture is needed, a video where
    // only sound is taken, and an extension the studio does not know.
    void aLaunchOfAToolTheFileDoesNotOfferIsDropped_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tool");
        QTest::newRow("music on audio") << "song.m4a" << int(StudioToolId::music);
        QTest::newRow("audio to video on video") << "clip.mp4" << int(StudioToolId::tovideo);
        QTest::newRow("unknown extension") << "notes.txt" << int(StudioToolId::compress);
    }
    // None of these files is created, so the decision has to come from the name and not from a
    // probe. In the last row the tool asked for is the one already selected; there only the
    // missing input shows that the launch was dropped.
    void aLaunchOfAToolTheFileDoesNotOfferIsDropped() {
        QFETCH(QString, name);
        QFETCH(int, tool);
        m_launches->put(StudioLaunchRequest{m_f->path(name), StudioToolId(tool)});
        QVERIFY(!m_launches->value());
        QCOMPARE(m_studio->toolId(), u"compress"_qs);
        QVERIFY(!m_studio->hasInput());
    }

    // The second file of three is gone: two jobs queue, the failure names
    // it, and the screen's input is the representative throughout.
    void aBatchQueuesTheFilesThatAreThere() {
        QStringList paths;
        for (const char* name : {"a.mp4", "b.mp4", "c.m4a"})
            paths << m_f->path(QString::fromLatin1(name));
        QVERIFY(makeClip(paths[0]));
        QVERIFY(makeClip(paths[1]));
        QVERIFY(makeClip(paths[2], false));
        m_studio->setBatchMode(true);
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        // All three files exist at this point, so all three join the batch in the order dropped.
        // The second is deleted only after the probe, which leaves the run to find it missing.
        m_studio->dropOnBatch(urls);
        QVERIFY(probed());
        QCOMPARE(m_studio->batchPaths(), paths);
        QFile::remove(paths[1]);
        m_name->setName(QStringLiteral("ignored by batches"));
        QSignalSpy failures(m_studio.get(), &StudioScreenController::batchFailures);
        waitTask(m_studio->runProcess());
        QCOMPARE(m_queue->state().jobs.size(), 2);
        // One signal for the whole run, not one per file. Its arguments are the kind, two texts,
        // the names of the files that failed and the reasons. Because two files did queue, the
        // kind is "warning".
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures[0][0].toString(), u"warning"_qs);
        QCOMPARE(failures[0][3].toStringList(), QStringList{u"b.mp4"_qs});
        QCOMPARE(failures[0][4].toStringList(), QStringList{
            u"Some source files can't be found. They may have been moved or deleted."_qs});
        QCOMPARE(m_studio->input().path, paths[0]);
        QVERIFY(!m_studio->batchRunning());
        // Each file went out with its own probe: the audio file as m4a.
        const ConversionJob& audio = m_queue->state().jobs[1];
        // Jobs were queued in batch order, so with the second file left out index 1 is the sound.
        // Its name comes from the source plus "_compressed"; the typed name would have given every
        // file of the batch the same one, and it is still there afterwards.
        QCOMPARE(audio.inputPath, paths[2]);
        QCOMPARE(toString(audio.config.outputFormat), u"m4a"_qs);
        QCOMPARE(audio.outputPath, m_f->path(u"out/"_qs + StudioOutputDirNotifier::folderName() + u"/c_compressed.m4a"_qs));
        QCOMPARE(m_name->name(), u"ignored by batches"_qs);
    }

    void aBatchOfOnlyMissingFilesIsAnError() {
        m_studio->setBatchMode(true);
        // The temporary QFile creates an empty file and closes it at once, so that there is a file
        // to drop. It is deleted before the run.
        QVERIFY(QFile(m_f->path(QStringLiteral("gone.mp4"))).open(QIODevice::WriteOnly));
        m_studio->dropOnBatch({QUrl::fromLocalFile(m_f->path(QStringLiteral("gone.mp4")))});
        // Only the end of probing is waited for. The empty file holds no media, so this does not
        // insist on an input as probed() would.
        QVERIFY(QTest::qWaitFor([&] { return !m_studio->probing(); }, 20000));
        QFile::remove(m_f->path(QStringLiteral("gone.mp4")));
        QSignalSpy failures(m_studio.get(), &StudioScreenController::batchFailures);
        waitTask(m_studio->runProcess());
        QCOMPARE(failures.size(), 1);
        // With no file left to queue the kind rises from "warning" to "error", and the argument at
        // index 2 stays empty.
        QCOMPARE(failures[0][0].toString(), u"error"_qs);
        QCOMPARE(failures[0][2].toString(), QString());
        QVERIFY(m_queue->state().jobs.isEmpty());
    }

    void aNewerChoiceWinsOverAnOlderProbe() {
        const QString first = m_f->path(QStringLiteral("first.mp4"));
        const QString second = m_f->path(QStringLiteral("second.m4a"));
        QVERIFY(makeClip(first));
        QVERIFY(makeClip(second, false));
        // The task starts running when it is called, so the probe of the first file is under way
        // here although it is not awaited yet. The second choice is then made and finished before
        // the older task is waited for. Whichever probe ends last, the input must be the second
        // file, and its facts must be those of a sound.
        auto older = m_studio->setFile(first);
        waitTask(m_studio->setFile(second));
        waitTask(std::move(older));
        QCOMPARE(m_studio->input().path, second);
        QVERIFY(m_studio->audioOnly());
        m_studio->clearFile();
        QVERIFY(!m_studio->hasInput());
    }

    // Only finished downloads whose file the studio takes and is still there
    // are offered, a title standing in for nothing when the download has none;
    // the search looks at titles and names alike.
    void theHomePickerOffersFinishedFilesThatAreThere() {
        const QString trip = download(QStringLiteral("a.mp4"), QStringLiteral("My HOLIDAY trip"));
        const QString holiday = download(QStringLiteral("holiday.mp4"));
        const QString song = download(QStringLiteral("song.mp3"), QStringLiteral("Song"));
        // The three downloads that must not be offered have "Holiday" in their titles. If one
        // slipped in, it would show in the search below as well as in the count.
        download(QStringLiteral("gone.mp4"), QStringLiteral("Holiday gone"), DownloadStatus::completed, false);
        download(QStringLiteral("running.mp4"), QStringLiteral("Holiday running"), DownloadStatus::downloading);
        download(QStringLiteral("notes.txt"), QStringLiteral("Holiday notes"));
        QVERIFY(openHome(false));
        StudioHomePickerModel* picker = m_studio->homePicker();
        QCOMPARE(picker->offeredCount(), 3);
        QVERIFY(!picker->multi());
        QCOMPARE(shownHomePaths(), (QStringList{trip, holiday, song}));
        // The search text is trimmed and compared without regard to case: "  Holiday " finds the
        // title "My HOLIDAY trip" and the file name "holiday.mp4", whose download has no title.
        picker->setQuery(QStringLiteral("  Holiday "));
        QCOMPARE(shownHomePaths(), (QStringList{trip, holiday}));
        // Either of the two matches may come first. Both are MP4 files, so the checks of detail
        // and icon hold for both.
        const QModelIndex first = picker->index(0);
        QVERIFY(first.data(StudioHomePickerModel::DetailRole).toString().startsWith(u"MP4 · "_qs));
        QCOMPARE(first.data(StudioHomePickerModel::IconRole).toString(), u"movie"_qs);
        picker->setQuery(QStringLiteral("nothing like it"));
        QCOMPARE(picker->rowCount(), 0);
        // offeredCount counts what the picker holds before the search. That lets a screen tell
        // "nothing matches" from "nothing to offer".
        QCOMPARE(picker->offeredCount(), 3);
    }

    // The wording depends on what the files are for: the single input says "to use", the batch and
    // the merge list say "to add".
    void theHomePickerWithNothingToOfferToasts_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("input") << u"input"_qs << u"No finished downloads to use yet."_qs;
        QTest::newRow("batch") << u"batch"_qs << u"No finished downloads to add."_qs;
        QTest::newRow("merge") << u"merge"_qs << u"No finished downloads to add."_qs;
    }
    // A finished download whose file went is refused like no download at all.
    void theHomePickerWithNothingToOfferToasts() {
        QFETCH(QString, target);
        // The row's name picks the button. Anything but "input" and "batch" falls through to the
        // merge list, so a new row needs a branch of its own here.
        const HomePress press = target == u"input"   ? &StudioScreenController::pickFromHome
                                : target == u"batch" ? &StudioScreenController::batchAddFromHome
                                                     : &StudioScreenController::mergeAddFromHome;
        download(QStringLiteral("gone.mp4"), {}, DownloadStatus::completed, false);
        QSignalSpy toasts(m_studio.get(), &StudioScreenController::toast);
        QSignalSpy shown(m_studio.get(), &StudioScreenController::homePickerRequested);
        publishDownloads();
        (m_studio.get()->*press)();
        // The listing runs asynchronously, so the toast is waited for. Once it is there the press
        // is settled, and checking that no picker was asked for is meaningful.
        QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty(), 10000);
        QCOMPARE(toasts[0][0].toString(), u"info"_qs);
        QTEST(toasts[0][1].toString(), "message");
        QCOMPARE(shown.size(), 0);
    }

    // One file chosen becomes the input; several join the batch in the
    // order they were chosen, the first standing for it.
    void filesChosenAtHomeBecomeTheInputOrJoinTheBatch() {
        const QString a = download(QStringLiteral("a.mp4"));
        const QString c = download(QStringLiteral("c.mp4"));
        QVERIFY(openHome(false));
        // Choosing starts the change of input without awaiting it, hence the retried comparison
        // that follows.
        m_studio->chooseFromHome({c});
        QTRY_COMPARE(m_studio->inputPath(), c);

        m_studio->clearFile();
        QVERIFY(openHome(true));
        StudioHomePickerModel* picker = m_studio->homePicker();
        QVERIFY(picker->multi());
        // Looked up anew for every use, as row numbers are not kept across changes to the model.
        // It returns -1 for a path that is not shown.
        const auto rowOf = [&](const QString& path) {
            for (int row = 0; row < picker->rowCount(); ++row)
                if (picker->index(row).data(StudioHomePickerModel::PathRole).toString() == path)
                    return row;
            return -1;
        };
        picker->toggle(rowOf(c));
        picker->toggle(rowOf(a));
        QVERIFY(picker->index(rowOf(c)).data(StudioHomePickerModel::SelectedRole).toBool());
        QCOMPARE(picker->selectedPaths(), (QStringList{c, a}));
        // Unticking and ticking again moves a file to the end: {c, a} becomes {a} and then {a, c}.
        // So the order is that of the latest ticks and not of the rows, and the batch then takes a
        // as its representative.
        picker->toggle(rowOf(c));
        picker->toggle(rowOf(c));
        QCOMPARE(picker->selectedPaths(), (QStringList{a, c}));
        m_studio->chooseFromHome(picker->selectedPaths());
        QCOMPARE(m_studio->batchPaths(), (QStringList{a, c}));
        QTRY_COMPARE(m_studio->inputPath(), a);
        // Opening afresh forgets the last search and choice.
        picker->setQuery(QStringLiteral("c"));
        QVERIFY(openHome(true));
        QCOMPARE(picker->query(), QString());
        QCOMPARE(picker->selectedCount(), 0);
        QCOMPARE(picker->rowCount(), 2);
    }

    // The merge list takes the ticked downloads after its own files, in the
    // order ticked and a file already there once more, leaving the input and
    // the batch alone; a choice that arrives while the list is probed is
    // dropped, and no picker opens meanwhile.
    void theMergeListTakesTickedDownloadsAfterItsFiles() {
        const QString a = download(QStringLiteral("a.mp4"));
        const QString b = download(QStringLiteral("b.mp3"));
        m_studio->selectTool(QStringLiteral("merge"));
        m_studio->dropOnMerge({QUrl::fromLocalFile(a)});
        QVERIFY(openHome(&StudioScreenController::mergeAddFromHome));
        StudioHomePickerModel* picker = m_studio->homePicker();
        QVERIFY(picker->multi());
        // Ticked b before a, so the list grows from {a} to {a, b, a}. The second a shows that the
        // merge list does not drop duplicates.
        tickHome(b);
        tickHome(a);
        m_studio->chooseFromHome(picker->selectedPaths());
        QCOMPARE(m_studio->options().merge.files, (QStringList{a, b, a}));
        QCOMPARE(m_studio->mergeView().count, 3);
        QCOMPARE(m_studio->inputPath(), QString());
        QCOMPARE(m_studio->batchPaths(), QStringList());

        QVERIFY(openHome(&StudioScreenController::mergeAddFromHome));
        tickHome(b);
        // The choice is copied now, while the picker is open, and handed over only after probing
        // has begun, as when a dialog is confirmed late.
        const QStringList late = picker->selectedPaths();
        QSignalSpy toasts(m_studio.get(), &StudioScreenController::toast);
        QSignalSpy shown(m_studio.get(), &StudioScreenController::homePickerRequested);
        // mergeProcess returns at once with the probe under way. No event loop runs between this
        // call and the two that follow the check, so both surely arrive while the list is being
        // probed.
        m_studio->mergeProcess();
        QVERIFY(m_studio->mergeView().probing);
        m_studio->chooseFromHome(late);
        m_studio->mergeAddFromHome();
        QTRY_VERIFY_WITH_TIMEOUT(!m_studio->mergeView().probing, 30000);
        QCOMPARE(m_studio->options().merge.files, (QStringList{a, b, a}));
        QCOMPARE(shown.size(), 0);
        // The files are not media: nothing joins, and the list stays.
        QCOMPARE(toasts.last()[1].toString(), StudioText::tr(u"studio.merge.mixedTypes"_qs));
    }

    void theHomePickerDialogAddsTheTickedFiles_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("arabic");
        QTest::newRow("light") << false << false;
        QTest::newRow("dark") << true << false;
        QTest::newRow("arabic") << false << true;
    }
    // The picker over the screen in multiple choice: a file ticked, the add
    // button counting it, and the add handing the batch its file.
    void theHomePickerDialogAddsTheTickedFiles() {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        std::optional<EnglishTranslations> language;
        // The language has to be in place before the view is created, since texts and the
        // mirroring are read from it. The optional keeps it for the rest of the test, and the
        // other rows make none.
        if (arabic)
            language.emplace(QStringLiteral("ar"));
        download(QStringLiteral("holiday.mp4"), QStringLiteral("My holiday trip"));
        const QString song = download(QStringLiteral("song.mp3"));
        auto view = makeView("import QtQuick\nimport Korvel.L10n\nimport Korvel.Studio\n"
                             "StudioScreen { LayoutMirroring.enabled: L10n.rightToLeft; LayoutMirroring.childrenInherit: true }",
                             {{QStringLiteral("studio"), QVariant::fromValue<QObject*>(m_studio.get())}}, QSize(1000, 800));
        QVERIFY(view);
        // The theme is a singleton of this view's engine, so it can only be set once the view
        // exists. Animations are switched off so that the picture is not taken in the middle of
        // one.
        auto* theme = view->engine()->singletonInstance<Theme*>(qmlTypeId("Korvel.Theme", 1, 0, "Theme"));
        theme->setDark(dark);
        theme->setAnimationsDisabled(true);
        // Opened after the view is loaded: the dialog answers the controller's signal, and one
        // sent earlier would have had no listener.
        QVERIFY(openHome(true));
        QObject* dialog = view->rootObject()->findChild<QObject*>(QStringLiteral("studio-home-picker"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        tickHome(song);
        QObject* add = view->rootObject()->findChild<QObject*>(QStringLiteral("studio-home-add"));
        QVERIFY(add);
        // The English text can be compared with its number. The Arabic one is only searched for
        // its word, and the next check accepts the count in either kind of digit.
        QTRY_VERIFY(add->property("text").toString().contains(arabic ? u"إضافة"_qs : u"Add (1)"_qs));
        QVERIFY(add->property("text").toString().contains(u'1') || add->property("text").toString().contains(u'١'));
        QCoreApplication::processEvents();
        // A run with a scale factor writes files of its own, so it does not overwrite the pictures
        // of an unscaled run.
        const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? u"-scaled"_qs : QString();
        QVERIFY(view->grabWindow().save(screenshotFolder() + u"/studio-home-picker-"_qs +
                                        QString::fromLatin1(QTest::currentDataTag()) + scale + u".png"_qs));
        // Emits the button's clicked signal without a pointer, so the result does not depend on
        // where the button was laid out.
        QMetaObject::invokeMethod(add, "clicked");
        QCOMPARE(m_studio->batchPaths(), QStringList{song});
        QTRY_VERIFY(!dialog->property("opened").toBool());
    }

    void aSingleRunWithoutAFileWarns() {
        QSignalSpy toasts(m_studio.get(), &StudioScreenController::toast);
        waitTask(m_studio->runProcess());
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][1].toString(), u"Choose a file first."_qs);
    }

    // The run of a one-pass tool queues its configuration under its own
    // name; a refused precondition queues nothing and says why.
    void aSpeedRunQueuesTheFactorUnderItsName() {
        const QString clip = m_f->path(QStringLiteral("walk.mp4"));
        QVERIFY(makeClip(clip));
        m_studio->selectTool(QStringLiteral("speed"));
        waitTask(m_studio->setFile(clip));
        // The speed arrives as text, as from a field. At 2 the clip takes half its time, which is
        // the 50 % in the caption, and the queued configuration carries the factor as a number.
        m_studio->setSpeed(QStringLiteral("2"));
        QCOMPARE(m_studio->speedView().caption, u"2× plays faster: the result is 50% shorter."_qs);
        waitTask(m_studio->runProcess());
        QCOMPARE(m_queue->state().jobs.size(), 1);
        const ConversionJob& job = m_queue->state().jobs.front();
        QCOMPARE(job.config.speed, std::optional<double>(2.0));
        QVERIFY(job.outputPath.endsWith(u"/walk_speed.mp4"_qs));
    }

    // The crop box's drags and the frames preview's playhead reach the run.
    void theCropBoxAndThePlayheadReachTheRun() {
        const QString clip = m_f->path(QStringLiteral("walk.mp4"));
        QVERIFY(makeClip(clip));
        waitTask(m_studio->setFile(clip));
        m_studio->selectTool(QStringLiteral("transform"));
        // The box starts as the whole frame. -80 of 160 takes half the width and -30 of 120 a
        // quarter of the height, leaving 0.5 x 0.75. On the 160 x 120 clip that is the
        // crop=80:90:0:0 of the queued job. The unknown handle name on the next line changes
        // nothing.
        m_studio->dragCropBox(QStringLiteral("bottomRight"), -80, -30, 160, 120);
        m_studio->dragCropBox(QStringLiteral("nowhere"), 10, 10, 160, 120);
        QCOMPARE(m_studio->transformView().crop, QRectF(0, 0, 0.5, 0.75));
        waitTask(m_studio->runProcess());
        QCOMPARE(m_queue->state().jobs.size(), 1);
        QVERIFY(m_queue->state().jobs.front().config.extraArgs.value_or(QStringList()).join(u' ').contains(u"crop=80:90:0:0"_qs));
        m_studio->selectTool(QStringLiteral("frames"));
        // The playhead comes in milliseconds with a fraction. The fraction is cut off, 12345.6
        // becoming 12345, and the job takes it as seconds, 12.345.
        m_studio->setFramesAt(12345.6);
        waitTask(m_studio->runProcess());
        QCOMPARE(m_queue->state().jobs.size(), 2);
        const QList<ConversionJob>& jobs = m_queue->state().jobs;
        // The still is found by the field that only its job sets, so this does not depend on where
        // the queue puts a new job.
        const auto still = std::find_if(jobs.begin(), jobs.end(), [](const ConversionJob& job) {
            return job.config.thumbnailTimestamp.has_value();
        });
        QVERIFY(still != jobs.end());
        QCOMPARE(*still->config.thumbnailTimestamp, 12.345);
    }

    // The first word of the tool column is the tool to select; what follows it names a state to
    // prepare. The video column decides whether the input is a clip or a sound alone, and some
    // refusals depend on that alone.
    void refusedRunsQueueNothing_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("message");
        QTest::newRow("mute sound") << "volume" << false << "Only a video can be muted.";
        QTest::newRow("max denoise") << "denoise" << true << "The AI engine for Max is not installed.";
        QTest::newRow("no crop or turn") << "transform" << true << "Turn, mirror or crop the picture first.";
        QTest::newRow("music without a track") << "music" << true << "Choose a music track first.";
        QTest::newRow("captions on a sound") << "overlay" << false << "Text and logos can only be added to a video.";
        QTest::newRow("no caption text") << "overlay blank" << true << "Write a caption first.";
        QTest::newRow("no logo") << "overlay logo" << true << "Choose a logo first.";
        QTest::newRow("blur on a sound") << "blur" << false << "Only a video can be blurred.";
        QTest::newRow("motion without pins") << "blur motion" << true << "Pin the box at least once first.";
    }
    void refusedRunsQueueNothing() {
        QFETCH(QString, tool);
        QFETCH(bool, video);
        const QString clip = m_f->path(video ? QStringLiteral("v.mp4") : QStringLiteral("a.m4a"));
        QVERIFY(makeClip(clip, video));
        m_studio->selectTool(tool.section(u' ', 0, 0));
        waitTask(m_studio->setFile(clip));
        if (tool == u"volume")
            m_studio->setVolumeMode(QStringLiteral("mute"));
        if (tool == u"overlay blank") {
            // A caption of three spaces exists and is selected, so this is not the case of having
            // no caption: it shows that text is judged after trimming.
            m_studio->addCaption();
            m_studio->setCaptionText(QStringLiteral("   "));
        }
        if (tool == u"overlay logo")
            m_studio->setOverlayMode(QStringLiteral("logo"));
        if (tool == u"blur motion")
            m_studio->setBlurTracking(QStringLiteral("motion"));
        if (tool == u"desilence")
            waitTask(m_studio->scanSilenceTask());
        if (tool == u"subtitles")
            m_studio->setSubTrackLang(1, QStringLiteral("fre"));
        if (tool == u"subtitles edit") {
            waitTask(m_studio->openSubTrackTask(0));
            m_studio->selectSubLine(1);
            m_studio->nudgeSubLine(1, -600);
        }
        if (tool == u"subtitles transcribing") {
            installWhisper("exec sleep 44");
            waitTask(m_studio->transcribeTask(QStringLiteral("eng")));
            QTRY_VERIFY_WITH_TIMEOUT(runningChildrenOf(u"sleep 44"_qs) == 1, 30000);
        }
        if (tool == u"merge") {
            m_studio->dropOnMerge({QUrl::fromLocalFile(clip), QUrl::fromLocalFile(clip), QUrl::fromLocalFile(clip)});
            m_studio->setMergeCrossfade(true);
        }
        // init leaves the engine absent, so this method can be chosen, but running it is refused.
        if (tool == u"denoise")
            m_studio->setDenoiseMethod(QStringLiteral("max"));
        if (tool == u"convert")
            m_studio->setConvertFormat(QStringLiteral("gif"));
        // Created after the preparation, so that the count of one covers the run alone.
        QSignalSpy toasts(m_studio.get(), &StudioScreenController::toast);
        waitTask(m_studio->runProcess());
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), u"warning"_qs);
        QTEST(toasts[0][1].toString(), "message");
        QVERIFY(m_queue->state().jobs.isEmpty());
    }

    // A measurement shows on the card; one of a file left meanwhile is dropped.
    // The strongest denoise method is offered by the engine that is
    // installed, and by nothing else.
    void theStrongestDenoiseFollowsTheInstalledEngine() {
        const QString clip = m_f->path(QStringLiteral("v.mp4"));
        QVERIFY(makeClip(clip));
        m_studio->selectTool(QStringLiteral("denoise"));
        waitTask(m_studio->setFile(clip));
        m_studio->setDenoiseMethod(QStringLiteral("max"));
        // The controller learns about the engine only when it is asked to look. Changing the path
        // has no effect until the next refresh, so each of the three states, absent, present and
        // absent again, needs its own call.
        waitTask(m_studio->refreshDenoiseEngine());
        QVERIFY(!m_studio->denoiseView().engineReady);
        m_engine->path = m_f->path(QStringLiteral("deep-filter"));
        waitTask(m_studio->refreshDenoiseEngine());
        QVERIFY(m_studio->denoiseView().engineReady);
        m_engine->path.reset();
        waitTask(m_studio->refreshDenoiseEngine());
        QVERIFY(!m_studio->denoiseView().engineReady);
    }

    void theLoudnessCardShowsTheMeasurement() {
        const QString tone = m_f->path(QStringLiteral("tone.m4a"));
        QVERIFY(makeClip(tone, false));
        waitTask(m_studio->setFile(tone));
        waitTask(m_studio->analyzeLoudnessTask());
        const StudioVolumeView view = m_studio->volumeView();
        QVERIFY(view.measured);
        QVERIFY2(view.currentText.startsWith(u"Now -"_qs), qPrintable(view.currentText));
        QVERIFY(view.currentText.endsWith(u", target -16 LUFS"_qs));
        // The mute choice is not offered for sound alone.
        QCOMPARE(view.modes.size(), 2);
        const QString other = m_f->path(QStringLiteral("other.mp4"));
        QVERIFY(makeClip(other));
        // The measurement of the tone is started but not awaited, and the input changes under it.
        // When it ends its result belongs to a file that is no longer chosen, so the card must
        // show neither a value nor a measurement still running.
        auto measuring = m_studio->analyzeLoudnessTask();
        waitTask(m_studio->setFile(other));
        waitTask(std::move(measuring));
        QVERIFY(!m_studio->volumeView().measured);
        QVERIFY(!m_studio->volumeView().analyzing);
    }

    // Saved presets come back in a new run; a blank name saves nothing.
    void presetsAreSavedAppliedAndKept() {
        const QString clip = m_f->path(QStringLiteral("walk.mp4"));
        QVERIFY(makeClip(clip));
        m_studio->selectTool(QStringLiteral("speed"));
        // The bar needs two things, a tool that keeps presets and an input. Here the tool is right
        // and the file still missing; further down, the file is there and trim is the wrong tool.
        QVERIFY(!m_studio->presetBarShown());
        waitTask(m_studio->setFile(clip));
        QVERIFY(m_studio->presetBarShown());
        m_studio->setSpeed(QStringLiteral("3"));
        QSignalSpy toasts(m_studio.get(), &StudioScreenController::toast);
        // The name is trimmed before it is stored. The blank one after it trims to nothing, so it
        // is neither saved nor announced, which leaves one toast for two calls.
        m_studio->savePreset(QStringLiteral("  Fast  "));
        m_studio->savePreset(QStringLiteral("   "));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][1].toString(), u"Preset “Fast” saved."_qs);
        QCOMPARE(m_studio->presetNames(), QStringList{u"Fast"_qs});
        m_studio->setSpeed(QStringLiteral("0.5"));
        m_studio->applyPreset(0);
        QCOMPARE(m_studio->options().speed.factor, 3.0);
        // The list in memory changes at once, but the store is written asynchronously, so its text
        // is waited for. The exact text matters, because later runs read this form.
        QTRY_COMPARE(m_preferences.store->getString(StudioPresets::kKey).value_or(QString()),
                     uR"({"speed":[{"name":"Fast","data":{"speed":3.0}}]})"_qs);
        // A second notifier over the same store stands in for the next start of the program: it
        // knows only what was written.
        QCOMPARE(StudioPresetsNotifier(m_preferences.store).presetsOf(u"speed"_qs).size(), 1);
        m_studio->selectTool(QStringLiteral("trim"));
        QVERIFY(!m_studio->presetBarShown());
        m_studio->selectTool(QStringLiteral("speed"));
        m_studio->removePreset(0);
        QVERIFY(m_studio->presetNames().isEmpty());
        // Removing the last preset leaves an empty list under its tool; the key itself stays in
        // the stored text.
        QTRY_COMPARE(m_preferences.store->getString(StudioPresets::kKey).value_or(QString()), uR"({"speed":[]})"_qs);
    }

    // A silence preset keeps the level; applying it drops a preview scanned
    // at another level, so the panel scans afresh.
    void aSilencePresetBringsItsLevelBack() {
        const QString clip = m_f->path(QStringLiteral("talk.m4a"));
        QVERIFY(makeClip(clip, false));
        m_studio->selectTool(QStringLiteral("desilence"));
        waitTask(m_studio->setFile(clip));
        QVERIFY(m_studio->presetBarShown());
        m_studio->setSilenceLevel(QStringLiteral("aggressive"));
        m_studio->savePreset(QStringLiteral("Tight"));
        QTRY_COMPARE(m_preferences.store->getString(StudioPresets::kKey).value_or(QString()),
                     uR"({"desilence":[{"name":"Tight","data":{"level":"aggressive"}}]})"_qs);
        m_studio->setSilenceLevel(QStringLiteral("gentle"));
        // The scan ran at the gentle level, and `held` says that its result is being kept.
        // Applying the preset changes the level to aggressive, for which those silences do not
        // count, so the result has to go.
        waitTask(m_studio->scanSilenceTask());
        QVERIFY(m_studio->desilenceView().held);
        m_studio->applyPreset(0);
        QVERIFY(m_studio->options().desilence.level == SilenceLevel::aggressive);
        QVERIFY(!m_studio->desilenceView().held);
        QCOMPARE(m_studio->desilenceView().captionKey, u"studio.desilence.captionAggressive"_qs);
    }

    // The marks follow the probe and the handles; a keep-mode run queues the
    // marked range under the "trimmed" name.
    void aTrimmedRangeIsQueued() {
        const QString clip = m_f->path(QStringLiteral("long.mp4"));
        QVERIFY(makeClip(clip));
        m_studio->selectTool(QStringLiteral("trim"));
        m_studio->setTrimMode(QStringLiteral("cut"));
        // Set before there is a file. The probe replaces the range with the whole clip, 0 to 2000,
        // but leaves the mode alone, which is why "cut" is still selected afterwards.
        m_studio->setTrimRange(100, 900);
        waitTask(m_studio->setFile(clip));
        QCOMPARE(m_studio->trimView().endMs, 2000.0);
        QVERIFY(m_studio->options().trim.mode == TrimToolMode::cut);
        // The marked range is the whole clip, so this one cut removes everything. Nothing would be
        // left to write, and the run is refused with a warning.
        m_studio->addTrimCut();
        QCOMPARE(m_studio->options().trim.cuts.size(), 1);
        QSignalSpy toasts(m_studio.get(), &StudioScreenController::toast);
        waitTask(m_studio->runProcess());
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), u"warning"_qs);
        m_studio->removeTrimCut(0);
        m_studio->setTrimMode(QStringLiteral("keep"));
        // Narrower than 200 ms: the handles stay where they were.
        m_studio->setTrimRange(500, 650);
        QCOMPARE(m_studio->trimView().startMs, 0.0);
        m_studio->setTrimRange(500, 1500);
        // An end before the start of the clip is held at 0, and the start of 500 is pulled down
        // with it, so the range never runs backwards. Setting the end to 1500 then gives 0 to
        // 1500, the range the job must carry.
        m_studio->setTrimEnd(-50);
        QCOMPARE((MsRange{m_studio->options().trim.startMs, m_studio->options().trim.endMs}), (MsRange{0, 0}));
        m_studio->setTrimEnd(1500);
        QCOMPARE(m_studio->options().trim.seekToken, 1);
        waitTask(m_studio->runProcess());
        QTRY_COMPARE(m_queue->state().jobs.size(), 1);
        const ConversionJob job = m_queue->state().jobs.front();
        QCOMPARE(job.config.trim, (TrimRange{0, 1500}));
        QVERIFY(job.outputPath.endsWith(u"long_trimmed.mp4"_qs));
    }

    // The merge probes every file before it queues: one file is refused, a
    // sound among videos is refused, two clips go out as one job.
    void aMergeProbesItsFilesAndQueuesOneJob() {
        const QString a = m_f->path(QStringLiteral("a.mp4"));
        const QString b = m_f->path(QStringLiteral("b.mp4"));
        const QString tone = m_f->path(QStringLiteral("tone.m4a"));
        QVERIFY(makeClip(a) && makeClip(b) && makeClip(tone, false));
        m_studio->selectTool(QStringLiteral("merge"));
        QSignalSpy toasts(m_studio.get(), &StudioScreenController::toast);
        // The text file is left out by its extension when it is dropped, so the list counts one,
        // which is too few to merge.
        m_studio->dropOnMerge({QUrl::fromLocalFile(a), QUrl::fromLocalFile(m_f->path("notes.txt"))});
        QCOMPARE(m_studio->mergeView().count, 1);
        waitTask(m_studio->runMerge());
        // takeFirst removes the toast that was checked, so the next run's message is again the
        // first in the spy.
        QCOMPARE(toasts.takeFirst()[1].toString(), StudioText::tr(u"studio.merge.needTwo"_qs));
        m_studio->dropOnMerge({QUrl::fromLocalFile(tone), QUrl::fromLocalFile(b)});
        waitTask(m_studio->runMerge());
        QCOMPARE(toasts.takeFirst()[1].toString(), StudioText::tr(u"studio.merge.mixedTypes"_qs));
        QVERIFY(m_queue->state().jobs.isEmpty());
        // The list goes from {a, tone, b} to {a, b}, then to {a, b, a} with the next drop, and
        // moving the first entry down one place gives {b, a, a}.
        m_studio->mergeRemove(1);
        m_studio->dropOnMerge({QUrl::fromLocalFile(a)});
        m_studio->mergeMove(0, 1);
        waitTask(m_studio->runMerge());
        QTRY_COMPARE(m_queue->state().jobs.size(), 1);
        const ConversionJob job = m_queue->state().jobs.front();
        // The first file of the list is the job's input and names the output; the remaining ones
        // follow as concatFiles. The three clips were made by the same command, so their streams
        // match and are copied instead of being encoded again.
        QCOMPARE(job.inputPath, b);
        QCOMPARE(job.config.concatFiles, (QStringList{a, a}));
        QVERIFY(job.config.videoCodec == VideoCodecOption::copy);
        QVERIFY(job.outputPath.endsWith(u"b_merged.mp4"_qs));
        // The list stays for another run.
        QCOMPARE(m_studio->mergeView().count, 3);
    }

    // The probed streams become tracks; the untagged one reads "und" and is
    // named as the other languages; an edit, a language change and a save
    // give a file whose streams carry the new text and tags.
    void aVideosTracksAreEditedAndSavedAsSoftSubtitles() {
        QVERIFY(!subtitledInput().isEmpty());
        QCOMPARE(m_studio->subtitleOptions().tracks.size(), 2);
        QCOMPARE(m_studio->subtitleOptions().tracks[0], (SubTrack{u"eng"_qs, 0}));
        QCOMPARE(m_studio->subtitleOptions().tracks[1], (SubTrack{u"und"_qs, 1}));
        QCOMPARE(m_studio->subtitlesView().tracks[1].label, u"Other / unknown"_qs);
        waitTask(m_studio->openSubTrackTask(0));
        QCOMPARE(m_studio->subtitlesView().openTrack, 0);
        QCOMPARE(m_studio->subtitleLines()->rowCount(), 2);
        // The muxer starts the cues a few ms late.
        const SubtitleLine first = m_studio->subtitleOptions().tracks[0].lines[0];
        QCOMPARE(first.text, u"Hello there"_qs);
        // The start may be off by a few milliseconds, but the length is exact: 1500 ms as in the
        // cue file.
        QVERIFY(first.startMs < 20 && first.endMs - first.startMs == 1500);
        // Typing tells the table's one row, not the whole screen.
        QSignalSpy rows(m_studio->subtitleLines(), &QAbstractItemModel::dataChanged);
        QSignalSpy redraws(m_studio.get(), &StudioScreenController::changed);
        // Opening the track has selected its first line, and that is the one this call edits. If
        // each keystroke sent `changed`, the whole screen would be read again while the user
        // types.
        m_studio->setSubLineText(u"Hi, edited"_qs);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toModelIndex().row(), 0);
        QCOMPARE(redraws.size(), 0);
        m_studio->closeSubTrack();
        QVERIFY(m_studio->subtitlesView().tracks[0].changed);
        // The untagged stream, renamed without being read, is carried from the input.
        m_studio->setSubTrackLang(1, u"fre"_qs);
        waitTask(m_studio->saveSubtitlesTask());
        QCOMPARE(m_queue->state().jobs.size(), 1);
        const ConversionJob job = m_queue->state().jobs[0];
        const QList<SubtitleTrackSpec> specs = *job.config.subtitleTracks;
        QCOMPARE(specs.size(), 2);
        // The edited track has lines of its own, so it is written to an SRT file that the job
        // reads later. The other one was only renamed and never loaded; it is named by its index
        // in the input, and its title follows the new language.
        QVERIFY(specs[0].filePath && QFileInfo(*specs[0].filePath).fileName().startsWith(u"trk_eng_"));
        QCOMPARE(QFileInfo(*specs[0].filePath).absolutePath(), m_f->path(u"support/subs"_qs));
        QCOMPARE(specs[1].sourceIndex, std::optional<qint64>(1));
        QCOMPARE(specs[1].title, std::optional<QString>(u"French"_qs));
        QCOMPARE(toString(job.config.outputFormat), u"mkv"_qs);
        const QString out = m_f->path(u"saved.mkv"_qs);
        QVERIFY(runJob(job, out));
        QCOMPARE(subtitleStreams(out), (QStringList{u"subrip,eng,English"_qs, u"subrip,fre,French"_qs}));
        QProcess read;
        read.start(u"ffmpeg"_qs, {"-v", "error", "-i", out, "-map", "0:s:0", "-f", "srt", "-"});
        QVERIFY(read.waitForFinished(30000));
        QVERIFY(read.readAllStandardOutput().contains("Hi, edited"));
    }

    // An export never replaces a file: clip.en.srt, then clip.en.1.srt; the
    // untagged stream is named "sub".
    void anExportTakesTheNextFreeName() {
        const QString clip = subtitledInput();
        QVERIFY(!clip.isEmpty());
        const QString folder = m_f->path(u"out/"_qs + StudioOutputDirNotifier::folderName());
        QSignalSpy toasts(m_studio.get(), &StudioScreenController::toast);
        // Exported twice on purpose: the first call writes clip.en.srt and the second finds that
        // name taken. The stream's tag "eng" is shortened to "en" in the name.
        waitTask(m_studio->exportSubTrackTask(0));
        waitTask(m_studio->exportSubTrackTask(0));
        waitTask(m_studio->exportSubTrackTask(1));
        QCOMPARE(toasts.size(), 3);
        QCOMPARE(toasts[1][1].toString(), u"Saved clip.en.1.srt"_qs);
        QStringList names = QDir(folder).entryList(QDir::Files);
        names.sort();
        QCOMPARE(names, (QStringList{u"clip.en.1.srt"_qs, u"clip.en.srt"_qs, u"clip.sub.srt"_qs}));
        QFile srt(folder + u"/clip.en.srt"_qs);
        QVERIFY(srt.open(QIODevice::ReadOnly));
        QCOMPARE(parseSubtitles(QString::fromUtf8(srt.readAll())).size(), 2);
        // Exporting reads the lines but leaves the track unedited.
        QCOMPARE(m_studio->subtitleOptions().tracks[0].edited, false);
        QVERIFY(m_studio->subtitleOptions().tracks[0].loaded);
    }

    // A burnt track is drawn into the picture: a frame inside its window differs
    // from the same frame of the input, one after it does not.
    void aBurntTrackIsDrawnIntoThePicture() {
        const QString clip = subtitledInput();
        QVERIFY(!clip.isEmpty());
        QSignalSpy scrolls(m_studio.get(), &StudioScreenController::queued);
        waitTask(m_studio->burnSubTrackTask(0));
        QCOMPARE(m_queue->state().jobs.size(), 1);
        // A burn puts its job in the queue but does not send `queued`, the signal on which the
        // screen would move.
        QCOMPARE(scrolls.size(), 0);
        const ConversionJob job = m_queue->state().jobs[0];
        QVERIFY(job.config.subtitlePath);
        // Drawing text changes the picture, so the video cannot be copied and has to be encoded.
        QCOMPARE(job.config.videoCodec, std::optional(VideoCodecOption::h264));
        const QString out = m_f->path(u"burnt.mkv"_qs);
        QVERIFY(runJob(job, out));
        const auto frame = [](const QString& path, const char* at) {
            QProcess ffmpeg;
            // One frame as raw grey, one byte per pixel in rows from the top. A frame of this clip
            // is therefore 320 x 180 = 57600 bytes, and half of the bytes is half of the height.
            // An empty result means that ffmpeg gave no frame.
            ffmpeg.start(u"ffmpeg"_qs, {"-v", "error", "-ss", at, "-i", path, "-sn", "-frames:v", "1", "-f", "rawvideo",
                                        "-pix_fmt", "gray", "-"});
            ffmpeg.waitForFinished(30000);
            return ffmpeg.readAllStandardOutput();
        };
        // Pixels far apart in the lower and the upper half: the text sits low.
        const auto changed = [](const QByteArray& a, const QByteArray& b, bool lower) {
            int count = 0;
            const qsizetype half = a.size() / 2;
            for (qsizetype i = lower ? half : 0; i < (lower ? a.size() : half) && i < b.size(); ++i)
                count += std::abs(int(quint8(a[i])) - int(quint8(b[i]))) > 60;
            return count;
        };
        const QByteArray inside = frame(out, "0.5"), original = frame(clip, "0.5");
        QCOMPARE(inside.size(), 320 * 180);
        // Encoding alone shifts many pixels a little, which is why only differences above 60 of
        // 255 are counted. Text gives more than 100 of them in the lower half; the upper half may
        // have a few, but fewer than 50.
        QVERIFY2(changed(inside, original, true) > 100, qPrintable(QString::number(changed(inside, original, true))));
        QVERIFY2(changed(inside, original, false) < 50, qPrintable(QString::number(changed(inside, original, false))));
    }

    // New tracks: blank, copied timings, an imported file; imports that are not
    // UTF-8 or hold no cues are refused with their message.
    void newTracksComeFromNothingATrackOrAFile() {
        QVERIFY(!subtitledInput().isEmpty());
        // "copy" takes the timings of track 0 without its words: two lines, the second still 500
        // ms long but empty. The new track comes third and is opened at once, ready to be typed
        // into.
        waitTask(m_studio->addSubTrackTask(u"ger"_qs, u"copy"_qs, 0));
        const SubTrack copied = m_studio->subtitleOptions().tracks[2];
        QCOMPARE(copied.lines.size(), 2);
        QCOMPARE(copied.lines[1].text, QString());
        QCOMPARE(copied.lines[1].endMs - copied.lines[1].startMs, 500);
        QCOMPARE(m_studio->subtitlesView().openTrack, 2);
        // A blank track cannot be saved: the toast names it.
        QSignalSpy toasts(m_studio.get(), &StudioScreenController::toast);
        // One track without text holds up the whole save, the two good ones included.
        waitTask(m_studio->saveSubtitlesTask());
        QCOMPARE(toasts.last()[1].toString(), u"The German track has no text yet."_qs);
        QVERIFY(m_queue->state().jobs.isEmpty());
        const QString good = m_f->path(u"good.srt"_qs), latin = m_f->path(u"latin.srt"_qs), empty = m_f->path(u"none.srt"_qs);
        {
            // The inner scope closes the three files at its end, so their content is on disk
            // before the imports read them.
            QFile f(good);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A byte order mark, CRLF line ends and an é in UTF-8, none of which may show up in
            // the imported line. The literal is split after \xBF because the following 1 would
            // otherwise be read as part of the hex escape.
            f.write("\xEF\xBB\xBF" "1\r\n00:00:00,500 --> 00:00:01,000\r\nCaf\xC3\xA9\r\n");
            QFile l(latin);
            QVERIFY(l.open(QIODevice::WriteOnly));
            // \xE9 is é in Latin-1, but before a line end it is not valid UTF-8. The import is
            // refused, so no line with a damaged letter gets in.
            l.write("1\n00:00:00,500 --> 00:00:01,000\nCaf\xE9\n");
            QFile e(empty);
            QVERIFY(e.open(QIODevice::WriteOnly));
            e.write("not subtitles at all");
        }
        // This list is what the fake dialog returns as the user's choice the next time a file is
        // asked for.
        m_dialogs->files = QStringList{good};
        waitTask(m_studio->addSubTrackTask(u"fre"_qs, u"import"_qs, 0));
        QCOMPARE(m_studio->subtitleOptions().tracks.size(), 4);
        QCOMPARE(m_studio->subtitleOptions().tracks[3].lines, (QList<SubtitleLine>{{500, 1000, u"Café"_qs}}));
        // An imported track is listed, not opened.
        QCOMPARE(toasts.last()[1].toString(), u"Imported 1 line"_qs);
        QCOMPARE(m_studio->subtitlesView().openTrack, 2);
        m_dialogs->files = QStringList{latin};
        waitTask(m_studio->addSubTrackTask(u"fre"_qs, u"import"_qs, 0));
        QCOMPARE(toasts.last()[1].toString(), StudioText::tr(u"studio.subtitles.fileReadFailed"_qs));
        m_dialogs->files = QStringList{empty};
        waitTask(m_studio->addSubTrackTask(u"fre"_qs, u"import"_qs, 0));
        QCOMPARE(toasts.last()[1].toString(), StudioText::tr(u"studio.subtitles.noLinesInFile"_qs));
        // Both refused imports left the list as it was: two from the clip, one copied and one
        // imported.
        QCOMPARE(m_studio->subtitleOptions().tracks.size(), 4);
    }

    // The transcript of the input's speech becomes a new open track in the
    // language asked for, or in English when translated; "und" lets the
    // engine find the language.
    void aTranscriptBecomesAnOpenTrack_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("translate");
        QTest::addColumn<QString>("heard");
        QTest::addColumn<QString>("trackLang");
        // "heard" is the language the engine was given and the option after it. Three-letter tags
        // become the engine's codes, "ger" turning into "de", and "fil" stays as it is.
        // Translating changes the option from "-t" to "-tr" and tags the track "eng" whatever was
        // spoken.
        QTest::newRow("german") << "ger" << false << "de -t" << "ger";
        QTest::newRow("unknown") << "und" << false << "auto -t" << "und";
        QTest::newRow("filipino") << "fil" << false << "fil -t" << "fil";
        QTest::newRow("translated") << "vie" << true << "vi -tr" << "eng";
    }
    void aTranscriptBecomesAnOpenTrack() {
        QFETCH(QString, lang);
        QFETCH(bool, translate);
        QFETCH(QString, heard);
        QFETCH(QString, trackLang);
        installWhisper(kTwoLines);
        QVERIFY(!subtitledInput().isEmpty());
        m_studio->setSttTranslate(translate);
        QSignalSpy toasts(m_studio.get(), &StudioScreenController::toast);
        QStringList stages;
        // `changed` is sent for many reasons, so a stage is noted only while the run lasts and
        // only when it differs from the last one noted. That leaves the order of the stages.
        connect(m_studio.get(), &StudioScreenController::changed, this, [&] {
            const QString stage = m_studio->subtitlesView().sttStage;
            if (m_studio->sttRunning() && (stages.isEmpty() || stages.last() != stage))
                stages << stage;
        });
        // The task ends once the engine has been started; the listening goes on behind it. The end
        // of the run therefore has to be waited for separately.
        waitTask(m_studio->transcribeTask(lang));
        QTRY_VERIFY_WITH_TIMEOUT(!m_studio->sttRunning(), 60000);
        QCOMPARE(heardByEngine(), heard);
        // Engine and model in place: no download stage comes between.
        QCOMPARE(stages.mid(0, 2), (QStringList{StudioText::tr(u"studio.transcribe.stagePreparing"_qs),
                                                StudioText::tr(u"studio.transcribe.stageListening"_qs)}));
        QVERIFY(stages.contains(u"Listening"_qs));
        const SubTrack& track = m_studio->subtitleOptions().tracks.last();
        QCOMPARE(m_studio->subtitleOptions().tracks.size(), 3);
        // The track has no stream in the input to fall back on. It counts as loaded and edited
        // from the start, so a save writes its lines to a file.
        QCOMPARE(track, (SubTrack{trackLang, std::nullopt, true, true,
                                  {{0, 1000, u"Hello"_qs}, {1000, 2000, u"World"_qs}}}));
        QCOMPARE(m_studio->subtitlesView().openTrack, 2);
        QCOMPARE(toasts.last()[1].toString(), u"Transcribed 2 lines"_qs);
    }

    // A stop kills the engine and adds nothing; a result for an input that
    // is no longer chosen is dropped; the service's failures are shown as
    // they stand, an engine that cannot be fetched by its own message.
    void transcriptionsThatEndWithoutATrack() {
        QVERIFY(!subtitledInput().isEmpty());
        QSignalSpy toasts(m_studio.get(), &StudioScreenController::toast);
        // No engine is installed and no source for one is configured, so the run ends before
        // anything is started.
        waitTask(m_studio->transcribeTask(u"eng"_qs));
        QVERIFY(!m_studio->sttRunning());
        QCOMPARE(toasts.last()[1].toString(), StudioText::tr(u"studio.transcribe.engineFailed"_qs));

        // exec puts sleep in the place of the shell, so the process the service kills is the one
        // that is counted. The odd number of seconds tells this child from the ones in other
        // tests.
        installWhisper("exec sleep 43");
        waitTask(m_studio->transcribeTask(u"eng"_qs));
        QVERIFY(m_studio->sttRunning());
        QTRY_VERIFY_WITH_TIMEOUT(runningChildrenOf(u"sleep 43"_qs) == 1, 30000);
        const qsizetype shown = toasts.size();
        // The screen stops showing the run at once, while the process needs a moment longer, which
        // is why the service is waited for. A stop asked for by the user is no failure, so no
        // toast is added.
        m_studio->cancelTranscribe();
        QVERIFY(!m_studio->sttRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!m_whisper->isRunning(), 10000);
        QCOMPARE(runningChildrenOf(u"sleep 43"_qs), 0);
        QCOMPARE(toasts.size(), shown);
        QCOMPARE(m_studio->subtitleOptions().tracks.size(), 2);

        installWhisper("exit 3");
        waitTask(m_studio->transcribeTask(u"eng"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(!m_studio->sttRunning(), 60000);
        QCOMPARE(toasts.last()[1].toString(), u"Speech recognition failed (code 3)"_qs);

        // The engine waits two seconds before it writes its two lines, which leaves time to choose
        // another file. That file has no subtitles, so a transcript that still arrived would be
        // its only track.
        installWhisper("sleep 2\n" + kTwoLines);
        waitTask(m_studio->transcribeTask(u"eng"_qs));
        const QString other = m_f->path(u"other.mp4"_qs);
        QVERIFY(makeClip(other));
        waitTask(m_studio->setFile(other));
        QTRY_VERIFY_WITH_TIMEOUT(!m_studio->sttRunning(), 60000);
        QVERIFY(m_studio->subtitleOptions().tracks.isEmpty());
    }

    // Closing the screen leaves a running engine to finish: the run ends with
    // its transcript, not "Cancelled", and the service is free again.
    void closingTheScreenLetsTheEngineFinish() {
        installWhisper("sleep 2\n" + kTwoLines);
        QVERIFY(!subtitledInput().isEmpty());
        waitTask(m_studio->transcribeTask(u"eng"_qs));
        // Waited for so that the screen is closed while the engine is running and not while it is
        // still being prepared.
        QTRY_VERIFY_WITH_TIMEOUT(runningChildrenOf(u"whisper-cli"_qs) == 1, 30000);
        m_studio.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!m_whisper->isRunning(), 30000);
        // The transcript lies in the service's own folder, which shows that the engine got to its
        // end. Cleanup later resets the controller a second time, which does nothing.
        QVERIFY(QFileInfo::exists(QDir(m_whisper->root()).filePath(u"last.srt"_qs)));
    }

    // At start-up the week-old temporary SRT files go, but for those an
    // unfinished job still reads.
    void oldTemporarySubtitleFilesAreRemoved() {
        const QString subs = m_f->path(u"support/subs"_qs);
        QVERIFY(QDir().mkpath(subs));
        // Sets the time of last change back by the given days, which is the age the removal goes
        // by. The limit lies between the 6 days of the fresh file and the 8 of the old one.
        const auto make = [&](const QString& name, int daysOld) {
            QFile file(subs + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-daysOld), QFileDevice::FileModificationTime));
        };
        make(u"old.srt"_qs, 8);
        make(u"fresh.srt"_qs, 6);
        make(u"queued.srt"_qs, 9);
        make(u"failed.srt"_qs, 9);
        ConversionJob queued;
        // The first spec is carried from the input and names no file; only the second gives a path
        // to keep.
        queued.config.subtitleTracks = QList<SubtitleTrackSpec>{{0, std::nullopt, u"eng"_qs, std::nullopt},
                                                               {std::nullopt, subs + u"/queued.srt"_qs, u"fre"_qs, std::nullopt}};
        ConversionJob failed;
        failed.status = ConversionStatus::failed;
        failed.config.subtitlePath = subs + u"/failed.srt"_qs;
        // A job that has failed does not protect its file, so failed.srt is missing from the set
        // although its job is still listed. The removal then takes two files, old.srt and
        // failed.srt.
        const QSet<QString> named = StudioSubtitles::filesInUse({queued, failed});
        QCOMPARE(named, QSet<QString>{subs + u"/queued.srt"_qs});
        // No finder for ffmpeg is given, as removing files does not run it.
        const auto files = ffmpegStudioSubtitleFiles({}, m_f->gate, m_f->path(u"tmp"_qs), subs, m_clock);
        QCOMPARE(files->removeStale(named), 2);
        QCOMPARE(QDir(subs).entryList(QDir::Files, QDir::Name), (QStringList{u"fresh.srt"_qs, u"queued.srt"_qs}));
        // The queue has no job: nothing old is kept.
        make(u"fresh.srt"_qs, 10);
        // The same removal with the names taken from the queue itself. That queue is empty, so
        // queued.srt loses its protection and goes along with the file that is now 10 days old.
        waitTask(removeStaleSubtitleFiles(m_queue, files));
        QCOMPARE(QDir(subs).entryList(QDir::Files), QStringList{});
    }

    // The editor's line edits on the open track, and removing tracks around it.
    void theEditorChangesLinesAndKeepsTheOpenTrack() {
        QVERIFY(!subtitledInput().isEmpty());
        waitTask(m_studio->addSubTrackTask(u"vie"_qs, u"blank"_qs, 0));
        QCOMPARE(m_studio->subtitlesView().selectedLine, -1);
        m_studio->setSubPlayhead(1900);
        // The new line starts at the playhead, and its end is cut to the length of the clip. Only
        // about 100 ms are left after 1900.
        m_studio->addSubLine();
        // Kept inside the 2 s clip.
        const qint64 end = m_studio->durationMs();
        QVERIFY(end >= 2000 && end < 2100);
        QCOMPARE(m_studio->subtitleOptions().tracks[2].lines, (QList<SubtitleLine>{{1900, end, QString()}}));
        // The first argument chooses the edge, 0 for the start and 1 for the end, and the second
        // is the step in milliseconds. The line goes from 1900 to 1800 at its start and loses 10
        // ms at its end.
        m_studio->nudgeSubLine(0, -100);
        m_studio->nudgeSubLine(1, -10);
        QCOMPARE(m_studio->subtitleOptions().tracks[2].lines[0], (SubtitleLine{1800, end - 10, QString()}));
        m_studio->setSubPlayhead(500);
        // Puts the end at 500, before the start at 1800. The editor allows it and flags the
        // timing, leaving the user free to correct the other edge.
        m_studio->subLineToPlayhead(1);
        QVERIFY(m_studio->subtitlesView().badTiming);
        const int token = m_studio->subtitlesView().seekToken;
        // The line was selected already, yet the token rises: each selection asks the preview to
        // seek, here to the line's start.
        m_studio->selectSubLine(0);
        QCOMPARE(m_studio->subtitlesView().seekToken, token + 1);
        QCOMPARE(m_studio->subtitlesView().seekMs, 1800.0);
        // The open track is remembered by its index, so removing one before it has to lower that
        // index from 2 to 1. Without this the editor would show a different track, or none.
        // Removing the open track itself further down sets it to -1 and empties the table.
        m_studio->removeSubTrack(0);
        QCOMPARE(m_studio->subtitlesView().openTrack, 1);
        QCOMPARE(m_studio->subtitleOptions().tracks[1].lang, u"vie"_qs);
        m_studio->removeSubLine(0);
        QCOMPARE(m_studio->subtitlesView().selectedLine, -1);
        m_studio->removeSubTrack(1);
        QCOMPARE(m_studio->subtitlesView().openTrack, -1);
        QCOMPARE(m_studio->subtitleLines()->rowCount(), 0);
    }

    // Captions typed, styled and dragged on the stage reach the run; blank
    // ones are left out. A picked logo, dragged past the edge and sized past
    // the slider, is kept inside both.
    void captionsAndALogoReachTheRun() {
        const QString clip = m_f->path(QStringLiteral("walk.mp4"));
        QVERIFY(makeClip(clip));
        waitTask(m_studio->setFile(clip));
        m_studio->selectTool(QStringLiteral("overlay"));
        m_studio->setOverlayPlayhead(500);
        m_studio->addCaption();
        m_studio->setCaptionText(QStringLiteral("50%: it's fine"));
        m_studio->setCaptionColour(QStringLiteral("yellow"));
        // No colour has this name, so yellow stays.
        m_studio->setCaptionColour(QStringLiteral("mauve"));
        m_studio->setCaptionSize(56);
        // 16 of 160 and -12 of 120 move the caption by 0.1 to the right and 0.1 up. It ends at
        // (0.6, 0.75), so a new caption starts at (0.5, 0.85). The position is that of its middle,
        // as the text_w/2 and text_h/2 in the filter show.
        m_studio->dragCaption(16, -12, 160, 120);
        // The fraction is dropped, which makes the window 400 to 1500 ms. The list shows whole
        // seconds, 0:00 and 0:01, while the filter gets the exact 0.40 and 1.50.
        m_studio->setCaptionWindow(400.4, 1500);
        m_studio->addCaption();
        StudioOverlayView view = m_studio->overlayView();
        QCOMPARE(view.countText, u"(2)"_qs);
        QCOMPARE(view.selected, 1);
        QCOMPARE(view.selectedText, QString());
        const StudioCaptionRow first = view.captions[0];
        QCOMPARE(first.shown, u"50%: it's fine"_qs);
        QCOMPARE(first.colour, u"#FFEB3B"_qs);
        QCOMPARE(first.size, 56);
        QCOMPARE(QPointF(first.x, first.y), QPointF(0.6, 0.75));
        QCOMPARE(first.timing, u"0:00\u20130:01"_qs);
        QVERIFY(view.runEnabled);
        // The window of the selected caption on the slider.
        m_studio->selectCaption(0);
        view = m_studio->overlayView();
        QVERIFY(view.windowShown);
        QCOMPARE(view.windowStart, 400.0);
        QCOMPARE(view.shownFor, u"Shown for 0:01"_qs);
        QCOMPARE(view.sizes[2].selected, true);
        waitTask(m_studio->runProcess());
        QCOMPARE(m_queue->state().jobs.size(), 1);
        const ConversionJob captioned = m_queue->state().jobs.front();
        QVERIFY(captioned.outputPath.endsWith(u"/walk_captioned.mp4"_qs));
        const QStringList args = captioned.config.extraArgs.value_or(QStringList());
        QCOMPARE(args.size(), 2);
        // Two captions are on the list but only one is drawn: the second has no text and is left
        // out without stopping the run.
        QCOMPARE(args[1].count(u"drawtext="_qs), 1);
        QVERIFY2(args[1].contains(u"fontcolor=yellow:x=(w*0.6000-text_w/2):y=(h*0.7500-text_h/2)"_qs), qPrintable(args[1]));
        QVERIFY(args[1].contains(u"enable='between(t,0.40,1.50)'"_qs));
        // Removing the selected caption selects the next one in its place.
        m_studio->removeCaption(0);
        QCOMPARE(m_studio->overlayView().selected, 0);
        QCOMPARE(m_studio->overlayView().captions.size(), 1);

        const QString logo = m_f->path(QStringLiteral("mark.png"));
        QImage mark(40, 20, QImage::Format_RGB32);
        mark.fill(Qt::red);
        QVERIFY(mark.save(logo));
        m_studio->setOverlayMode(QStringLiteral("logo"));
        // The captions do not count in logo mode, so the run stays disabled until a logo is
        // picked.
        QVERIFY(!m_studio->overlayView().runEnabled);
        m_dialogs->files = QStringList{logo};
        waitTask(m_studio->pickLogoTask());
        QVERIFY(m_studio->overlayView().hasLogo);
        // A cancelled pick keeps the logo.
        m_dialogs->files = QStringList{};
        waitTask(m_studio->pickLogoTask());
        // Far beyond the stage both ways, so the position is held at the right edge, 1.0, and at
        // the top, 0.0. The scale of 0.9 is likewise held at 0.6.
        m_studio->dragLogo(1000, -1000, 160, 120);
        m_studio->setLogoScale(0.9);
        view = m_studio->overlayView();
        QCOMPARE(view.logoName, u"mark.png"_qs);
        QCOMPARE(view.logoPercent, u"60%"_qs);
        QVERIFY(view.runEnabled);
        waitTask(m_studio->runProcess());
        QCOMPARE(m_queue->state().jobs.size(), 2);
        const auto marked = std::find_if(m_queue->state().jobs.begin(), m_queue->state().jobs.end(),
                                         [](const ConversionJob& job) { return job.config.watermarkPath.has_value(); });
        QVERIFY(marked != m_queue->state().jobs.end());
        QVERIFY(marked->outputPath.endsWith(u"/walk_watermarked.mp4"_qs));
        QCOMPARE(*marked->config.watermarkPath, logo);
        QCOMPARE(*marked->config.watermarkX, 1.0);
        QCOMPARE(*marked->config.watermarkY, 0.0);
        QCOMPARE(*marked->config.watermarkScale, 0.6);
        // A new file starts without captions and keeps the logo.
        waitTask(m_studio->setFile(clip));
        QCOMPARE(m_studio->overlayView().captions.size(), 0);
        QVERIFY(m_studio->overlayView().hasLogo);
    }

    // Boxes added, chosen, dragged and removed on the stage; in the motion
    // style a drag at the playhead pins the box there and sizes it for the
    // whole video.
    void blurBoxesAndPinsReachTheRun() {
        const QString clip = m_f->path(QStringLiteral("walk.mp4"));
        QVERIFY(makeClip(clip));
        waitTask(m_studio->setFile(clip));
        m_studio->selectTool(QStringLiteral("blur"));
        m_studio->addBlurBox();
        m_studio->addBlurBox();
        m_studio->selectBlurBox(0);
        // Past the frame's corner it stops at the edge.
        m_studio->dragBlurBox(QStringLiteral("body"), -400, -400, 160, 120);
        m_studio->removeBlurBox(2);
        StudioBlurView view = m_studio->blurView();
        QCOMPARE(view.boxes.size(), 2);
        QCOMPARE(view.boxes[0], QRectF(0, 0, 0.4, 0.4));
        QCOMPARE(view.boxLabels, (QStringList{u"Box 1"_qs, u"Box 2"_qs}));
        m_studio->setBlurStyle(QStringLiteral("pixelate"));
        // Held at the top of the range, 30. The filter shows what it means: the box is 0.4 x 0.4
        // of 160 x 120, so 64 x 48, and divided by 30 in whole numbers it is scaled down to 2 x 1.
        m_studio->setBlurStrength(99);
        QCOMPARE(m_studio->blurView().strength, 30);
        waitTask(m_studio->runProcess());
        QCOMPARE(m_queue->state().jobs.size(), 1);
        const ConversionJob chain = m_queue->state().jobs.front();
        QVERIFY(chain.outputPath.endsWith(u"/walk_blurred.mp4"_qs));
        const QString graph = chain.config.extraArgs.value_or(QStringList()).value(1);
        QVERIFY2(graph.startsWith(u"[0:v]split[base0][c0];[c0]crop=64:48:0:0,scale=2:1"_qs), qPrintable(graph));

        m_studio->setBlurTracking(QStringLiteral("motion"));
        QVERIFY(!m_studio->blurView().runEnabled);
        m_studio->setBlurPlayhead(1000);
        // In this style a drag also sets a pin at the playhead. The box starts where the first box
        // was, at the corner, and moves by 80 / 160 and 60 / 120 to (0.5, 0.5).
        m_studio->dragBlurBox(QStringLiteral("body"), 80, 60, 160, 120);
        m_studio->setBlurPlayhead(1100);
        m_studio->pinBlurHere();
        m_studio->setBlurPlayhead(1800);
        m_studio->pinBlurHere();
        view = m_studio->blurView();
        // Pins were set at 1000, 1100 and 1800 ms, yet two remain: the one at 1100 is too close to
        // the first to stand beside it. Both labels read 0:01 because they show whole seconds.
        QCOMPARE(view.pins, (QStringList{u"0:01"_qs, u"0:01"_qs}));
        QCOMPARE(view.pinCountText, u"(2)"_qs);
        // Time 0 lies before the first pin, where the box already stands in that pin's place.
        QCOMPARE(m_studio->blurBoxAt(0), QRectF(0.5, 0.5, 0.4, 0.4));
        // There is no pin 5, so this does nothing; the next call removes the first of the two.
        m_studio->removeBlurKey(5);
        m_studio->removeBlurKey(0);
        QCOMPARE(m_studio->blurView().pins.size(), 1);
        waitTask(m_studio->runProcess());
        QCOMPARE(m_queue->state().jobs.size(), 2);
        const QList<ConversionJob>& jobs = m_queue->state().jobs;
        const auto motion = std::find_if(jobs.begin(), jobs.end(), [](const ConversionJob& job) {
            return job.config.extraArgs.value_or(QStringList()).value(1).contains(u"[base][t]"_qs);
        });
        QVERIFY(motion != jobs.end());
        const QString tracked = motion->config.extraArgs->value(1);
        // One pin gives a fixed position: x is 0.5 x 160 = 80. It is held between 0 and 96, the
        // frame's width less the box's 64, so the crop cannot leave the picture.
        QVERIFY2(tracked.startsWith(u"[0:v]split[base][t];[t]crop=64:48:x='min(96.0,max(0,80.0))'"_qs), qPrintable(tracked));
        // A new file drops the pins and keeps the boxes.
        waitTask(m_studio->setFile(clip));
        QVERIFY(m_studio->blurView().pins.isEmpty());
        QCOMPARE(m_studio->blurView().boxes.size(), 2);
    }

    // Drags on the stage: the selected caption follows the pointer, and so
    // does the blur box, in fractions of the stage.
    void aCaptionAndABoxAreDraggedOnTheStage() {
        const QString clip = m_f->path(QStringLiteral("walk.mp4"));
        QVERIFY(makeClip(clip));
        waitTask(m_studio->setFile(clip));
        m_studio->selectTool(QStringLiteral("overlay"));
        m_studio->addCaption();
        m_studio->setCaptionText(QStringLiteral("Drag me"));
        auto view = makeView("import QtQuick\nimport Korvel.Studio\nStudioScreen {}",
                             {{QStringLiteral("studio"), QVariant::fromValue<QObject*>(m_studio.get())}}, QSize(1000, 1500));
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Waits for the item, presses its middle, moves in four steps and lets go. The steps in
        // between matter, since a drag begins only after the pointer has moved some way. It
        // returns false when the item does not appear, which the caller turns into a failure.
        const auto dragAcross = [&view](const QString& name, QPoint by) {
            QQuickItem* item = nullptr;
            if (!QTest::qWaitFor([&] { return (item = findItem(view->rootObject(), name)) && item->isVisible(); }, 20000))
                return false;
            const QPoint from = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
            QTest::mousePress(view.get(), Qt::LeftButton, {}, from);
            for (int step = 1; step <= 4; ++step)
                QTest::mouseMove(view.get(), from + by * step / 4);
            QTest::mouseRelease(view.get(), Qt::LeftButton, {}, from + by);
            return true;
        };
        QQuickItem* stage = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (stage = findItem(view->rootObject(), u"studio-stage"_qs)); }, 5000));
        // The distance is taken from the stage's real size, as the layout decides how large it is.
        // A tenth to the right and a tenth up leads from (0.5, 0.85) to (0.6, 0.75), with a
        // tolerance for whole pixels.
        QVERIFY(dragAcross(u"studio-caption-drawn-0"_qs, QPoint(int(stage->width() / 10), -int(stage->height() / 10))));
        const StudioCaptionRow moved = m_studio->overlayView().captions.front();
        QVERIFY2(std::abs(moved.x - 0.6) < 0.02 && std::abs(moved.y - 0.75) < 0.02,
                 qPrintable(QString::number(moved.x) + u' ' + QString::number(moved.y)));
        m_studio->selectTool(QStringLiteral("blur"));
        // Looked up again because the pointer from the other tool may not be valid any more once
        // the tool has changed.
        QVERIFY(QTest::qWaitFor([&] { return (stage = findItem(view->rootObject(), u"studio-stage"_qs)); }, 5000));
        // A fifth of the stage to the left takes the box from 0.3 to 0.1. The drag is level, so
        // the top is held to a much closer tolerance.
        QVERIFY(dragAcross(u"studio-crop-body"_qs, QPoint(-int(stage->width() / 5), 0)));
        const QRectF box = m_studio->blurView().boxes.front();
        QVERIFY2(std::abs(box.left() - 0.1) < 0.02 && std::abs(box.top() - 0.3) < 0.001, qPrintable(QString::number(box.left())));
    }

    // Each one-pass panel drawn over its state, light and dark, for a look by eye.
    // From right to left the tools move to the right edge and the batch
    // switch to the left one, clear of the step's label.
    void theLayoutMirrorsInArabic_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("english") << u"en_US"_qs;
        QTest::newRow("arabic") << u"ar"_qs;
    }
    void theLayoutMirrorsInArabic() {
        QFETCH(QString, locale);
        const EnglishTranslations language(locale);
        m_studio->selectTool(QStringLiteral("compress"));
        auto view = makeView("import QtQuick\nimport Korvel.L10n\nimport Korvel.Studio\n"
                             "StudioScreen { LayoutMirroring.enabled: L10n.rightToLeft; LayoutMirroring.childrenInherit: true }",
                             {{QStringLiteral("studio"), QVariant::fromValue<QObject*>(m_studio.get())}}, QSize(1000, 800));
        QVERIFY(view);
        // Scene coordinates, so that items with different parents can be compared. A missing or
        // hidden item gives an empty rectangle, which the wait below uses to see when the layout
        // is done.
        const auto rect = [&](const char* name) {
            QQuickItem* item = findItem(view->rootObject(), QString::fromLatin1(name));
            return item && item->isVisible() ? item->mapRectToScene(item->boundingRect()) : QRectF();
        };
        QTRY_VERIFY(!rect("studio-batch-toggle").isEmpty());
        const QRectF sidebar = rect("studio-sidebar");
        const QRectF modeBar = rect("studio-mode-bar");
        const QRectF label = rect("studio-step-source");
        const QRectF toggle = rect("studio-batch-toggle");
        if (locale == u"ar") {
            QCOMPARE(sidebar.right(), 1000.0);
            QVERIFY(modeBar.right() < sidebar.left());
            QVERIFY(toggle.right() < label.left());
        } else {
            QCOMPARE(sidebar.left(), 0.0);
            QVERIFY(modeBar.left() > sidebar.right());
            QVERIFY(label.right() < toggle.left());
        }
        // The mode bar takes all the width the sidebar leaves, with one pixel allowed for
        // rounding. Together with the order checked above this holds in both directions.
        QVERIFY(modeBar.width() >= 1000 - sidebar.width() - 1);
    }

    void panelShots_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("panel");
        for (bool dark : {false, true}) {
            // The row's tag ends in "dark" or "light", and panelShots reads the theme from that
            // ending. A tag of another form gives the light theme.
            const auto row = [dark](const char* tool, bool video, const char* panel) {
                QTest::addRow("%s %s", tool, dark ? "dark" : "light") << QString::fromLatin1(tool) << video
                                                                      << QString::fromLatin1(panel);
            };
            row("speed", true, "studio-speed-panel");
            row("loop", true, "studio-loop-panel");
            row("frames", true, "studio-frames-panel");
            row("denoise", true, "studio-denoise-panel");
            row("volume", true, "studio-volume-panel");
            row("vocals", false, "studio-vocals-panel");
            row("transform", true, "studio-transform-panel");
            row("resize", true, "studio-resize-panel");
            row("music", true, "studio-music-panel");
            row("tovideo", false, "studio-tovideo-panel");
            // These two rows ask for a tool that the file does not suit and expect the notice
            // shown instead of its panel.
            row("resize", false, "studio-not-for-audio");
            row("tovideo", true, "studio-not-for-video");
            row("compress", true, "studio-preset-bar");
            row("trim", true, "studio-trim-panel");
            row("trim cut", false, "studio-trim-panel");
            row("merge", true, "studio-merge-panel");
            row("desilence", false, "studio-desilence-panel");
            row("subtitles", true, "studio-subtitles-panel");
            row("subtitles edit", true, "studio-subtitles-panel");
            row("overlay", true, "studio-overlay-panel");
            row("overlay logo", true, "studio-overlay-panel");
            row("blur", true, "studio-blur-panel");
            row("blur motion", true, "studio-blur-panel");
        }
        // The tags end in "arabic", which selects the language and the mirrored layout. These rows
        // stand outside the loop, so they are drawn in the light theme only.
        QTest::addRow("overlay arabic") << u"overlay"_qs << true << u"studio-overlay-panel"_qs;
        QTest::addRow("blur motion arabic") << u"blur motion"_qs << true << u"studio-blur-panel"_qs;
        QTest::addRow("subtitles edit arabic") << u"subtitles edit"_qs << true << u"studio-subtitles-panel"_qs;
        QTest::addRow("subtitles transcribing light") << u"subtitles transcribing"_qs << true << u"studio-subtitles-panel"_qs;
        QTest::addRow("subtitles transcribing arabic") << u"subtitles transcribing"_qs << true << u"studio-subtitles-panel"_qs;
        // From right to left, in Arabic.
        QTest::addRow("transform arabic") << u"transform"_qs << true << u"studio-transform-panel"_qs;
        QTest::addRow("convert arabic") << u"convert"_qs << true << u"studio-convert-panel"_qs;
    }
    void panelShots() {
        QFETCH(QString, tool);
        QFETCH(bool, video);
        QFETCH(QString, panel);
        const bool arabic = QString::fromLatin1(QTest::currentDataTag()).endsWith(u"arabic");
        // Set up ahead of the controller's work and the view, so that texts made by either are
        // already in Arabic.
        std::optional<EnglishTranslations> language;
        if (arabic)
            language.emplace(QStringLiteral("ar"));
        const bool subtitled = tool.startsWith(u"subtitles");
        const QString clip = m_f->path(subtitled ? QStringLiteral("scene.mkv")
                                       : video  ? QStringLiteral("scene.mp4")
                                                : QStringLiteral("song.m4a"));
        QVERIFY(subtitled ? makeSubtitledClip(QFileInfo(clip).absolutePath(), clip) : makeClip(clip, video));
        waitTask(m_studio->setFile(clip));
        m_studio->selectTool(tool.section(u' ', 0, 0));
        if (tool == u"trim cut") {
            m_studio->setTrimMode(QStringLiteral("cut"));
            m_studio->setTrimRange(200, 500);
            m_studio->addTrimCut();
            m_studio->setTrimRange(1200, 1700);
            m_studio->addTrimCut();
        }
        if (tool == u"desilence")
            waitTask(m_studio->scanSilenceTask());
        if (tool == u"subtitles")
            m_studio->setSubTrackLang(1, QStringLiteral("fre"));
        if (tool == u"subtitles edit") {
            waitTask(m_studio->openSubTrackTask(0));
            m_studio->selectSubLine(1);
            // The second line runs from 1500 to about 2000 ms. Taking 600 from its end puts it
            // before its start, so the picture shows the editor's mark for a wrong timing.
            m_studio->nudgeSubLine(1, -600);
        }
        if (tool == u"subtitles transcribing") {
            // The engine sleeps far longer than the picture takes, which keeps the panel in its
            // running state. The run is cancelled after the shot.
            installWhisper("exec sleep 44");
            waitTask(m_studio->transcribeTask(QStringLiteral("eng")));
            QTRY_VERIFY_WITH_TIMEOUT(runningChildrenOf(u"sleep 44"_qs) == 1, 30000);
        }
        if (tool == u"merge") {
            m_studio->dropOnMerge({QUrl::fromLocalFile(clip), QUrl::fromLocalFile(clip), QUrl::fromLocalFile(clip)});
            m_studio->setMergeCrossfade(true);
        }
        if (tool == u"denoise")
            m_studio->setDenoiseMethod(QStringLiteral("max"));
        if (tool == u"convert")
            m_studio->setConvertFormat(QStringLiteral("gif"));
        if (tool == u"transform") {
            m_studio->rotate(1);
            // The crop is dragged on a 300 x 400 stage, upright as the clip is after its quarter
            // turn. The corner moves in by a tenth each way.
            m_studio->dragCropBox(QStringLiteral("topLeft"), 30, 40, 300, 400);
        }
        if (tool == u"overlay") {
            m_studio->addCaption();
            m_studio->setCaptionText(QStringLiteral("50%: it's fine"));
            m_studio->setCaptionBox(true);
            m_studio->setOverlayPlayhead(3000);
            m_studio->addCaption();
            // The text holds a colon and a backslash, and the one before it a percent sign and an
            // apostrophe: characters with a meaning of their own in filter texts, shown here as
            // typed.
            m_studio->setCaptionText(QStringLiteral("C:\\x"));
            m_studio->setCaptionColour(QStringLiteral("yellow"));
            m_studio->dragCaption(0, -60, 160, 120);
            m_studio->setCaptionTimed(false);
            m_studio->selectCaption(0);
        }
        if (tool == u"overlay logo") {
            const QString logo = m_f->path(QStringLiteral("mark.png"));
            QImage mark(40, 20, QImage::Format_RGB32);
            mark.fill(Qt::red);
            QVERIFY(mark.save(logo));
            m_studio->setOverlayMode(QStringLiteral("logo"));
            m_dialogs->files = QStringList{logo};
            waitTask(m_studio->pickLogoTask());
        }
        if (tool == u"blur") {
            m_studio->addBlurBox();
            m_studio->dragBlurBox(QStringLiteral("body"), 50, -30, 160, 120);
        }
        if (tool == u"blur motion") {
            m_studio->setBlurTracking(QStringLiteral("motion"));
            m_studio->setBlurPlayhead(500);
            m_studio->pinBlurHere();
            m_studio->setBlurPlayhead(1500);
            // The drag at 1500 ms sets the second pin, so the panel shows a path from the pin at
            // 500 ms.
            m_studio->dragBlurBox(QStringLiteral("body"), 40, 20, 160, 120);
        }
        if (tool == u"compress") {
            m_studio->savePreset(QStringLiteral("Small for mail"));
            m_studio->savePreset(QStringLiteral("Archive"));
        }
        auto view = makeView("import QtQuick\nimport Korvel.L10n\nimport Korvel.Studio\n"
                             "StudioScreen { LayoutMirroring.enabled: L10n.rightToLeft; LayoutMirroring.childrenInherit: true }",
                             {{QStringLiteral("studio"), QVariant::fromValue<QObject*>(m_studio.get())}}, QSize(1000, 1500));
        QVERIFY(view);
        const bool dark = QString::fromLatin1(QTest::currentDataTag()).endsWith(u"dark");
        auto* theme = view->engine()->singletonInstance<Theme*>(qmlTypeId("Korvel.Theme", 1, 0, "Theme"));
        theme->setDark(dark);
        theme->setAnimationsDisabled(true);
        QQuickItem* shown = nullptr;
        // The panel is found by its name and must be visible, since other tools' items may exist
        // without being shown.
        QVERIFY(QTest::qWaitFor([&] { return (shown = findItem(view->rootObject(), panel)) && shown->isVisible(); }, 5000));
        // A preview shows the first frame of its file before the shot.
        if (QQuickItem* waiting = findItem(view->rootObject(), QStringLiteral("studio-preview-waiting")))
            QTRY_VERIFY_WITH_TIMEOUT(!waiting->isVisible(), 20000);
        // Either preview may be missing, and one without a player will never draw a frame, so only
        // one that has a player is waited for. A grab before the first frame would save an empty
        // picture.
        for (const char* picture : {"studio-preview-video", "studio-stage-video"})
            if (QQuickItem* video = findItem(view->rootObject(), QString::fromLatin1(picture));
                video && video->property("player").value<QObject*>())
                QTRY_VERIFY_WITH_TIMEOUT(video->isVisible() && video->property("framesRendered").toInt() > 0, 20000);
        QCoreApplication::processEvents();
        const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? u"-scaled"_qs : QString();
        // The words after the tool's name go into the file name, so "overlay" and "overlay logo",
        // which share a panel, do not overwrite each other.
        const QString variant = tool.contains(u' ') ? u'-' + tool.section(u' ', 1) : QString();
        const QString name = panel + variant +
                             (video ? u"-video"_qs : u"-audio"_qs) +
                             (arabic ? u"-arabic"_qs : dark ? u"-dark"_qs : u"-light"_qs) + scale;
        QVERIFY(view->grabWindow().save(screenshotFolder() + u'/' + name + u".png"_qs));
        m_studio->cancelTranscribe();
        if (tool == u"trim") {
            // The preview hands its playhead, at rest at the start, to the range.
            m_studio->setTrimRange(500, 1500);
            auto* setStart = findItem(view->rootObject(), QStringLiteral("studio-preview-set-start"));
            QVERIFY(setStart && setStart->isVisible());
            QTest::mouseClick(view.get(), Qt::LeftButton, {},
                              setStart->mapToScene(QPointF(setStart->width() / 2, setStart->height() / 2)).toPoint());
            // The click sets the start to the playhead, which is at 0, so 500 becomes 0 while the
            // end stays at 1500.
            QTRY_COMPARE(m_studio->trimView().startMs, 0.0);
            QCOMPARE(m_studio->trimView().endMs, 1500.0);
        }
        if (tool == u"subtitles") {
            // The add-track dialog on its transcription.
            QObject* dialog = view->rootObject()->findChild<QObject*>(QStringLiteral("studio-add-track-dialog"));
            QVERIFY(dialog);
            QMetaObject::invokeMethod(dialog, "ask");
            // The dialog is opened by its own function and then switched to transcription through
            // its property, which spares the test the clicks in between.
            dialog->setProperty("source", QStringLiteral("transcribe"));
            QVERIFY(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 5000));
            QVERIFY(view->grabWindow().save(screenshotFolder() + u"/studio-add-track-transcribe"_qs +
                                            (dark ? u"-dark"_qs : u"-light"_qs) + u".png"_qs));
        }
        if (tool != u"compress")
            return;
        // The save dialog over the bar, its name typed.
        QObject* dialog = view->rootObject()->findChild<QObject*>(QStringLiteral("studio-preset-dialog"));
        QVERIFY(dialog);
        QMetaObject::invokeMethod(dialog, "ask");
        QVERIFY(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 5000));
        // Typed key by key and not set as a property, so this also shows that the field has the
        // focus when the dialog opens.
        for (const QChar c : u"Night shots"_qs)
            QTest::keyClick(view.get(), c.toLatin1());
        QObject* nameField = view->rootObject()->findChild<QObject*>(QStringLiteral("studio-preset-name"));
        QVERIFY(nameField);
        QTRY_COMPARE(nameField->property("text").toString(), u"Night shots"_qs);
        QVERIFY(view->grabWindow().save(screenshotFolder() + u"/studio-preset-dialog"_qs + (dark ? u"-dark"_qs : u"-light"_qs) + u".png"_qs));
        QTest::keyClick(view.get(), Qt::Key_Return);
        // Two presets were saved before the view was made; the third shows that Return in the name
        // field saves.
        QTRY_COMPARE(m_studio->presetNames().size(), 3);
    }
};

KORVEL_TEST_CLASS(StudioScreenTest);
#include "tst_studio_screen.moc"
