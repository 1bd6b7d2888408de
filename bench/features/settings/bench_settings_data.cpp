// The advanced page's work that a person waits for: counting the link
// cache, opening the rotation list, and exporting or importing a backup.

#include "features/extraction/data/extraction_cache/extraction_cache_service.h"
#include "features/settings/data/settings_backup.h"
#include "features/settings/domain/network_inputs.h"
#include "settings_screen_fixture.h"
#include "support/task_wait.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

// Size and count of a folder of 10,000 entries, as the platforms block reads
// them. KORVEL_BENCH_CACHE_FOLDER names a folder to count instead, so that a
// whole run can be timed against another tool over the same tree.
void BM_CacheScan(benchmark::State& state)
{
    QTemporaryDir filled;
    QString folder = qEnvironmentVariable("KORVEL_BENCH_CACHE_FOLDER");
    if (folder.isEmpty()) {
        folder = filled.path();
        for (int at = 0; at < 10000; ++at) {
            QFile entry(filled.filePath(QStringLiteral("%1.info.json").arg(at)));
            if (!entry.open(QIODevice::WriteOnly) || entry.write("{}") != 2) {
                state.SkipWithError("the cache folder could not be filled");
                return;
            }
        }
    }
    const ExtractionCacheService cache(folder, ExtractionCacheService::defaultMaxAge,
                                       ExtractionCacheService::defaultMaxSizeBytes,
                                       std::make_shared<SystemClock>(), RuntimeLog());
    for (auto _ : state) {
        const ExtractionCacheService::Summary summary = test::waitTask(cache.getSummary());
        benchmark::DoNotOptimize(summary);
    }
}
BENCHMARK(BM_CacheScan)->Unit(benchmark::kMillisecond);

// The rotation dialog's working list of 1,000 stored entries, shown masked.
void BM_RotationOpen(benchmark::State& state)
{
    QStringList stored;
    for (int at = 0; at < 1000; ++at)
        stored << QStringLiteral("http://user%1:secret@10.0.%2.%3:8080").arg(at).arg(at / 250).arg(at % 250);
    for (auto _ : state) {
        const ProxyRotationDraft draft(stored);
        QStringList shown = draft.shown();
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_RotationOpen)->Unit(benchmark::kMillisecond);

// The backup file of a store that holds every portable setting.
void BM_Export(benchmark::State& state)
{
    test::SettingsScreenFixture f;
    for (auto _ : state) {
        QByteArray file = SettingsBackup::buildFile(QStringLiteral("Korvel"), QStringLiteral("1.0.0"),
                                                    QDateTime::currentDateTime(),
                                                    SettingsBackup::exportSettings(f.store()));
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

// A 1 MiB backup read and restored into the store.
void BM_Import1MiB(benchmark::State& state)
{
    test::SettingsScreenFixture f;
    QByteArray file = "{\"app\":\"Korvel\",\"version\":\"1.0.0\",\"settings\":{\"settings_socket_timeout\":60,"
                      "\"unknown\":\"";
    file += QByteArray(1024 * 1024 - file.size() - 3, 'x');
    file += "\"}}";
    for (auto _ : state) {
        const std::optional<Json> settings = SettingsBackup::readFile(file);
        if (!settings) {
            state.SkipWithError("the backup was not read");
            return;
        }
        const SettingsRestoreResult restored = test::waitTask(SettingsBackup::restore(f.store(), *settings));
        benchmark::DoNotOptimize(restored);
    }
}
BENCHMARK(BM_Import1MiB)->Unit(benchmark::kMillisecond);

} // namespace
