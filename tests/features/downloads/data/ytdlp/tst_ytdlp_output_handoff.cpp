#include "../media_output/edit_fixture.h"
#include "../media_output/service_fixture.h"
#include "features/downloads/data/media_output/media_output_checkpoint.h"
#include "features/downloads/data/ytdlp/ytdlp_output_handoff.h"
#include "features/downloads/data/ytdlp/ytdlp_output_publisher.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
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

MediaRecovery recoveryOf(const QString& workspace, const QString& saveFolder) {
    MediaRecovery answer = MediaRecovery::invalid;
    waitTask(MediaOutputCheckpoint::withLease(
        workspace, kDownload, [&answer, saveFolder](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
            answer = co_await c->recover(saveFolder);
        }));
    return answer;
}

} // namespace

class YtDlpOutputHandoffTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_clips.isValid());
        m_clip = keyframedClip(m_clips.path());
    }

    // An edit split into chapters: the edited file and each chapter are made
    // one at a time as items of their own and all delivered together.
    void anEditSplitIntoChaptersIsDeliveredItemByItem() {
        QTemporaryDir workspace;
        QTemporaryDir save;
        stageClip(m_clip, workspace.path());
        EditCase edit;
        edit.selection = MediaContentRange(kSecond, 5 * kSecond);
        edit.split = true;
        const MediaOutputWorld world;
        const QString published =
            waitTask(processAndDeliver(handoffInto(world, workspace.path(), save.path()),
                                       {editBundle(workspace.path(), edit), QStringLiteral("Talk")}, save.path()));
        QCOMPARE(published, QDir(save.path()).filePath(QStringLiteral("Talk.mp4")));
        const QStringList delivered = QDir(save.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(delivered.size(), 3);
        for (const QString& name : delivered)
            QVERIFY2(name.startsWith(QStringLiteral("Talk")) && name.endsWith(QStringLiteral(".mp4")), qPrintable(name));
        QCOMPARE(toString(recoveryOf(workspace.path(), save.path())), QStringLiteral("delivered"));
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

private:
    QTemporaryDir m_clips;
    QString m_clip;
};

KORVEL_TEST_CLASS(YtDlpOutputHandoffTest);
#include "tst_ytdlp_output_handoff.moc"
