// The library's disk work against the shell tools doing the same on the
// same tree: 1,000 completed downloads moved into a collection (against
// `mv`), a collection renamed over 10,000 assets, and discovery of 50,000
// files (against `find -type f`), and a 2 GiB Library Root copied to
// another folder (against `cp -r`) while the database answers reads.
// Everything lives on tmpfs.
#include "core/database/app_database.h"
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/library/data/library_assignments.h"
#include "features/library/data/library_discovery.h"
#include "features/library/data/library_repository.h"
#include "features/library/data/library_root_service.h"
#include "support/task_wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <qcorotimer.h>

using namespace korvel;

namespace {

// Falls back to the ordinary temporary folder where /dev/shm is not writable; the files may then
// be on a disk, and the times are not comparable.
QString tmpfs()
{
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

// A database and a library root side by side in one temporary folder. `root` is only a path at
// first; the folder comes into being when something is put there.
struct Library {
    QTemporaryDir dir{tmpfs() + QStringLiteral("/korvel-bench-XXXXXX")};
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("bench.db")));
    std::shared_ptr<LibraryRepositoryImpl> repository = std::make_shared<LibraryRepositoryImpl>(db);
    QString root = QDir(dir.path()).filePath(QStringLiteral("Library"));

    // The destructor's body runs before the members are destroyed, so the database is closed
    // before `dir` deletes the file under it.
    ~Library() { QCoro::waitFor(db->close()); }

    // Hands the job to the database and waits for its result, whose type is taken from the job
    // itself.
    template <class F>
    auto run(F job)
    {
        using R = std::invoke_result_t<F, DatabaseSession&>;
        return test::waitTask([](std::shared_ptr<AppDatabase> on, F j) -> QCoro::Task<R> {
            co_return co_await on->run(std::move(j));
        }(db, std::move(job)));
    }

    LibraryCollection create(const QString& name)
    {
        // A failure throws here, so a benchmark never goes on with a collection that was not made.
        return test::waitTask(repository->createCollection(root, name, std::nullopt)).dataOrThrow();
    }

    // Completed downloads of files in `folder`, filed into the collection.
    QList<qint64> addDownloads(const QString& folder, int count, bool writeFiles, std::optional<QString> collection = {})
    {
        QDir().mkpath(folder);
        if (writeFiles)
            for (int i = 0; i < count; ++i) {
                // The file object ends with each round of the loop, which closes the file and
                // writes out its five bytes before anything moves it.
                QFile file(QDir(folder).filePath(QStringLiteral("clip %1.mp4").arg(i)));
                file.open(QIODevice::WriteOnly);
                file.write("media");
            }
        // Rows are added even when `writeFiles` is false: the names then either match files
        // already in the folder or stand for no file at all. The ids come back in the order of the
        // clip numbers.
        return run([folder, count, collection](DatabaseSession& s) {
            QList<qint64> ids;
            // All rows go in as one transaction, which matters for the 10,000 of
            // renameOverTenThousand.
            inTransaction(s.connection(), [&] {
                for (int i = 0; i < count; ++i) {
                    const qint64 id = s.connection().insert(
                        QStringLiteral("INSERT INTO downloads (url, filename, save_path, status, download_method) "
                                       "VALUES ('u', ?1, ?2, 'completed', 'native_direct')"),
                        {QStringLiteral("clip %1.mp4").arg(i), folder});
                    DownloadSql::mediaItemIdForDownload(s, id);
                    if (collection)
                        LibraryAssignments::upsert(s, *collection, id);
                    ids.append(id);
                }
            });
            return ids;
        });
    }
};

// Returns the seconds from just before the start to the end of the tool, as SetIterationTime
// expects them. Starting the process is part of the time. Output is thrown away, so a long listing
// from `find` costs no reading, and -1 waits without a time limit.
double runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

void moveThousand(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // A new library for each round, as the downloads can be moved out of "in" only once. It is
        // held by pointer so that it can be destroyed at a chosen moment, while the timer is
        // paused.
        auto l = std::make_unique<Library>();
        const LibraryCollection music = l->create(QStringLiteral("Music"));
        const QList<qint64> ids = l->addDownloads(QDir(l->root).filePath(QStringLiteral("in")), 1000, true);
        state.ResumeTiming();
        if (test::waitTask(l->repository->moveCompletedDownloads(music.id, ids, l->root)).isFailure())
            state.SkipWithError("move failed");
        // Closing the database and deleting the tree are no part of the move.
        state.PauseTiming();
        l.reset();
        state.ResumeTiming();
    }
}

void mvThousand(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir(tmpfs() + QStringLiteral("/korvel-bench-XXXXXX"));
        QDir(dir.path()).mkpath(QStringLiteral("in"));
        // Both folders lie in the same temporary folder, so `mv` can rename the files and need not
        // copy their bytes.
        QDir(dir.path()).mkpath(QStringLiteral("out"));
        QStringList arguments;
        for (int i = 0; i < 1000; ++i) {
            const QString file = QDir(dir.path()).filePath(QStringLiteral("in/clip %1.mp4").arg(i));
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write("media");
            arguments << file;
        }
        arguments << QDir(dir.path()).filePath(QStringLiteral("out"));
        state.ResumeTiming();
        // Only the run of the tool is reported; writing the files and deleting the folder do not
        // count, because the benchmark uses manual time.
        state.SetIterationTime(runTool(QStringLiteral("mv"), arguments));
    }
}

void renameOverTenThousand(benchmark::State& state)
{
    Library l;
    const LibraryCollection big = l.create(QStringLiteral("Big"));
    // No media files are written, so what grows with the 10,000 assets here is the work on their
    // records.
    l.addDownloads(QDir(l.root).filePath(QStringLiteral("Big")), 10'000, false, big.id);
    int n = 0;
    for (auto _ : state) {
        // The number goes up before each rename, "Big 1", "Big 2" and so on, so no round asks for
        // the name that the collection already has.
        if (test::waitTask(l.repository->renameCollection(big.id, l.root, QStringLiteral("Big %1").arg(++n))).isFailure())
            state.SkipWithError("rename failed");
    }
}

// 500 folders of 100 files.
struct Tree {
    // Must stay above `discovery`, whose initializer reads library.db.
    Library library;
    LibraryDiscoveryService discovery{library.db, {}};
    Tree()
    {
        for (int folder = 0; folder < 500; ++folder) {
            const QString path = QDir(library.root).filePath(QStringLiteral("Folder %1").arg(folder));
            QDir().mkpath(path);
            for (int i = 0; i < 100; ++i) {
                QFile file(QDir(path).filePath(QStringLiteral("clip %1.mp4").arg(i)));
                // Opening for writing is enough to create the file. The 50,000 files stay empty,
                // so discovery and `find` meet names and metadata but no content.
                file.open(QIODevice::WriteOnly);
            }
        }
    }
};

void discoverFiftyThousand(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Each round gets a new tree with a new database, so discovery always meets files that it
        // has no records of.
        Tree tree;
        state.ResumeTiming();
        benchmark::DoNotOptimize(test::waitTask(tree.discovery.reconcile(tree.library.root)));
    }
}

void rediscoverFiftyThousand(benchmark::State& state)
{
    Tree tree;
    // This first pass records the files outside the timing; the rounds then measure a pass over a
    // tree in which nothing has changed.
    test::waitTask(tree.discovery.reconcile(tree.library.root));
    for (auto _ : state)
        benchmark::DoNotOptimize(test::waitTask(tree.discovery.reconcile(tree.library.root)));
}

void findFiftyThousand(benchmark::State& state)
{
    Tree tree;
    // Builds the same tree as the discovery benchmarks, so both walk 500 folders of 100 files.
    for (auto _ : state)
        state.SetIterationTime(runTool(QStringLiteral("find"), {tree.library.root, QStringLiteral("-type"), QStringLiteral("f")}));
}

// 2 GiB in 16 folders of 4 files of 32 MiB, every byte written, so a copy
// that skips holes has none to skip.
struct BigRoot {
    QTemporaryDir dir{tmpfs() + QStringLiteral("/korvel-bench-XXXXXX")};
    QString root = QDir(dir.path()).filePath(QStringLiteral("Library"));
    BigRoot()
    {
        // 1 << 20 bytes is 1 MiB; 32 blocks make a file, and 16 * 4 * 32 MiB makes 2 GiB.
        const QByteArray block(1 << 20, 'm');
        for (int folder = 0; folder < 16; ++folder)
            for (int i = 0; i < 4; ++i) {
                const QString path = QDir(root).filePath(QStringLiteral("Folder %1/clip %2.mp4").arg(folder).arg(i));
                // The parent folder has to exist before the file is opened, as QFile does not
                // create it. For clips 1 to 3 it is already there and the call changes nothing.
                QDir().mkpath(QFileInfo(path).absolutePath());
                QFile file(path);
                file.open(QIODevice::WriteOnly);
                for (int m = 0; m < 32; ++m)
                    file.write(block);
            }
    }
};

// Written once and kept until the process ends, so tmpfs needs room for these 2 GiB and for the
// copy made beside them.
BigRoot& bigRoot()
{
    static BigRoot tree;
    return tree;
}

// Reads of the database one after another, 5 ms apart, until `done`:
// the longest any of them waited.
QCoro::Task<> timeReads(std::shared_ptr<AppDatabase> db, const bool& done, double& slowest)
{
    // `done` and `slowest` are references into the caller's variables, so the caller must await
    // this task before they go away. The flag is looked at between reads, so the loop ends only
    // after the current read and its pause.
    while (!done) {
        QElapsedTimer timer;
        timer.start();
        // Asks for a single row, so a long time here means waiting for the database rather than
        // reading much.
        auto reading = db->run([](DatabaseSession& s) { return s.rows(QStringLiteral("downloads"), QStringLiteral("LIMIT 1")).size(); });
        co_await std::move(reading);
        slowest = std::max(slowest, double(timer.nsecsElapsed()) / 1e6);
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(5));
        co_await std::move(pause);
    }
}

// The copy, and the longest a read of the database waited meanwhile.
QCoro::Task<bool> copyTimingReads(std::shared_ptr<AppDatabase> db, const LibraryRootService& roots, QString next,
                                  double& slowest)
{
    bool done = false;
    // A QCoro task starts running when it is called, so the reads are already under way when the
    // copy begins.
    QCoro::Task<> reads = timeReads(db, done, slowest);
    auto copying = roots.changeRoot(true, next);
    const Result<LibraryRoots::Done> copied = co_await std::move(copying);
    // Has to be set before the reads are awaited: their loop ends only on this flag, and the wait
    // would otherwise never finish.
    done = true;
    co_await std::move(reads);
    co_return copied.isSuccess();
}

void copyTwoGiBRoot(benchmark::State& state)
{
    const QString source = bigRoot().root;
    // Lives outside the loop, so the counter shows the longest wait over all rounds and not that
    // of the last one.
    double slowest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new database each round, so the root can be confirmed as the source again after the
        // round before has changed it.
        Library l;
        const LibraryRootService roots(l.db, std::nullopt);
        const QString next = QDir(l.dir.path()).filePath(QStringLiteral("Moved"));
        if (test::waitTask(roots.confirm(source)).isFailure())
            state.SkipWithError("confirm failed");
        // Adds records for clips 0 to 3 of "Folder 0", which bigRoot has already written. With
        // `writeFiles` false their 32 MiB stay untouched.
        l.addDownloads(QDir(source).filePath(QStringLiteral("Folder 0")), 4, false);
        state.ResumeTiming();
        if (!test::waitTask(copyTimingReads(l.db, roots, next, slowest)))
            state.SkipWithError("copy failed");
        state.PauseTiming();
        // Frees the 2 GiB of the copy before the next round, with the timer paused so that the
        // deletion is not counted.
        QDir(next).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["slowest_read_ms"] = slowest;
}

void cpTwoGiBRoot(benchmark::State& state)
{
    const QString source = bigRoot().root;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir(tmpfs() + QStringLiteral("/korvel-bench-XXXXXX"));
        // "Moved" does not exist yet, so `cp -r` makes it the copy itself; if it existed, the copy
        // would land in "Moved/Library".
        const QString next = QDir(dir.path()).filePath(QStringLiteral("Moved"));
        state.ResumeTiming();
        state.SetIterationTime(runTool(QStringLiteral("cp"), {QStringLiteral("-r"), source, next}));
    }
}

} // namespace

// The number of rounds is fixed because the setup of a round, such as 1,000 or 50,000 new files,
// can take far longer than what is timed. Manual time belongs to the shell tools, whose functions
// report their own seconds.
BENCHMARK(moveThousand)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(mvThousand)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(renameOverTenThousand)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(discoverFiftyThousand)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(rediscoverFiftyThousand)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(findFiftyThousand)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(copyTwoGiBRoot)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(cpTwoGiBRoot)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
