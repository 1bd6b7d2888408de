/*
 * Checks how the provider container wires the download repository to its database and to the
 * reachability check. Both tests replace the database, the secret store and the timer source, read
 * the repository through its provider and drive it with tasks that run on the fixture's own
 * database, so rows inserted through the fixture are visible to it. The first test follows
 * identity and lifetime across an invalidation. The second follows a failed download from the
 * repository to the bound check that decides its status.
 */
#include "core/database/database_provider.h"
#include "core/network/backend_providers.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "repository_test_support.h"
#include "support/memory_secrets.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

class DownloadStoreProvidersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One repository serves the process; it is rebuilt, empty, with the database.
    void oneRepositoryOverTheDatabaseOfTheContainer() {
        StoreFixture f;
        ProviderContainer container(
            {databaseProvider.overrideWithShared(f.db),
             secureCredentialStoreProvider.overrideWithShared(std::make_shared<MemorySecrets>()),
             timerSourceProvider.overrideWithShared(std::make_shared<ImmediateTimerSource>())});
        const auto repository = container.readShared(downloadRepositoryProvider);
        QCOMPARE(container.readShared(downloadRepositoryProvider), repository);
        QCOMPARE(&repository->localDataSource(), &container.read(downloadLocalDataSourceProvider));
        const qint64 id = f.insert(DownloadStatus::queued);
        QCOMPARE(waitTask(repository->getDownloadById(id)).dataOrNull()->id, id);

        container.invalidate(databaseProvider);
        const auto rebuilt = container.readShared(downloadRepositoryProvider);
        // The old object is still held by `repository`, so a new one cannot reuse its address:
        // differing pointers prove a rebuild.
        QVERIFY(rebuilt != repository);
        // The old repository stays usable by whoever still holds it.
        QCOMPARE(waitTask(repository->getDownloadById(id)).dataOrNull()->id, id);
    }

    // A network failure is parked only when the bound reachability finds the
    // internet gone; the repository of the container asks it.
    void networkFailuresAskTheBoundReachability_data() {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("expected");
        QTest::newRow("internet gone") << false << int(DownloadStatus::waitingForNetwork);
        QTest::newRow("internet answers") << true << int(DownloadStatus::failed);
    }
    void networkFailuresAskTheBoundReachability() {
        QFETCH(bool, reachable);
        QFETCH(int, expected);
        StoreFixture f;
        // The lambda captures by value and is copied into the override, so the counter is shared
        // through a pointer; each copy then counts into the place the test reads.
        auto asked = std::make_shared<int>(0);
        DownloadInternetReachability reachability{[asked, reachable]() -> QCoro::Task<bool> {
            ++*asked;
            co_return reachable;
        }};
        ProviderContainer container(
            {databaseProvider.overrideWithShared(f.db),
             secureCredentialStoreProvider.overrideWithShared(std::make_shared<MemorySecrets>()),
             timerSourceProvider.overrideWithShared(std::make_shared<ImmediateTimerSource>()),
             downloadInternetReachabilityProvider.overrideWithValue(reachability)});
        const auto repository = container.readShared(downloadRepositoryProvider);
        const qint64 id = f.insert(DownloadStatus::downloading);
        QVERIFY(waitTask(repository->failDownload(id, QStringLiteral("timed out"), DownloadErrorCode::networkTimeout))
                    .isSuccess());
        // The status alone would not prove the question was put: `failed` could also come from a
        // repository that never asked. Exactly one call is required in both rows.
        QCOMPARE(*asked, 1);
        QCOMPARE(int(f.statusOf(id)), expected);
    }
};

KORVEL_TEST_CLASS(DownloadStoreProvidersTest);
#include "tst_download_store_providers.moc"
