// The download run as the main thread feels it.
// BM_StartToDownloading: from the start call to the row written as
// downloading, on a real database file, with an engine whose attempts end at
// once (its launch left out).
// BM_EventLoopUnderTenDownloads: ten real yt-dlp runs trickling in from a
// throttled local server while a task is posted to the main thread every
// millisecond; the counters give how long the posted tasks waited.
#include "end_to_end_fixture.h"
#include "fake_run_engine.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

namespace {
using namespace korvel;
using namespace korvel::test;
using SteadyClock = std::chrono::steady_clock;

// Failure and cancelling count as settled too, so a waiting caller stops on them instead of
// running into its timeout.
bool settledStatus(DownloadStatus status) {
    return status == DownloadStatus::completed || status == DownloadStatus::failed ||
           status == DownloadStatus::cancelled;
}

// Searches the log of status writes, not the row's present status: the fake engine's attempts end
// at once, so the row may have left downloading again before the caller looks.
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
        const auto started = waitTask(useCase->call(clipRequest(url, run.saveFolder)));
        if (started.isFailure()) {
            state.SkipWithError("the start failed");
            return;
        }
        const qint64 id = started.dataOrThrow().id;
        // Turns the event loop without sleeping between checks, so no polling interval is added to
        // the measured time.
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
    // One link of a chain: the posted task records its wait, then a 1 ms timer posts the next one.
    // A blocked loop therefore shows as one long wait, not as a pile of them, and posts lie
    // further apart than a millisecond when the loop is busy.
    void post() {
        if (m_stopped) {
            return;
        }
        const auto postedAt = SteadyClock::now();
        // The queued connection sends the task through the event queue even from the main thread;
        // a direct call would run right here and measure no wait.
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

// Sorts its own copy, so the caller's samples keep their order, and picks the value at fraction *
// size, rounded down. With 200 values, 0.50 reads index 100 and 0.99 index 198; 1.0 gives 200,
// which is capped at 199, the maximum. `values` must not be empty: there is no index 0 to read
// then, and `at` throws.
double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, size_t(fraction * double(values.size()))));
}

void BM_EventLoopUnderTenDownloads(benchmark::State& state) {
    qputenv("KORVEL_BIN_DIR", KORVEL_ENGINE_DIR);
    QTemporaryDir media;
    const QByteArray clip = makeClip(media.path());
    LocalHttpServer server;
    auto slow = std::make_shared<std::string>();
    for (int i = 0; i < 24; ++i) {
        slow->append(clip.toStdString());
    }
    server.server().Get("/throttled.mp4", [slow](const httplib::Request&, httplib::Response& res) {
        // Hands out at most 8192 bytes per call after a 25 ms sleep, so 40 calls a second hold a
        // connection to about 320 KiB/s. The providers share the one buffer through `slow` instead
        // of copying it for a request.
        res.set_content_provider(slow->size(), "video/mp4", [slow](size_t offset, size_t length, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            sink.write(slow->data() + offset, std::min<size_t>(length, 8192));
            return true;
        });
    });
    server.start();
    for (auto _ : state) {
        EndToEnd e;
        // As many slots as starts below, so no download has to queue behind another.
        e.run.services.slotLimit = [] { return 10; };
        const auto useCase = e.run.useCase();
        LatencyProbe probe;
        probe.start();
        const auto begin = SteadyClock::now();
        QList<qint64> ids;
        // The `copy` number gives the ten downloads different URLs, while the path still leads to
        // the one throttled handler. The probe is already running, so the starts themselves count
        // towards the waits.
        for (int i = 0; i < 10; ++i) {
            const auto started = waitTask(useCase->call(clipRequest(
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
        // An empty sample list has to stop here, before `percentile` reads from it.
        if (!allSettled || probe.waitsMs.empty()) {
            state.SkipWithError("the downloads did not settle");
            return;
        }
        // Settled rows may also have failed or been cancelled, so the completed ones are counted
        // apart: a figure below 10 means that the waits were measured under a lighter load.
        int completed = 0;
        for (const qint64 id : ids) {
            completed += e.run.row(id).status == DownloadStatus::completed ? 1 : 0;
        }
        state.counters["completed"] = completed;
        state.counters["posted_tasks"] = double(probe.waitsMs.size());
        state.counters["wait_p50_ms"] = percentile(probe.waitsMs, 0.50);
        state.counters["wait_p99_ms"] = percentile(probe.waitsMs, 0.99);
        state.counters["wait_max_ms"] = percentile(probe.waitsMs, 1.0);
    }
}
BENCHMARK(BM_EventLoopUnderTenDownloads)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
} // namespace
