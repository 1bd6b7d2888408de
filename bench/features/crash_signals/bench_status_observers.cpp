// The crash-signal and incident observers over 5,000 downloads while the
// running ones report progress: one iteration is one progress tick of the
// downloads list (a new state published, the observers told). At ten ticks a
// second, the share of one core is the time per tick times ten.
#include "core/platform/clock.h"
#include "features/crash_signals/domain/download_status_rows.h"
#include "features/crash_signals/domain/startup_interruption_tracker.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/incidents/data/incident_rows.h"

#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

QList<DownloadEntity> downloadsOf(int count)
{
    const Instant start = Instant(std::chrono::seconds(1'765'000'000));
    QList<DownloadEntity> downloads(count);
    for (int i = 0; i < count; ++i) {
        DownloadEntity& download = downloads[i];
        download.id = i + 1;
        download.platform = QStringLiteral("youtube");
        download.createdAt = start - std::chrono::minutes(i);
        download.updatedAt = download.createdAt;
        // Ten running, a fifth failed, the rest completed.
        download.status = i < 10 ? DownloadStatus::downloading
                          : i % 5 == 0 ? DownloadStatus::failed
                                       : DownloadStatus::completed;
        if (download.status == DownloadStatus::failed)
            download.errorMessage = QStringLiteral("botWall:Sign in to confirm");
    }
    return downloads;
}

// The list each tick publishes, as the watch reads it.
class PublishedTicks final : public ListedDownloadsSource {
public:
    explicit PublishedTicks(const QList<DownloadEntity>& downloads)
        : m_downloads(downloads) {}
    ListedDownloads listed() const override { return DownloadRecords(m_downloads); }

private:
    const QList<DownloadEntity>& m_downloads;
};

void progressTicksOf5000Downloads(benchmark::State& state)
{
    QList<DownloadEntity> downloads = downloadsOf(5'000);
    const auto shared = std::make_shared<DownloadStatusWatch>(std::make_shared<PublishedTicks>(downloads));
    DownloadStatusWatch& watch = *shared;
    const auto clock = std::make_shared<SystemClock>();
    StartupInterruptionTracker tracker(clock->now(), clock, {});
    QObject::connect(&watch, &DownloadStatusWatch::changed, &watch, [&] { tracker.observe(watch.rows()); });
    IncidentRows rows(shared);
    qint64 tick = 0;
    for (auto _ : state) {
        // The notifier publishes a new list on every tick; making it is the
        // notifier's cost, not the observers'.
        state.PauseTiming();
        QList<DownloadEntity> next = downloads;
        for (int i = 0; i < 10; ++i) {
            next[i].downloadedBytes = ++tick * 4096;
            next[i].updatedAt = clock->now();
        }
        downloads = std::move(next);
        state.ResumeTiming();
        watch.refresh();
    }
    benchmark::DoNotOptimize(rows.failed().size());
}
BENCHMARK(progressTicksOf5000Downloads)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
