#include "../../../media_output/data/edit_fixture.h"
#include "../../../media_output/data/service_fixture.h"
#include "features/ytdlp/data/ytdlp/ytdlp_output_handoff.h"
#include "features/ytdlp/data/ytdlp/ytdlp_output_publisher.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

constexpr qint64 kDownload = 41;

YtDlpOutputHandoff handoffInto(const MediaOutputWorld& world, const QString& workspace, const QString& saveFolder) {
    YtDlpOutputHandoff handoff;
    handoff.ffmpegPath = QStringLiteral("/usr/bin/ffmpeg");
    handoff.ffprobePath = QStringLiteral("/usr/bin/ffprobe");
    handoff.ytdlpPath = QStringLiteral("/usr/bin/yt-dlp");
    handoff.environment = world.environment();
    handoff.downloadId = kDownload;
    handoff.workspace = workspace;
    handoff.publish = [saveFolder](QString output, QString name) {
        return publishIntoSaveFolder(std::move(output), saveFolder, std::move(name));
    };
    return handoff;
}

} // namespace

class YtDlpOutputHandoffTest : public QObject {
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
        YtDlpOutputHandoff handoff = handoffInto(world, workspace.path(), save.path());
        MediaOutputRequest request;
        request.container = QStringLiteral("mp4");
        request.videoHeight = 120;
        const QString clip = QDir(workspace.path()).filePath(QStringLiteral("clip.mp4"));
        QString message;
        try {
            waitTask(deliverYtDlpOutput(handoff, clip, request, save.path()));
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
        const YtDlpOutputHandoff handoff = handoffInto(world, workspace.path(), save.path());
        MediaOutputRequest request;
        request.container = QStringLiteral("mp4");
        const QString clip = QDir(workspace.path()).filePath(QStringLiteral("clip.mp4"));
        const auto deliver = [&] {
            if (!QFileInfo::exists(clip))
                stageClip(m_clip, workspace.path());
            return waitTask(deliverYtDlpOutput(handoff, clip, request, save.path()));
        };
        const YtDlpDelivery first = deliver();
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
            YtDlpDelivery again;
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
        const YtDlpOutputHandoff handoff = handoffInto(world, workspace.path(), save.path());
        EditCase edit;
        if (trim)
            edit.selection = MediaContentRange(kSecond, 5 * kSecond);
        else
            edit.cuts = {MediaContentRange(1'500'000, 2'500'000)};
        edit.split = true;
        const YtDlpFrozenOutput frozen{editBundle(workspace.path(), edit), QStringLiteral("Walk")};
        QString published;
        try {
            const YtDlpDelivery delivery = waitTask(processAndDeliver(handoff, frozen, save.path()));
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

KORVEL_TEST_CLASS(YtDlpOutputHandoffTest);
#include "tst_ytdlp_output_handoff.moc"
