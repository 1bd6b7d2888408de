#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "database_test_support.h"
#include "support/test_registry.h"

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
        QVERIFY(!QFileInfo::exists(dir.filePath("support")));
        testing::runSync(db, [](DatabaseSession& s) { s.setSetting(QStringLiteral("k"), QStringLiteral("v")); });
        QCOMPARE(testing::runSync(db, [](DatabaseSession& s) { return s.getSetting(QStringLiteral("k")); }),
                 std::optional<QString>(QStringLiteral("v")));
        QCOMPARE(db.openedVersion(), AppDatabase::kSchemaVersion);
        QStringList files;
        for (QDirIterator it(dir.filePath("support"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files << QFileInfo(it.next()).fileName();
        QVERIFY2(files.filter(QStringLiteral("korvel")).size() > 0, qPrintable(files.join(',')));
        container.dispose();
    }
};

KORVEL_TEST_CLASS(DatabaseProviderTest);
#include "tst_database_provider.moc"
