/*
 * Edits a chaptered clip, has the service split the edited file into one file per chapter, and
 * checks the resulting bundle, the journal and the splitter's command line. Apart from the first
 * test, the tests go through split(), which journals the frozen bundle, calls
 * prepareEditedCollection and returns the collection or the failure text together with the
 * journal. The splitter is the installed yt-dlp, a script from fakeSplitter, or none. The script
 * saves its arguments and can spoil its answer on demand, which lets a table of faults drive one
 * test body.
 */
#include "edit_fixture.h"
#include "features/media_output/data/media_output_checkpoint.h"
#include "service_fixture.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

constexpr qint64 kSplitDownload = 23;

// A stand-in for yt-dlp's chapter splitter: it records its arguments beside
// itself, copies the edited file once per chapter of its info JSON and
// prints the chapter list as its last manifest line. `fault` runs just
// before the manifest is written and may change anything.
QString fakeSplitter(const QString& folder, const QString& fault) {
    // The fault is pasted in at the top level of the script, so it can use the names media,
    // folder, entries and manifest and the ffmpeg helper. A fault that exits leaves the manifest
    // missing, or as the fault itself wrote it.
    const QString path = QDir(folder).filePath(QStringLiteral("yt-dlp"));
    // The script depends on the order of its arguments: the first -o is the edited file, the
    // second is the chapter template, whose part before "/chapter-" is the output folder, and the
    // last argument is the manifest path. It turns "%%" back into "%" because it opens the paths
    // directly. The arguments are saved before any other work, so a missing args.json means the
    // script was not run.
    writeExecutable(path, QByteArrayLiteral(R"(#!/usr/bin/python3
import json, os, shutil, subprocess, sys
args = sys.argv[1:]
json.dump(args, open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "args.json"), "w"))
info = json.load(open(args[args.index("--load-info-json") + 1]))
outputs = [args[i + 1] for i, a in enumerate(args) if a == "-o"]
media = outputs[0].replace("%%", "%")
folder = outputs[1][len("chapter:"):].rsplit("/chapter-", 1)[0].replace("%%", "%")
manifest = args[-1]
entries = []
for i, chapter in enumerate(info["chapters"]):
    path = os.path.join(folder, "chapter-%03d - %s.mp4" % (i + 1, chapter["title"]))
    shutil.copy(media, path)
    entries.append(dict(filepath=path, start_time=chapter["start_time"], end_time=chapter["end_time"],
                        title=chapter["title"]))
def ffmpeg(*a):
    subprocess.run(["ffmpeg", "-v", "error", "-y", *a], check=True)
)") + fault.toUtf8() + QByteArrayLiteral(R"(
with open(manifest, "w") as f:
    f.write(json.dumps({"downloaded": media}) + "\n" + json.dumps(entries) + "\n")
)"));
    return path;
}

// Picks the chapters by the name used in the table. "late" starts at 2 s, which leaves a second
// without a chapter when the selection starts at 1 s; a positive number gives that many chapters;
// other names, the empty one included, give the default list.
QList<MediaOutputChapter> chapterSet(const QString& name) {
    if (name == QStringLiteral("late"))
        return {{2, 3, QStringLiteral("A")}, {3, 5, QStringLiteral("B")}};
    if (name.toInt() > 0) {
        QList<MediaOutputChapter> many;
        // Chapters of 0.1 s follow one another from 1 s on: of 32, the last one, c31, runs from
        // 4.1 s to 4.2 s, still inside a selection of 1 to 5 s.
        for (int i = 0; i < name.toInt(); ++i)
            many << MediaOutputChapter{1 + 0.1 * i, 1.1 + 0.1 * i, QStringLiteral("c%1").arg(i)};
        return many;
    }
    return EditCase().chapterList;
}

// Either collection is set and failure is empty, or failure holds the message and collection is
// unset. The journal is read in both cases.
struct Split {
    std::optional<MediaSourceBundle> collection;
    QString failure;
    std::optional<Json> journal;
};

// Edits the frozen bundle in its journal and splits the edited file into
// its chapters with `splitter` (none: no splitter is installed).
Split split(const QString& workspace, const MediaSourceBundle& frozen,
            const std::optional<QString>& splitter) {
    Split split;
    const MediaOutputWorld world;
    waitTask(MediaOutputCheckpoint::withLease(
        workspace, kSplitDownload, [&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
            // The bundle is journalled and processing begun before the service is built on the
            // same checkpoint, so what the service records there shows up in the read at the end.
            co_await c->create(frozen);
            co_await c->beginProcessing();
            MediaOutputServiceOptions options;
            options.checkpoint = c;
            options.ytdlp = splitter;
            const auto service =
                world.service(QStringLiteral("/usr/bin/ffmpeg"), QStringLiteral("/usr/bin/ffprobe"), options);
            // A failure is kept and the coroutine goes on, since a failed split needs cancel() and
            // read() too. They stand after the try because co_await is not allowed inside a catch
            // handler. Errors of types other than DomainError are not caught here.
            try {
                split.collection = co_await service->prepareEditedCollection(frozen, workspace);
            } catch (const DomainError& e) {
                split.failure = e.message();
            }
            co_await service->cancel();
            split.journal = co_await c->read();
        }));
    return split;
}

} // namespace

class TestMediaOutputChapterSplit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_clips.isValid());
        m_clip = keyframedClip(m_clips.path());
    }

    void aTrimmedFileIsSplitByTheLocalSplitter() {
        QTemporaryDir workspace;
        stageClip(m_clip, workspace.path());
        EditCase edit;
        edit.selection = MediaContentRange(kSecond, 5 * kSecond);
        // Built from the same edit before split is set, so the two bundles come from descriptions
        // that differ in that one setting.
        const MediaSourceBundle plain = editBundle(workspace.path(), edit);
        edit.split = true;
        const MediaSourceBundle frozen = editBundle(workspace.path(), edit);
        QString refused;
        std::optional<MediaSourceBundle> collection;
        std::optional<Json> journal;
        const MediaOutputWorld world;
        waitTask(MediaOutputCheckpoint::withLease(
            workspace.path(), kSplitDownload, [&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                co_await c->create(frozen);
                co_await c->beginProcessing();
                MediaOutputServiceOptions options;
                options.checkpoint = c;
                options.ytdlp = QStringLiteral("/usr/bin/yt-dlp");
                const auto service = world.service(QStringLiteral("/usr/bin/ffmpeg"),
                                                   QStringLiteral("/usr/bin/ffprobe"), options);
                // The refusal is caught inside the coroutine so that the same service can go on to
                // the real request. It is expected as a StateError, while split() catches
                // DomainError.
                try {
                    co_await service->prepareEditedCollection(plain, workspace.path());
                } catch (const StateError& e) {
                    refused = e.message();
                }
                collection = co_await service->prepareEditedCollection(frozen, workspace.path());
                co_await service->cancel();
                journal = co_await c->read();
            }));
        QCOMPARE(refused, QStringLiteral("No post-edit chapter split was requested"));
        QVERIFY(collection->layout() == MediaSourceLayout::independent);
        // The whole edit, then one file per chapter, then the subtitle.
        QCOMPARE(collection->assets().size(), 4);
        // yt-dlp numbers and names the files; the titles are ours.
        QVERIFY(collection->assets()[1].name.contains(QStringLiteral("/chapters/chapter-")));
        QVERIFY(collection->assets()[1].name.endsWith(QStringLiteral(" - A.mp4")));
        QVERIFY(collection->assets()[2].name.endsWith(QStringLiteral(" - B.mp4")));
        // Two tracks for each of the three media files, the whole edit and chapters A and B, and
        // none for the subtitle: 3 x 2 = 6.
        QCOMPARE(collection->tracks().size(), 6);
        QCOMPARE((*journal)["version"].get<int>(), 6);
        QCOMPARE(jsonString((*journal)["stage"]), QStringLiteral("processing"));
    }

    void aSegmentEditIsSplitOnItsEditedTimeline() {
        // The cut of 1.5-2.5 s widens to the keyframes 1 s and 3 s: the edit
        // keeps 0-1 s and 3-5 s, so chapter A lasts 1 s and chapter B 2 s.
        QTemporaryDir workspace;
        stageClip(m_clip, workspace.path());
        EditCase edit;
        edit.cuts = {MediaContentRange(1'500'000, 2'500'000)};
        edit.split = true;
        const Split result =
            split(workspace.path(), editBundle(workspace.path(), edit), QStringLiteral("/usr/bin/yt-dlp"));
        QCOMPARE(result.failure, QString());
        const MediaSourceBundle& collection = *result.collection;
        QVERIFY(collection.layout() == MediaSourceLayout::independent);
        QCOMPARE(collection.assets().size(), 4);
        const QDir root(workspace.path());
        // Whole edit, A and B, in the order of the assets: the 1 s and 2 s that are kept make 3 s.
        // The fourth asset, the subtitle, has no entry and is not measured.
        const QList<double> expected{3.0, 1.0, 2.0};
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const double duration = playedSeconds(root.filePath(collection.assets()[i].name));
            QVERIFY2(qAbs(duration - expected[i]) < 0.25,
                     qPrintable(collection.assets()[i].name + QStringLiteral(" lasts %1 s").arg(duration)));
        }
        QCOMPARE(collection.chapters().size(), 2);
        // Chapter B starts at 3 s in the source; the 2 s removed before it put it at 1 s in the
        // edit.
        QVERIFY(qAbs(collection.chapters()[1].start - 1.0) < 0.1);
        QCOMPARE((*result.journal)["version"].get<int>(), 6);
        QVERIFY((*result.journal)["editedBundle"]["layout"] == "independent");
    }

    // Only the edited files of the containers a trim window is known for
    // carry chapters onto their timeline; any other cannot be split.
    void aTrimOfAnotherContainerCannotBeSplit() {
        QTemporaryDir workspace;
        const QString clip = QStringLiteral("clip.mov");
        // A plain copy of the shared clip under a .mov name: the bytes are the same, only the
        // suffix is another.
        QVERIFY(QFile::copy(m_clip, QDir(workspace.path()).filePath(clip)));
        MediaOutputRequest request;
        request.container = QStringLiteral("mp4");
        request.chapters = true;
        MediaSourceBundle::Options options;
        options.contentRange = MediaContentRange(kSecond, 4 * kSecond);
        options.chapters = EditCase().chapterList;
        options.splitChaptersAfterEdit = true;
        const MediaSourceBundle frozen(
            {MediaSourceAsset(QFileInfo(QDir(workspace.path()).filePath(clip)).size(), clip, MediaAssetRole::media)},
            MediaSourceLayout::merged, request, {},
            {MediaSelectedTrack{clip, 0, MediaTrackType::video, QStringLiteral("v"), std::nullopt},
             MediaSelectedTrack{clip, 1, MediaTrackType::audio, QStringLiteral("a"), std::nullopt}},
            options);
        const Split result = split(workspace.path(), frozen, QStringLiteral("/usr/bin/yt-dlp"));
        QCOMPARE(result.failure, QStringLiteral("Edited chapter timeline could not be resolved"));
        QVERIFY(!result.collection);
        // The source stays for another try.
        QVERIFY(QFileInfo::exists(QDir(workspace.path()).filePath(clip)));
    }

    // An empty expected text means that the split must succeed, and an empty chapters value takes
    // the default list. The faults are Python statements for fakeSplitter.
    void splitterAnswersAreChecked_data() {
        QTest::addColumn<QString>("chapters");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("expected");
        const QString differs = QStringLiteral("Local chapter set differs from edited metadata");
        const QString invalid = QStringLiteral("Invalid local chapter output");
        const QString timeline = QStringLiteral("Local chapter timeline differs from frozen intent");
        QTest::newRow("as made") << QString() << QString() << QString();
        // The edited file counts as media too: 31 chapters make 32 files, which is allowed, while
        // 32 chapters make 33.
        QTest::newRow("31 chapters") << QStringLiteral("31") << QString() << QString();
        QTest::newRow("32 chapters") << QStringLiteral("32") << QString()
                                     << QStringLiteral("Chapter handoff exceeds 32 media files");
        QTest::newRow("failing run")
            << QString() << QStringLiteral("sys.stderr.write('ERROR: splitter broke\\n'); sys.exit(3)")
            << QStringLiteral("Local chapter splitting failed (exit 3): ERROR: splitter broke");
        QTest::newRow("no manifest") << QString() << QStringLiteral("sys.exit(0)")
                                     << QStringLiteral("Local chapter manifest is missing or too large");
        // 1048577 spaces are one byte more than 1 MiB. The message is the same as for a manifest
        // that was not written.
        QTest::newRow("manifest too large")
            << QString() << QStringLiteral("open(manifest, 'w').write(' ' * 1048577); sys.exit(0)")
            << QStringLiteral("Local chapter manifest is missing or too large");
        QTest::newRow("empty manifest")
            << QString() << QStringLiteral("open(manifest, 'w').close(); sys.exit(0)")
            << QStringLiteral("Local chapter manifest is empty");
        // The last line becomes a JSON object instead of a list, which is reported in the same way
        // as a list of the wrong length.
        QTest::newRow("not a list") << QString() << QStringLiteral("entries = {'chapters': entries}")
                                    << differs;
        QTest::newRow("one short") << QString() << QStringLiteral("entries = entries[:-1]") << differs;
        QTest::newRow("no file path") << QString() << QStringLiteral("del entries[0]['filepath']")
                                      << QStringLiteral("Local chapter output is missing");
        // The stray file really exists, so the refusal is about its place and not about a missing
        // file.
        QTest::newRow("outside its folder")
            << QString()
            << QStringLiteral("shutil.copy(media, folder + '/../stray.mp4'); "
                              "entries[0]['filepath'] = folder + '/../stray.mp4'")
            << invalid;
        QTest::newRow("relative") << QString()
                                  << QStringLiteral(
                                         "entries[0]['filepath'] = os.path.relpath(entries[0]['filepath'])")
                                  << invalid;
        // The real file stays in the right folder and a link takes its listed name, so the path
        // leads to a proper chapter and is still refused.
        QTest::newRow("through a link")
            << QString()
            << QStringLiteral("os.rename(entries[0]['filepath'], folder + '/real.mp4'); "
                              "os.symlink(folder + '/real.mp4', entries[0]['filepath'])")
            << invalid;
        QTest::newRow("named twice") << QString()
                                     << QStringLiteral("entries[1]['filepath'] = entries[0]['filepath']")
                                     << invalid;
        // These two rows enclose the tolerance for a start time: 2 us off is a different timeline,
        // half a microsecond passes as equal.
        QTest::newRow("start 2 us off")
            << QString() << QStringLiteral("entries[0]['start_time'] += 0.000002") << timeline;
        QTest::newRow("start half a us off")
            << QString() << QStringLiteral("entries[0]['start_time'] += 0.0000005") << QString();
        QTest::newRow("other title") << QString() << QStringLiteral("entries[1]['title'] = 'Other'")
                                     << timeline;
        // The manifest itself is correct here; the folder holds one file more than it lists.
        QTest::newRow("stray file") << QString()
                                    << QStringLiteral("open(folder + '/notes.txt', 'w').write('x')")
                                    << QStringLiteral("Local chapter files differ from the manifest");
        // This fault and the next leave the manifest right and swap the content of the first
        // chapter: here the video is gone, there both tracks are present but the picture is 160 by
        // 120.
        QTest::newRow("audio only")
            << QString()
            << QStringLiteral("ffmpeg('-i', media, '-map', '0:a', '-c', 'copy', folder + '/a.mp4'); "
                              "os.replace(folder + '/a.mp4', entries[0]['filepath'])")
            << QStringLiteral("Local chapter is missing selected media");
        QTest::newRow("smaller picture")
            << QString()
            << QStringLiteral("ffmpeg('-i', media, '-vf', 'scale=160:120', '-c:v', 'libx264', '-preset', "
                              "'ultrafast', '-c:a', 'copy', folder + '/s.mp4'); "
                              "os.replace(folder + '/s.mp4', entries[0]['filepath'])")
            << QStringLiteral("Local chapter changed selected media");
        // A leading section before the first chapter is checked but yields no file.
        const QString lead = QStringLiteral(
            "shutil.copy(media, folder + '/chapter-000 - lead.mp4'); "
            "entries.insert(0, dict(filepath=folder + '/chapter-000 - lead.mp4', start_time=0, "
            "end_time=entries[0]['start_time'], title='lead'))");
        // On the edited timeline the first late chapter starts at 1 s, its 2 s less the 1 s
        // trimmed off, so the lead covers 0 to 1 s and meets it exactly.
        QTest::newRow("leading section") << QStringLiteral("late") << lead << QString();
        // Moves the end of the lead from 1 s to 1.5 s, half a second into chapter A. replace()
        // changes a string in place, hence the copy of lead.
        QTest::newRow("leading section that overlaps")
            << QStringLiteral("late")
            << QString(lead).replace(QStringLiteral("'start_time'],"), QStringLiteral("'start_time'] + 0.5,"))
            << differs;
    }
    void splitterAnswersAreChecked() {
        QFETCH(QString, chapters);
        QFETCH(QString, fault);
        QFETCH(QString, expected);
        QTemporaryDir tools;
        QTemporaryDir workspace;
        stageClip(m_clip, workspace.path());
        EditCase edit;
        edit.selection = MediaContentRange(kSecond, 5 * kSecond);
        edit.split = true;
        edit.chapterList = chapterSet(chapters);
        const Split result =
            split(workspace.path(), editBundle(workspace.path(), edit), fakeSplitter(tools.path(), fault));
        QCOMPARE(result.failure, expected);
        if (!expected.isEmpty()) {
            // The edit's writers are settled and its scratch stays registered for clean-up.
            QCOMPARE(jsonString((*result.journal)["stage"]), QStringLiteral("processing"));
            QVERIFY((*result.journal)["writersStopped"] == true);
            QCOMPARE((*result.journal)["scratch"].size(), size_t(1));
            // The limit has to be enforced before the splitter starts: with 32 chapters the script
            // must have left no argument file.
            if (chapters == QStringLiteral("32"))
                QVERIFY(!QFile::exists(QDir(tools.path()).filePath(QStringLiteral("args.json"))));
            return;
        }
        // Counted from the requested chapters, so a leading section in the manifest must not turn
        // up as an asset. The two late chapters give 1 + 2 + 1 = 4 assets and 2 x 3 = 6 tracks.
        const qsizetype files = edit.chapterList.size();
        QCOMPARE(result.collection->assets().size(), 1 + files + 1);
        for (qsizetype i = 1; i <= files; ++i)
            QVERIFY(result.collection->assets()[i].role == MediaAssetRole::media);
        QCOMPARE(result.collection->tracks().size(), 2 * (1 + files));
    }

    void theSplitterIsToldWhereToWrite() {
        // A "%" in a path would be read by yt-dlp as a template field.
        QTemporaryDir tools;
        QTemporaryDir parent;
        const QString workspace = QDir(parent.path()).filePath(QStringLiteral("50% off"));
        QVERIFY(QDir().mkpath(workspace));
        stageClip(m_clip, workspace);
        EditCase edit;
        edit.selection = MediaContentRange(kSecond, 5 * kSecond);
        edit.split = true;
        const Split result =
            split(workspace, editBundle(workspace, edit), fakeSplitter(tools.path(), QString()));
        QCOMPARE(result.failure, QString());
        const Json args =
            Json::parse(readFile(QDir(tools.path()).filePath(QStringLiteral("args.json"))).toStdString());
        // The scratch folder's name is taken from the journal, which stores it relative to the
        // workspace; the expected arguments need the full path.
        const QString scratch = QDir(workspace).filePath(jsonString((*result.journal)["scratch"][0]));
        // "50% off" becomes "50%% off", but just for the two -o templates; the info JSON and
        // manifest paths are expected with the single sign.
        const QString doubled = QString(scratch).replace(QStringLiteral("%"), QStringLiteral("%%"));
        // The whole command line is compared, order included. /usr/bin is the folder of the ffmpeg
        // that split() gives to the service.
        const QStringList expected{
            QStringLiteral("--ignore-config"),
            QStringLiteral("--no-cache-dir"),
            QStringLiteral("--enable-file-urls"),
            QStringLiteral("--no-simulate"),
            QStringLiteral("--no-overwrites"),
            QStringLiteral("--fixup"),
            QStringLiteral("never"),
            QStringLiteral("--load-info-json"),
            scratch + QStringLiteral("/split-info.json"),
            QStringLiteral("--ffmpeg-location"),
            QStringLiteral("/usr/bin"),
            QStringLiteral("--split-chapters"),
            QStringLiteral("--no-force-keyframes-at-cuts"),
            QStringLiteral("--postprocessor-args"),
            QStringLiteral("SplitChapters+ffmpeg_i:-copyts"),
            QStringLiteral("--postprocessor-args"),
            QStringLiteral("SplitChapters+ffmpeg_o:-avoid_negative_ts disabled"),
            QStringLiteral("-o"),
            doubled + QStringLiteral("/clip.mp4"),
            QStringLiteral("-o"),
            QStringLiteral("chapter:") + doubled +
                QStringLiteral("/chapters/chapter-%(section_number)03d - %(section_title)s.%(ext)s"),
            QStringLiteral("--print-to-file"),
            QStringLiteral("after_move:%(chapters)j"),
            scratch + QStringLiteral("/split-files.ndjson")};
        QStringList given;
        for (const Json& arg : args)
            given << jsonString(arg);
        QCOMPARE(given, expected);
        // The info JSON names the edited file and the chapters on its timeline.
        const Json info = Json::parse(readFile(scratch + QStringLiteral("/split-info.json")).toStdString());
        QCOMPARE(jsonString(info["id"]), QStringLiteral("edited"));
        QCOMPARE(jsonString(info["title"]), QStringLiteral("clip"));
        QCOMPARE(jsonString(info["ext"]), QStringLiteral("mp4"));
        QVERIFY(jsonString(info["url"]).startsWith(QStringLiteral("file:///")));
        // In a URL the percent sign is written %25 and the space %20, so "50% off" turns into
        // "50%25%20off".
        QVERIFY(jsonString(info["url"]).contains(QStringLiteral("50%25%20off")));
        QCOMPARE(info["chapters"].size(), size_t(2));
        QCOMPARE(jsonString(info["chapters"][1]["title"]), QStringLiteral("B"));
    }

    void withoutASplitterNothingIsSplit() {
        QTemporaryDir workspace;
        stageClip(m_clip, workspace.path());
        EditCase edit;
        edit.selection = MediaContentRange(kSecond, 5 * kSecond);
        edit.split = true;
        // The same trim is split successfully in other tests, so the missing splitter path is what
        // has to cause the failure.
        const Split result = split(workspace.path(), editBundle(workspace.path(), edit), std::nullopt);
        QCOMPARE(result.failure, QStringLiteral("Local chapter splitter is unavailable"));
    }

private:
    QTemporaryDir m_clips;
    QString m_clip;
};

KORVEL_TEST_CLASS(TestMediaOutputChapterSplit);
#include "tst_media_output_chapter_split.moc"
