// The studio's runs through its screen state over the real queue: a press of
// the run button until the queue lists the job (the input probed before; the
// target is 50 ms), the longest stall of the event loop while a batch of 100
// files is probed and queued (50 ms), and a compress job to its end against
// the same ffmpeg command run bare, in pairs of alternating order
// (1.05 times the bare run and half a second). And the home picker over
// 10,000 finished downloads in a real database: opening it, from the press
// until it holds its files (100 ms), and a keystroke of its search (16 ms).
#include "features/conversion/domain/ffmpeg_command_builder.h"
#include "features/download_runtime/data/download_store/repository_queue_store.h"
#include "features/studio/presentation/studio_home_picker_model.h"
#include "repository_test_support.h"
#include "studio_bench_screen.h"
#include "support/generated_clips.h"
#include "support/media_signature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <benchmark/benchmark.h>

using namespace korvel;
using namespace korvel::test;
using namespace korvel::bench;

namespace {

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

void compressAgainstBareFfmpeg(benchmark::State& state) {
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        bench::failBench(QStringLiteral("the bare tool ffmpeg is missing"));
    Studio studio(false);
    const QString clip = bench::hdClipWithTone(studio.f.path(QStringLiteral(".")), QStringLiteral("hd.mp4"), 20);
    waitTask(studio.screen->setFile(clip));
    studio.waitForProbe();
    const std::chrono::milliseconds duration(studio.screen->durationMs());
    againstBare(state, studio, [&](const ConversionJob& job, const QString& out) {
        return FFmpegCommandBuilder().buildArgs(job.config, duration, clip, out);
    });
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
