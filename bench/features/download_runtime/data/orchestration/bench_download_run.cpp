// The download run as the main thread feels it.
// BM_StartToDownloading: from the start call to the row written as
// downloading, on a real database file, with an engine whose attempts end at
// once (its launch left out).
// BM_EventLoopUnderTenDownloads: ten real yt-dlp runs at 2 MB/s each from a
// throttled local server while a task is posted to the main thread every
// millisecond; the counters give how long the posted tasks waited (the
// frame time a window on this loop would see) and the most progress writes
// one download's row took within one second.
// BM_MemoryUnderQueuedDownloads: the same load kept up, ten downloads started
// again each time the ten before have finished, for
// KORVEL_BENCH_MINUTES (1 by default; an hour is the long run outside CI);
// the counters give the resident memory after the first batch, its highest
// and at the end, with freed heap pages handed back every minute as the app
// does; each minute's resident memory is printed as the run goes. The
// memory swings between those releases, so the growth compares the median
// of the first five minutes' samples with that of the last five: one sample
// taken just before a release would read as growth that is not there.
#include "core/platform/freed_memory_release.h"
#include "end_to_end_fixture.h"
#include "fake_run_engine.h"
#include "support/throttled_route.h"
#include "support/resident_memory.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
using namespace korvel;
using namespace korvel::test;
using SteadyClock = std::chrono::steady_clock;

bool settledStatus(DownloadStatus status) {
    return status == DownloadStatus::completed || status == DownloadStatus::failed ||
           status == DownloadStatus::cancelled;
}

bool wroteDownloading(const RecordingRepository& repository, qint64 id) {
    return std::any_of(repository.statusWrites.begin(), repository.statusWrites.end(), [id](const auto& write) {
        return write.first == id && write.second == DownloadStatus::downloading;
    });
}

void BM_StartToDownloading(benchmark::State& state) {
    auto engine = std::make_shared<FakeRunEngine>();
    RunFixture run(engine, std::make_shared<SystemClock>(), std::make_shared<QtTimerSource>());
    const auto useCase = run.useCase();
    int index = 0;
    for (auto _ : state) {
        const QString url = QStringLiteral("https://example.com/clip-%1.mp4").arg(index++);
        const auto begin = SteadyClock::now();
        const auto started = waitTask(useCase->start(clipRequest(url, run.saveFolder)));
        if (started.isFailure()) {
            state.SkipWithError("the start failed");
            return;
        }
        const qint64 id = started.dataOrThrow().id;
        while (!wroteDownloading(*run.repository, id)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - begin).count());
        // The attempt ends at once; its settling stays out of the figure.
        [[maybe_unused]] const bool settled =
            QTest::qWaitFor([&] { return settledStatus(run.row(id).status); }, 10000);
    }
}
BENCHMARK(BM_StartToDownloading)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// Posts one task a millisecond and records how long each waited to run.
class LatencyProbe {
public:
    void start() { post(); }
    void stop() { m_stopped = true; }
    std::vector<double> waitsMs;

private:
    void post() {
        if (m_stopped) {
            return;
        }
        const auto postedAt = SteadyClock::now();
        QMetaObject::invokeMethod(
            qApp,
            [this, postedAt] {
                waitsMs.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - postedAt).count());
                QTimer::singleShot(1, qApp, [this] { post(); });
            },
            Qt::QueuedConnection);
    }
    bool m_stopped = false;
};

// The most progress writes one row took within any one second.
template <typename Writes>
int mostWritesInOneSecond(const Writes& writes) {
    int most = 0;
    for (const auto& first : writes) {
        int within = 0;
        for (const auto& other : writes) {
            within += other.id == first.id && other.atMs >= first.atMs && other.atMs - first.atMs < 1000 ? 1 : 0;
        }
        most = std::max(most, within);
    }
    return most;
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, size_t(fraction * double(values.size()))));
}

// About ten seconds of transfer at 2 MB/s, on "/throttled.mp4".
void serveTenSeconds(LocalHttpServer& server, const QByteArray& clip) {
    constexpr size_t rate = 2'000'000;
    auto slow = std::make_shared<std::string>();
    while (slow->size() < 10 * rate) {
        slow->append(clip.toStdString());
    }
    serveThrottled(server, "/throttled.mp4", slow, "video/mp4", rate);
    server.start();
}


void BM_MemoryUnderQueuedDownloads(benchmark::State& state) {
    qputenv("KORVEL_BIN_DIR", KORVEL_ENGINE_DIR);
    QTemporaryDir media;
    LocalHttpServer server;
    serveTenSeconds(server, makeClip(media.path()));
    const int minutes = qEnvironmentVariableIntValue("KORVEL_BENCH_MINUTES") > 0
                            ? qEnvironmentVariableIntValue("KORVEL_BENCH_MINUTES")
                            : 1;
    for (auto _ : state) {
        EndToEnd e;
        e.run.settings->slots = 10;
        const auto useCase = e.run.useCase();
        // As the app runs it: freed heap pages go back to the system every minute.
        FreedMemoryRelease release(std::make_shared<QtTimerSource>(), std::chrono::minutes(1));
        const auto begin = SteadyClock::now();
        const auto end = begin + std::chrono::minutes(minutes);
        double first = 0;
        double highest = 0;
        int started = 0;
        int batches = 0;
        int minutesSampled = 0;
        std::vector<double> samples;
        while (SteadyClock::now() < end) {
            QList<qint64> ids;
            for (int i = 0; i < 10; ++i) {
                const auto start = waitTask(useCase->start(clipRequest(
                    server.baseUrl() + QStringLiteral("/throttled.mp4?copy=%1").arg(started++), e.run.saveFolder)));
                if (start.isSuccess()) {
                    ids << start.dataOrThrow().id;
                }
            }
            [[maybe_unused]] const bool settled = QTest::qWaitFor(
                [&] {
                    return std::all_of(ids.begin(), ids.end(),
                                       [&](qint64 id) { return settledStatus(e.run.row(id).status); });
                },
                600000);
            // The published files go, as a person moves them away, and so
            // does what the harness recorded of the batch: its log lines and
            // writes are no memory of the run's.
            QDir(e.run.saveFolder).removeRecursively();
            QDir().mkpath(e.run.saveFolder);
            e.run.logLines->clear();
            e.run.repository->progressWrites.clear();
            e.run.repository->statusWrites.clear();
            e.run.repository->tempDirWrites.clear();
            if (++batches == 1) {
                first = residentKiB();
            }
            highest = std::max(highest, double(residentKiB()));
            const auto minute = std::chrono::duration_cast<std::chrono::minutes>(SteadyClock::now() - begin).count();
            if (minute >= minutesSampled) {
                samples.push_back(double(residentKiB()));
                std::fprintf(stderr, "resident at minute %lld: %.0f KiB, %d downloads\n",
                             static_cast<long long>(minute), samples.back(), started);
                minutesSampled = int(minute) + 1;
            }
        }
        const double last = residentKiB();
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - begin).count());
        state.counters["downloads"] = started;
        state.counters["rss_after_first_batch_kib"] = first;
        state.counters["rss_highest_kib"] = highest;
        state.counters["rss_at_end_kib"] = last;
        const auto medianOf = [](std::vector<double> values) {
            std::sort(values.begin(), values.end());
            return values.empty() ? 0.0 : values[values.size() / 2];
        };
        const size_t edge = std::min<size_t>(5, samples.size());
        const double early = medianOf({samples.begin(), samples.begin() + std::ptrdiff_t(edge)});
        const double late = medianOf({samples.end() - std::ptrdiff_t(edge), samples.end()});
        state.counters["rss_first_minutes_kib"] = early;
        state.counters["rss_last_minutes_kib"] = late;
        state.counters["growth_percent"] = early > 0 ? 100.0 * (late - early) / early : 0;
    }
}
BENCHMARK(BM_MemoryUnderQueuedDownloads)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_EventLoopUnderTenDownloads(benchmark::State& state) {
    qputenv("KORVEL_BIN_DIR", KORVEL_ENGINE_DIR);
    QTemporaryDir media;
    LocalHttpServer server;
    serveTenSeconds(server, makeClip(media.path()));
    for (auto _ : state) {
        EndToEnd e;
        e.run.settings->slots = 10;
        const auto useCase = e.run.useCase();
        LatencyProbe probe;
        probe.start();
        const auto begin = SteadyClock::now();
        QList<qint64> ids;
        for (int i = 0; i < 10; ++i) {
            const auto started = waitTask(useCase->start(clipRequest(
                server.baseUrl() + QStringLiteral("/throttled.mp4?copy=%1").arg(i), e.run.saveFolder)));
            if (started.isFailure()) {
                state.SkipWithError("a start failed");
                return;
            }
            ids << started.dataOrThrow().id;
        }
        const bool allSettled = QTest::qWaitFor(
            [&] {
                return std::all_of(ids.begin(), ids.end(), [&](qint64 id) { return settledStatus(e.run.row(id).status); });
            },
            180000);
        probe.stop();
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - begin).count());
        if (!allSettled || probe.waitsMs.empty()) {
            state.SkipWithError("the downloads did not settle");
            return;
        }
        int completed = 0;
        for (const qint64 id : ids) {
            completed += e.run.row(id).status == DownloadStatus::completed ? 1 : 0;
        }
        state.counters["completed"] = completed;
        state.counters["posted_tasks"] = double(probe.waitsMs.size());
        state.counters["wait_p50_ms"] = percentile(probe.waitsMs, 0.50);
        state.counters["wait_p99_ms"] = percentile(probe.waitsMs, 0.99);
        state.counters["wait_max_ms"] = percentile(probe.waitsMs, 1.0);
        state.counters["progress_writes"] = double(e.run.repository->progressWrites.size());
        state.counters["max_writes_per_row_per_s"] = double(mostWritesInOneSecond(e.run.repository->progressWrites));
    }
}
BENCHMARK(BM_EventLoopUnderTenDownloads)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
} // namespace
