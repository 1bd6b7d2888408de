/*
 * Checks how long the download repository of a container lives: repeated reads share one object,
 * and invalidating the database provider leads to a new one.
 */
#include "core/database/database_provider.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "repository_test_support.h"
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
             timerSourceProvider.overrideWithShared(std::make_shared<ImmediateTimerSource>())});
        const auto repository = container.readShared(downloadRepositoryProvider);
        QCOMPARE(container.readShared(downloadRepositoryProvider), repository);
        // Compares addresses: the repository must work on the container's own data source, not on
        // a second instance.
        QCOMPARE(&repository->localDataSource(), &container.read(downloadLocalDataSourceProvider));
        const qint64 id = f.insert(DownloadStatus::queued);
        QCOMPARE(waitTask(repository->getDownloadById(id)).dataOrNull()->id, id);

        // Only the database is invalidated; the repository follows because it is built on it. The
        // test still holds the old repository, so the new one cannot land at the same address and
        // the comparison below is sound.
        container.invalidate(databaseProvider);
        const auto rebuilt = container.readShared(downloadRepositoryProvider);
        QVERIFY(rebuilt != repository);
        // The old repository stays usable by whoever still holds it.
        QCOMPARE(waitTask(repository->getDownloadById(id)).dataOrNull()->id, id);
    }
};

KORVEL_TEST_CLASS(DownloadStoreProvidersTest);
#include "tst_download_store_providers.moc"
