#include "../../core/storage/preferences/memory_store_fixture.h"
#include "../conversion/conversion_queue_fixture.h"
#include "core/ui/app_file_picker.h"
#include "features/conversion/data/probe_media_use_case.h"
#include "features/conversion/studio/studio_output_dir.h"
#include "features/studio/presentation/studio_screen_controller.h"
#include "features/studio/wiring/queue_studio_jobs.h"
#include "support/fake_file_dialogs.h"
#include "support/test_registry.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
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
} // namespace

// The studio's state over a real queue and ffprobe's probes: launches, the
// batch's failures, and a newer choice winning over an older probe.
class StudioScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConversionQueueFixture> m_f;
    std::shared_ptr<ConversionQueueNotifier> m_queue;
    std::shared_ptr<StudioLaunchMailbox> m_launches;
    std::shared_ptr<StudioOutputNameNotifier> m_name;
    std::unique_ptr<StudioScreenController> m_studio;
    MemoryStore m_preferences;

    bool probed() {
        return QTest::qWaitFor([&] { return m_studio->hasInput() && !m_studio->probing(); }, 20000);
    }

private Q_SLOTS:
    void init() {
        m_f = std::make_unique<ConversionQueueFixture>();
        // Probes read the files with ffprobe; the queue's runs are scripted,
        // so no conversion outlives a test.
        const std::shared_ptr<ConversionRepository> probing = m_f->repository;
        m_f->useScriptedEngine();
        m_queue = std::make_shared<ConversionQueueNotifier>(m_f->services());
        waitTask(m_queue->loaded());
        m_launches = std::make_shared<StudioLaunchMailbox>();
        m_name = std::make_shared<StudioOutputNameNotifier>();
        m_preferences = makeMemoryStore();
        StudioScreenController::Services services;
        services.queue = queueStudioJobs(m_queue, m_f->repository);
        services.probe = engineStudioProbe(std::make_shared<ProbeMediaUseCase>(probing));
        services.outputDir = std::make_shared<StudioOutputDirNotifier>(
            m_preferences.store, [this] { return std::optional<QString>(m_f->path(QStringLiteral("out"))); });
        services.outputName = m_name;
        services.launches = m_launches;
        services.picker = std::make_shared<AppFilePicker>(std::make_shared<FakeFileDialogs>());
        m_studio = std::make_unique<StudioScreenController>(std::move(services), nullptr);
    }
    void cleanup() {
        m_studio.reset();
        m_queue.reset();
        m_f.reset();
    }

    void aLaunchSelectsTheToolAndProbesTheFile() {
        const QString clip = m_f->path(QStringLiteral("clip.mp4"));
        QVERIFY(makeClip(clip));
        m_name->setName(QStringLiteral("typed"));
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

    void aLaunchOfAToolTheFileDoesNotOfferIsDropped_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tool");
        QTest::newRow("music on audio") << "song.m4a" << int(StudioToolId::music);
        QTest::newRow("audio to video on video") << "clip.mp4" << int(StudioToolId::tovideo);
        QTest::newRow("unknown extension") << "notes.txt" << int(StudioToolId::compress);
    }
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
        m_studio->dropOnBatch(urls);
        QVERIFY(probed());
        QCOMPARE(m_studio->batchPaths(), paths);
        QFile::remove(paths[1]);
        m_name->setName(QStringLiteral("ignored by batches"));
        QSignalSpy failures(m_studio.get(), &StudioScreenController::batchFailures);
        waitTask(m_studio->runProcess());
        QCOMPARE(m_queue->state().jobs.size(), 2);
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures[0][0].toString(), u"warning"_qs);
        QCOMPARE(failures[0][3].toStringList(), QStringList{u"b.mp4"_qs});
        QCOMPARE(failures[0][4].toStringList(), QStringList{
            u"Some source files can't be found. They may have been moved or deleted."_qs});
        QCOMPARE(m_studio->input().path, paths[0]);
        QVERIFY(!m_studio->batchRunning());
        // Each file went out with its own probe: the audio file as m4a.
        const ConversionJob& audio = m_queue->state().jobs[1];
        QCOMPARE(audio.inputPath, paths[2]);
        QCOMPARE(toString(audio.config.outputFormat), u"m4a"_qs);
        QCOMPARE(audio.outputPath, m_f->path(u"out/"_qs + StudioOutputDirNotifier::folderName() + u"/c_compressed.m4a"_qs));
        QCOMPARE(m_name->name(), u"ignored by batches"_qs);
    }

    void aBatchOfOnlyMissingFilesIsAnError() {
        m_studio->setBatchMode(true);
        QVERIFY(QFile(m_f->path(QStringLiteral("gone.mp4"))).open(QIODevice::WriteOnly));
        m_studio->dropOnBatch({QUrl::fromLocalFile(m_f->path(QStringLiteral("gone.mp4")))});
        QVERIFY(QTest::qWaitFor([&] { return !m_studio->probing(); }, 20000));
        QFile::remove(m_f->path(QStringLiteral("gone.mp4")));
        QSignalSpy failures(m_studio.get(), &StudioScreenController::batchFailures);
        waitTask(m_studio->runProcess());
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures[0][0].toString(), u"error"_qs);
        QCOMPARE(failures[0][2].toString(), QString());
        QVERIFY(m_queue->state().jobs.isEmpty());
    }

    void aNewerChoiceWinsOverAnOlderProbe() {
        const QString first = m_f->path(QStringLiteral("first.mp4"));
        const QString second = m_f->path(QStringLiteral("second.m4a"));
        QVERIFY(makeClip(first));
        QVERIFY(makeClip(second, false));
        auto older = m_studio->setFile(first);
        waitTask(m_studio->setFile(second));
        waitTask(std::move(older));
        QCOMPARE(m_studio->input().path, second);
        QVERIFY(m_studio->audioOnly());
        m_studio->clearFile();
        QVERIFY(!m_studio->hasInput());
    }

    void aSingleRunWithoutAFileWarns() {
        QSignalSpy toasts(m_studio.get(), &StudioScreenController::toast);
        waitTask(m_studio->runProcess());
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][1].toString(), u"Choose a file first."_qs);
    }
};

KORVEL_TEST_CLASS(StudioScreenTest);
#include "tst_studio_screen.moc"
