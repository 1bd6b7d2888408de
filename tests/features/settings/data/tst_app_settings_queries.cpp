/*
 * Checks that a setting can be written, overwritten, read and deleted in a real database file.
 * Every step runs as its own database job, so a later step sees only what an earlier one left in
 * the database.
 */
#include "core/database/app_database.h"
#include "features/settings/data/app_settings_queries.h"
#include "support/database_job.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using korvel::test::runDatabaseJob;

class AppSettingsQueryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settingsRoundTrip()
    {
        QTemporaryDir dir;
        AppDatabase db(QDir(dir.path()).filePath(QStringLiteral("k.db")));
        // A key that was never written reads as no value, which is distinct from an empty text.
        QCOMPARE(runDatabaseJob(db, [](DatabaseSession& s) { return AppSettingsSql::getSetting(s, QStringLiteral("missing")); }),
                 std::optional<QString>());
        runDatabaseJob(db, [](DatabaseSession& s) {
            // The second write to the same key replaces the first, so 2 is read back and the later
            // delete removes one row.
            AppSettingsSql::setSetting(s, QStringLiteral("a"), QStringLiteral("1"));
            AppSettingsSql::setSetting(s, QStringLiteral("a"), QStringLiteral("2"));
        });
        QCOMPARE(runDatabaseJob(db, [](DatabaseSession& s) { return AppSettingsSql::getSetting(s, QStringLiteral("a")); }),
                 std::optional(QStringLiteral("2")));
        // The result is the number of rows removed, so an unknown key gives 0 and is no error.
        QCOMPARE(runDatabaseJob(db, [](DatabaseSession& s) { return AppSettingsSql::deleteSetting(s, QStringLiteral("nope")); }), 0);
        QCOMPARE(runDatabaseJob(db, [](DatabaseSession& s) { return AppSettingsSql::deleteSetting(s, QStringLiteral("a")); }), 1);
    }
};

KORVEL_TEST_CLASS(AppSettingsQueryTest);
#include "tst_app_settings_queries.moc"
