#include "database_test_support.h"

#include "core/database/database_errors.h"
#include "core/database/database_file_locator.h"
#include "core/database/sqlite_connection.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTest>
#include <sys/stat.h>

using namespace korvel;
using namespace korvel::testing;

namespace {
// The primary SQLite code a first statement on the file fails with.
int openFailureCode(const QString& path)
{
    AppDatabase db(path);
    try {
        runSync(db, [](DatabaseSession& s) { return s.getSetting(QStringLiteral("k")); });
    } catch (const SqliteException& e) {
        return e.primaryCode();
    }
    return 0;
}
} // namespace

class DatabaseOpenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createsCompleteFileWithPragmas()
    {
        QTemporaryDir dir;
        AppDatabase db(QDir(dir.path()).filePath(QStringLiteral("k.db")));
        const auto pragmas = runSync(db, [](DatabaseSession& s) {
            auto& c = s.connection();
            return QStringList{c.scalar(QStringLiteral("PRAGMA journal_mode")).toText(), c.scalar(QStringLiteral("PRAGMA locking_mode")).toText(),
                               c.scalar(QStringLiteral("PRAGMA foreign_keys")).toText(), c.scalar(QStringLiteral("PRAGMA busy_timeout")).toText(),
                               c.scalar(QStringLiteral("PRAGMA user_version")).toText(), c.scalar(QStringLiteral("PRAGMA synchronous")).toText(),
                               c.scalar(QStringLiteral("SELECT revision FROM vault_capacity_locks WHERE id = 1")).toText(),
                               c.scalar(QStringLiteral("SELECT membership FROM download_history_revisions WHERE id = 1")).toText()};
        });
        QCOMPARE(pragmas, (QStringList{"wal", "exclusive", "1", "5000", "45", "1", "0", "0"}));
    }

    void settingsRoundTrip()
    {
        QTemporaryDir dir;
        AppDatabase db(QDir(dir.path()).filePath(QStringLiteral("k.db")));
        QCOMPARE(runSync(db, [](DatabaseSession& s) { return s.getSetting(QStringLiteral("missing")); }), std::optional<QString>());
        runSync(db, [](DatabaseSession& s) {
            s.setSetting(QStringLiteral("a"), QStringLiteral("1"));
            s.setSetting(QStringLiteral("a"), QStringLiteral("2"));
        });
        QCOMPARE(runSync(db, [](DatabaseSession& s) { return s.getSetting(QStringLiteral("a")); }), std::optional(QStringLiteral("2")));
        QCOMPARE(runSync(db, [](DatabaseSession& s) { return s.deleteSetting(QStringLiteral("nope")); }), 0);
        QCOMPARE(runSync(db, [](DatabaseSession& s) { return s.deleteSetting(QStringLiteral("a")); }), 1);
    }

    void badFilesFailAndStayUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("code");
        QTest::newRow("not sqlite") << QByteArray("this is a text file, not a database\n").repeated(200) << 26;
        QByteArray truncated;
        {
            QTemporaryDir dir;
            const QString fresh = createFreshFile(dir.path());
            truncated = readAll(fresh).left(100);
        }
        QTest::newRow("truncated") << truncated << 11;
    }

    void badFilesFailAndStayUntouched()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, code);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("k.db"));
        writeFile(path, content);
        QCOMPARE(openFailureCode(path), code);
        QCOMPARE(readAll(path), content);
    }

    void failedOpenIsFinal()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("k.db"));
        writeFile(path, QByteArray("garbage").repeated(1000));
        AppDatabase db(path);
        for (int attempt = 0; attempt < 2; ++attempt)
            QVERIFY_THROWS_EXCEPTION(SqliteException, runSync(db, [](DatabaseSession& s) { return s.getSetting(QStringLiteral("k")); }));
    }

    void lockedFileFailsBusy()
    {
        QTemporaryDir dir;
        const QString path = createFreshFile(dir.path());
        auto holder = SqliteConnection::open(path, SqliteConnection::Mode::readWrite);
        holder->select(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        holder->execute(QStringLiteral("BEGIN EXCLUSIVE"));
        QCOMPARE(openFailureCode(path), 5);
        holder->execute(QStringLiteral("ROLLBACK"));
    }

    void readOnlyFolderCannotOpen()
    {
        QTemporaryDir dir;
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("ro"));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (QFileInfo(folder).isWritable())
            QSKIP("running with rights that ignore folder permissions");
        QCOMPARE(openFailureCode(QDir(folder).filePath(QStringLiteral("k.db"))), 14);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void missingFolderCannotOpen()
    {
        QTemporaryDir dir;
        QCOMPARE(openFailureCode(QDir(dir.path()).filePath(QStringLiteral("gone/k.db"))), 14);
        QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("gone"))));
    }

    void closedDatabaseRefusesStatements()
    {
        QTemporaryDir dir;
        AppDatabase db(QDir(dir.path()).filePath(QStringLiteral("k.db")));
        QCoro::waitFor(db.close());
        QVERIFY_THROWS_EXCEPTION(DatabaseStateError, runSync(db, [](DatabaseSession& s) { return s.getSetting(QStringLiteral("k")); }));
    }
};

KORVEL_TEST_CLASS(DatabaseOpenTest);
#include "tst_database_open.moc"
