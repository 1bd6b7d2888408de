/*
 * Checks the verdicts on downloaded files at three levels: canned probe answers, files of
 * hand-picked bytes, and real ffmpeg clips that are whole, cut short or served over local HTTP.
 * The helpers write or generate the file and build a service with either its own probe or a
 * replacement; the tests then wait for the verdict and compare it with a named one. A recurring
 * rule is that a probe which cannot answer does not condemn a file, whereas proof of damage does.
 * Each test that needs files has its own temporary folder, so names can repeat between tests.
 */
#include "../../run_port_fakes.h"
#include "core/utils/process/process_errors.h"
#include "features/media_output/domain/playable_length.h"
#include "support/cut_media.h"
#include "support/missing_port.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;
namespace V = FileIntegrityVerdicts;

// Both types appear as columns in the data tables, which store their cells as QVariant.
Q_DECLARE_METATYPE(FileIntegrityResult)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Fails the test at the first look for ffmpeg.
class UnaskedFfmpegLocation final : public FfmpegLocation {
public:
    std::optional<QString> ffmpegPath() const override {
        // Aborting keeps a lookup from passing for the ordinary answer that ffmpeg is absent. The
        // return merely completes the signature.
        qFatal("no tool may be looked for");
        return std::nullopt;
    }
};

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    // Opening for writing truncates, so reusing a name replaces the file. The QFile closes as it
    // leaves scope, so the data is flushed before a caller hands the path on. Empty input is fine:
    // zero bytes written equals a size of zero.
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Generates a clip with ffmpeg's test sources.
QString makeClip(const QTemporaryDir& dir, const QString& name, double seconds, bool audio, bool video = true)
{
    const QString path = dir.filePath(name);
    // The -y switch keeps ffmpeg from waiting for an answer when the file exists, and the error
    // log level leaves stderr with just the text worth printing on failure.
    QStringList args{"-hide_banner", "-loglevel", "error", "-y"};
    if (video)
        args << "-f" << "lavfi" << "-i" << QStringLiteral("testsrc=size=160x120:rate=25:duration=%1").arg(seconds);
    if (audio)
        args << "-f" << "lavfi" << "-i" << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds);
    // The test source produces RGB frames; asking for yuv420p gives the clip the common pixel
    // layout instead of one the encoder picks to match RGB. An audio-only clip has no frames to
    // convert.
    if (video)
        args << "-pix_fmt" << "yuv420p";
    args << path;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", args);
    // The wait also fails when the program could not be started, so the exit code is looked at
    // just for a process that ended within 60 seconds. Failure aborts the run, as the tests have
    // no use for a missing clip.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        qFatal("ffmpeg failed: %s", ffmpeg.readAllStandardError().constData());
    return path;
}

// Passes no replacement probe, so the checks run real tools. The optional proxy affects the probe
// of a remote source.
std::shared_ptr<FileIntegrityService> realService(std::optional<QString> proxy = {})
{
    return integrityChecks(QStringLiteral("/usr/bin/ffmpeg"), proxy);
}

// A service whose probe answers with the given exit code and output.
std::shared_ptr<FileIntegrityService> cannedService(int exitCode, QString output, QStringList* log = nullptr)
{
    // The exit code and output are copied into the probe, but the log is held as a raw pointer: a
    // list passed in must outlive the service, and null means the lines are dropped.
    return integrityChecks(
        QStringLiteral("/usr/bin/ffmpeg"), std::nullopt,
        [log](LogLevel, const QString& line) {
            if (log)
                *log << line;
        },
        [exitCode, output](QString, QStringList, std::chrono::milliseconds) -> QCoro::Task<FileIntegrityService::ProbeOutput> {
            co_return FileIntegrityService::ProbeOutput{exitCode, output};
        });
}

} // namespace

class FileIntegrityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // QtTest runs this first, and a skip here skips the whole class, including the cases that
        // use canned output.
        if (QStandardPaths::findExecutable("ffprobe").isEmpty())
            QSKIP("ffprobe is not installed");
    }

    void verdictsFromProbeOutput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("requireAudio");
        QTest::addColumn<FileIntegrityResult>("verdict");
        // The %1 takes the duration, so these rows differ in length or size while both streams
        // stay present.
        const QString av = R"({"streams":[{"codec_type":"video"},{"codec_type":"audio"}],"format":{"duration":"%1"}})";
        // A measured length decides by itself: 0.3 seconds is too short even at 60000 bytes.
        QTest::newRow("too short") << "a.mp4" << 60000 << 0 << av.arg("0.3") << true << V::tooShort();
        // With no numeric duration the size decides instead. The limit lies between this row's
        // 40000 bytes, which fail, and the next row's 60000, which pass.
        QTest::newRow("unmeasured small") << "a.mp4" << 40000 << 0 << av.arg("N/A") << true << V::tooSmall();
        QTest::newRow("unmeasured large") << "a.mp4" << 60000 << 0 << av.arg("N/A") << true << FileIntegrityResult::valid();
        QTest::newRow("video only, audio required")
            << "a.mp4" << 60000 << 0 << R"({"streams":[{"codec_type":"video"}],"format":{"duration":"3"}})" << true
            << V::noAudio();
        QTest::newRow("video only, audio optional")
            << "a.mp4" << 60000 << 0 << R"({"streams":[{"codec_type":"video"}],"format":{"duration":"3"}})" << false
            << FileIntegrityResult::valid();
        // Audio is optional here, yet the file fails: a .mkv needs a video stream whatever the
        // caller says about audio.
        QTest::newRow("no video") << "a.mkv" << 60000 << 0 << R"({"streams":[{"codec_type":"audio"}]})" << false
                                  << V::noVideo();
        // This error code is taken as proof of damage. The next two rows, another code and output
        // that is not JSON, give the weaker undetermined verdict.
        QTest::newRow("invalid data") << "a.mp4" << 60000 << 1 << R"({"error":{"code":-1094995529}})" << false
                                      << V::corrupt();
        QTest::newRow("other probe error") << "a.mp4" << 60000 << 1 << R"({"error":{"code":-2}})" << false
                                           << V::undetermined();
        QTest::newRow("probe error not json") << "a.mp4" << 60000 << 1 << "garbage" << false << V::undetermined();
        // A probe that succeeds but prints something unusable proves nothing, so the file passes
        // although audio is required. The two rows after it follow the same rule.
        QTest::newRow("truncated json") << "a.mp4" << 60000 << 0 << R"({"streams":[)" << true
                                        << FileIntegrityResult::valid();
        QTest::newRow("wrong types") << "a.mp4" << 60000 << 0 << R"({"streams":"video","format":[]})" << true
                                     << FileIntegrityResult::valid();
        QTest::newRow("empty output") << "a.mp4" << 60000 << 0 << " \n" << true << FileIntegrityResult::valid();
        // The probe finds an audio stream, but the file's first bytes are still checked against
        // its extension.
        QTest::newRow("m4a without ftyp") << "a.m4a" << 100 << 0 << R"({"streams":[{"codec_type":"audio"}]})" << false
                                          << V::badM4aHeader();
        // Same bytes as the row above, but the probe reports damage, and that verdict takes
        // precedence over the bad header.
        QTest::newRow("m4a corrupt wins") << "a.m4a" << 100 << 1 << R"({"error":{"code":-1094995529}})" << false
                                          << V::corrupt();
        QTest::newRow("mp3 bad header") << "a.mp3" << 100 << 0 << R"({"streams":[{"codec_type":"audio"}]})" << false
                                        << V::badAudioHeader(".mp3");
        // An extension that is not a media type passes despite a failing probe and just ten bytes.
        QTest::newRow("text file") << "a.txt" << 10 << 1 << "" << true << FileIntegrityResult::valid();
    }
    void verdictsFromProbeOutput()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(bool, requireAudio);
        QFETCH(FileIntegrityResult, verdict);
        QTemporaryDir dir;
        // Zeros with two bytes changed match none of the expected headers and give the log line
        // below a recognisable pattern, 00 00 01 ff. The smallest size in the table is 10, so
        // index 3 exists.
        QByteArray bytes(size, '\0');
        bytes[2] = 1;
        bytes[3] = char(0xff);
        const QString path = writeFile(dir, name, bytes);
        QStringList log;
        // The temporary service lives until the end of the full expression, so it is still there
        // while the wait runs.
        QCOMPARE(waitTask(cannedService(exitCode, output, &log)->verifyFile(path, requireAudio)), verdict);
        if (name == "a.mp3")
            QVERIFY(log.contains("[FileIntegrity] Audio magic bytes mismatch for .mp3: 00 00 01 ff 00 00 00 00"));
    }

    void missingAndEmptyComeFirst()
    {
        QTemporaryDir dir;
        // This location aborts the test when asked, which proves that existence and size are
        // checked before any tool is looked for.
        const auto service = std::make_shared<FileIntegrityService>(std::make_shared<UnaskedFfmpegLocation>(),
                                                                    std::make_shared<FixedRunSettings>());
        QCOMPARE(waitTask(service->verifyFile(dir.filePath("gone.mp4"), true)), V::missing());
        QCOMPARE(waitTask(service->verifyFile(writeFile(dir, "e.mp4", {}), true)), V::empty());
    }

    // The checks cannot be built without where ffmpeg is or the settings
    // their remote probe reads the proxy from.
    void aMissingPortFailsAtConstruction()
    {
        const auto ffmpeg = std::make_shared<FixedFfmpegLocation>();
        const auto settings = std::make_shared<FixedRunSettings>();
        // One port is null at a time and the other is real, so the message has to name the one
        // that is absent.
        QVERIFY(namesMissingPort(missingPortMessage([&] { FileIntegrityService(nullptr, settings); }),
                                 QStringLiteral("ffmpeg location")));
        QVERIFY(namesMissingPort(missingPortMessage([&] { FileIntegrityService(ffmpeg, nullptr); }),
                                 QStringLiteral("run settings")));
    }

    void withoutFfmpegOnlyHeadersAreChecked()
    {
        QTemporaryDir dir;
        const auto service = integrityChecks(std::nullopt);
        // Four bytes of junk pass as .mp4: without a probe nothing can contradict them, and the
        // header checks here concern audio extensions.
        QCOMPARE(waitTask(service->verifyFile(writeFile(dir, "v.mp4", "junk"), true)), FileIntegrityResult::valid());
        // The explicit length 4 keeps the closing zero byte, at which a plain C string would end.
        QCOMPARE(waitTask(service->verifyFile(writeFile(dir, "a.mp3", QByteArray("\xFF\xFB\x90\x00", 4)), true)),
                 FileIntegrityResult::valid());
        // The bytes are a valid Ogg signature, but the wrong one for .flac; the header must fit
        // the extension, not just be known.
        QCOMPARE(waitTask(service->verifyFile(writeFile(dir, "b.flac", "OggS...."), true)), V::badAudioHeader(".flac"));
        // An empty optional means unknown, which callers must keep apart from false, a source
        // known to have no audio.
        QCOMPARE(waitTask(service->probeRemoteAudioPresence("http://127.0.0.1:1/x.mp4")), std::optional<bool>());
    }

    void probeTimeoutFailsOpen()
    {
        QTemporaryDir dir;
        const auto service = integrityChecks(
            QStringLiteral("/usr/bin/ffmpeg"), std::nullopt, RuntimeLog(),
            [](QString, QStringList, std::chrono::milliseconds limit) -> QCoro::Task<FileIntegrityService::ProbeOutput> {
                throw ProcessTimeoutException(limit);
                // Never reached, but it makes the lambda a coroutine. Without it the exception
                // would leave the call itself instead of travelling through the returned task.
                co_return {};
            });
        // The timeout is absorbed: the local file passes, and the remote question below is
        // answered with unknown.
        QCOMPARE(waitTask(service->verifyFile(writeFile(dir, "v.mp4", "junk"), true)), FileIntegrityResult::valid());
        QCOMPARE(waitTask(service->probeRemoteAudioPresence("https://127.0.0.1:1/x.mp4")), std::optional<bool>());
    }

    void realClips()
    {
        QTemporaryDir dir;
        const auto service = realService();
        QCOMPARE(waitTask(service->verifyFile(makeClip(dir, "ok.mp4", 2, true), true)), FileIntegrityResult::valid());
        QCOMPARE(waitTask(service->verifyFile(makeClip(dir, "short.mp4", 0.2, true), true)), V::tooShort());
        QCOMPARE(waitTask(service->verifyFile(makeClip(dir, "mute.mp4", 2, false), true)), V::noAudio());
        // Unlike the .mkv in the table above, an .m4a holding just audio is complete.
        QCOMPARE(waitTask(service->verifyFile(makeClip(dir, "tone.m4a", 1, true, false), true)),
                 FileIntegrityResult::valid());
        QByteArray garbage(4096, '\x5a');
        QCOMPARE(waitTask(service->verifyFile(writeFile(dir, "bad.mp4", garbage), true)), V::corrupt());
    }

    // A file whose transfer was cut short keeps an index (MP4) or a header
    // (Matroska, WebM) that declares its whole length: its missing end fails
    // it as damaged, and the caller is told to remove it. A transport stream
    // declares what it holds; only the length the extractor gave shows its cut.
    void aCutFileIsDamaged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("kept");
        QTest::addColumn<std::optional<double>>("sourceSeconds");
        QTest::addColumn<bool>("damaged");
        for (const QString extension : {"mp4", "mkv", "webm", "ts"}) {
            const QString name = QStringLiteral("clip.") + extension;
            QTest::addRow("whole %s", qPrintable(extension)) << name << 1.0 << std::optional<double>() << false;
            QTest::addRow("whole %s, as long as its source", qPrintable(extension))
                << name << 1.0 << std::optional<double>(20.0) << false;
            // The expected result differs by container: a .ts cut this way goes unnoticed here,
            // whereas the next row supplies the 20 seconds of the source and exposes it.
            QTest::addRow("%s cut to 60 %%", qPrintable(extension))
                << name << 0.6 << std::optional<double>() << (extension != "ts");
            QTest::addRow("%s cut to 60 %%, source known", qPrintable(extension))
                << name << 0.6 << std::optional<double>(20.0) << true;
        }
        // The clip lasts 20 seconds. A source of 22 leaves 2 seconds missing and fails, while 20.4
        // leaves 0.4 and passes, so the tolerance lies between the two.
        QTest::newRow("whole mp4, its source said 22 s") << "clip.mp4" << 1.0 << std::optional<double>(22.0) << true;
        QTest::newRow("whole mp4, its source said 20.4 s") << "clip.mp4" << 1.0 << std::optional<double>(20.4)
                                                           << false;
    }
    void aCutFileIsDamaged()
    {
        QFETCH(QString, name);
        QFETCH(double, kept);
        QFETCH(std::optional<double>, sourceSeconds);
        QFETCH(bool, damaged);
        QTemporaryDir dir;
        const QString path = cutClip(dir.path(), name, 20, kept);
        QVERIFY(!path.isEmpty());
        const FileIntegrityResult verdict = waitTask(realService()->verifyFile(path, true, true, sourceSeconds));
        // Valid must be the opposite of damaged, and the reason is printed when it is not. The
        // fatal and discard flags must then both agree with damaged, so a whole file is never
        // marked for removal.
        QVERIFY2(verdict.isValid != damaged, qPrintable(verdict.reason.value_or(QString())));
        QCOMPARE(verdict.isFatal, damaged);
        QCOMPARE(verdict.discardOutput, damaged);
        // The reason is dereferenced just here, because a valid result need not carry one.
        if (damaged) {
            QVERIFY2(verdict.reason->startsWith("Downloaded media is damaged ("), qPrintable(*verdict.reason));
            QCOMPARE(verdict.errorCode, std::optional(DownloadErrorCode::ffmpegError));
        }
    }

    // The tail is read through the file's index: the probe of a complete
    // file seeks near its declared end, whatever the file's length.
    void theTailIsSoughtNotRead()
    {
        QStringList asked;
        const auto service = integrityChecks(
            QStringLiteral("/usr/bin/ffmpeg"), std::nullopt, RuntimeLog(),
            [&asked](QString, QStringList arguments, std::chrono::milliseconds) -> QCoro::Task<FileIntegrityService::ProbeOutput> {
                // Each call overwrites the list, so the check below sees the arguments of the
                // latest probe.
                asked = arguments;
                co_return FileIntegrityService::ProbeOutput{
                    0, R"({"streams":[{"codec_type":"video"}],"format":{"format_name":"matroska,webm","duration":"3600.5","start_time":"0"}})"};
            });
        QTemporaryDir dir;
        QCOMPARE(waitTask(service->verifyFile(writeFile(dir, "long.mkv", QByteArray(60000, 'x')), false)),
                 FileIntegrityResult::valid());
        // The canned duration is 3600.5 seconds and reading starts ten seconds earlier, at
        // 3590.500. The first interval takes a single packet from the beginning, so the hour
        // between is not read.
        QVERIFY2(asked.join(' ').contains("-read_intervals %+#1,3590.500%"), qPrintable(asked.join(' ')));
    }

    void sourceProbeDecidesAboutMissingAudio()
    {
        QTemporaryDir dir;
        const QString mute = makeClip(dir, "mute.mp4", 2, false);
        // The path is not needed, as the clip is fetched by name from the served folder.
        makeClip(dir, "loud.mp4", 2, true);
        test::LocalHttpServer server;
        // The folder is mounted before the server starts, so the first request already finds the
        // clips.
        server.server().set_mount_point("/", dir.path().toStdString());
        server.start();
        const auto service = realService();
        QCOMPARE(waitTask(service->probeRemoteAudioPresence(server.baseUrl() + "/loud.mp4")), std::optional<bool>(true));
        // The source is silent too, so the missing audio is genuine and the local failure is
        // lifted. When the source has audio, is absent or is not a web address, the verdict stays
        // at no audio.
        QCOMPARE(waitTask(service->verifyFileAgainstSource(mute, true, server.baseUrl() + "/mute.mp4")),
                 FileIntegrityResult::valid());
        QCOMPARE(waitTask(service->verifyFileAgainstSource(mute, true, server.baseUrl() + "/loud.mp4")), V::noAudio());
        QCOMPARE(waitTask(service->verifyFileAgainstSource(mute, true, server.baseUrl() + "/absent.mp4")), V::noAudio());
        QCOMPARE(waitTask(service->verifyFileAgainstSource(mute, true, "file:///etc/passwd")), V::noAudio());
        // Through the app's proxy: a proxy that refuses leaves the source unchecked.
        QCOMPARE(waitTask(realService("http://127.0.0.1:1")->probeRemoteAudioPresence(server.baseUrl() + "/mute.mp4")),
                 std::optional<bool>());
        // The source is silent and a direct probe would say so; getting unknown instead shows that
        // the request did not bypass the proxy.
        QCOMPARE(waitTask(realService("socks5://127.0.0.1:1")->probeRemoteAudioPresence(server.baseUrl() + "/mute.mp4")),
                 std::optional<bool>());
        server.stop();
    }
};

KORVEL_TEST_CLASS(FileIntegrityTest);
#include "tst_file_integrity.moc"
