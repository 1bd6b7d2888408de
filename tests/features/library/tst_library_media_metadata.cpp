/*
 * Checks how media files are probed and how the outcome is turned into LibraryMediaMetadata.
 * Probing builds a LibraryMediaMetadataService whose tool lookup and process runner are lambdas,
 * so a test can count runs, take the tool away or answer in its place. Two tests let ffmpeg create
 * a small file and read it back through the real tools, which therefore have to be installed. The
 * error cases put a made-up process result in run before they call read().
 */
#include "features/library/data/library_media_metadata.h"
#include "library_fixture.h"
#include "support/test_registry.h"

#include <QProcess>
#include <QStandardPaths>

using namespace korvel;
using namespace korvel::test;

namespace {

// ffmpeg writes the file; the answer is whether it did.
bool makeMedia(const QString& file, const QStringList& input)
{
    // findExecutable returns an empty string when there is no ffmpeg. The start then fails,
    // waitForFinished returns false and the exit code is not looked at. The limit of 60000 ms
    // keeps a stuck encoder from blocking the tests, and -y lets it overwrite without asking.
    QProcess ffmpeg;
    ffmpeg.start(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")),
                 QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + input + QStringList{file});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// Splits the path the way items hold it, folder and file name apart. The default id is the one the
// tests pass to addItem().
LibraryMediaItem itemFor(const QString& file, const QString& id = QStringLiteral("m1"))
{
    LibraryMediaItem item;
    item.id = id;
    item.path = QFileInfo(file).absolutePath();
    item.filename = QFileInfo(file).fileName();
    return item;
}

// The lambdas in service capture this, so an instance must stay where it was built and must not be
// copied or moved. They read ffmpeg and run at the time of the call, which lets a test change both
// after construction.
struct Probing {
    LibraryFixture f;
    int runs = 0;
    // The lookup always fills this optional, if only with an empty string; the case of no tool at
    // all needs reset().
    std::optional<QString> ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    LibraryMediaMetadataService::Run run;
    LibraryMediaMetadataService service{
        f.db, [this]() -> QCoro::Task<std::optional<QString>> { co_return ffmpeg; },
        [this](QString exe, QStringList args, std::chrono::milliseconds limit) -> QCoro::Task<ProcessResult> {
            ++runs;
            if (run) {
                auto answering = run(exe, args, limit);
                co_return co_await std::move(answering);
            }
            auto running = ProcessHelper::runDirectWithTimeout(exe, args, limit);
            co_return co_await std::move(running);
        }};

    void addItem(const QString& id)
    {
        f.exec(QStringLiteral("media_items"),
               QStringLiteral("INSERT INTO media_items (id, created_at, updated_at) VALUES (?1, 0, 0)"), {id});
    }
};

} // namespace

class LibraryMediaMetadataTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void containerLabels_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("label");
        // The probe reports one and the same format list for this whole family, so only the
        // extension can tell MP4, M4A and M4V apart. Without an extension the label is MP4.
        const QString mov = QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2");
        QTest::newRow("mp4") << mov << ".mp4" << "MP4";
        QTest::newRow("m4a") << mov << ".m4a" << "M4A";
        QTest::newRow("m4v") << mov << ".m4v" << "M4V";
        QTest::newRow("no extension") << mov << "" << "MP4";
        QTest::newRow("mkv") << "matroska,webm" << ".mkv" << "MKV";
        QTest::newRow("webm") << "matroska,webm" << ".webm" << "WebM";
        QTest::newRow("jpg") << "image2" << ".jpg" << "JPG";
        QTest::newRow("ts") << "mpegts" << ".ts" << "TS";
        // A blank format gives no label, even though the extension alone would suggest MP4.
        QTest::newRow("blank") << "  " << ".mp4" << "";
    }

    void containerLabels()
    {
        QFETCH(QString, format);
        QFETCH(QString, extension);
        QFETCH(QString, label);
        // value_or folds a missing label into an empty string, the way the "blank" row writes it.
        QCOMPARE(LibraryMediaMetadataService::containerLabel(format, extension).value_or(QString()), label);
    }

    void aVideoIsProbedOnceWhileItStaysTheSame()
    {
        Probing p;
        const QString clip = p.f.folder(QStringLiteral("clip.mp4"));
        // ffmpeg does not create missing folders, so the root has to exist before the file is
        // written.
        QDir().mkpath(p.f.root);
        // One second of a 320x240 test picture at 25 frames per second with a sine tone, encoded
        // as mpeg4 and aac. The expectations below come from these arguments.
        QVERIFY(makeMedia(clip, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("testsrc=size=320x240:rate=25:duration=1"), QStringLiteral("-f"),
                                 QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=1"),
                                 QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"),
                                 QStringLiteral("aac"), QStringLiteral("-shortest")}));
        p.addItem(QStringLiteral("m1"));
        const LibraryMediaMetadata facts = waitTask(p.service.read(itemFor(clip)));
        QVERIFY2(!facts.probeError, qPrintable(facts.probeError.value_or(QString())));
        QCOMPARE(facts.mediaType, QStringLiteral("Video"));
        QCOMPARE(facts.container, QStringLiteral("MP4"));
        QCOMPARE(*facts.resolution(), QStringLiteral("320 x 240"));
        QCOMPARE(facts.frameRate, 25.0);
        QCOMPARE(facts.videoCodec, QStringLiteral("mpeg4"));
        QCOMPARE(facts.audioCodec, QStringLiteral("aac"));
        // The length is only checked from below, which leaves room for an encoded duration that is
        // not exactly 1000 ms.
        QVERIFY(facts.durationMillis && *facts.durationMillis >= 900);
        // The second read gets a newly built item for the unchanged file. It must give equal facts
        // while runs stays at 1, so they cannot come from a second probe.
        QCOMPARE(waitTask(p.service.read(itemFor(clip))), facts);
        QCOMPARE(p.runs, 1);
    }

    void aPictureHasNoRateOrDuration()
    {
        Probing p;
        const QString picture = p.f.folder(QStringLiteral("photo.jpg"));
        QDir().mkpath(p.f.root);
        // The colour source is endless; -frames:v 1 ends it after a single picture.
        QVERIFY(makeMedia(picture, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("color=red:size=64x48"), QStringLiteral("-frames:v"),
                                    QStringLiteral("1")}));
        p.addItem(QStringLiteral("m1"));
        const LibraryMediaMetadata facts = waitTask(p.service.read(itemFor(picture)));
        QCOMPARE(facts.mediaType, QStringLiteral("Image"));
        QCOMPARE(facts.container, QStringLiteral("JPG"));
        QCOMPARE(*facts.resolution(), QStringLiteral("64 x 48"));
        // A still has neither value, whatever the probe may report for a one-frame stream.
        QVERIFY(!facts.frameRate && !facts.durationMillis);
    }

    void problemsBecomeErrorEntries_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::newRow("not json") << "not json" << 0 << "Could not read media metadata";
        QTest::newRow("failed") << "{}" << 1 << "Could not read media metadata";
        // The JSON is valid and the exit code is 0; the duration alone, which is not a finite
        // number, makes the whole probe count as failed.
        QTest::newRow("infinite duration") << R"({"format":{"duration":"inf"}})" << 0 << "Could not read media metadata";
        // Negative codes select a situation instead of a process result: -1 takes the tool away,
        // -2 leaves the file unwritten.
        QTest::newRow("no tool") << "" << -1 << "Media metadata tool is unavailable";
        QTest::newRow("no file") << "" << -2 << "File is unavailable";
    }

    void problemsBecomeErrorEntries()
    {
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        Probing p;
        const QString file = p.f.folder(QStringLiteral("clip.mkv"));
        if (exitCode != -2)
            LibraryFixture::writeFile(file);
        if (exitCode == -1)
            p.ffmpeg.reset();
        p.run = [output, exitCode](QString, QStringList, std::chrono::milliseconds) -> QCoro::Task<ProcessResult> {
            co_return ProcessResult{1, exitCode, output, {}};
        };
        p.addItem(QStringLiteral("m1"));
        const LibraryMediaMetadata facts = waitTask(p.service.read(itemFor(file)));
        QCOMPARE(facts.probeError, error);
        // The media type survives a failed probe, as the .mkv name is enough for it. The container
        // stays empty.
        QCOMPARE(facts.mediaType, QStringLiteral("Video"));
        QVERIFY(!facts.container);
    }
};

KORVEL_TEST_CLASS(LibraryMediaMetadataTest);
#include "tst_library_media_metadata.moc"
