// A sorting rule moving a finished 1 GiB download, against the tools a
// person would use for the same move, in the same run: `mv` within one file
// system (a rename), and `cp` from tmpfs (/dev/shm) to the disk (/tmp) for a
// move across volumes. The rule's figure should stay within 1.2 times each.
#include "features/download_runtime/domain/runtime/sorting_rule_service.h"

#include <benchmark/benchmark.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <random>
#include <unistd.h>

using namespace korvel;

namespace {

constexpr qint64 kFileBytes = qint64(1) << 30;

// Writes 1 GiB of noise to `path`, so no file system can shortcut it.
void writeSample(const QString& path) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        std::abort();
    QByteArray block(1 << 20, Qt::Uninitialized);
    std::mt19937_64 random(42);
    for (qint64 written = 0; written < kFileBytes; written += block.size()) {
        for (qsizetype i = 0; i < block.size(); i += 8) {
            const quint64 value = random();
            std::memcpy(block.data() + i, &value, 8);
        }
        if (out.write(block) != block.size())
            std::abort();
    }
}

void run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        std::abort();
}

// Moves the finished file `folder`/clip.mp4 into `target` by a rule.
void applyRule(const QString& folder, const QString& target) {
    DownloadEntity download;
    download.savePath = folder;
    download.filename = QStringLiteral("clip.mp4");
    SortingRule rule;
    rule.name = QStringLiteral("Sorted");
    rule.destFolder = target;
    const QString placed = QCoro::waitFor(SortingRuleService().applyRule(download, rule));
    if (placed != QDir(target).filePath(QStringLiteral("clip.mp4")))
        std::abort();
}

// Within one file system: the file goes from a/ to b/ and, untimed, back.
void renameOnDisk(benchmark::State& state, bool byRule) {
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/korvel-move-bench-XXXXXX"));
    const QString from = root.filePath(QStringLiteral("a"));
    const QString to = root.filePath(QStringLiteral("b"));
    QDir().mkpath(from);
    QDir().mkpath(to);
    writeSample(QDir(from).filePath(QStringLiteral("clip.mp4")));
    for (auto _ : state) {
        if (byRule)
            applyRule(from, to);
        else
            run(QStringLiteral("mv"), {QDir(from).filePath(QStringLiteral("clip.mp4")), to});
        state.PauseTiming();
        if (!QFile::rename(QDir(to).filePath(QStringLiteral("clip.mp4")), QDir(from).filePath(QStringLiteral("clip.mp4"))))
            std::abort();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}

// Across volumes: a fresh file in tmpfs each time, moved (or copied) to the
// disk; the copy on the disk is removed, untimed, after each, and its dirty
// pages are written out first, so that no copy is throttled by the
// writeback of the one before.
void acrossVolumes(benchmark::State& state, bool byRule) {
    QTemporaryDir shm(QStringLiteral("/dev/shm/korvel-move-bench-XXXXXX"));
    QTemporaryDir disk(QDir::tempPath() + QStringLiteral("/korvel-move-bench-XXXXXX"));
    const QString source = shm.filePath(QStringLiteral("clip.mp4"));
    const QString target = disk.filePath(QStringLiteral("clip.mp4"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        if (!QFile::exists(source))
            writeSample(source);
        ::sync();
        state.ResumeTiming();
        if (byRule)
            applyRule(shm.path(), disk.path());
        else
            run(QStringLiteral("cp"), {source, target});
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}

void BM_MvRename(benchmark::State& state) { renameOnDisk(state, false); }
void BM_RuleRename(benchmark::State& state) { renameOnDisk(state, true); }
void BM_CpFromTmpfs(benchmark::State& state) { acrossVolumes(state, false); }
void BM_RuleFromTmpfs(benchmark::State& state) { acrossVolumes(state, true); }

} // namespace

BENCHMARK(BM_MvRename)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_RuleRename)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_CpFromTmpfs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RuleFromTmpfs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
