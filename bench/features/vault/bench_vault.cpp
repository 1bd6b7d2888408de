// The vault's costs a person waits on: encrypting a finished download into
// an object file, and reserving a place for a download that goes straight
// in; what a large move holds in memory, how long the UI loop waits during
// an unlock, and the start-up reconciliation of a full table.

#include "core/database/app_database.h"
#include "core/platform/clock.h"
#include "features/vault/data/vault_capacity_repository.h"
#include "features/vault/data/vault_crypto_service.h"
#include "features/vault/data/vault_move_service.h"
#include "features/vault/data/vault_reconciliation_service.h"
#include "features/vault/data/vault_repository.h"
#include "support/task_wait.h"
#include "vault_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <benchmark/benchmark.h>

using namespace korvel;
using namespace korvel::vault;

namespace {

// A plain file of `size` bytes in memory-backed storage, so the disk does not
// set the pace: the figure is the cipher's and the digest's.
bool writePlain(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, '\0');
    for (int at = 0; at < block.size(); ++at)
        block[at] = char(at * 31 + 7);
    for (qint64 written = 0; written < size; written += block.size())
        if (file.write(block) != block.size())
            return false;
    return true;
}

void BM_EncryptFile(benchmark::State& state)
{
    const qint64 size = state.range(0) << 20;
    QTemporaryDir dir(QStringLiteral("/dev/shm/korvel-bench-XXXXXX"));
    const QString plain = dir.filePath(QStringLiteral("plain"));
    if (!dir.isValid() || !writePlain(plain, size)) {
        state.SkipWithError("the plain file could not be written");
        return;
    }
    const SecretBytes key = SoftwareVaultCryptoService::generateMasterKey();
    int round = 0;
    for (auto _ : state) {
        const QString object = dir.filePath(QStringLiteral("object-%1").arg(round++));
        const VaultEncryptResult result =
            SoftwareVaultCryptoService::encryptFile(object, key, QStringLiteral("object"), plain);
        benchmark::DoNotOptimize(result.cipherSize);
        state.PauseTiming();
        QFile::remove(object);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_EncryptFile)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// One direct reservation, as the download road asks before it starts a
// download into the vault.
void BM_TryReserveDirect(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto database = std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("korvel.db")));
    VaultCapacityRepository capacity(database);
    const QString lease = QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (auto _ : state) {
        const QString command = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const VaultCapacityResult result = test::waitTask(capacity.tryReserveDirect({{command, lease}}));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_TryReserveDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS").
qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QLatin1String(field) + QStringLiteral(":\\s+(\\d+) kB"));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// Makes the peak resident size start again from the current one.
bool resetPeakResidentSize()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// How far the resident size peaks above where it started while one
// completed download of `range(0)` MiB moves into the vault (on disk, so the
// page cache is not counted).
void BM_MoveResidentGrowth(benchmark::State& state)
{
    const qint64 size = state.range(0) << 20;
    test::VaultFixture vault;
    const QString folder = vault.path(QStringLiteral("Downloads"));
    QDir().mkpath(folder);
    VaultMoveService::Deps deps;
    deps.database = vault.db;
    deps.repository = std::make_shared<VaultRepository>(vault.db);
    deps.capacity = std::make_shared<VaultCapacityRepository>(vault.db);
    deps.paths = vault.paths;
    const auto moves = std::make_shared<VaultMoveService>(std::move(deps));
    const auto key = std::make_shared<const SecretBytes>(SoftwareVaultCryptoService::generateMasterKey());
    test::waitTask(vault.paths->ensureLayout());
    qint64 growth = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = QStringLiteral("clip-%1.mp4").arg(round++);
        if (!writePlain(QDir(folder).filePath(name), size)) {
            state.SkipWithError("the plain file could not be written");
            return;
        }
        const qint64 id = vault.insertDownload(folder, name);
        if (!resetPeakResidentSize()) {
            state.SkipWithError("the peak resident size cannot be reset here");
            return;
        }
        const qint64 before = statusKiB("VmRSS");
        state.ResumeTiming();
        const VaultMoveOutcome outcome = test::waitTask(moves->moveToVault(id, key, {}));
        state.PauseTiming();
        if (outcome.kind != VaultMoveOutcome::Kind::success) {
            state.SkipWithError(qPrintable(QStringLiteral("the move failed: ") + outcome.code));
            return;
        }
        growth = std::max(growth, statusKiB("VmHWM") - before);
        for (const QString& object : QDir(vault.paths->objectsDir()).entryList(QDir::Files))
            QFile::remove(QDir(vault.paths->objectsDir()).filePath(object));
        state.ResumeTiming();
    }
    state.counters["rss_growth_KiB"] = double(growth);
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_MoveResidentGrowth)->Arg(16)->Arg(2048)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The longest the event loop goes without running a 1 ms timer while the
// vault unlocks with its production key derivation: the gap a frame would see.
void BM_UnlockLoopGap(benchmark::State& state)
{
    test::VaultFixture vault;
    const auto keys = std::make_shared<VaultKeyService>(vault.paths, std::make_shared<test::MemoryDeviceSecrets>(),
                                                        std::make_shared<SystemClock>());
    const QString secret = QStringLiteral("correct horse battery");
    test::waitTask(keys->setup(VaultUnlockMode::passphrase, test::typedSecret(secret)));
    keys->lock();
    qint64 worst = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        qint64 gap = 0;
        QTimer ticks;
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            gap = std::max(gap, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        sinceTick.start();
        ticks.start();
        const auto master = test::waitTask(keys->unlock(test::typedSecret(secret)));
        ticks.stop();
        benchmark::DoNotOptimize(master);
        keys->lock();
        worst = std::max(worst, gap);
    }
    state.counters["loop_gap_ms"] = double(worst) / 1e6;
}
BENCHMARK(BM_UnlockLoopGap)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The start-up reconciliation over a table of `range(0)` downloads, 50 of
// them in the inbox under reservations, with 50 moves cut before their commit.
void BM_StartupReconciliation(benchmark::State& state)
{
    const int rows = int(state.range(0));
    constexpr int operations = 50;
    test::VaultFixture vault;
    test::waitTask(vault.paths->ensureLayout());
    const QString folder = vault.path(QStringLiteral("Downloads"));
    for (int i = 0; i < rows - operations; ++i)
        vault.insertDownload(folder, QStringLiteral("clip-%1.mp4").arg(i));
    for (int i = 0; i < operations; ++i) {
        const QString reservation = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const qint64 id = vault.insertDownload(vault.paths->reservationInboxDir(reservation), QStringLiteral("clip.mp4"),
                                               QStringLiteral("downloading"));
        vault.exec(QStringLiteral("INSERT INTO vault_capacity_reservations (id, command_id, kind, vault_item_id, download_id) "
                                  "VALUES (?1, ?2, 'directDownload', ?3, ?4)"),
                   {reservation, QStringLiteral("cmd-") + reservation, QStringLiteral("item-%1").arg(i), id});
    }
    const auto service = std::make_shared<VaultReconciliationService>(
        vault.db, std::make_shared<VaultRepository>(vault.db), std::make_shared<VaultCapacityRepository>(vault.db),
        vault.paths, vault.path(QStringLiteral("tmp/korvel_downloads")));
    for (auto _ : state) {
        state.PauseTiming();
        vault.exec(QStringLiteral("DELETE FROM vault_operations"));
        for (int i = 0; i < operations; ++i)
            vault.exec(QStringLiteral("INSERT INTO vault_operations (id, vault_item_id, kind, phase, commit_started, detail_json) "
                                      "VALUES (?1, ?2, 'moveToVault', 'prepared', 0, ?3)"),
                       {QStringLiteral("op-%1").arg(i), QStringLiteral("item-%1").arg(i),
                        QStringLiteral("{\"objects\":[\"obj%1\"]}").arg(i)});
        state.ResumeTiming();
        test::waitTask(service->runStartupReconciliation());
    }
}
BENCHMARK(BM_StartupReconciliation)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
