// The studio's library over 10,000 jobs: a change of grouping rebuilds its
// groups (the target is a frame, 16 ms), and a progress step of one running
// job tells its one row and resets nothing.
#include "features/studio/domain/studio_ports.h"
#include "features/studio/presentation/studio_library_model.h"

#include <QSignalSpy>
#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

// A queue that only lists its jobs and announces their changes.
struct ListedJobs final : StudioJobs {
    QList<ConversionJob> list;
    QList<ConversionJob> jobs() const override { return list; }
    std::optional<ConversionJob> find(const QString&) const override { return std::nullopt; }
    QCoro::Task<ConversionJob> add(ConversionConfig, QString, QString, StudioJobRequest) override { co_return {}; }
    void cancel(const QString&) override {}
    void retry(const QString&) override {}
    void reveal(const QString&) override {}
    QCoro::Task<QSet<QString>> remove(QSet<QString>) override { co_return {}; }
    QCoro::Task<QSet<QString>> deleteFiles(QSet<QString>) override { co_return {}; }
    std::optional<QString> log(const QString&) const override { return std::nullopt; }
    void announce() { Q_EMIT changed(); }
};

struct StillClock final : Clock {
    Instant now() const override { return fromDateTime(QDateTime(QDate(2026, 5, 14), QTime(12, 0))); }
};

// Ten tools, a month of days, three kinds of output; the first job runs.
std::shared_ptr<ListedJobs> tenThousandJobs() {
    auto jobs = std::make_shared<ListedJobs>();
    const QStringList tools = {"Compress", "Convert", "Speed", "Denoise", "Volume",
                               "Resize", "Crop and rotate", "Frames", "Music", "Loop"};
    const QStringList kinds = {"mp4", "mp3", "gif"};
    const QDateTime noon(QDate(2026, 5, 14), QTime(12, 0));
    for (int i = 0; i < 10'000; ++i) {
        ConversionJob job;
        job.id = QString::number(i);
        job.inputFilename = QStringLiteral("clip %1.mp4").arg(i);
        job.outputFilename = QStringLiteral("clip %1_out.%2").arg(i).arg(kinds[i % 3]);
        job.status = i == 0 ? ConversionStatus::converting : ConversionStatus::completed;
        job.inputSize = 40'000'000;
        job.outputSize = 12'000'000;
        job.presetName = tools[i % tools.size()];
        job.createdAt = noon.addSecs(-qint64(i) * 263);
        jobs->list.append(job);
    }
    return jobs;
}

void regroup(benchmark::State& state) {
    const std::shared_ptr<ListedJobs> jobs = tenThousandJobs();
    StudioLibraryModel library(StudioLibraryModel::Services{jobs, std::make_shared<StillClock>()}, nullptr);
    const QStringList groupings = {"tool", "type", "date"};
    int next = 0;
    for (auto _ : state) {
        library.setGroupBy(groupings[next++ % groupings.size()]);
        benchmark::DoNotOptimize(library.rowCount());
    }
    state.counters["rows"] = library.rowCount();
}

void progressTick(benchmark::State& state) {
    const std::shared_ptr<ListedJobs> jobs = tenThousandJobs();
    StudioLibraryModel library(StudioLibraryModel::Services{jobs, std::make_shared<StillClock>()}, nullptr);
    QSignalSpy changed(&library, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&library, &QAbstractItemModel::modelReset);
    double progress = 0;
    for (auto _ : state) {
        // The queue's new list is its own cost, not the library's.
        state.PauseTiming();
        progress += 0.0001;
        jobs->list.first().progress = progress;
        state.ResumeTiming();
        jobs->announce();
    }
    state.counters["rows_told_per_tick"] = double(changed.size()) / double(state.iterations());
    state.counters["resets"] = double(resets.size());
}

} // namespace

BENCHMARK(regroup)->Unit(benchmark::kMillisecond);
BENCHMARK(progressTick)->Unit(benchmark::kMillisecond);
