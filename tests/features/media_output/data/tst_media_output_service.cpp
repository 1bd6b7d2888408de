/*
 * Runs the media output service against the real ffmpeg and ffprobe on small clips, checking what
 * it delivers, refuses, reports and leaves on disk. Where a test needs a failure, a stall or a
 * record of calls, a shell script written into the test's temporary folder takes the tool's place
 * and usually ends by running the real one. Such scripts report back through small files there,
 * which the test reads once the run has ended or polls while it lasts. The clips are made once,
 * before the first test, and shared; tests that let the service write copy them first, because
 * output folders appear beside the source. A service instance takes one run, so each run gets an
 * instance of its own, and instances share state only through the environment they are created
 * from.
 */
#include "core/media/device_playback.h"
#include "core/media/playback_preferences.h"
#include "core/utils/process/process_errors.h"
#include "features/media_output/data/media_header_reader.h"
#include "features/media_output/data/media_output_service.h"
#include "features/media_output/data/media_probe_cache.h"
#include "media_clips.h"
#include "service_fixture.h"
#include "support/missing_port.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <signal.h>
#include <sys/resource.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// Gives three distinguishable answers: the message when the failure is an E, a marker text when it
// is some other type, and an empty string when the pointer is null. A comparison with an expected
// message therefore fails differently for a wrong error and for a run that did not fail.
template <class E> QString messageOf(const std::exception_ptr& error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E& e) {
        return e.message();
    } catch (...) {
        return QStringLiteral("<other error>");
    }
    return QString();
}

Json probed(const QString& path) {
    return Json::parse(probeJson(path).toStdString());
}

// A stream without a codec name adds an empty string, so the list has one entry per stream in
// stream order. Comparing it with an expected list checks the number and the order of the streams
// too.
QStringList codecs(const Json& json) {
    QStringList names;
    for (const Json& s : json["streams"])
        names << QString::fromStdString(s.value("codec_name", std::string()));
    return names;
}

// An ffprobe in `folder` that notes the name of the file it is asked about
// in `calls` ("(pending)" when it is to be handed the file later), runs
// `before` (with the path in $last) and then the real one.
QString notingFfprobe(const QString& folder, const QString& calls, const QString& before = {}) {
    // Looping over the arguments does not consume them, so "$@" is still whole for the last line.
    // `before` is joined on after the path was filled in, so a percent sign in it stays as it is,
    // but it must end with a newline or the exec line would run into it. Because of exec the real
    // ffprobe keeps the script's process id, which a caller may note with $$.
    return writeScript(
        folder, QStringLiteral("ffprobe"),
        QStringLiteral("last=\"\"; for a; do last=\"$a\"; done\n"
                       "case \"$last\" in concatf:*) name='(pending)';; *) name=\"${last##*/}\";; esac\n"
                       "echo \"$name\" >> '%1'\n")
                .arg(calls) +
            before + QStringLiteral("exec /usr/bin/ffprobe \"$@\""));
}

// The file names the noting ffprobe was asked about, sorted.
QStringList notedProbes(const QString& calls) {
    // Probes may run side by side, so the order in which they wrote their lines means nothing and
    // is sorted away. Duplicates stay, which lets a test count retries. In the sorted list
    // "(pending)" comes before names that begin with a letter.
    QStringList names = QString::fromUtf8(readFile(calls)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    names.sort();
    return names;
}

// An ffmpeg that notes each run's arguments, one run to a line, separated by
// tabs, runs `before` and then the real one.
QString notingFfmpeg(const QString& folder, const QString& runs, const QString& before = {}) {
    // The tab is written before each argument except the first, so an empty argument still leaves
    // a field of its own. Arguments are appended one at a time: the record can be read back only
    // if runs do not overlap and no argument holds a tab or a newline. As with the noting ffprobe,
    // `before` has to end with a newline. The run is noted before `before` starts, so a run that
    // fails there is in the record as well.
    return writeScript(folder, QStringLiteral("ffmpeg"),
                       QStringLiteral("first=1; for a; do if [ $first = 0 ]; then printf '\\t' >> '%1'; fi; "
                                      "first=0; printf '%s' \"$a\" >> '%1'; done; echo >> '%1'\n")
                               .arg(runs) +
                           before + QStringLiteral("exec /usr/bin/ffmpeg \"$@\""));
}

// Undoes the noting ffmpeg's format: one inner list per run, in the order of the runs. Empty lines
// are skipped because the file ends with a newline, but empty fields inside a line are kept, since
// they are empty arguments.
QList<QStringList> notedRuns(const QString& runs) {
    QList<QStringList> noted;
    for (const QString& line : QString::fromUtf8(readFile(runs)).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        noted << line.split(QLatin1Char('\t'));
    return noted;
}

// What a file's probe tells of its streams and tags, or of its streams' timing.
Json describedMedia(const QString& path, const std::vector<std::string>& streamKeys) {
    // Reduces a probe to what two files made in different ways can be expected to share, so that
    // their dumps can be compared as text. Facts that differ by nature, such as the file's name,
    // are left out.
    const Json json = probed(path);
    Json described = Json::object();
    described["tags"] = json["format"].value("tags", Json::object());
    described["chapters"] = json.value("chapters", Json::array());
    described["streams"] = Json::array();
    for (const Json& stream : json["streams"]) {
        // A key the stream lacks is kept as null rather than skipped, so both sides of a
        // comparison have the same keys and a fact that only one file tells shows up as a
        // difference.
        Json kept = Json::object();
        for (const std::string& key : streamKeys)
            kept[key] = stream.value(key, Json());
        // Matroska's muxer writes each stream's length as a tag of its own.
        if (kept["tags"].is_object())
            kept["tags"].erase("DURATION");
        described["streams"].push_back(kept);
    }
    return described;
}

// The side of the description that a metadata copy must carry over: what each stream is, its
// disposition and its tags, together with the file's own tags and chapters.
Json metadataOf(const QString& path) {
    return describedMedia(path, {"codec_type", "codec_name", "disposition", "tags"});
}

// Hands back the streams alone. File tags and chapters would get in the way where timing is
// compared with a packaging run that was made without the metadata.
Json timingOf(const QString& path) {
    return describedMedia(path, {"start_pts", "duration_ts", "nb_frames"})["streams"];
}

// A tag that is not there reads as an empty string, which is how a data row says that it expects
// none. The stream has to exist and to have a tags object.
QString streamTag(const Json& json, int stream, const char* key) {
    return QString::fromStdString(json["streams"][stream]["tags"].value(key, std::string()));
}

// The starting point of nearly all requests here; tests change the container or add tags, assets
// and listeners on top. The hardware encoding test builds its own instead, because its only input
// is the video clip and no audio is to be expected.
MediaOutputProcessRequest mp4Request() {
    MediaOutputProcessRequest request;
    request.container = QStringLiteral("mp4");
    request.expectAudio = true;
    return request;
}

// Preferences held in memory, empty at the start, so that a test neither reads nor changes the
// settings of the machine it runs on. Both setters report success without a way to fail.
class MapPreferences final : public PlaybackPreferences {
public:
    std::optional<bool> getBool(const QString& key) const override { return m_bools.value(key); }
    std::optional<QString> getString(const QString& key) const override { return m_texts.value(key); }
    bool setBool(const QString& key, bool value) override {
        m_bools.insert(key, value);
        return true;
    }
    bool setString(const QString& key, const QString& value) override {
        m_texts.insert(key, value);
        return true;
    }

private:
    // The values are stored as optionals so that QMap's default for an unknown key is an empty
    // optional. A preference nobody has set can then be told from one set to false or to an empty
    // text.
    QMap<QString, std::optional<bool>> m_bools;
    QMap<QString, std::optional<QString>> m_texts;
};

} // namespace

class TestMediaOutputService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before the other tests and skips them if it fails, so they may take the
    // three clips for granted. The clips are made in one folder that lives as long as the test
    // object.
    void initTestCase() {
        QVERIFY(m_clips.isValid());
        m_video = vp9Video(m_clips.path());
        m_audio = opusAudio(m_clips.path());
        m_h264 = h264Aac(m_clips.path());
    }

    // A request that lost its verification listener is refused before it runs.
    void aRequestWithoutItsVerificationIsRefused() {
        MediaOutputWorld world;
        const auto service = world.service();
        MediaOutputProcessRequest request = mp4Request();
        request.verification.reset();
        // The wait is inside the lambda, so the refusal is seen whether process() throws when
        // called or only when its task is awaited.
        const QString message = missingPortMessage([&] { waitTask(service->process({m_video}, request)); });
        QVERIFY2(namesMissingPort(message, QStringLiteral("verification")), qPrintable(message));
    }

    // VP9 and Opus are both allowed in MP4, so the streams are expected to come through with their
    // codecs unchanged. The listener's record shows that the plan is reported first, then the
    // verification and last the finished path.
    void separateVideoAndAudioBecomeOneVerifiedMp4() {
        QTemporaryDir work;
        const QString video = QDir(work.path()).filePath(QStringLiteral("video.webm"));
        const QString audio = QDir(work.path()).filePath(QStringLiteral("audio.webm"));
        QVERIFY(QFile::copy(m_video, video) && QFile::copy(m_audio, audio));
        MediaOutputWorld world;
        const auto service = world.service();
        QStringList events;
        const MediaOutputUpdate last = waitTask(
            service->processWithProgress({video, audio}, mp4Request(), [&events](const MediaOutputUpdate& u) {
                // Sorts each update by what it carries. The path is looked at first, so an update
                // with a path counts as final even if it has a plan as well; one with neither is
                // the verification step.
                events << (u.outputPath ? QStringLiteral("final")
                           : u.plan     ? QStringLiteral("plan")
                                        : QStringLiteral("verifying"));
            }));
        QCOMPARE(events,
                 (QStringList{QStringLiteral("plan"), QStringLiteral("verifying"), QStringLiteral("final")}));
        QVERIFY(last.outputPath);
        const QFileInfo output(*last.outputPath);
        // The output takes the first input's base name and the container's extension: video.webm
        // becomes video.mp4. It lies in a folder of its own beside the source, whose last path
        // part the next check looks at.
        QCOMPARE(output.fileName(), QStringLiteral("video.mp4"));
        QVERIFY(
            output.absolutePath().section(QLatin1Char('/'), -1).startsWith(QStringLiteral(".media-output-")));
        const Json json = probed(*last.outputPath);
        QCOMPARE(codecs(json), (QStringList{QStringLiteral("vp9"), QStringLiteral("opus")}));
        // ffprobe names the whole family of formats its MP4 reader handles, separated by commas,
        // so the name can only be searched for and not compared.
        QVERIFY(QString::fromStdString(json["format"]["format_name"]).contains(QStringLiteral("mp4")));
        // The sources stay untouched beside the output.
        QVERIFY(QFileInfo::exists(video) && QFileInfo::exists(audio));
    }

    // The facts about the device are measured on demand. After the run they must have been
    // measured and must appear in the statistics kept for the download, which shows that the
    // service waited for them before it ended.
    void aWindowsTargetWaitsForTheDeviceFacts() {
        QTemporaryDir work;
        const QString clip = QDir(work.path()).filePath(QStringLiteral("clip.mp4"));
        QVERIFY(QFile::copy(m_h264, clip));
        DevicePlayback::Environment device;
        device.preferences = std::make_shared<MapPreferences>();
        // A machine without hardware decoders makes the expected answer fixed: vp9_player has to
        // be false, whatever computer runs the test. With the empty preferences there is also no
        // earlier result to fall back on.
        device.machineDecoders = [] { return QList<HardwareDecoder>{}; };
        device.systemVersion = QStringLiteral("Test OS 1");
        MediaOutputWorld world;
        MediaOutputEnvironment environment = world.environment();
        // The test keeps its own pointer to the same object through the environment, so that it
        // can ask afterwards whether the run made it measure.
        environment.devicePlayback = std::make_shared<DevicePlayback>(device);
        MediaOutputServiceOptions options;
        // The facts are filed under this number, and the same 5 is used below to take them out
        // again.
        options.downloadId = 5;
        const auto service = MediaOutputService::create(
            QStringLiteral("/usr/bin/ffmpeg"), QStringLiteral("/usr/bin/ffprobe"), environment, options);
        MediaOutputProcessRequest request = mp4Request();
        request.playbackProfile = true;
        request.playbackTarget = PlaybackPlatformTarget::windows;
        waitTask(service->process({clip}, request));
        QVERIFY(environment.devicePlayback->measured());
        const Json facts = world.stats->take(5).output;
        QVERIFY2(facts.contains("device_playback"), facts.dump().c_str());
        QVERIFY(facts["device_playback"]["vp9_player"] == false);
    }

    // The first run is waited for to its end, so the second is refused because the instance was
    // used and not because two runs overlap.
    void aSecondRunOnOneInstanceIsRefused() {
        QTemporaryDir work;
        const QString clip = QDir(work.path()).filePath(QStringLiteral("clip.mp4"));
        QVERIFY(QFile::copy(m_h264, clip));
        // The world is a temporary that is gone after this statement, before the run begins, so
        // the service has to hold on to what it needs by itself. Tests that look at the warnings,
        // statistics or timers afterwards keep the world in a variable.
        const auto service = MediaOutputWorld().service();
        waitTask(service->process({clip}, mp4Request()));
        QCOMPARE(messageOf<StateError>(failureOf(service->process({clip}, mp4Request()))),
                 QStringLiteral("Operation already started"));
    }

    // Cancelling before there is a run must still count: the later process() ends as cancelled.
    // The second cancel() shows that repeating it neither fails nor hangs.
    void aCancelledInstanceStartsNothing() {
        const auto service = MediaOutputWorld().service();
        waitTask(service->cancel());
        waitTask(service->cancel());
        const std::exception_ptr error = failureOf(service->process({m_h264}, mp4Request()));
        QVERIFY_THROWS_EXCEPTION(ProcessCancelledException, std::rethrow_exception(error));
    }

    // A single H.264 and AAC file in MP4 already meets the request, so nothing is written and the
    // result is the source's own path. Tests that need ffmpeg to run therefore pass separate video
    // and audio, or ask for something the clip does not have.
    void aSourceThatFitsIsDeliveredItself() {
        QTemporaryDir work;
        const QString clip = QDir(work.path()).filePath(QStringLiteral("clip.mp4"));
        QVERIFY(QFile::copy(m_h264, clip));
        const QString result = waitTask(MediaOutputWorld().service()->process({clip}, mp4Request()));
        QCOMPARE(result, clip);
        QVERIFY(scratchFolders(work.path()).isEmpty());
    }

    // The streams need no change, yet tags, a chapter and a cover are asked for. These go into an
    // embedding run of its own, whose output lies in the .media-output-optional folder.
    void tagsChaptersAndCoverAreEmbeddedInASecondRun() {
        QTemporaryDir work;
        const QString clip = QDir(work.path()).filePath(QStringLiteral("clip.mp4"));
        QVERIFY(QFile::copy(m_h264, clip));
        const QString cover = pngCover(work.path());
        MediaOutputProcessRequest request = mp4Request();
        // The equals sign, semicolon, hash and backslash are special in ffmpeg's metadata file
        // format. The title comes back unchanged only if they are escaped wherever that format is
        // used.
        request.outputTags.insert(QStringLiteral("title"), QStringLiteral("A=B;C#D\\E"));
        // The second chapter is impossible: it is dropped, the output is not failed.
        request.outputChapters = {{0.0, 1.0, QStringLiteral("Intro")}, {5.0, 4.0, QStringLiteral("Bad")}};
        request.packagingAssets = {{cover, MediaAssetRole::cover}};
        // The listener is called once for the packaged file and once more for the embedded one,
        // hence the 2 expected below. A run that stopped after packaging would leave it at 1.
        int verified = 0;
        request.onVerifiedOutput = [&verified](QString, MediaOutputPlan) -> QCoro::Task<> {
            ++verified;
            co_return;
        };
        const QString result = waitTask(MediaOutputWorld().service()->process({clip}, request));
        QVERIFY(result.contains(QStringLiteral("/.media-output-optional/")));
        QCOMPARE(verified, 2);
        const Json json = probed(result);
        QCOMPARE(json["chapters"].size(), size_t(1));
        QCOMPARE(QString::fromStdString(json["chapters"][0]["tags"]["title"]), QStringLiteral("Intro"));
        QCOMPARE(QString::fromStdString(json["format"]["tags"]["title"]), QStringLiteral("A=B;C#D\\E"));
        // The cover arrives as a video stream marked as an attached picture. It is searched for
        // among all the streams, so its position does not matter.
        bool attached = false;
        for (const Json& s : json["streams"])
            attached = attached || s["disposition"].value("attached_pic", 0) == 1;
        QVERIFY(attached);
        // The converted cover went with its staging folder.
        QCOMPARE(scratchFolders(work.path()).size(), 1);
    }

    // Embedding is optional, so its failure must cost the tags and not the file. The scripted
    // ffmpeg fails as soon as one of its arguments lies in the .media-output-optional folder and
    // passes everything else on, so the work before the embedding run is real.
    void aFailedEmbeddingRunDeliversThePackagedOutputWithAWarning() {
        QTemporaryDir work;
        const QString clip = QDir(work.path()).filePath(QStringLiteral("clip.mp4"));
        QVERIFY(QFile::copy(m_h264, clip));
        // Real ffmpeg, except for the second run, which writes the embedded output.
        const QString ffmpeg =
            writeScript(work.path(), QStringLiteral("ffmpeg"),
                        QStringLiteral("for a in \"$@\"; do case \"$a\" in\n"
                                       "*/.media-output-optional/*) echo 'muxer gave up' >&2; "
                                       "exit 1;;\nesac; done\nexec /usr/bin/ffmpeg \"$@\""));
        // The tag is what brings about an embedding run at all: without it the clip would be
        // delivered as it is and the scripted failure would never be met.
        MediaOutputProcessRequest request = mp4Request();
        request.outputTags.insert(QStringLiteral("title"), QStringLiteral("Kept"));
        const MediaOutputWorld world;
        const QString result = waitTask(world.service(ffmpeg)->process({clip}, request));
        QVERIFY(!result.contains(QStringLiteral("/.media-output-optional/")));
        QVERIFY(QFileInfo(result).size() > 0);
        // The warning carries the tool's exit code and what it wrote to stderr. The list is
        // compared as a whole, so a second warning would fail the test too.
        QCOMPARE(*world.warnings,
                 QStringList{QStringLiteral(
                     "Optional embeds dropped: Media packaging failed (exit 1): muxer gave up")});
    }

    // Sends a subtitle file and a time window through the service, then reads the cues back out of
    // the finished MP4. The probe alone would not do: a subtitle stream can be present and hold no
    // cue.
    void retimedSubtitlesKeepTheirCues() {
        QTemporaryDir work;
        const QString clip = QDir(work.path()).filePath(QStringLiteral("clip.mp4"));
        QVERIFY(QFile::copy(m_h264, clip));
        const QString subtitles = QDir(work.path()).filePath(QStringLiteral("subs.srt"));
        QFile file(subtitles);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Four cues around a window from 1 s to 3 s. The first ends at 0.9 s and the last starts
        // at 4 s, so both have to go; the second and third lie wholly inside and have to stay.
        file.write("1\n00:00:00,200 --> 00:00:00,900\nbefore\n\n2\n00:00:01,200 --> 00:00:01,800\nfirst\n\n"
                   "3\n00:00:02,000 --> 00:00:02,500\nsecond\n\n4\n00:00:04,000 --> 00:00:05,000\nafter\n");
        file.close();
        MediaOutputProcessRequest request = mp4Request();
        request.packagingAssets = {{subtitles, MediaAssetRole::subtitle}};
        // The window is given in microseconds, here from 1 s to 3 s of the source's time.
        request.subtitleWindow = MediaSubtitleWindow(1'000'000, 3'000'000);
        const QString result = waitTask(MediaOutputWorld().service()->process({clip}, request));
        // mov_text is the text subtitle codec of MP4, so finding it shows that the SubRip input
        // was converted into something the container can hold.
        QVERIFY(codecs(probed(result)).contains(QStringLiteral("mov_text")));
        const QString extracted = QDir(work.path()).filePath(QStringLiteral("extracted.srt"));
        runTool(QStringLiteral("ffmpeg"),
                {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                 QStringLiteral("-i"), result, QStringLiteral("-map"), QStringLiteral("0:s:0"),
                 QStringLiteral("-c:s"), QStringLiteral("srt"), extracted});
        QFile cues(extracted);
        QVERIFY(cues.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(cues.readAll());
        // Loud on the ffmpeg fault that silently drops every cue.
        QVERIFY2(text.contains(QStringLiteral("first")) && text.contains(QStringLiteral("second")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("before")) && !text.contains(QStringLiteral("after")));
        // Times are counted from the start of the window: 1.200 s minus 1 s gives 0.200 s, and
        // 1.800 s minus 1 s gives 0.800 s.
        QVERIFY2(text.contains(QStringLiteral("00:00:00,200 --> 00:00:00,800")), qPrintable(text));
    }

    // Each stderr text becomes the format string of the shell's printf, which turns the backslash
    // pairs into real line breaks, so a row must not hold a percent sign or a single quote. In the
    // first row the lines are a, an empty one, b with a carriage return, and c; the empty one is
    // skipped, the return trimmed and the last two joined to "b | c". Blank output leaves the
    // colon out, and a full disk replaces the whole message, exit code included.
    void toolFailuresAreWorded_data() {
        QTest::addColumn<QString>("stderrText");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tail of two lines")
            << QStringLiteral("a\\n\\nb\\r\\nc")
            << QStringLiteral("Media output processing failed (exit 3): b | c");
        QTest::newRow("blank") << QStringLiteral("  \\n ")
                               << QStringLiteral("Media output processing failed (exit 3)");
        QTest::newRow("disk full")
            << QStringLiteral("[mp4 @ 0x1] av_interleaved_write_frame(): No space left on device")
            << QStringLiteral(
                   "Disk full. Free up space on the output or temporary drive, then Retry. Conversion "
                   "will restart from the original input.");
    }

    void toolFailuresAreWorded() {
        QFETCH(QString, stderrText);
        QFETCH(QString, expected);
        QTemporaryDir work;
        const QString video = QDir(work.path()).filePath(QStringLiteral("video.webm"));
        const QString audio = QDir(work.path()).filePath(QStringLiteral("audio.webm"));
        QVERIFY(QFile::copy(m_video, video) && QFile::copy(m_audio, audio));
        // The script prints its text and leaves with code 3, the number that the expected messages
        // name. The inputs are two separate files so that ffmpeg has to be run.
        const QString ffmpeg = writeScript(work.path(), QStringLiteral("ffmpeg"),
                                           QStringLiteral("printf '%1' >&2\nexit 3").arg(stderrText));
        const auto service = MediaOutputWorld().service(ffmpeg);
        QCOMPARE(messageOf<StateError>(failureOf(service->process({video, audio}, mp4Request()))), expected);
        // Nothing half made is left behind.
        QVERIFY(scratchFolders(work.path()).isEmpty());
    }

    // A process that ignores the polite signal has to be ended by one it cannot ignore. Since an
    // ignored signal stays ignored across exec, the sleep that replaces the script is as deaf to
    // TERM as the shell was.
    void cancellingStopsAnFfmpegThatIgnoresTerm() {
        QTemporaryDir work;
        const QString video = QDir(work.path()).filePath(QStringLiteral("video.webm"));
        const QString audio = QDir(work.path()).filePath(QStringLiteral("audio.webm"));
        QVERIFY(QFile::copy(m_video, video) && QFile::copy(m_audio, audio));
        // The script creates this file only after its trap is in place, so a cancel sent once the
        // file exists surely meets a process that ignores TERM.
        const QString started = QDir(work.path()).filePath(QStringLiteral("started"));
        const QString ffmpeg =
            writeScript(work.path(), QStringLiteral("ffmpeg"),
                        QStringLiteral("trap '' TERM\ntouch '%1'\nexec sleep 600").arg(started));
        const auto service = MediaOutputWorld().service(ffmpeg);
        std::exception_ptr error;
        bool ended = false;
        const QStringList inputs{video, audio};
        // The captures live in the closure and not in the coroutine's own frame, so the lambda has
        // to be a named variable that outlasts its task. Calling a temporary lambda here would
        // leave the coroutine with dangling references after its first suspension.
        auto run = [&]() -> QCoro::Task<> {
            try {
                co_await service->process(inputs, mp4Request());
            } catch (...) {
                error = std::current_exception();
            }
            ended = true;
        };
        // A QCoro task starts running at the call and hands control back at its first suspension.
        // The test can then watch the run from outside while the event loop turns in the waits
        // below.
        auto task = run();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(started), 30'000);
        waitTask(service->cancel());
        // Checked without any further waiting: when cancel() has finished, the run itself has
        // ended too and its caller has seen the cancellation.
        QVERIFY(ended);
        QVERIFY_THROWS_EXCEPTION(ProcessCancelledException, std::rethrow_exception(error));
        QVERIFY(scratchFolders(work.path()).isEmpty());
    }

    // Drives the watchdog over a hardware encode with the world's timers, so that a stall of a
    // minute and a half takes no real time. The run must end the silent encoder, start again with
    // libx264 and deliver H.264.
    void aStalledHardwareEncodeFallsBackToLibx264() {
        QTemporaryDir work;
        const QString clip = QDir(work.path()).filePath(QStringLiteral("clip.webm"));
        QVERIFY(QFile::copy(m_video, clip));
        // The script writes its process id to a .part file and renames that to this name, so the
        // file is complete the moment it can be seen. The id stays right because exec turns the
        // script itself into the sleep. The order of its cases counts: a command that names both
        // testsrc2 and h264_nvenc is taken for the encoder test and succeeds at once.
        const QString stalled = QDir(work.path()).filePath(QStringLiteral("stalled"));
        // Passes the encoder test, hangs in the hardware encode, and hands the
        // libx264 attempt to the real ffmpeg.
        const QString ffmpeg = writeScript(
            work.path(), QStringLiteral("ffmpeg"),
            QStringLiteral("case \"$*\" in\n"
                           "*testsrc2*) exit 0;;\n"
                           "*h264_nvenc*) echo $$ > '%1.part' && mv '%1.part' '%1'; exec sleep 600;;\n"
                           "*) exec /usr/bin/ffmpeg \"$@\";;\nesac")
                .arg(stalled));
        MediaOutputWorld world(true);
        const auto service = world.service(ffmpeg);
        MediaOutputProcessRequest request;
        request.container = QStringLiteral("mp4");
        request.videoCodec = QStringLiteral("h264");
        QString result;
        std::exception_ptr error;
        bool ended = false;
        const QStringList inputs{clip};
        auto run = [&]() -> QCoro::Task<> {
            try {
                result = co_await service->process(inputs, request);
            } catch (...) {
                error = std::current_exception();
            }
            ended = true;
        };
        auto task = run();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(stalled), 30'000);
        const QByteArray encoder = readFile(stalled).trimmed();
        // 90 s without progress are tolerated: the stalled encoder is still
        // running; the 19th silent tick ends it.
        world.timers->advance(std::chrono::seconds(90));
        QVERIFY(!ended);
        QVERIFY(QFileInfo(QStringLiteral("/proc/") + QString::fromLatin1(encoder)).exists());
        // An ended process that nobody has collected still has its folder in /proc, so the folder
        // alone does not prove that the encoder runs. The state letter follows the name in
        // brackets: Z stands for an ended but uncollected process and X for a dead one.
        const QByteArray state =
            readFile(QStringLiteral("/proc/") + QString::fromLatin1(encoder) + QStringLiteral("/stat"));
        QVERIFY2(!state.contains(") Z ") && !state.contains(") X "), state.constData());
        // Ticks come every 5 s, so the 90 s before were 18 of them, and this step brings the 19th.
        world.timers->advance(std::chrono::seconds(5));
        QTRY_VERIFY_WITH_TIMEOUT(ended, 60'000);
        // Lets an unexpected failure surface with its own message, rather than as a confusing
        // comparison on an empty result.
        if (error)
            std::rethrow_exception(error);
        QCOMPARE(codecs(probed(result)).value(0), QStringLiteral("h264"));
    }

    void brokenMediaFailsWithoutOutput_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("not a media file at all");
    }

    // Writes the bytes under an .mp4 name, so only the content can give the file away. An empty
    // file and one full of text must both end at the probe, before any output folder is made or
    // with it removed again.
    void brokenMediaFailsWithoutOutput() {
        QFETCH(QByteArray, content);
        QTemporaryDir work;
        const QString clip = QDir(work.path()).filePath(QStringLiteral("clip.mp4"));
        QFile file(clip);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const QString message =
            messageOf<StateError>(failureOf(MediaOutputWorld().service()->process({clip}, mp4Request())));
        // Only the start is compared, because the exit code and the text after it come from the
        // installed ffprobe and can differ between its releases.
        QVERIFY2(message.startsWith(QStringLiteral("Could not probe media (exit ")), qPrintable(message));
        QVERIFY(scratchFolders(work.path()).isEmpty());
    }

    // The answers go wrong at successive depths: not JSON at all, JSON whose format and streams
    // have swapped shapes, a stream whose index is a text, and a well-formed document that lists
    // no streams.
    void hostileProbeAnswersFailCleanly_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("no json") << QStringLiteral("hello");
        QTest::newRow("wrong shapes") << QStringLiteral("{\"format\": [], \"streams\": {}}");
        QTest::newRow("wrong field type")
            << QStringLiteral("{\"format\": {}, \"streams\": [{\"index\": \"x\"}]}");
        QTest::newRow("no streams") << QStringLiteral("{\"format\": {}, \"streams\": []}");
    }

    void hostileProbeAnswersFailCleanly() {
        QFETCH(QString, answer);
        QTemporaryDir work;
        // The quoted EOF keeps the shell from expanding anything in the answer. The script ends
        // with cat's success, so the failure has to come from reading the answer and not from an
        // exit code.
        const QString ffprobe = writeScript(work.path(), QStringLiteral("ffprobe"),
                                            QStringLiteral("cat <<'EOF'\n%1\nEOF").arg(answer));
        const auto service = MediaOutputWorld().service(QStringLiteral("/usr/bin/ffmpeg"), ffprobe);
        const std::exception_ptr error = failureOf(service->probe(m_h264));
        QVERIFY(error);
        // A typed refusal of the answer's shape or of a member's type, never some other error.
        const QString shape = messageOf<DomainError>(error);
        const QString type = messageOf<JsonFieldTypeError>(error);
        const QString other = QStringLiteral("<other error>");
        QVERIFY(shape != other || type != other);
        // The same error was read as both types, and the one that does not fit gives the marker
        // text. If the marker stands in `shape`, the message is in `type`; whichever it is, it
        // must not be empty.
        QVERIFY(!(shape == other ? type : shape).isEmpty());
    }

    void aFailedProbeIsRetriedOnceAndTheFirstInputsFailureWins() {
        // Both inputs are probed side by side; the video's error is the one
        // reported, after its one retry, whichever probe ends first.
        QTemporaryDir work;
        const QString video = QDir(work.path()).filePath(QStringLiteral("video.webm"));
        const QString audio = QDir(work.path()).filePath(QStringLiteral("audio.webm"));
        QVERIFY(QFile::copy(m_video, video));
        QVERIFY(QFile::copy(m_audio, audio));
        const QString calls = QDir(work.path()).filePath(QStringLiteral("calls"));
        // The file's name is noted before this failure is reached, so failed probes are counted as
        // well. The pattern matches the video's path, while the audio goes on to the real ffprobe
        // and succeeds.
        const QString ffprobe = notingFfprobe(
            work.path(), calls,
            QStringLiteral("case \"$last\" in *video*) echo 'moov atom not found' >&2; exit 1;; esac\n"));
        const auto service = MediaOutputWorld().service(QStringLiteral("/usr/bin/ffmpeg"), ffprobe);
        MediaOutputProcessRequest request = mp4Request();
        request.expectAudio = true;
        QCOMPARE(messageOf<StateError>(failureOf(service->process({video, audio}, request))),
                 QStringLiteral("Could not probe media (exit 1): moov atom not found"));
        // The copy started on the files' headers may have started its output's probe too.
        QStringList noted = notedProbes(calls);
        noted.removeAll(QStringLiteral("(pending)"));
        // The video appears twice, for the first try and the one retry. The audio appears once, as
        // its probe worked and needed no other.
        QCOMPARE(noted, (QStringList{QStringLiteral("audio.webm"), QStringLiteral("video.webm"),
                                     QStringLiteral("video.webm")}));
        QVERIFY(scratchFolders(work.path()).isEmpty());
    }

    // A file probed once is not probed again by any service sharing the
    // cache while it stays as it was; any write to it, even of the same
    // bytes, makes the next probe run ffprobe again. A merge still probes
    // its output afresh.
    void probesOfUnchangedFilesAreShared() {
        QTemporaryDir work;
        const QString video = QDir(work.path()).filePath(QStringLiteral("video.webm"));
        const QString audio = QDir(work.path()).filePath(QStringLiteral("audio.webm"));
        QVERIFY(QFile::copy(m_video, video));
        QVERIFY(QFile::copy(m_audio, audio));
        const QString calls = QDir(work.path()).filePath(QStringLiteral("calls"));
        const QString ffprobe = notingFfprobe(work.path(), calls);
        const auto probed = [&calls] { return notedProbes(calls); };
        const MediaOutputWorld world;
        MediaOutputEnvironment environment = world.environment();
        // Services share probes by being created from one environment that holds this cache. Both
        // services below get it, and each would otherwise be a fresh instance with nothing in
        // common.
        environment.probes = std::make_shared<MediaProbeCache>();
        const auto first =
            MediaOutputService::create(QStringLiteral("/usr/bin/ffmpeg"), ffprobe, environment);
        const MediaOutputSource before = waitTask(first->probe(video));
        waitTask(first->probe(audio));
        QCOMPARE(probed(), (QStringList{QStringLiteral("audio.webm"), QStringLiteral("video.webm")}));

        const auto second =
            MediaOutputService::create(QStringLiteral("/usr/bin/ffmpeg"), ffprobe, environment);
        // An equal answer is only half of the proof; the other half is the next look at the notes,
        // which must show no second line for the video.
        QCOMPARE(waitTask(second->probe(video)), before);
        MediaOutputProcessRequest request = mp4Request();
        request.expectAudio = true;
        waitTask(second->process({video, audio}, request));
        // The notes add up over the whole test, so the two names are still those of the first
        // service's probes. The merge has added just the one probe of its output.
        QCOMPARE(probed(), (QStringList{QStringLiteral("(pending)"), QStringLiteral("audio.webm"),
                                        QStringLiteral("video.webm")}));

        // Writing back the very same bytes leaves size and content as they were. Only the fact
        // that the file was written to can tell the cache that its answer is out of date.
        const QByteArray bytes = readFile(video);
        QFile rewrite(video);
        QVERIFY(rewrite.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(rewrite.write(bytes), bytes.size());
        rewrite.close();
        QCOMPARE(waitTask(second->probe(video)), before);
        // Two in total: the very first probe and the one after the rewrite.
        QCOMPARE(probed().count(QStringLiteral("video.webm")), 2);
    }

    // The probe of a copy's output starts with the copy and is handed the
    // finished file, whatever its name holds; it reads what a probe of the
    // file itself reads, and no second probe follows.
    void aCopysOutputIsReadByTheProbeStartedWithIt() {
        QTemporaryDir work;
        // Characters that are special somewhere on the way: the quote and the backslash in the
        // shell and in ffmpeg's concat lists, the colon in its protocol prefixes, and a letter
        // outside ASCII. The output takes over the base name, so it has to survive there too.
        const QString video = QDir(work.path()).filePath(QStringLiteral("it's a \\ clip: 1 é.webm"));
        const QString audio = QDir(work.path()).filePath(QStringLiteral("audio.webm"));
        QVERIFY(QFile::copy(m_video, video) && QFile::copy(m_audio, audio));
        const QString calls = QDir(work.path()).filePath(QStringLiteral("calls"));
        const auto service =
            MediaOutputWorld().service(QStringLiteral("/usr/bin/ffmpeg"), notingFfprobe(work.path(), calls));
        MediaOutputProcessRequest request = mp4Request();
        request.container = QStringLiteral("mkv");
        const QString output = waitTask(service->process({video, audio}, request));
        QCOMPARE(QFileInfo(output).fileName(), QStringLiteral("it's a \\ clip: 1 é.mkv"));
        // Three probes in all, one for each input and the one started with the copy. A separate
        // probe of the finished file would add its name, ending in .mkv, as a fourth.
        QCOMPARE(notedProbes(calls), (QStringList{QStringLiteral("(pending)"), QStringLiteral("audio.webm"),
                                                  QFileInfo(video).fileName()}));
        QCOMPARE(codecs(probed(output)), (QStringList{QStringLiteral("vp9"), QStringLiteral("opus")}));
    }

    // The probe of a copy's output is handed the file when ffmpeg closes it,
    // not when ffmpeg has exited; a file that changed after that close is
    // probed again. Here ffmpeg writes `first`, waits until the probe has
    // read it, then (for a row with `then`) overwrites it with `then`.
    void aCopysOutputIsHandedOverWhenItsWriterClosesIt_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("then");
        QTest::newRow("closed once") << QStringLiteral("-map 0:v -map 1:a -c copy") << QString();
        // The first writing leaves the audio out on purpose. An answer read from it would make the
        // check refuse the output for a lost stream, so the run can succeed only if the rewritten
        // file is probed again.
        QTest::newRow("rewritten after its close")
            << QStringLiteral("-map 0:v -c copy") << QStringLiteral("-map 0:v -map 1:a -c copy");
    }

    // The two scripts wait for each other through one file: ffprobe creates it when it has read
    // the output, and ffmpeg does not exit until it is there. If the hand-over waited for ffmpeg's
    // exit, neither could go on.
    void aCopysOutputIsHandedOverWhenItsWriterClosesIt() {
        QFETCH(QString, first);
        QFETCH(QString, then);
        QTemporaryDir work;
        const QString video = h264Video(work.path());
        const QString audio = aacAudio(work.path());
        const QString read = QDir(work.path()).filePath(QStringLiteral("read"));
        // Only the probe that is handed its file later, the one with a concatf argument, reports
        // back; the inputs' probes go straight to the real tool. The exit code is put aside first,
        // as touch would otherwise replace it with its own.
        const QString ffprobe = writeScript(
            work.path(), QStringLiteral("ffprobe"),
            QStringLiteral("for a; do last=\"$a\"; done\n"
                           "case \"$last\" in concatf:*) ;; *) exec /usr/bin/ffprobe \"$@\";; esac\n"
                           "/usr/bin/ffprobe \"$@\"; code=$?; touch '%1'; exit $code")
                .arg(read));
        const QString write =
            QStringLiteral("/usr/bin/ffmpeg -nostdin -y -loglevel error -i '%1' -i '%2' ").arg(video, audio);
        // The new version is made under another name and then poured into the old file with cat,
        // so that the same file is opened and written once more instead of being replaced by a
        // rename. The .next name tells ffmpeg no format, hence the explicit -f mp4, and the helper
        // file is removed so that it does not stay beside the output.
        const QString rewrite = then.isEmpty()
                                    ? QString()
                                    : write + then +
                                          QStringLiteral(" -f mp4 \"$last.next\" && cat \"$last.next\" > "
                                                         "\"$last\" && rm \"$last.next\"\n");
        // ffmpeg ends only once the probe has read its output, so the probe
        // cannot have been handed the file at ffmpeg's exit.
        const QString ffmpeg = writeScript(
            work.path(), QStringLiteral("ffmpeg"),
            QStringLiteral("for a; do last=\"$a\"; done; rm -f '%1'\n").arg(read) + write + first +
                QStringLiteral(" \"$last\" || exit 1\n"
                               "i=0; while [ ! -e '%1' ]; do i=$((i+1)); [ $i -gt 600 ] && exit 3; "
                               "sleep 0.05; done\n")
                    .arg(read) +
                rewrite);
        // Should the probe never read the output, ffmpeg's script gives up after 600 waits of 0.05
        // s, about 30 s, and leaves with code 3. The test then fails instead of hanging.
        const QString output =
            waitTask(MediaOutputWorld().service(ffmpeg, ffprobe)->process({video, audio}, mp4Request()));
        QCOMPARE(codecs(probed(output)), (QStringList{QStringLiteral("h264"), QStringLiteral("aac")}));
    }

    // The check of a copy takes ffprobe's answer once its document is whole,
    // whatever the exit after it says. A cut document, or one without
    // streams and format (as ffprobe prints when it fails), waits for the
    // exit, whose failure has the output probed as usual.
    void aCopysCheckTakesAWholeDocument_data() {
        // The script adds a failing exit to every row, so the rows differ only in what was printed
        // before it. `probedAgain` says whether the output's own path must turn up as the argument
        // of a later probe.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("probedAgain");
        QTest::newRow("whole, then a failed exit") << QStringLiteral("/usr/bin/ffprobe \"$@\"") << false;
        QTest::newRow("cut") << QStringLiteral("/usr/bin/ffprobe \"$@\" | head -c 300") << true;
        QTest::newRow("without streams and format") << QStringLiteral("printf '{\\n\\n}\\n'") << true;
    }

    void aCopysCheckTakesAWholeDocument() {
        QFETCH(QString, answer);
        QFETCH(bool, probedAgain);
        QTemporaryDir work;
        const QString video = h264Video(work.path());
        const QString audio = aacAudio(work.path());
        const QString calls = QDir(work.path()).filePath(QStringLiteral("calls"));
        // The whole last argument is noted here and not just the file's name, because input and
        // output can both be called video.mp4 and only the folder tells them apart. Probes of
        // plain paths run the real ffprobe, so the row's answer reaches only the probe started
        // with the copy.
        const QString ffprobe = writeScript(
            work.path(), QStringLiteral("ffprobe"),
            QStringLiteral("for a; do last=\"$a\"; done; echo \"$last\" >> '%1'\n"
                           "case \"$last\" in concatf:*) ;; *) exec /usr/bin/ffprobe \"$@\";; esac\n")
                    .arg(calls) +
                answer + QStringLiteral("; exit 1"));
        const QString output = waitTask(MediaOutputWorld()
                                            .service(QStringLiteral("/usr/bin/ffmpeg"), ffprobe)
                                            ->process({video, audio}, mp4Request()));
        QCOMPARE(codecs(probed(output)), (QStringList{QStringLiteral("h264"), QStringLiteral("aac")}));
        const QStringList noted =
            QString::fromUtf8(readFile(calls)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A probe started with the copy is noted with its concatf argument, so the bare path can
        // only come from a second probe of the finished file.
        QCOMPARE(noted.contains(output), probedAgain);
    }

    // The probes of the inputs, which run beside a copy started early, yield
    // the processor to it; the probe of its output, read once the copy has
    // ended, and a probe outside a copy keep the usual priority. (Matroska's
    // headers do not tell the check's facts, so its inputs are probed.)
    void probesBesideAnEarlyCopyYieldToIt() {
        // Each probe notes its own niceness before it becomes the real ffprobe. The value is field
        // 19 of /proc/<pid>/stat, and splitting at spaces finds it as long as the process name in
        // field 2 holds no space.
        QTemporaryDir work;
        const QString video = QDir(work.path()).filePath(QStringLiteral("video.webm"));
        const QString audio = QDir(work.path()).filePath(QStringLiteral("audio.webm"));
        QVERIFY(QFile::copy(m_video, video) && QFile::copy(m_audio, audio));
        MediaOutputProcessRequest request = mp4Request();
        request.container = QStringLiteral("mkv");
        const QString niceness = QDir(work.path()).filePath(QStringLiteral("niceness"));
        const QString ffprobe = writeScript(
            work.path(), QStringLiteral("ffprobe"),
            QStringLiteral("for a; do last=\"$a\"; done\n"
                           "case \"$last\" in concatf:*) name=output;; *) name=\"${last##*/}\";; esac\n"
                           "echo \"$name at $(cut -d' ' -f19 /proc/$$/stat)\" >> '%1'\n"
                           "exec /usr/bin/ffprobe \"$@\"")
                .arg(niceness));
        const QString output = waitTask(MediaOutputWorld()
                                            .service(QStringLiteral("/usr/bin/ffmpeg"), ffprobe)
                                            ->process({video, audio}, request));
        // A probe with no copy beside it, on a service of its own. It is handed the file by path,
        // so it is noted as video.mkv and can be told from the check's probe, noted as output.
        waitTask(MediaOutputWorld().service(QStringLiteral("/usr/bin/ffmpeg"), ffprobe)->probe(output));
        const QString usual = QString::number(::getpriority(PRIO_PROCESS, 0));
        // Yielding means a niceness of at least 10. Started at 0, the probes are expected at 10;
        // started at 15, they stay at 15, because lowering the value would raise their priority.
        const QString yielding = QString::number(std::max(::getpriority(PRIO_PROCESS, 0), 10));
        QStringList noted =
            QString::fromUtf8(readFile(niceness)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        noted.sort();
        QStringList expected{QStringLiteral("audio.webm at ") + yielding,
                             QStringLiteral("video.webm at ") + yielding,
                             QStringLiteral("output at ") + usual, QStringLiteral("video.mkv at ") + usual};
        // The probes finish in no fixed order, so both lists are sorted before they are compared.
        expected.sort();
        QCOMPARE(noted, expected);
    }

    // MP4 headers that tell all a copy's check reads stand for the inputs'
    // probes: only the output is probed, and ffmpeg runs exactly as it does
    // for the same inputs probed before (their probes kept, as the download
    // hands them over). Headers that leave the start untold have the
    // inputs probed as before.
    void aCopyOnHeadersThatTellItsCheckProbesOnlyItsOutput_data() {
        // `probes` is the sorted list of names that ffprobe may be asked about. In the first row
        // that is the output alone; in the second the late start of the audio sends both inputs to
        // ffprobe as well.
        QTest::addColumn<bool>("delayed");
        QTest::addColumn<QStringList>("probes");
        QTest::newRow("told") << false << QStringList{QStringLiteral("(pending)")};
        QTest::newRow("a delayed track")
            << true
            << QStringList{QStringLiteral("(pending)"), QStringLiteral("audio.m4a"),
                           QStringLiteral("video.mp4")};
    }

    void aCopyOnHeadersThatTellItsCheckProbesOnlyItsOutput() {
        QFETCH(bool, delayed);
        QFETCH(QStringList, probes);
        QTemporaryDir work;
        const QString video = h264Video(work.path());
        // The delayed row first makes its audio under another name, so that the file finally
        // passed in is audio.m4a in both rows and the expected names hold.
        QString audio =
            aacAudio(work.path(), delayed ? QStringLiteral("prompt.m4a") : QStringLiteral("audio.m4a"));
        if (delayed) {
            const QString late = QDir(work.path()).filePath(QStringLiteral("audio.m4a"));
            // Copies the audio with its timestamps moved half a second later, without encoding it
            // again. The track then no longer starts with the file, which is the case the headers
            // leave open.
            runTool(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-itsoffset"), QStringLiteral("0.5"), QStringLiteral("-i"), audio,
                     QStringLiteral("-c"), QStringLiteral("copy"), late});
            audio = late;
        }
        const QString calls = QDir(work.path()).filePath(QStringLiteral("calls"));
        const QString runs = QDir(work.path()).filePath(QStringLiteral("runs"));
        const QString ffmpeg = notingFfmpeg(work.path(), runs);
        const QString ffprobe = notingFfprobe(work.path(), calls);
        const QString output =
            waitTask(MediaOutputWorld().service(ffmpeg, ffprobe)->process({video, audio}, mp4Request()));
        QCOMPARE(notedProbes(calls), probes);
        QCOMPARE(codecs(probed(output)), (QStringList{QStringLiteral("h264"), QStringLiteral("aac")}));

        const MediaOutputWorld world;
        MediaOutputEnvironment environment = world.environment();
        environment.probes = std::make_shared<MediaProbeCache>();
        // The second run gets its facts from probes made beforehand and kept in the cache. It uses
        // the same noting ffmpeg, so its arguments land behind those of the first run, but the
        // real ffprobe, as its probes are not counted.
        const auto service =
            MediaOutputService::create(ffmpeg, QStringLiteral("/usr/bin/ffprobe"), environment);
        waitTask(service->probe(video));
        waitTask(service->probe(audio));
        const QString again = waitTask(service->process({video, audio}, mp4Request()));
        QList<QStringList> made = notedRuns(runs);
        QCOMPARE(made.size(), 2);
        // The last argument is the output path, which lies in a different folder for each run. It
        // is checked and taken off, so that what is left can be compared word for word.
        QCOMPARE(made[0].takeLast(), output);
        QCOMPARE(made[1].takeLast(), again);
        QCOMPARE(made[0], made[1]);
    }

    // A copy that fails stops the probe that waited for its output.
    void aFailedCopyLeavesNoProbeWaiting() {
        // The ffmpeg here exits at once without writing, so the file that the third probe waits
        // for never comes. Left alone, that probe would outlive the run.
        QTemporaryDir work;
        const QString video = QDir(work.path()).filePath(QStringLiteral("video.webm"));
        const QString audio = QDir(work.path()).filePath(QStringLiteral("audio.webm"));
        QVERIFY(QFile::copy(m_video, video) && QFile::copy(m_audio, audio));
        const QString pids = QDir(work.path()).filePath(QStringLiteral("pids"));
        // The note of the process id is made before exec, so it is the id of the real ffprobe too.
        const QString ffprobe =
            notingFfprobe(work.path(), QDir(work.path()).filePath(QStringLiteral("calls")),
                          QStringLiteral("echo $$ >> '%1'\n").arg(pids));
        const QString ffmpeg = writeScript(work.path(), QStringLiteral("ffmpeg"), QStringLiteral("exit 1"));
        const auto service = MediaOutputWorld().service(ffmpeg, ffprobe);
        QVERIFY(failureOf(service->process({video, audio}, mp4Request())));
        const QList<QByteArray> started = readFile(pids).trimmed().split('\n');
        // One probe for each input and one for the output. The count matters: with only two the
        // loop below would prove nothing about the waiting one.
        QCOMPARE(started.size(), 3);
        // Signal 0 delivers nothing and only asks whether the process exists. An ended process
        // goes on existing until its parent has collected it, so the answer is polled for a while
        // instead of asked once.
        for (const QByteArray& pid : started)
            QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(pid.toInt()), 0) != 0, 10'000);
        QVERIFY(scratchFolders(work.path()).isEmpty());
    }

    // A copy started on what the headers say is the run ffmpeg would get
    // from the probes: one ffmpeg run, with the probed plan's arguments.
    void aCopyStartedOnTheHeadersRunsWithTheProbedArguments_data() {
        // `withMetadata` says which of the plan's two argument lists the single run must match.
        // The MP4 row needs the one with metadata, the WebM row the plain one.
        QTest::addColumn<QString>("videoName");
        QTest::addColumn<QString>("audioName");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("withMetadata");
        QTest::newRow("webm into mkv")
            << QStringLiteral("video.webm") << QStringLiteral("audio.webm") << QStringLiteral("mkv")
            << QStringList{QStringLiteral("vp9"), QStringLiteral("opus")} << false;
        // Every MP4 track tells its language, if only "und".
        QTest::newRow("mp4 and m4a into mp4")
            << QStringLiteral("video.mp4") << QStringLiteral("audio.m4a") << QStringLiteral("mp4")
            << QStringList{QStringLiteral("h264"), QStringLiteral("aac")} << true;
    }

    void aCopyStartedOnTheHeadersRunsWithTheProbedArguments() {
        QFETCH(QString, videoName);
        QFETCH(QString, audioName);
        QFETCH(QString, container);
        QFETCH(QStringList, expected);
        QFETCH(bool, withMetadata);
        QTemporaryDir work;
        const QString video = QDir(work.path()).filePath(videoName);
        const QString audio = QDir(work.path()).filePath(audioName);
        // The WebM row uses copies of the shared clips. The other row needs H.264 and AAC in
        // separate files, which the shared combined clip does not offer, so they are made on the
        // spot.
        if (container == QStringLiteral("mkv")) {
            QVERIFY(QFile::copy(m_video, video) && QFile::copy(m_audio, audio));
        } else {
            h264Video(work.path(), videoName);
            aacAudio(work.path(), audioName);
        }
        // Both headers are read, so the copy starts before the probes answer.
        QVERIFY(readMediaHeader(video) && readMediaHeader(audio));
        const QString runs = QDir(work.path()).filePath(QStringLiteral("runs"));
        const auto service =
            MediaOutputWorld().service(notingFfmpeg(work.path(), runs), QStringLiteral("/usr/bin/ffprobe"));
        MediaOutputProcessRequest request = mp4Request();
        request.container = container;
        std::optional<MediaOutputPlan> plan;
        // The plan is copied out because its arguments can only be built afterwards, once the
        // output path is known.
        request.onPlan = [&plan](const MediaOutputPlan& p) { plan = p; };
        const QString output = waitTask(service->process({video, audio}, request));
        QVERIFY(plan);
        // Comparing the whole list checks two things at once: the arguments are the plan's, and
        // there was no second run.
        QCOMPARE(notedRuns(runs),
                 (QList<QStringList>{withMetadata ? plan->argumentsWithMetadata(output)
                                                  : plan->arguments(output, std::nullopt, false)}));
        QCOMPARE(codecs(probed(output)), expected);
    }

    // When the probes tell more than the headers did, the early copy gives
    // way: the output is the probed plan's, and nothing else is left.
    void aCopyTheProbesDisagreeWithIsMadeAgain() {
        // The headers and the probes are made to contradict each other, which decides between two
        // outputs: one from the early copy, one from the plan made of the probes. The forced flag
        // in the result tells which one was delivered.
        QTemporaryDir work;
        const QString video = QDir(work.path()).filePath(QStringLiteral("video.webm"));
        const QString audio = QDir(work.path()).filePath(QStringLiteral("audio.webm"));
        QVERIFY(QFile::copy(m_video, video) && QFile::copy(m_audio, audio));
        // The probes of the inputs say every stream is forced.
        const QString ffprobe =
            writeScript(work.path(), QStringLiteral("ffprobe"),
                        QStringLiteral("last=\"\"; for a; do last=\"$a\"; done\n"
                                       "case \"$last\" in concatf:*) exec /usr/bin/ffprobe \"$@\";; esac\n"
                                       "/usr/bin/ffprobe \"$@\" | sed 's/\"forced\": 0/\"forced\": 1/'"));
        const QString runs = QDir(work.path()).filePath(QStringLiteral("runs"));
        const auto service = MediaOutputWorld().service(notingFfmpeg(work.path(), runs), ffprobe);
        MediaOutputProcessRequest request = mp4Request();
        request.container = QStringLiteral("mkv");
        const QString output = waitTask(service->process({video, audio}, request));
        // The early copy and the one that replaces it. A single run would mean that the
        // disagreement went unnoticed.
        QCOMPARE(notedRuns(runs).size(), 2);
        const Json streams = probed(output)["streams"];
        QCOMPARE(int(streams.size()), 2);
        // The source clips do not have this flag set; it can get into the file only through the
        // arguments of the probed plan.
        for (const Json& stream : streams)
            QCOMPARE(stream["disposition"]["forced"].get<int>(), 1);
        QCOMPARE(QDir(QFileInfo(output).absolutePath()).entryList(QDir::Files),
                 QStringList{QFileInfo(output).fileName()});
        // The folder of the early copy must not remain beside the delivered one, whether it was
        // removed or used again.
        QCOMPARE(scratchFolders(work.path()).size(), 1);
    }

    // Titles, languages and the inputs' tags are copied with the streams in
    // one run, to a file that tells what the packaging and embedding runs
    // made of the same sources.
    void metadataAloneIsCopiedInOneRun_data() {
        // `video` and `audio` are ffmpeg arguments for making the two inputs, added to those for
        // the test picture and sound. The last two columns are spot checks on the result: the
        // first stream's language and the second stream's title, where an empty text means that
        // there is none.
        QTest::addColumn<QString>("container");
        QTest::addColumn<QStringList>("video");
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<QString>("videoLanguage");
        QTest::addColumn<QString>("audioTitle");
        const QStringList h264{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                               QStringLiteral("ultrafast")};
        const QStringList aac{QStringLiteral("-c:a"), QStringLiteral("aac")};
        QTest::newRow("mp4 and m4a of undetermined language")
            << QStringLiteral("mp4") << h264 << aac << QStringLiteral("und") << QString();
        // Arguments with :s:v:0 or :s:a:0 tag the first video or audio stream, plain -metadata the
        // file. The album tag is only in the second input, so the comparison also covers what
        // becomes of tags that the first one lacks.
        QTest::newRow("mp4 and m4a with languages and tags")
            << QStringLiteral("mp4")
            << h264 + QStringList{QStringLiteral("-metadata:s:v:0"), QStringLiteral("language=fra"),
                                  QStringLiteral("-metadata"),       QStringLiteral("title=Film"),
                                  QStringLiteral("-metadata"),       QStringLiteral("comment=Kept")}
            << aac + QStringList{QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=eng"),
                                 QStringLiteral("-metadata"), QStringLiteral("album=Other")}
            << QStringLiteral("fra") << QString();
        QTest::newRow("mkv with titles and languages")
            << QStringLiteral("mkv") << QStringList{QStringLiteral("-c:v"),
                                                    QStringLiteral("mpeg4"),
                                                    QStringLiteral("-metadata:s:v:0"),
                                                    QStringLiteral("language=fra"),
                                                    QStringLiteral("-metadata:s:v:0"),
                                                    QStringLiteral("title=Main")}
            << QStringList{QStringLiteral("-c:a"), QStringLiteral("libopus"),
                           QStringLiteral("-metadata:s:a:0"), QStringLiteral("title=Stereo")}
            << QStringLiteral("fra") << QStringLiteral("Stereo");
    }

    // Compares the service's single run with a reference made here in two runs, packaging and then
    // embedding, from the same plan. Agreement shows that the shortcut loses nothing.
    void metadataAloneIsCopiedInOneRun() {
        QFETCH(QString, container);
        QFETCH(QStringList, video);
        QFETCH(QStringList, audio);
        QFETCH(QString, videoLanguage);
        QFETCH(QString, audioTitle);
        QTemporaryDir work;
        const bool mp4 = container == QStringLiteral("mp4");
        const QString videoPath =
            makeClip(work.path(), mp4 ? QStringLiteral("video.mp4") : QStringLiteral("video.mkv"),
                     testVideo() + video);
        const QString audioPath =
            makeClip(work.path(), mp4 ? QStringLiteral("audio.m4a") : QStringLiteral("audio.mka"),
                     testAudio() + audio);
        const QString runs = QDir(work.path()).filePath(QStringLiteral("runs"));
        MediaOutputProcessRequest request = mp4Request();
        request.container = container;
        std::optional<MediaOutputPlan> plan;
        request.onPlan = [&plan](const MediaOutputPlan& p) { plan = p; };
        // One run means one verified output, unlike the two that embedding in a second run brings.
        int verified = 0;
        request.onVerifiedOutput = [&verified](QString, MediaOutputPlan) -> QCoro::Task<> {
            ++verified;
            co_return;
        };
        const MediaOutputWorld world;
        const QString output = waitTask(
            world.service(notingFfmpeg(work.path(), runs))->process({videoPath, audioPath}, request));
        // The shortcut applies to plans whose optional content is metadata alone. If the row
        // brought about any other plan, the rest of the test would compare the wrong things.
        QVERIFY(plan && plan->hasOnlyMetadataOptionalContent());
        QCOMPARE(notedRuns(runs), (QList<QStringList>{plan->argumentsWithMetadata(output)}));
        QCOMPARE(verified, 1);
        QVERIFY(world.warnings->isEmpty());

        // The two runs over the same sources.
        QTemporaryDir reference;
        const QString packaged = QDir(reference.path()).filePath(QStringLiteral("packaged.") + container);
        // The reference runs use the real ffmpeg and a folder of their own, so they add neither
        // lines to the notes nor files beside the output.
        runTool(QStringLiteral("/usr/bin/ffmpeg"), plan->arguments(packaged, std::nullopt, false));
        // The embedding arguments are built from a probe of the packaged file, so packaging has to
        // be finished and probed before the next run can be put together.
        const MediaOutputSource packagedProbe = waitTask(world.service()->probe(packaged));
        const QString embedded = QDir(reference.path()).filePath(QStringLiteral("embedded.") + container);
        runTool(QStringLiteral("/usr/bin/ffmpeg"),
                plan->embeddingArguments(packagedProbe, embedded, std::nullopt));

        const Json delivered = metadataOf(output);
        // The descriptions are compared as text so that a mismatch prints both of them.
        QCOMPARE(QString::fromStdString(delivered.dump()),
                 QString::fromStdString(metadataOf(embedded).dump()));
        // The streams are the packaging run's: a second Matroska remux may shift their start.
        QCOMPARE(QString::fromStdString(timingOf(output).dump()),
                 QString::fromStdString(timingOf(packaged).dump()));
        // For MP4 the shortcut can be held to more than an equal description: the files must agree
        // byte for byte.
        if (mp4)
            QCOMPARE(readFile(output), readFile(embedded));
        QCOMPARE(streamTag(delivered, 0, "language"), videoLanguage);
        QCOMPARE(streamTag(delivered, 1, "title"), audioTitle);
    }

    // Metadata whose run fails, or whose output does not verify, is dropped:
    // the copy runs again without it and the file is delivered.
    void metadataThatFailsItsRunIsDropped_data() {
        // `failure` is shell code that is run in place of the metadata copy. The second row's code
        // succeeds as a command but writes a lone test picture without sound, so it is the check
        // of the output, not the exit code, that turns it down.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("warning");
        QTest::newRow("the run fails")
            << QStringLiteral("echo 'muxer gave up' >&2; exit 1")
            << QStringLiteral("Optional embeds dropped: Media packaging failed (exit 1): muxer gave up");
        QTest::newRow("the output does not verify")
            << QStringLiteral("for a; do last=\"$a\"; done; exec /usr/bin/ffmpeg -nostdin -y -loglevel error "
                              "-f lavfi -i testsrc2=size=64x64:duration=1 -f mp4 \"$last\"")
            << QStringLiteral(
                   "Optional embeds dropped: the packaged output did not verify: Output lost or added "
                   "streams");
    }

    void metadataThatFailsItsRunIsDropped() {
        QFETCH(QString, failure);
        QFETCH(QString, warning);
        QTemporaryDir work;
        // The language and the title are in the input itself; the request asks for no tags. The
        // language serves as the mark by which the script knows a run with metadata.
        const QString video = makeClip(
            work.path(), QStringLiteral("video.mp4"),
            testVideo() + QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                      QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                                      QStringLiteral("-metadata:s:v:0"), QStringLiteral("language=fra"),
                                      QStringLiteral("-metadata"), QStringLiteral("title=Film")});
        const QString audio =
            makeClip(work.path(), QStringLiteral("audio.m4a"),
                     testAudio() + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac")});
        const QString runs = QDir(work.path()).filePath(QStringLiteral("runs"));
        // Only a run that was given language=fra as an argument fails. The repeat without metadata
        // does not have it and goes on to the real ffmpeg, so the test ends with a file.
        const QString ffmpeg = notingFfmpeg(
            work.path(), runs,
            QStringLiteral("for a; do if [ \"$a\" = language=fra ]; then %1; fi; done\n").arg(failure));
        MediaOutputProcessRequest request = mp4Request();
        std::optional<MediaOutputPlan> plan;
        request.onPlan = [&plan](const MediaOutputPlan& p) { plan = p; };
        const MediaOutputWorld world;
        const QString output = waitTask(world.service(ffmpeg)->process({video, audio}, request));
        QVERIFY(plan);
        // Both runs write to the same path: first the copy with metadata, then the plain one in
        // its place.
        QCOMPARE(notedRuns(runs), (QList<QStringList>{plan->argumentsWithMetadata(output),
                                                      plan->arguments(output, std::nullopt, false)}));
        QCOMPARE(*world.warnings, QStringList{warning});
        const Json delivered = metadataOf(output);
        QCOMPARE(codecs(delivered), (QStringList{QStringLiteral("h264"), QStringLiteral("aac")}));
        // MP4 still states a language for each track, so dropping fra leaves "und" and not an
        // absent tag.
        QCOMPARE(streamTag(delivered, 0, "language"), QStringLiteral("und"));
        QVERIFY(!delivered["tags"].contains("title"));
        // Whatever the first run wrote must have been replaced or removed, leaving the output as
        // the only file in its folder.
        QCOMPARE(QDir(QFileInfo(output).absolutePath()).entryList(QDir::Files),
                 QStringList{QFileInfo(output).fileName()});
    }

    // The check of a copy's output refuses what the copy lost, cut or
    // shifted, into MP4 (whose check reads only the index) as into Matroska.
    void aCopysCheckRefusesWhatTheCopyChanged_data() {
        // `written` holds the arguments of the ffmpeg run that really takes place, with {v} and
        // {a} for the two inputs. In each row ffmpeg succeeds, so the refusal has to come from the
        // check of its output.
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("refusal");
        for (const QString& container : {QStringLiteral("mp4"), QStringLiteral("mkv")}) {
            QTest::addRow("%s: the audio lost", qPrintable(container))
                << container << QStringLiteral("-i {v} -i {a} -map 0:v -c copy")
                << QStringLiteral("Output lost or added streams");
            // -itsoffset applies to the input named after it, so only the audio moves, by 3 s. It
            // then ends later than the picture and makes the file longer than its sources.
            QTest::addRow("%s: the audio delayed", qPrintable(container))
                << container << QStringLiteral("-i {v} -itsoffset 3 -i {a} -map 0:v -map 1:a -c copy")
                << QStringLiteral("Output duration changed or is unknown");
            // The picture is encoded anew with another codec and size. The number of streams and
            // the length stay right, so the check has to look at the stream itself.
            QTest::addRow("%s: the picture resized", qPrintable(container))
                << container
                << QStringLiteral("-i {v} -i {a} -map 0:v -map 1:a -c:a copy -c:v mpeg4 -s 160x120")
                << QStringLiteral("Output stream 0 is missing, changed or ambiguous");
        }
        // An MP4 index counts every stream's samples: the frames a cut loses
        // are found before its length.
        QTest::newRow("mp4: cut short")
            << QStringLiteral("mp4") << QStringLiteral("-i {v} -i {a} -map 0:v -map 1:a -c copy -t 3")
            << QStringLiteral("Output video lost frames");
        QTest::newRow("mkv: cut short")
            << QStringLiteral("mkv") << QStringLiteral("-i {v} -i {a} -map 0:v -map 1:a -c copy -t 1")
            << QStringLiteral("Output duration changed or is unknown");
    }

    void aCopysCheckRefusesWhatTheCopyChanged() {
        QFETCH(QString, container);
        QFETCH(QString, written);
        QFETCH(QString, refusal);
        QTemporaryDir work;
        const bool mp4 = container == QStringLiteral("mp4");
        // The clips have to last longer than 3 s, or the -t 3 of the MP4 row would cut nothing
        // off.
        const QString video = h264Video(work.path(), mp4 ? QStringLiteral("video.mp4") : QStringLiteral("video.mkv"), 4);
        const QString audio = aacAudio(work.path(), mp4 ? QStringLiteral("audio.m4a") : QStringLiteral("audio.mka"), 4);
        // The paths go into a shell command, so they are put in single quotes and must not contain
        // one themselves.
        written.replace(QStringLiteral("{v}"), QLatin1Char('\'') + video + QLatin1Char('\''));
        written.replace(QStringLiteral("{a}"), QLatin1Char('\'') + audio + QLatin1Char('\''));
        // Every run writes its output from the sources, as the row says.
        const QString ffmpeg =
            writeScript(work.path(), QStringLiteral("ffmpeg"),
                        QStringLiteral("for a; do last=\"$a\"; done\n"
                                       "exec /usr/bin/ffmpeg -nostdin -y -loglevel error %1 \"$last\"")
                            .arg(written));
        MediaOutputProcessRequest request = mp4Request();
        request.container = container;
        // A repeated run gives the same wrong output again, so trying once more cannot hide the
        // fault and the refusal has to reach the caller.
        QCOMPARE(messageOf<StateError>(
                     failureOf(MediaOutputWorld().service(ffmpeg)->process({video, audio}, request))),
                 refusal);
        QVERIFY(scratchFolders(work.path()).isEmpty());
    }

    // What the check of a copy into MP4 read is not taken for the file's
    // probe: a later probe of the output tells what decoding tells.
    void aCopysCheckIsNotKeptAsTheOutputsProbe() {
        // The probe cache is shared on purpose here. If the check had stored its shorter answer
        // there, the later probe would get it back from the cache, without the facts that need
        // decoding.
        QTemporaryDir work;
        const QString video = h264Video(work.path());
        const QString audio = aacAudio(work.path());
        const MediaOutputWorld world;
        MediaOutputEnvironment environment = world.environment();
        environment.probes = std::make_shared<MediaProbeCache>();
        // Process and probe each get a new instance, so the cache is the only way for one to learn
        // from the other.
        const auto create = [&environment] {
            return MediaOutputService::create(QStringLiteral("/usr/bin/ffmpeg"),
                                              QStringLiteral("/usr/bin/ffprobe"), environment);
        };
        const QString output = waitTask(create()->process({video, audio}, mp4Request()));
        const MediaOutputSource probed = waitTask(create()->probe(output));
        // Pixel format and profile are used as witnesses because reading the index alone does not
        // tell them. value(0) gives an empty entry if there are no streams, so the comparison
        // fails instead of reading past the end.
        QCOMPARE(probed.streams.value(0).pixelFormat, std::optional<QString>(QStringLiteral("yuv420p")));
        QVERIFY(probed.streams.value(0).profile);
    }

    // Without the selection this clip would be delivered as it is, so the refusal comes from the
    // selection alone. A chosen track that the file does not offer must stop the run; picking
    // another track instead would deliver something the user did not choose.
    void frozenSelectionMustStillMatch() {
        QTemporaryDir work;
        const QString clip = QDir(work.path()).filePath(QStringLiteral("clip.mp4"));
        QVERIFY(QFile::copy(m_h264, clip));
        MediaOutputProcessRequest request = mp4Request();
        request.selectedTracks =
            SelectedTracks{{clip,
                            {MediaSelectedTrack{QStringLiteral("clip.mp4"), 5, MediaTrackType::video,
                                                QStringLiteral("v"), std::nullopt}}}};
        QCOMPARE(messageOf<StateError>(failureOf(MediaOutputWorld().service()->process({clip}, request))),
                 QStringLiteral("Frozen selected streams are missing or changed"));
    }

private:
    // Holds the shared clips and deletes them together with the test object. The three paths below
    // point into it and stay empty until initTestCase() has run; the files must not be changed,
    // since later tests read them too.
    QTemporaryDir m_clips;
    QString m_video;
    QString m_audio;
    QString m_h264;
};

// The class with Q_OBJECT is defined in a .cpp file, so the code that moc generates for it has to
// be included below, after the definition.
KORVEL_TEST_CLASS(TestMediaOutputService);
#include "tst_media_output_service.moc"
