/*
 * Takes a data folder in the earlier form through an upgrade and checks that its resume points
 * come out with the same numbers. The database is opened first, because the ids of its downloads
 * name the keys in the preferences file. A WatchProgressService over that file then rewrites the
 * entries, prunes and reads them. A second service over the same file plays the part of the next
 * start and must find nothing left to rewrite.
 */
#include "database_test_support.h"
#include "core/database/sqlite_connection.h"
#include "core/storage/preferences/json_file_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace korvel::testing;

namespace {

// Waits until the store is open. Each call builds a new store and backend over the path, which is
// how the test imitates a restart.
std::shared_ptr<PreferenceStore> openPreferences(const QString& path)
{
    return QCoro::waitFor(PreferenceStore::open(std::make_unique<JsonFilePreferenceBackend>(path)));
}

} // namespace

// A data folder as the previous build left it: a database at the schema
// before this one, with three played downloads, and their resume points in
// the earlier form in the preferences file.
class ResumePointsUpgradeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // After the database upgrade and the start-up pass, each download resumes
    // where it was left, its bar keeps its fraction through later prunes, and
    // the file holds the current form, rewritten once.
    void threeResumePointsSurviveTheUpgrade()
    {
        // Removes the folder when it goes out of scope, so it is declared before whatever works on
        // the files inside.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString database = folder.filePath(QStringLiteral("korvel.db"));
        const QString preferences = folder.filePath(JsonFilePreferenceBackend::fileName);
        buildFileAtVersion(database, AppDatabase::kSchemaVersion - 1);
        // Adds to the downloads the built file already has, which brings them to the three counted
        // below. The connection is not kept, as AppDatabase opens the same file next.
        SqliteConnection::open(database, SqliteConnection::Mode::readWrite)
            ->execute(QStringLiteral("INSERT INTO downloads (url, filename, save_path, status) "
                                     "VALUES ('https://a/3', 'three.mp4', '/m', 'completed')"));

        QList<qint64> ids;
        {
            // The rows are read in order of id, so that ids[i] and points[i] belong together in
            // the loops that follow.
            AppDatabase db(database);
            const auto rows = runDatabaseJob(db, [](DatabaseSession& s) { return s.rows(QStringLiteral("downloads"), QStringLiteral("ORDER BY id")); });
            for (const auto& row : rows)
                ids.append(row.integer(QStringLiteral("id")));
            QCoro::waitFor(db.close());
        }
        QCOMPARE(ids.size(), 3);

        // Position and duration in milliseconds. The first is a third of the way through, and none
        // is near enough to its end to count as watched.
        const QList<WatchProgress> points{{40000, 120000}, {3000, 50000}, {61000, 600000}};
        QJsonObject values;
        // Each entry is a text that itself holds JSON, inside the JSON of the file, which is why
        // the check at the end parses twice.
        for (qsizetype i = 0; i < ids.size(); ++i)
            values.insert(QStringLiteral("watch_progress_%1").arg(ids[i]),
                          QStringLiteral(R"({"position_ms":%1,"duration_ms":%2})")
                              .arg(points[i].positionMs)
                              .arg(points[i].durationMs));
        writeFile(preferences, QJsonDocument(QJsonObject{{"version", 1}, {"values", values}}).toJson());

        auto clock = std::make_shared<ManualClock>();
        {
            WatchProgressService progress(openPreferences(preferences), clock, [](qint64) {});
            // Comes before the prune because the earlier form carries no time of saving. The
            // upgrade gives the entries the clock's present time, and their age counts from there.
            QCOMPARE(progress.upgradeLegacyEntries(), 3);
            QCOMPARE(progress.pruneOldEntries(), 0);
            // Thirty days is still inside the thirty-one that an entry is kept.
            clock->advance(std::chrono::hours(24 * 30));
            QCOMPARE(progress.pruneOldEntries(), 0);
            for (qsizetype i = 0; i < ids.size(); ++i) {
                QCOMPARE(progress.getProgress(ids[i]), std::optional(points[i]));
                QCOMPARE(progress.getWatchFraction(ids[i]), std::optional(points[i].fraction()));
            }
            QCOMPARE(progress.downloadIdsWithProgress(), QSet<qint64>(ids.cbegin(), ids.cend()));
        }

        // The durable copy, read back as the next start reads it.
        QTRY_VERIFY(!readFile(preferences).contains("position_ms"));
        const QJsonObject stored = QJsonDocument::fromJson(readFile(preferences)).object().value("values").toObject();
        QCOMPARE(stored.size(), 3);
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            const QStringList keys = QJsonDocument::fromJson(it.value().toString().toUtf8()).object().keys();
            // Compares the full set of names, so a leftover of the earlier form or an extra field
            // would fail.
            QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()), (QSet<QString>{"positionMs", "durationMs", "updatedAt"}));
        }
        WatchProgressService restarted(openPreferences(preferences), clock, [](qint64) {});
        // Entries already in the current form are not counted or stamped again, otherwise each
        // start would renew their age and they would not expire.
        QCOMPARE(restarted.upgradeLegacyEntries(), 0);
        QCOMPARE(restarted.pruneOldEntries(), 0);
        for (qsizetype i = 0; i < ids.size(); ++i)
            QCOMPARE(restarted.getProgress(ids[i]), std::optional(points[i]));
    }
};

KORVEL_TEST_CLASS(ResumePointsUpgradeTest);
#include "tst_resume_points_upgrade.moc"
