/*
 * Checks when the database behind databaseProvider touches the disk: not before the first job, and
 * not once its container is gone. Both tests point the path service at a temporary folder and take
 * the presence of its support subfolder as evidence. The first drives the database through the
 * container. The second keeps a shared handle beyond it, so the closing has to come from disposal
 * and not from the last reference going away.
 */
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "database_test_support.h"
#include "support/test_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;

class DatabaseProviderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensTheBrandFileLazilyUnderTheSupportFolder()
    {
        QTemporaryDir dir;
        auto paths = std::make_shared<FixedPathService>(dir.filePath("support"), dir.filePath("cache"));
        ProviderContainer container({pathServiceProvider.overrideWithShared(paths)});
        AppDatabase& db = container.read(databaseProvider);
        // Reading the provider alone must leave no folder behind; the files looked for further
        // down come from the jobs that follow.
        QVERIFY(!QFileInfo::exists(dir.filePath("support")));
        testing::runDatabaseJob(db, [](DatabaseSession& s) { writeSetting(s, QStringLiteral("k"), QStringLiteral("v")); });
        QCOMPARE(testing::runDatabaseJob(db, [](DatabaseSession& s) { return readSetting(s, QStringLiteral("k")); }),
                 std::optional<QString>(QStringLiteral("v")));
        QCOMPARE(db.openedVersion(), AppDatabase::kSchemaVersion);
        QStringList files;
        for (QDirIterator it(dir.filePath("support"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files << QFileInfo(it.next()).fileName();
        QVERIFY2(files.filter(QStringLiteral("korvel")).size() > 0, qPrintable(files.join(',')));
        container.dispose();
    }

    // A detached task can keep the database alive past the container; what it
    // queued before still lands, and nothing touches the folder afterwards.
    void disposalEndsTheFileUseOfATaskStillHoldingIt()
    {
        QTemporaryDir dir;
        auto paths = std::make_shared<FixedPathService>(dir.filePath("support"), dir.filePath("cache"));
        auto container = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{pathServiceProvider.overrideWithShared(paths)});
        const std::shared_ptr<AppDatabase> db = container->readShared(databaseProvider);
        auto written = std::make_shared<bool>(false);
        // Database and flag come in as parameters because a coroutine copies those into its frame,
        // while captures would die with the temporary lambda. The task starts running at once, so
        // the write is already queued when the container is reset.
        auto writing = [](std::shared_ptr<AppDatabase> on, std::shared_ptr<bool> done) -> QCoro::Task<> {
            auto call = on->run([](DatabaseSession& s) { writeSetting(s, QStringLiteral("k"), QStringLiteral("v")); });
            co_await std::move(call);
            *done = true;
        }(db, written);

        container.reset();
        QVERIFY(QDir(dir.filePath("support")).removeRecursively());
        try {
            testing::runDatabaseJob(*db, [](DatabaseSession& s) { return readSetting(s, QStringLiteral("k")); });
            QFAIL("a statement ran after the container was disposed");
        } catch (const DatabaseStateError& e) {
            QCOMPARE(e.code(), QStringLiteral("database_closed"));
        }
        // QTRY_VERIFY keeps the event loop turning until the coroutine has resumed. The folder is
        // checked after that, so a late write that recreated it would be noticed.
        QTRY_VERIFY(*written);
        QVERIFY(!QFileInfo::exists(dir.filePath("support")));
    }
};

KORVEL_TEST_CLASS(DatabaseProviderTest);
#include "tst_database_provider.moc"
