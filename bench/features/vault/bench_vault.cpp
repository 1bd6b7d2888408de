// The vault's costs a person waits on: encrypting a finished download into
// an object file, and reserving a place for a download that goes straight in.

#include "core/database/app_database.h"
#include "features/vault/data/vault_capacity_repository.h"
#include "features/vault/data/vault_crypto_service.h"
#include "support/task_wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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

} // namespace
