#include "core/utils/files/file_publication.h"
#include "core/utils/json.h"
#include "edit_fixture.h"
#include "features/media_output/data/media_output_checkpoint.h"
#include "features/media_output/data/media_output_delivery.h"
#include "service_fixture.h"
#include "support/cut_media.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

constexpr qint64 kDeliveredDownload = 41;

// The latest revision of the workspace's journal, as it is on disk.
Json latestJournalRevision(const QString& workspace) {
    const QDir journal(QDir(workspace).filePath(MediaOutputCheckpoint::kStateFolder));
    const QStringList revisions = journal.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (revisions.isEmpty())
        return Json();
    QFile file(journal.filePath(revisions.last()));
    if (!file.open(QIODevice::ReadOnly))
        return Json();
    return Json::parse(file.readAll().toStdString());
}

QString journalStage(const Json& revision) {
    return revision.is_object() && revision.contains("stage")
               ? QString::fromStdString(revision["stage"].get<std::string>())
               : QString();
}

// Links each output into the save folder under the name asked for and
// records the journal's stage as each publication begins. It can fail at
// one publication, before it or after it (by changing the published file,
// which the journal's confirmation then refuses).
class RecordingPublisher final : public MediaOutputPublisher {
public:
    enum class Failure { none, beforePublishing, afterPublishing };

    RecordingPublisher(QString workspace, QString saveFolder, Failure failure = Failure::none)
        : m_workspace(std::move(workspace))
        , m_saveFolder(std::move(saveFolder))
        , m_failure(failure) {}

    QCoro::Task<QString> publish(QString output, QString name) override {
        stagesSeen << journalStage(latestJournalRevision(m_workspace));
        if (m_failure == Failure::beforePublishing)
            throw std::runtime_error("the save folder refused the file");
        const QString target = QDir(m_saveFolder).filePath(name);
        if (m_failure == Failure::afterPublishing) {
            QFile::copy(output, target);
            QFile changed(target);
            if (changed.open(QIODevice::Append))
                changed.write("tail");
            co_return target;
        }
        const std::optional<QString> linked = co_await cloneOrLinkFileWithoutReplacement(output, target);
        if (!linked)
            throw std::runtime_error("the test folders cannot link");
        co_return target;
    }

    QStringList stagesSeen;

private:
    QString m_workspace;
    QString m_saveFolder;
    Failure m_failure;
};

MediaOutputHandoff handoffInto(const MediaOutputWorld& world, const QString& workspace, const QString& saveFolder,
                               std::shared_ptr<MediaOutputPublisher> publisher = {}) {
    MediaOutputHandoff handoff;
    handoff.ffmpegPath = QStringLiteral("/usr/bin/ffmpeg");
    handoff.ffprobePath = QStringLiteral("/usr/bin/ffprobe");
    handoff.ytdlpPath = QStringLiteral("/usr/bin/yt-dlp");
    handoff.environment = world.environment();
    handoff.downloadId = kDeliveredDownload;
    handoff.workspace = workspace;
    handoff.publisher = publisher ? std::move(publisher) : std::make_shared<RecordingPublisher>(workspace, saveFolder);
    return handoff;
}

} // namespace

class MediaOutputDeliveryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_clips.isValid());
        m_clip = keyframedClip(m_clips.path());
    }

    // Asking for a height the output cannot be made at fails before the edit runs.
    void aVideoQualityChangeIsRefusedBeforeAnyWork() {
        QTemporaryDir workspace;
        QTemporaryDir save;
        stageClip(m_clip, workspace.path());
        const MediaOutputWorld world;
        MediaOutputHandoff handoff = handoffInto(world, workspace.path(), save.path());
        MediaOutputRequest request;
        request.container = QStringLiteral("mp4");
        request.videoHeight = 120;
        const QString clip = QDir(workspace.path()).filePath(QStringLiteral("clip.mp4"));
        QString message;
        try {
            waitTask(deliverFinishedOutput(handoff, clip, request, save.path()));
        } catch (const StateError& error) {
            message = error.message();
        }
        QCOMPARE(message, QStringLiteral("Video quality transformations are not implemented"));
        QVERIFY(QDir(save.path()).isEmpty());
        // The source is kept for another try.
        QVERIFY(QFileInfo::exists(clip));
    }

    // A run killed after its file went out, before the download's row said
    // so, leaves the delivery to the next run in the kept workspace (yt-dlp
    // makes the file there again): it finds the delivery done, whether the
    // journal confirmed it or was killed before that, and the save folder
    // holds one file.
    void aDeliveryCutShortIsFinishedNotRepeated() {
        QTemporaryDir workspace;
        QTemporaryDir save;
        const MediaOutputWorld world;
        const MediaOutputHandoff handoff = handoffInto(world, workspace.path(), save.path());
        MediaOutputRequest request;
        request.container = QStringLiteral("mp4");
        const QString clip = QDir(workspace.path()).filePath(QStringLiteral("clip.mp4"));
        const auto deliver = [&] {
            if (!QFileInfo::exists(clip))
                stageClip(m_clip, workspace.path());
            return waitTask(deliverFinishedOutput(handoff, clip, request, save.path()));
        };
        const MediaDelivery first = deliver();
        // This run verified and confirmed the file it published.
        QVERIFY(first.verifiedCheckpoint);
        const QString published = first.path;
        const QStringList files = QDir(save.path()).entryList(QDir::Files);
        QCOMPARE(files, QStringList{QFileInfo(published).fileName()});
        const QDir journal(QDir(workspace.path()).filePath(QStringLiteral(".dunvale-output-state")));
        const QStringList revisions = journal.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        QVERIFY(!revisions.isEmpty());
        for (const bool confirmed : {true, false}) {
            // A kill between the rename and the confirmation leaves the
            // journal one revision short.
            if (!confirmed)
                QVERIFY(QFile::remove(journal.filePath(revisions.last())));
            MediaDelivery again;
            try {
                again = deliver();
            } catch (const std::exception& error) {
                QFAIL(error.what());
            }
            QCOMPARE(again.path, published);
            // The file found in the save folder was verified by another run.
            QVERIFY(!again.verifiedCheckpoint);
            QCOMPARE(QDir(save.path()).entryList(QDir::Files), files);
        }
    }

    // One call journals, publishes and confirms in that order: the files
    // are announced before the first one goes out, and confirmed after the
    // last, so a crash in between is reconciled, never delivered twice.
    void theDeliveryIsAnnouncedBeforeAndConfirmedAfterPublishing() {
        QTemporaryDir workspace;
        QTemporaryDir save;
        stageClip(m_clip, workspace.path());
        const MediaOutputWorld world;
        const auto publisher = std::make_shared<RecordingPublisher>(workspace.path(), save.path());
        MediaOutputRequest request;
        request.container = QStringLiteral("mp4");
        const QString clip = QDir(workspace.path()).filePath(QStringLiteral("clip.mp4"));
        MediaDelivery delivery;
        try {
            delivery = waitTask(
                deliverFinishedOutput(handoffInto(world, workspace.path(), save.path(), publisher), clip, request,
                                      save.path()));
        } catch (const std::exception& error) {
            QFAIL(error.what());
        }
        QCOMPARE(publisher->stagesSeen, QStringList{QStringLiteral("deliveryPending")});
        const Json last = latestJournalRevision(workspace.path());
        QCOMPARE(journalStage(last), QStringLiteral("delivered"));
        QStringList names;
        for (const auto& name : last["names"])
            names << QString::fromStdString(name.get<std::string>());
        QCOMPARE(names, QStringList{QFileInfo(delivery.path).fileName()});
        QVERIFY(delivery.verifiedCheckpoint);
    }

    // A step that fails after the announcement leaves the journal announced
    // and the save folder as the failure left it; the next run in the kept
    // workspace finishes the delivery, or refuses a file it did not publish
    // without replacing it.
    void aFailedStepLeavesTheDeliveryAnnounced_data() {
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("answered");
        QTest::newRow("the publication fails")
            << int(RecordingPublisher::Failure::beforePublishing) << false;
        QTest::newRow("the confirmation refuses the published file")
            << int(RecordingPublisher::Failure::afterPublishing) << true;
    }
    void aFailedStepLeavesTheDeliveryAnnounced() {
        QFETCH(int, failure);
        QFETCH(bool, answered);
        QTemporaryDir workspace;
        QTemporaryDir save;
        const MediaOutputWorld world;
        MediaOutputRequest request;
        request.container = QStringLiteral("mp4");
        const QString clip = QDir(workspace.path()).filePath(QStringLiteral("clip.mp4"));
        const auto deliver = [&](RecordingPublisher::Failure failing) {
            if (!QFileInfo::exists(clip))
                stageClip(m_clip, workspace.path());
            const auto publisher = std::make_shared<RecordingPublisher>(workspace.path(), save.path(), failing);
            return waitTask(deliverFinishedOutput(handoffInto(world, workspace.path(), save.path(), publisher), clip,
                                                  request, save.path()));
        };
        const auto failing = RecordingPublisher::Failure(failure);
        QString published;
        bool failed = false;
        try {
            const MediaDelivery delivery = deliver(failing);
            published = delivery.path;
            QVERIFY(!delivery.verifiedCheckpoint);
        } catch (const std::exception&) {
            failed = true;
        }
        QCOMPARE(failed, !answered);
        QCOMPARE(journalStage(latestJournalRevision(workspace.path())), QStringLiteral("deliveryPending"));
        const QStringList files = QDir(save.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), answered ? 1 : 0);
        const qint64 changedBytes = answered ? QFileInfo(published).size() : 0;

        QString again;
        try {
            again = deliver(RecordingPublisher::Failure::none).path;
        } catch (const StateError& error) {
            QVERIFY2(answered, qPrintable(error.message()));
            QVERIFY2(error.message().startsWith(QStringLiteral("Delivered files are missing or changed")),
                     qPrintable(error.message()));
        }
        if (answered) {
            QVERIFY(again.isEmpty());
            QCOMPARE(QDir(save.path()).entryList(QDir::Files), files);
            QCOMPARE(QFileInfo(published).size(), changedBytes);
            QCOMPARE(journalStage(latestJournalRevision(workspace.path())), QStringLiteral("deliveryPending"));
        } else {
            QCOMPARE(QDir(save.path()).entryList(QDir::Files), QStringList{QFileInfo(again).fileName()});
            QCOMPARE(journalStage(latestJournalRevision(workspace.path())), QStringLiteral("delivered"));
        }
    }

    // The engine's whole road for a chapter split: the edit, yt-dlp's
    // splitter, each item verified on its own, then every file published
    // beside the edited one under the download's name.
    void aChapterSplitIsDeliveredFilePerChapter_data() {
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QList<double>>("seconds");
        // The cut of 1.5-2.5 s widens to the keyframes 1 s and 3 s: chapter
        // A keeps 1 s, chapter B 2 s.
        QTest::newRow("segment edit") << false << QList<double>{3.0, 1.0, 2.0};
        // Chapters A (0-2 s) and B (2-5 s) on the trim of 1-5 s.
        QTest::newRow("trim") << true << QList<double>{4.0, 1.0, 3.0};
    }
    void aChapterSplitIsDeliveredFilePerChapter() {
        QFETCH(bool, trim);
        QFETCH(QList<double>, seconds);
        QTemporaryDir workspace;
        QTemporaryDir save;
        stageClip(m_clip, workspace.path());
        const MediaOutputWorld world;
        const MediaOutputHandoff handoff = handoffInto(world, workspace.path(), save.path());
        EditCase edit;
        if (trim)
            edit.selection = MediaContentRange(kSecond, 5 * kSecond);
        else
            edit.cuts = {MediaContentRange(1'500'000, 2'500'000)};
        edit.split = true;
        const MediaFrozenOutput frozen{editBundle(workspace.path(), edit), QStringLiteral("Walk")};
        QString published;
        try {
            const MediaDelivery delivery = waitTask(deliverFrozenOutput(handoff, frozen, save.path()));
            published = delivery.path;
            // Each chapter's length is its own: the file still gets its check.
            QVERIFY(!delivery.verifiedCheckpoint);
        } catch (const std::exception& error) {
            QFAIL(error.what());
        }
        const QDir saved(save.path());
        QCOMPARE(published, saved.filePath(QStringLiteral("Walk.mp4")));
        // yt-dlp numbers the chapter files (a trim may open with a section of
        // its own); the titles are ours.
        QStringList files = saved.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        files.sort();
        QCOMPARE(files.size(), 3);
        static const QRegularExpression chapterA(QStringLiteral(R"(^Walk - chapter-\d{3} - A\.mp4$)"));
        static const QRegularExpression chapterB(QStringLiteral(R"(^Walk - chapter-\d{3} - B\.mp4$)"));
        QVERIFY2(chapterA.match(files[0]).hasMatch() && chapterB.match(files[1]).hasMatch(),
                 qPrintable(files.join(QLatin1Char('|'))));
        QCOMPARE(files[2], QStringLiteral("Walk.mp4"));
        const QStringList order{files[2], files[0], files[1]};
        for (qsizetype i = 0; i < order.size(); ++i) {
            const double duration = playedSeconds(saved.filePath(order[i]));
            QVERIFY2(qAbs(duration - seconds[i]) < 0.25, qPrintable(order[i] + QStringLiteral(" lasts %1 s").arg(duration)));
        }
    }

    // What the plan's verification of an output leaves for the integrity
    // check: only a video with sound, long enough to clear the truncation
    // floor, or an audio output, goes without one.
    // A finished file whose end a cut transfer lost is refused before it is
    // made into anything: delivered as it is, remuxed or converted to audio,
    // nothing reaches the save folder. Its whole twin is delivered.
    void aCutFileIsNeverDelivered_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("container");
        QTest::addColumn<bool>("audioOnly");
        for (const QString extension : {"mp4", "mkv", "webm"}) {
            const QString name = QStringLiteral("clip.") + extension;
            QTest::addRow("%s as it is", qPrintable(extension)) << name << QStringLiteral("auto") << false;
            QTest::addRow("%s remuxed", qPrintable(extension))
                << name << (extension == "mkv" ? QStringLiteral("mp4") : QStringLiteral("mkv")) << false;
            QTest::addRow("%s to audio", qPrintable(extension)) << name << QStringLiteral("mp3") << true;
        }
    }
    void aCutFileIsNeverDelivered() {
        QFETCH(QString, name);
        QFETCH(QString, container);
        QFETCH(bool, audioOnly);
        QTemporaryDir workspace;
        QTemporaryDir save;
        const QString cut = cutClip(workspace.path(), name, 12, 0.6);
        QVERIFY(!cut.isEmpty());
        QVERIFY(QFile::remove(QDir(workspace.path()).filePath(QStringLiteral("whole-") + name)));
        const MediaOutputWorld world;
        MediaOutputRequest request;
        request.container = container;
        request.audioOnly = audioOnly;
        QString message;
        try {
            waitTask(deliverFinishedOutput(handoffInto(world, workspace.path(), save.path()), cut, request,
                                           save.path()));
        } catch (const DamagedMediaException& error) {
            message = error.message();
        }
        QVERIFY2(message.startsWith(QStringLiteral("Downloaded media is damaged (")), qPrintable(message));
        QVERIFY(QDir(save.path()).isEmpty());

        QTemporaryDir wholeWorkspace;
        const QString whole = cutClip(wholeWorkspace.path(), name, 12, 1.0);
        QVERIFY(QFile::remove(QDir(wholeWorkspace.path()).filePath(QStringLiteral("whole-") + name)));
        const MediaDelivery delivered = waitTask(deliverFinishedOutput(
            handoffInto(world, wholeWorkspace.path(), save.path()), whole, request, save.path()));
        QVERIFY(QFileInfo(delivered.path).size() > 0);
    }

    // A file made whole again after a cut (a step rewrote its index to what
    // it holds) declares what it holds: only the source's length tells it
    // short. Within the tolerance, or with no length known, it is delivered.
    void aFileShorterThanItsSourceIsNeverDelivered_data() {
        QTest::addColumn<std::optional<double>>("expected");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("20 s expected") << std::optional<double>(20.0) << false;
        QTest::newRow("12.8 s expected") << std::optional<double>(12.8) << true;
        QTest::newRow("no length known") << std::optional<double>() << true;
    }
    void aFileShorterThanItsSourceIsNeverDelivered() {
        QFETCH(std::optional<double>, expected);
        QFETCH(bool, delivered);
        QTemporaryDir workspace;
        QTemporaryDir save;
        const QString clip = cutClip(workspace.path(), QStringLiteral("clip.mp4"), 12, 1.0);
        QVERIFY(QFile::remove(QDir(workspace.path()).filePath(QStringLiteral("whole-clip.mp4"))));
        const MediaOutputWorld world;
        MediaOutputHandoff handoff = handoffInto(world, workspace.path(), save.path());
        handoff.expectedSeconds = expected;
        MediaOutputRequest request;
        request.container = QStringLiteral("auto");
        QString message;
        try {
            waitTask(deliverFinishedOutput(handoff, clip, request, save.path()));
        } catch (const DamagedMediaException& error) {
            message = error.message();
        }
        QCOMPARE(message.isEmpty(), delivered);
        QCOMPARE(QDir(save.path()).isEmpty(), !delivered);
        if (!delivered)
            QVERIFY2(message.contains(QStringLiteral("of the 20 s it should play")), qPrintable(message));
    }

    void theVerificationSettlesOnlyWhatItChecked_data() {
        QTest::addColumn<bool>("audioOnly");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<std::optional<double>>("seconds");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("settled");
        const std::optional<double> none;
        QTest::newRow("video with sound") << false << true << std::optional(5.0) << "v.mp4" << true;
        QTest::newRow("video without sound") << false << false << std::optional(5.0) << "v.mp4" << false;
        QTest::newRow("video of unknown length") << false << true << none << "v.mkv" << false;
        QTest::newRow("video too short to clear the floor") << false << true << std::optional(1.5) << "v.mp4"
                                                            << false;
        QTest::newRow("audio extraction") << true << true << none << "a.m4a" << true;
        QTest::newRow("audio in a video container") << true << true << none << "a.mp4" << false;
        QTest::newRow("video request delivered as audio") << false << true << std::optional(5.0) << "a.m4a"
                                                          << false;
    }
    void theVerificationSettlesOnlyWhatItChecked() {
        QFETCH(bool, audioOnly);
        QFETCH(bool, sound);
        QFETCH(std::optional<double>, seconds);
        QFETCH(QString, output);
        QFETCH(bool, settled);
        const QString clip = QStringLiteral("clip.mp4");
        MediaOutputRequest request;
        request.audioOnly = audioOnly;
        request.container = QFileInfo(output).suffix();
        QList<MediaSelectedTrack> tracks;
        if (!audioOnly)
            tracks << MediaSelectedTrack{clip, 0, MediaTrackType::video, QStringLiteral("v"), std::nullopt};
        if (sound)
            tracks << MediaSelectedTrack{clip, 1, MediaTrackType::audio, QStringLiteral("a"), std::nullopt};
        const MediaSourceBundle bundle({MediaSourceAsset(100'000, clip, MediaAssetRole::media, seconds)},
                                       MediaSourceLayout::merged, request, {}, tracks);
        QCOMPARE(verificationSettlesIntegrity(bundle, output), settled);
    }

private:
    QTemporaryDir m_clips;
    QString m_clip;
};

KORVEL_TEST_CLASS(MediaOutputDeliveryTest);
#include "tst_media_output_delivery.moc"
