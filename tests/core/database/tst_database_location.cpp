/*
 * Checks which database file is chosen at start, how the opener uses it, and which failures are
 * reported. Before each test, init makes a new temporary folder with a documents folder in it and
 * a support path that does not exist yet; tests then place files to steer DatabaseFileLocator.
 * Reports and tags are collected through sinks. SqliteFaultSignal has one sink per object, but the
 * tag sink of DatabaseOpenObserver is static, so a test that sets it must clear it before its
 * captured list goes out of scope.
 */
#include "database_test_support.h"

#include "core/database/database_errors.h"
#include "core/database/database_file_locator.h"
#include "core/database/database_open_observer.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_fault_signal.h"
#include "core/logging/app_logger.h"
#include "core/platform/clock.h"
#include "core/platform/path_service.h"
#include "support/test_registry.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::testing;

namespace {
// Support, temporary and documents folders of a test.
class LegacyPaths final : public PathService {
public:
    LegacyPaths(QString support, QString temp, QString documents)
        : m_support(std::move(support)), m_temp(std::move(temp)), m_documents(std::move(documents)) { }
    QString applicationSupportDirectory() const override { return m_support; }
    // Cache and temporary folder are the same path, so a test cannot tell which of the two a
    // caller asked for.
    QString applicationCacheDirectory() const override { return m_temp; }
    QString temporaryDirectory() const override { return m_temp; }
    std::optional<QString> documentsDirectory() const override { return m_documents; }

private:
    QString m_support, m_temp, m_documents;
};

// Wraps the error without throwing it, in the form the observers take. An extended SQLite code
// carries the primary code in its low byte: 2570 is 10 * 256 + 10, so its primary code is 10.
std::exception_ptr sqliteError(int extended)
{
    return std::make_exception_ptr(SqliteException(extended, QStringLiteral("failure")));
}
} // namespace

class DatabaseLocationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function. The support folder is only named, not
    // created, so that the first-start test can see it appear.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_support = QDir(m_dir->path()).filePath(QStringLiteral("support"));
        m_documents = QDir(m_dir->path()).filePath(QStringLiteral("docs"));
        QDir().mkpath(m_documents);
        m_logger = std::make_unique<AppLogger>(QStringLiteral("korvel"), [this] { return m_dir->path(); }, std::make_shared<SystemClock>());
    }

    void firstStartCreatesSupportFolder()
    {
        const QString file = DatabaseFileLocator(m_logger.get()).resolveDatabaseFile(m_support, QStringLiteral("korvel"), m_documents, true, false);
        QCOMPARE(file, QDir(m_support).filePath(QStringLiteral("korvel.db")));
        QVERIFY(QFileInfo(m_support).isDir());
        // A documents folder does not stand in for a missing support folder: without one the call
        // throws.
        QVERIFY_THROWS_EXCEPTION(DatabaseArgumentError,
                                 DatabaseFileLocator(m_logger.get()).resolveDatabaseFile(std::nullopt, QStringLiteral("korvel"), m_documents, true, false));
    }

    void supportFileWithContentWins()
    {
        // One byte is enough to win. With the health check off, the content need not be a real
        // database.
        writeFile(QDir(m_support).filePath(QStringLiteral("korvel.db")), "x");
        writeFile(QDir(m_documents).filePath(QStringLiteral("korvel.db")), "legacy");
        QCOMPARE(DatabaseFileLocator(m_logger.get()).resolveDatabaseFile(m_support, QStringLiteral("korvel"), m_documents, true, false),
                 QDir(m_support).filePath(QStringLiteral("korvel.db")));
    }

    void emptySupportFileDefersToLegacyInPlace()
    {
        // A support file of zero length counts as no database, so the documents file is used at
        // its own path, whatever it contains. The last argument switches the health check on.
        writeFile(QDir(m_support).filePath(QStringLiteral("korvel.db")), "");
        const QString legacy = QDir(m_documents).filePath(QStringLiteral("korvel.db"));
        writeFile(legacy, "damaged but present");
        DatabaseFileLocator locator(m_logger.get());
        QCOMPARE(locator.resolveDatabaseFile(m_support, QStringLiteral("korvel"), m_documents, true, false), legacy);
        // With the health check on, the damaged file is skipped and left as it was.
        QCOMPARE(locator.resolveDatabaseFile(m_support, QStringLiteral("korvel"), m_documents, true, true),
                 QDir(m_support).filePath(QStringLiteral("korvel.db")));
        QCOMPARE(readFile(legacy), QByteArray("damaged but present"));
    }

    void healthyOrphanIsCopiedAndKept()
    {
        // A file with the doubled suffix is treated differently from a plain korvel.db in
        // documents: it is copied to the support folder, and the original must stay byte for byte
        // the same.
        const QString orphan = QDir(m_documents).filePath(QStringLiteral("korvel.db.db"));
        QFile::rename(createFreshFile(m_documents, QStringLiteral("seed.db")), orphan);
        QFile::remove(orphan + QStringLiteral("-wal"));
        const QByteArray before = readFile(orphan);
        const QString target = QDir(m_support).filePath(QStringLiteral("korvel.db"));
        // A staging file left by an earlier, broken-off copy must neither stop the new copy nor
        // remain after it.
        writeFile(target + QStringLiteral(".migrating"), "stale staging");
        QCOMPARE(DatabaseFileLocator(m_logger.get()).resolveDatabaseFile(m_support, QStringLiteral("korvel"), m_documents, true, false), target);
        QCOMPARE(readFile(orphan), before);
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".migrating")));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("-wal")));
        auto copy = SqliteConnection::open(target, SqliteConnection::Mode::readOnly);
        // Journal mode delete and no -wal file beside it mean that the copy is complete in one
        // file.
        QCOMPARE(copy->scalar(QStringLiteral("PRAGMA journal_mode")).toText(), QStringLiteral("delete"));
        QCOMPARE(copy->scalar(QStringLiteral("PRAGMA user_version")).toInt(), AppDatabase::kSchemaVersion);
    }

    void openerUsesLegacyFileInPlace()
    {
        QList<QPair<QString, QString>> tags;
        DatabaseOpenObserver::setTagSink([&](const QString& t, const QString& v) { tags.append({t, v}); });
        // Unlike the doubled-suffix file, this one is opened where it lies. The test proves it by
        // writing through the opened database and finding the row in the legacy file, with nothing
        // created in the support folder.
        const QString legacy = createFreshFile(m_documents, QStringLiteral("korvel.db"));
        auto paths = std::make_shared<LegacyPaths>(m_support, m_dir->path(), m_documents);
        auto db = openDatabaseConnection(paths, QStringLiteral("korvel"), {});
        runDatabaseJob(*db, [](DatabaseSession& s) { writeSetting(s, QStringLiteral("k"), QStringLiteral("v")); });
        // Events queued so far are delivered here, while the tag sink is still set.
        QCoreApplication::processEvents();
        // The database holds its file exclusively, so it must be closed before the raw connection
        // below can read it.
        QCoro::waitFor(db->close());
        DatabaseOpenObserver::setTagSink({});
        QVERIFY(tags.contains(qMakePair(QStringLiteral("db_location"), QStringLiteral("documents"))));
        QVERIFY(!QFileInfo::exists(QDir(m_support).filePath(QStringLiteral("korvel.db"))));
        auto raw = SqliteConnection::open(legacy, SqliteConnection::Mode::readOnly);
        QCOMPARE(raw->scalar(QStringLiteral("SELECT value FROM app_settings WHERE key = 'k'")).toText(), QStringLiteral("v"));
    }

    void faultsAreReportedOncePerKey()
    {
        // Reports are keyed by database, phase and code. The first call uses up the key
        // app/query/5 before the session starts, so the observed 5 adds nothing. Of the two equal
        // 2570 errors one counts, code 11 is found in the text of a plain runtime_error, and 19 is
        // not reported at all.
        SqliteFaultSignal signal;
        QList<Json> reports;
        signal.report(QStringLiteral("app"), QStringLiteral("query"), 5, 5); // before the session: lost, but counted
        signal.startSession(true);
        signal.observe(sqliteError(5), QStringLiteral("app"), QStringLiteral("query"));
        signal.observe(sqliteError(2570), QStringLiteral("app"), QStringLiteral("open"));
        signal.observe(sqliteError(2570), QStringLiteral("app"), QStringLiteral("open"));
        signal.observe(std::make_exception_ptr(std::runtime_error("wrapped SqliteException(11): disk image is malformed")),
                       QStringLiteral("app"), QStringLiteral("query"));
        signal.observe(sqliteError(19), QStringLiteral("app"), QStringLiteral("query"));
        // The sink is set only now, yet both reports arrive: they were held back until someone
        // could receive them.
        signal.setSink([&](const Json& r) { reports << r; });
        QCOMPARE(reports.size(), 2);
        QCOMPARE(reports[0]["code"].get<int>(), 10);
        QCOMPARE(reports[0]["extended"].get<int>(), 2570);
        QCOMPARE(reports[1]["code"].get<int>(), 11);
        // Pins the order of the keys. Sorted by name, the text would begin with "code" instead of
        // "db".
        QCOMPARE(QString::fromStdString(reports[1].dump()).left(30), QStringLiteral("{\"db\":\"app\",\"phase\":\"query\",\"c"));
        // Thirty new phases are thirty new keys, but only 17 get through. With the two reports
        // above and the one lost before the session that makes 20; the rest are dropped.
        for (int i = 0; i < 30; ++i)
            signal.report(QStringLiteral("app"), QStringLiteral("p%1").arg(i), 5);
        QCOMPARE(reports.size(), 2 + 17);
    }

    void unhandledImageCacheErrors()
    {
        SqliteFaultSignal signal;
        signal.startSession(false);
        QList<Json> reports;
        signal.setSink([&](const Json& r) { reports << r; });
        // The message has to name both the image cache database and a SqliteException. The second
        // text also mentions code 14 but names neither, so it is ignored.
        signal.observeUnhandled(std::make_exception_ptr(std::runtime_error(("ImageCacheDatabase SqliteException(14)"))));
        signal.observeUnhandled(std::make_exception_ptr(std::runtime_error("unrelated (code 14)")));
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports[0]["db"].get<std::string>(), std::string("image_cache"));
        QCOMPARE(reports[0]["phase"].get<std::string>(), std::string("unhandled"));
    }

    void fileWatchReportsMovesOfTheFileOnly()
    {
        SqliteFaultSignal signal;
        signal.startSession(false);
        QList<Json> reports;
        signal.setSink([&](const Json& r) { reports << r; });
        const QString file = QDir(m_documents).filePath(QStringLiteral("korvel.db"));
        writeFile(file, "db");
        writeFile(file + QStringLiteral("-wal"), "wal");
        signal.watchDatabaseFiles(file);
        // Removing the -wal file comes first, so a report for it would show up as an extra entry
        // or a different phase below.
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::rename(file, file + QStringLiteral(".moved"));
        // The report arrives through the event loop, which QTRY_COMPARE keeps running while it
        // waits.
        QTRY_COMPARE(reports.size(), 1);
        QCOMPARE(reports[0]["phase"].get<std::string>(), std::string("file_moved"));
        // The report list is destroyed before the signal, so watching ends while the sink's target
        // still exists.
        signal.stopWatching();
    }

    void observerDescribesFirstOpenFailureOnce()
    {
        QList<QPair<QString, QString>> tags;
        DatabaseOpenObserver::setTagSink([&](const QString& t, const QString& v) { tags.append({t, v}); });
        SqliteFaultSignal signal;
        signal.startSession(false);
        QList<Json> reports;
        signal.setSink([&](const Json& r) { reports << r; });
        const QString file = QDir(m_documents).filePath(QStringLiteral("korvel.db"));
        writeFile(file, "x");
        // The probe is replaced by one that answers with errno 13, which ends up in the tag as
        // denied:13.
        DatabaseOpenObserver observer([](const QString&) { return std::optional<int>(13); }, &signal, m_logger.get());
        observer.setDatabaseFile(file);
        observer.openFailed(sqliteError(26));
        // The second failure adds no tags. It does reach the fault signal, where 14 is a different
        // key from 26, hence two reports.
        observer.openFailed(sqliteError(14));
        DatabaseOpenObserver::setTagSink({});
        QCOMPARE(tags, (QList<QPair<QString, QString>>{{"db_open_failed", "true"}, {"db_write_probe", "denied:13"}}));
        QCOMPARE(reports.size(), 2);

        // This observer has neither a probe nor a file set, so the probe tag can only say
        // unresolved. It also shows that the tags are sent once per observer, not once per
        // process.
        DatabaseOpenObserver unresolved({}, &signal, m_logger.get());
        tags.clear();
        DatabaseOpenObserver::setTagSink([&](const QString& t, const QString& v) { tags.append({t, v}); });
        unresolved.openFailed(sqliteError(14));
        DatabaseOpenObserver::setTagSink({});
        QCOMPARE(tags.last().second, QStringLiteral("unresolved"));
    }

    void locationAndOneDrive()
    {
        QList<QPair<QString, QString>> tags;
        DatabaseOpenObserver::setTagSink([&](const QString& t, const QString& v) { tags.append({t, v}); });
        // The blank OneDrive entry must be skipped, not taken as a folder. The other entry is the
        // documents path in capitals, so it matches only if case is ignored.
        const Environment env = {{QStringLiteral("OneDrive"), QStringLiteral("   ")}, {QStringLiteral("OneDriveCommercial"), m_documents.toUpper()}};
        DatabaseOpenObserver::reportDatabaseLocation(m_support, QDir(m_support).filePath(QStringLiteral("korvel.db")), env, true, m_logger.get());
        DatabaseOpenObserver::reportDatabaseLocation(m_support, QDir(m_documents).filePath(QStringLiteral("korvel.db")), env, true, m_logger.get());
        DatabaseOpenObserver::setTagSink({});
        QCOMPARE(tags, (QList<QPair<QString, QString>>{{"db_location", "application_support"}, {"db_location", "documents"}, {"db_documents_onedrive", "true"}}));
        // With the same environment, the direct call, made without the flag passed above, finds no
        // match for the capitalised path.
        QVERIFY(!DatabaseOpenObserver::isWithinOneDrive(m_documents, env));
        // The parent folder does not exist, so the probe returns ENOENT and not a permission
        // error.
        QCOMPARE(DatabaseOpenObserver::probeWriteAccess(QDir(m_documents).filePath(QStringLiteral("none/x"))), std::optional<int>(ENOENT));
    }

private:
    // Members are destroyed in reverse order, so the logger, whose callback reads m_dir, goes
    // before the folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppLogger> m_logger;
    QString m_support;
    QString m_documents;
};

KORVEL_TEST_CLASS(DatabaseLocationTest);
#include "tst_database_location.moc"
