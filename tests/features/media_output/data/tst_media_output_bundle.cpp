/*
 * Takes media bundles through journalled processing and checks three outcomes: an output ready to
 * deliver, a refusal with an exact message, and a killed run that a later one picks up. The
 * workspace folder is the shared state: sources are copied into it, one lease writes the journal,
 * and a later lease reads the bundle back. The journal therefore has to exist before
 * processJournalled is called. Results leave the coroutines through captured references and are
 * compared once waitTask has returned.
 */
#include "bundle_fixture.h"
#include "features/media_output/data/checkpoint_fingerprints.h"
#include "features/media_output/data/media_output_checkpoint.h"
#include "media_clips.h"
#include "service_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace korvel;
using namespace korvel::test;

namespace {

constexpr qint64 kDownload = 11;

// recovery starts as invalid, so a run that never reaches recover() cannot pass for a deliverable
// one. events keeps the kind of each progress update in order of arrival.
struct Processed {
    MediaOutputUpdate update;
    MediaRecovery recovery = MediaRecovery::invalid;
    QStringList events;
};

// Processes the journalled bundle of the workspace, the way the download engine does.
Processed processJournalled(const QString& workspace, const QString& destination, const QString& ffmpeg,
                            const MediaOutputWorld& world) {
    Processed processed;
    waitTask(MediaOutputCheckpoint::withLease(
        workspace, kDownload, [&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
            const MediaSourceBundle bundle = co_await c->processingBundle();
            co_await c->beginProcessing();
            MediaOutputServiceOptions options;
            options.checkpoint = c;
            const auto service = world.service(ffmpeg, QStringLiteral("/usr/bin/ffprobe"), options);
            processed.update = co_await service->processBundleWithProgress(
                bundle, workspace, [&processed](const MediaOutputUpdate& u) {
                    // Checked in this order, an update with both an output path and a plan counts
                    // as final, and one with neither counts as verifying.
                    processed.events << (u.outputPath ? QStringLiteral("final")
                                         : u.plan     ? QStringLiteral("plan")
                                                      : QStringLiteral("verifying"));
                });
            // The order is cancel, record, recover: recover() comes last so that its answer takes
            // in the outputs just recorded.
            co_await service->cancel();
            const MediaCheckpointOutcome outcome = processed.update.toCheckpointOutcome(workspace);
            QStringList names{outcome.primaryOutput};
            co_await c->recordVerifiedOutputs(names, outcome);
            processed.recovery = co_await c->recover(destination);
        }));
    return processed;
}

// Whether a fresh run could take the workspace's checkpoint lock now.
bool checkpointLockIsFree(const QString& workspace) {
    const QByteArray lock = QFile::encodeName(
        QDir(workspace).filePath(MediaOutputCheckpoint::kStateFolder + QStringLiteral("/.lock")));
    // Opened without O_CREAT, so the check never makes a lock file itself; a file that cannot be
    // opened counts as free. flock works per open file description, and this open gets a new one,
    // so a lock held through another makes the call below fail.
    const int fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    // LOCK_NB turns a held lock into an immediate failure instead of a wait. A lock won here lasts
    // only until the close below, so polling does not keep a fresh run out.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

} // namespace

class TestMediaOutputBundle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_clips.isValid());
        m_video = vp9Video(m_clips.path());
        m_audio = opusAudio(m_clips.path());
    }

    void aJournalledBundleIsProcessedAndReadyToDeliver() {
        QTemporaryDir workspace;
        QTemporaryDir destination;
        stage(workspace.path());
        waitTask(MediaOutputCheckpoint::withLease(
            workspace.path(), kDownload, [&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                co_await c->create(separateBundle(workspace.path()));
            }));
        // Read after the journal is created, so bytes hashed by create() do not count against the
        // limit below.
        const qint64 hashedBefore = CheckpointFingerprints::hashedBytes();
        MediaOutputWorld world;
        const Processed processed =
            processJournalled(workspace.path(), destination.path(), QStringLiteral("/usr/bin/ffmpeg"), world);
        QCOMPARE(processed.events,
                 (QStringList{QStringLiteral("plan"), QStringLiteral("verifying"), QStringLiteral("final")}));
        QCOMPARE(toString(processed.recovery), QStringLiteral("deliverVerifiedOutput"));
        const MediaCheckpointOutcome outcome = processed.update.toCheckpointOutcome(workspace.path());
        // The recorded path is relative to the workspace, scratch folder first, which is why it is
        // joined to the workspace before its size is read.
        QVERIFY(outcome.primaryOutput.startsWith(QStringLiteral(".media-output-")));
        QVERIFY(outcome.primaryOutput.endsWith(QStringLiteral("/video.mp4")));
        // Unchanged sources are hashed once for the whole run; the output once more.
        const qint64 sources =
            QFileInfo(QDir(workspace.path()).filePath(QStringLiteral("video.webm"))).size() +
            QFileInfo(QDir(workspace.path()).filePath(QStringLiteral("audio.webm"))).size();
        const qint64 output = QFileInfo(QDir(workspace.path()).filePath(outcome.primaryOutput)).size();
        // With sources of 300 bytes and an output of 200 the limit would be 500; hashing the
        // sources a second time would give 800 and fail.
        QVERIFY(CheckpointFingerprints::hashedBytes() - hashedBefore <= sources + output);
    }

    void bundlesThatNeedAnotherRoadAreRefusedFirst_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quality change after an edit")
            << QStringLiteral("quality")
            << QStringLiteral("Video quality transformations are not implemented");
        QTest::newRow("independent files")
            << QStringLiteral("independent")
            << QStringLiteral("Independent files require per-item checkpoint processing");
        QTest::newRow("edit with a chapter split")
            << QStringLiteral("split")
            << QStringLiteral("Prepare edited chapters before per-item conversion");
    }

    void bundlesThatNeedAnotherRoadAreRefusedFirst() {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QTemporaryDir workspace;
        stage(workspace.path());
        const MediaSourceBundle plain = separateBundle(workspace.path());
        MediaOutputRequest request = plain.request();
        MediaSourceBundle::Options options;
        // The first second, in microseconds, is the edit shared by the quality and split rows; the
        // independent bundle is built without these options.
        options.contentRange = MediaContentRange(0, 1'000'000);
        const auto service = MediaOutputWorld().service();
        QString message;
        // message stays empty when nothing is thrown, so an accepted bundle fails the comparison
        // below. A DomainError from the bundle's constructor would be caught here as well.
        try {
            std::optional<MediaSourceBundle> bundle;
            if (kind == QStringLiteral("quality")) {
                request.videoHeight = 480;
                bundle.emplace(plain.assets(), plain.layout(), request, QMap<QString, QString>{},
                               plain.tracks(), options);
            } else if (kind == QStringLiteral("independent")) {
                bundle.emplace(plain.assets().mid(0, 1), MediaSourceLayout::independent, request,
                               QMap<QString, QString>{}, plain.tracks().mid(0, 1));
            } else {
                options.splitChaptersAfterEdit = true;
                bundle.emplace(plain.assets().mid(0, 1), MediaSourceLayout::merged, request,
                               QMap<QString, QString>{}, plain.tracks().mid(0, 1), options);
            }
            waitTask(service->processBundleWithProgress(*bundle, workspace.path(), {}));
        } catch (const DomainError& e) {
            message = e.message();
        }
        QCOMPARE(message, expected);
        QVERIFY(scratchFolders(workspace.path()).isEmpty());
    }

    void aCrashMidFfmpegIsRecovered() {
        const QString child =
            QCoreApplication::applicationDirPath() + QStringLiteral("/media_output_crash_child");
        QVERIFY(QFileInfo(child).isExecutable());
        QTemporaryDir workspace;
        QTemporaryDir destination;
        QTemporaryDir tools;
        stage(workspace.path());
        const QString started = QDir(tools.path()).filePath(QStringLiteral("started"));
        // This ffmpeg reports its start by creating a file, walks its arguments so that "last"
        // ends up holding the final one, creates or empties that path as the half-written output,
        // and sleeps for 600 s. exec replaces the shell, so the sleep keeps its pid.
        const QString hanging = writeScript(
            tools.path(), QStringLiteral("ffmpeg"),
            QStringLiteral("touch '%1'\nfor last; do :; done\n: > \"$last\"\nexec sleep 600").arg(started));
        // The run gets a process of its own so that it can be killed whole. SIGKILL cannot be
        // caught, so the child has no chance to tidy up after itself.
        QProcess crashing;
        crashing.start(child, {workspace.path(), hanging});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(started), 60'000);
        ::kill(pid_t(crashing.processId()), SIGKILL);
        QVERIFY(crashing.waitForFinished(30'000));
        // The crashed run was starting its probes beside ffmpeg; a probe forked
        // but not yet started shares the run's descriptors, the lock's among
        // them, until it starts or dies of its parent's death.
        QTRY_VERIFY_WITH_TIMEOUT(checkpointLockIsFree(workspace.path()), 30'000);

        // A fresh run: the lease is free, the half-written output is scratch.
        MediaRecovery recovered = MediaRecovery::invalid;
        MediaCleanupResult cleaned;
        waitTask(MediaOutputCheckpoint::withLease(
            workspace.path(), kDownload, [&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                // recover() is asked first, while the state is still as the crash left it. The
                // writers are then confirmed stopped before the cleanup, which must not report
                // itself blocked.
                recovered = co_await c->recover(destination.path());
                co_await c->confirmWritersStopped();
                cleaned = co_await c->cleanupRetention(false);
            }));
        QCOMPARE(toString(recovered), QStringLiteral("processSources"));
        QVERIFY(!cleaned.blocked);
        QVERIFY(scratchFolders(workspace.path()).isEmpty());
        // No journal is created again: this run reads the bundle that outlasted the crash and the
        // cleanup, now with the real ffmpeg.
        const Processed processed = processJournalled(workspace.path(), destination.path(),
                                                      QStringLiteral("/usr/bin/ffmpeg"), MediaOutputWorld());
        QCOMPARE(toString(processed.recovery), QStringLiteral("deliverVerifiedOutput"));
    }

private:
    void stage(const QString& workspace) {
        QVERIFY(QFile::copy(m_video, QDir(workspace).filePath(QStringLiteral("video.webm"))));
        QVERIFY(QFile::copy(m_audio, QDir(workspace).filePath(QStringLiteral("audio.webm"))));
    }

    // Owns the clips on disk: they are removed with the test object, and the two paths below point
    // into it.
    QTemporaryDir m_clips;
    QString m_video;
    QString m_audio;
};

KORVEL_TEST_CLASS(TestMediaOutputBundle);
#include "tst_media_output_bundle.moc"
