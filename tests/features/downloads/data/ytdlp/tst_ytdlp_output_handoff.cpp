/*
 * Checks that deliverYtDlpOutput refuses an unsupported change of video height without publishing
 * or losing anything. handoffInto puts together what the delivery needs: tool paths, environment,
 * download id, workspace and a publish step into the save folder. The test stages a clip in a
 * fresh workspace, asks for the change, and then looks at the error and at both folders.
 */
#include "../media_output/edit_fixture.h"
#include "../media_output/service_fixture.h"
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

// The publish function holds saveFolder by value, so the handoff may outlive the argument. Its own
// two arguments are moved on into publishIntoSaveFolder.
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
    // Runs once before the tests, so the clip is made a single time and copied from there. If a
    // check fails here, Qt Test skips the test functions.
    void initTestCase() {
        QVERIFY(m_clips.isValid());
        m_clip = keyframedClip(m_clips.path());
    }

    // Asking for a height the output cannot be made at fails before the edit runs.
    void aVideoQualityChangeIsRefusedBeforeAnyWork() {
        QTemporaryDir workspace;
        QTemporaryDir save;
        // The clip has to stand in the workspace beforehand; the check at the end would otherwise
        // fail for want of a file.
        stageClip(m_clip, workspace.path());
        const MediaOutputWorld world;
        YtDlpOutputHandoff handoff = handoffInto(world, workspace.path(), save.path());
        MediaOutputRequest request;
        request.container = QStringLiteral("mp4");
        request.videoHeight = 120;
        const QString clip = QDir(workspace.path()).filePath(QStringLiteral("clip.mp4"));
        // Stays empty if nothing is thrown, so the comparison below also catches a request that
        // was wrongly accepted. An exception of another type is not caught and fails the test.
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
