// The studio's runs through its screen state over the real queue: a press of
// the run button until the queue lists the job (the input probed before; the
// target is 50 ms), the longest stall of the event loop while a batch of 100
// files is probed and queued (50 ms), and a compress job to its end against
// the same ffmpeg command run bare, in pairs of alternating order
// (1.05 times the bare run and half a second). And the home picker over
// 10,000 finished downloads in a real database: opening it, from the press
// until it holds its files (100 ms), and a keystroke of its search (16 ms).
#include "core/storage/preferences/memory_store_fixture.h"
#include "features/conversion/conversion_queue_fixture.h"
#include "features/studio/silent_players.h"
#include "core/ui/app_file_picker.h"
#include "features/conversion/data/probe_media_use_case.h"
#include "features/conversion/domain/ffmpeg_command_builder.h"
#include "features/conversion/studio/studio_output_dir.h"
#include "features/download_runtime/data/download_store/repository_queue_store.h"
#include "features/download_runtime/domain/runtime/published_download_list.h"
#include "features/studio/presentation/studio_home_picker_model.h"
#include "repository_test_support.h"
#include "features/studio/presentation/studio_presets_notifier.h"
#include "features/studio/presentation/studio_screen_controller.h"
#include "features/studio/wiring/queue_studio_jobs.h"
#include "features/studio/wiring/studio_loudness.h"
#include "features/studio/wiring/studio_silence_scan.h"
#include "features/studio/wiring/studio_subtitle_files.h"
#include "support/fake_file_dialogs.h"
#include "support/generated_clips.h"
#include "support/media_signature.h"
#include "support/paired_runs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <benchmark/benchmark.h>

using namespace korvel;
using namespace korvel::test;

namespace {

struct NoDenoiseEngine final : StudioDenoiseEngine {
    QCoro::Task<std::optional<QString>> installedPath() override { co_return std::nullopt; }
};

QCoro::Task<std::optional<QString>> ffmpegOnPath() { co_return QStringLiteral("ffmpeg"); }

// The screen's state as the app wires it, over a queue whose runs are
// scripted (they never end) or real.
struct Studio {
    ConversionQueueFixture f;
    MemoryStore preferences = makeMemoryStore();
    std::shared_ptr<ConversionQueueNotifier> queue;
    std::shared_ptr<StudioJobs> jobs;
    std::unique_ptr<StudioScreenController> screen;

    // Without a list of downloads, none is finished: the runs take their files from the dialog.
    explicit Studio(bool scripted,
                    std::shared_ptr<const DownloadQueueView> downloads = std::make_shared<PublishedDownloadList>()) {
        const std::shared_ptr<ConversionRepository> probing = f.repository;
        if (scripted)
            f.useScriptedEngine();
        queue = std::make_shared<ConversionQueueNotifier>(f.services());
        waitTask(queue->loaded());
        jobs = queueStudioJobs(queue, f.repository);
        StudioScreenController::Services services;
        services.queue = jobs;
        services.probe = engineStudioProbe(std::make_shared<ProbeMediaUseCase>(probing));
        services.outputDir = std::make_shared<StudioOutputDirNotifier>(
            preferences.store, [this] { return std::optional<QString>(f.path(QStringLiteral("out"))); });
        services.outputName = std::make_shared<StudioOutputNameNotifier>();
        services.launches = std::make_shared<StudioLaunchMailbox>();
        services.picker = std::make_shared<AppFilePicker>(std::make_shared<FakeFileDialogs>());
        services.loudness = ffmpegStudioLoudness(ffmpegOnPath);
        services.silence = ffmpegStudioSilenceScan(ffmpegOnPath);
        services.presets = std::make_shared<StudioPresetsNotifier>(preferences.store);
        const auto clock = std::make_shared<SystemClock>();
        services.subtitleFiles = ffmpegStudioSubtitleFiles(ffmpegOnPath, f.path(QStringLiteral("tmp")),
                                                           f.path(QStringLiteral("support/subs")), clock);
        services.denoiseEngine = std::make_shared<NoDenoiseEngine>();
        services.players = std::make_shared<SilentPlayers>();
        services.downloads = std::move(downloads);
        services.clock = clock;
        screen = std::make_unique<StudioScreenController>(std::move(services), nullptr);
        screen->selectTool(QStringLiteral("compress"));
    }

    void waitForProbe() {
        while (!screen->hasInput() || screen->probing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
};

void runToListedJob(benchmark::State& state) {
    Studio studio(true);
    const QString clip = bench::hdClipWithTone(studio.f.path(QStringLiteral(".")), QStringLiteral("clip.mp4"), 2);
    waitTask(studio.screen->setFile(clip));
    studio.waitForProbe();
    for (auto _ : state) {
        const qsizetype before = studio.jobs->jobs().size();
        QElapsedTimer timer;
        timer.start();
        auto run = studio.screen->runProcess();
        while (studio.jobs->jobs().size() == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        waitTask(std::move(run));
    }
    state.counters["jobs"] = double(studio.jobs->jobs().size());
}

// A 1 ms timer's longest gap while the batch runs is the longest stall.
void batchOf100(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Studio studio(true);
        const QString clip = bench::hdClipWithTone(studio.f.path(QStringLiteral(".")), QStringLiteral("clip.mp4"), 2);
        QList<QUrl> urls;
        for (int i = 0; i < 100; ++i) {
            const QString copy = studio.f.path(QStringLiteral("clip %1.mp4").arg(i));
            QFile::copy(clip, copy);
            urls << QUrl::fromLocalFile(copy);
        }
        studio.screen->setBatchMode(true);
        studio.screen->dropOnBatch(urls);
        studio.waitForProbe();
        state.ResumeTiming();
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer ticks;
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.restart());
        });
        sinceTick.start();
        ticks.start();
        waitTask(studio.screen->runProcess());
        ticks.stop();
        state.counters["longest_stall_ms"] = double(longest);
        state.counters["jobs"] = double(studio.jobs->jobs().size());
    }
}

// The job a run added: the one whose id was not there before it.
std::optional<ConversionJob> addedJob(const StudioJobs& jobs, const QSet<QString>& before) {
    for (const ConversionJob& job : jobs.jobs())
        if (!before.contains(job.id))
            return job;
    return std::nullopt;
}

QSet<QString> jobIds(const StudioJobs& jobs) {
    QSet<QString> ids;
    for (const ConversionJob& job : jobs.jobs())
        ids.insert(job.id);
    return ids;
}

void compressAgainstBareFfmpeg(benchmark::State& state) {
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        bench::failBench(QStringLiteral("the bare tool ffmpeg is missing"));
    Studio studio(false);
    const QString clip = bench::hdClipWithTone(studio.f.path(QStringLiteral(".")), QStringLiteral("hd.mp4"), 20);
    waitTask(studio.screen->setFile(clip));
    studio.waitForProbe();
    const std::chrono::milliseconds duration(studio.screen->durationMs());
    ConversionJob last;
    const auto throughStudio = [&] {
        const QSet<QString> before = jobIds(*studio.jobs);
        QElapsedTimer timer;
        timer.start();
        waitTask(studio.screen->runProcess());
        std::optional<ConversionJob> job;
        while (!(job = addedJob(*studio.jobs, before)) || !isFinishedConversion(job->status))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (job->status != ConversionStatus::completed)
            bench::failBench(QStringLiteral("the studio's compress job did not complete"));
        last = *job;
        return seconds;
    };
    // The first run finds the encoders; the bare side takes the command it queued.
    throughStudio();
    QFile::remove(last.outputPath);
    const QString bareOutput = studio.f.path(QStringLiteral("bare.") + QFileInfo(last.outputPath).suffix());
    const QStringList bareArgs = FFmpegCommandBuilder().buildArgs(last.config, duration, clip, bareOutput);
    bench::PairedRuns pairs;
    for (auto _ : state) {
        bench::MediaFacts studioFacts;
        bench::MediaFacts bareFacts;
        pairs.run(
            [&] {
                const double seconds = throughStudio();
                studioFacts = bench::takeMediaFacts(last.outputPath);
                return seconds;
            },
            [&] {
                QElapsedTimer timer;
                timer.start();
                QProcess ffmpeg;
                ffmpeg.start(QStringLiteral("ffmpeg"), bareArgs);
                ffmpeg.waitForFinished(-1);
                const double seconds = double(timer.nsecsElapsed()) / 1e9;
                if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
                    bench::failBench(QStringLiteral("bare ffmpeg failed (exit code %1)").arg(ffmpeg.exitCode()));
                bareFacts = bench::takeMediaFacts(bareOutput);
                return seconds;
            });
        bench::requireSameMedia(studioFacts, bareFacts);
        state.SetIterationTime(pairs.lastKorvel());
    }
    pairs.report(state);
}

} // namespace

// 10,000 finished downloads, their files there, in a database of their own.
struct TenThousandDownloads {
    test::RepositoryFixture store;
    std::shared_ptr<PublishedDownloadList> list = std::make_shared<PublishedDownloadList>();

    TenThousandDownloads() {
        const QStringList kinds = {"mp4", "mkv", "mp3", "webm"};
        for (int i = 0; i < 10'000; ++i) {
            DownloadInsert values;
            values.filename = QStringLiteral("clip %1.%2").arg(i).arg(kinds[i % kinds.size()]);
            values.title = QStringLiteral("Trip %1 of the summer").arg(i);
            QFile(QDir(store.folder()).filePath(values.filename)).open(QIODevice::WriteOnly);
            store.insert(DownloadStatus::completed, values);
        }
        list->publish(waitTask(RepositoryQueueStore(store.repository()).getAllDownloads()).dataOrThrow());
    }
};

void homePickerOpens(benchmark::State& state) {
    TenThousandDownloads downloads;
    Studio studio(true, downloads.list);
    for (auto _ : state) {
        QSignalSpy shown(studio.screen.get(), &StudioScreenController::homePickerRequested);
        QElapsedTimer clock;
        clock.start();
        studio.screen->batchAddFromHome();
        if (!shown.wait(10'000))
            state.SkipWithError("the home picker never opened");
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["offered"] = studio.screen->homePicker()->offeredCount();
}

void homePickerKeystroke(benchmark::State& state) {
    TenThousandDownloads downloads;
    Studio studio(true, downloads.list);
    QSignalSpy shown(studio.screen.get(), &StudioScreenController::homePickerRequested);
    studio.screen->pickFromHome();
    if (!shown.wait(10'000))
        state.SkipWithError("the home picker never opened");
    StudioHomePickerModel* picker = studio.screen->homePicker();
    // Typing a word and taking it back, one letter at a time.
    const QStringList typed = {"s", "su", "sum", "summ", "summe", "summer", "summer 9", "summer", "summe", ""};
    int next = 0;
    for (auto _ : state) {
        picker->setQuery(typed[next++ % typed.size()]);
        benchmark::DoNotOptimize(picker->rowCount());
    }
}

BENCHMARK(homePickerOpens)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(homePickerKeystroke)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(runToListedJob)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(batchOf100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(compressAgainstBareFfmpeg)
    ->UseManualTime()
    ->Iterations(korvel::bench::pairCount())
    ->Unit(benchmark::kMillisecond);
