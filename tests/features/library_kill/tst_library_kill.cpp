/*
 * Kills a child process at a chosen point of a library change, then runs the child again to
 * recover and checks that files and database rows agree. Each case builds a fresh Home, whose
 * constructor fills a library on disk and in the database and closes it before any child opens it.
 * The test calls run twice, first with a kill point and then with "recover" and none. After that
 * it looks at the folder tree and reads the database itself, so it judges the state left on disk
 * rather than what the child reports.
 */
#include "core/database/app_database.h"
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/library/data/library_assignments.h"
#include "features/library/data/library_repository.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;

namespace {

// The text is 11 bytes long, the size that the hand-written asset row for a.mp3 states. QVERIFY
// returns from this helper alone: a failed open marks the test as failed, but the caller goes on.
void writeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("media bytes");
}

// A home with Music, Trips (one clip) and Old (two clips), three completed
// downloads in the root and one file without a download in "in".
struct Home {
    // Has to stay the first member: root is built from dir and looseFolder from root, and members
    // are initialized in the order they are declared.
    QTemporaryDir dir;
    QString root = QDir(dir.path()).filePath(QStringLiteral("Library"));
    QString looseFolder = QDir(root).filePath(QStringLiteral("in"));

    Home()
    {
        auto db = std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("library.db")));
        LibraryRepositoryImpl repository(db);
        for (const char* name : {"Music", "Trips", "Old"})
            test::waitTask(repository.createCollection(root, QLatin1String(name), std::nullopt)).dataOrThrow();
        const QList<LibraryCollection> collections = test::waitTask(repository.getCollections()).dataOrThrow();
        // The name must be one of the three created above, since the iterator found is
        // dereferenced directly.
        const auto id = [&](const char* name) {
            return std::find_if(collections.begin(), collections.end(),
                                [&](const LibraryCollection& c) { return c.name == QLatin1String(name); })
                ->id;
        };
        // The relative path places both the file and its row. The second value is the collection's
        // id, and an empty one leaves the download unassigned in the root.
        const QList<std::pair<QString, std::optional<QString>>> downloads{
            {QStringLiteral("one.mp4"), {}}, {QStringLiteral("two.mp4"), {}}, {QStringLiteral("three.mp4"), {}},
            {QStringLiteral("Trips/trip.mp4"), id("Trips")}, {QStringLiteral("Old/x.mp4"), id("Old")},
            {QStringLiteral("Old/y.mp4"), id("Old")}};
        for (const auto& [file, collection] : downloads)
            writeFile(QDir(root).filePath(file));
        writeFile(QDir(looseFolder).filePath(QStringLiteral("a.mp3")));
        // The values come in as parameters because a coroutine copies its parameters into its own
        // frame, while captures would stay behind in the lambda object.
        test::waitTask([](std::shared_ptr<AppDatabase> on, QString root, QString loose, auto downloads) -> QCoro::Task<int> {
            auto filling = on->run([root, loose, downloads](DatabaseSession& s) {
                for (const auto& [file, collection] : downloads) {
                    // Splits the path as the table stores it: "Trips/trip.mp4" gives the file name
                    // trip.mp4 and the save path <root>/Trips, while "one.mp4" gives the root
                    // itself.
                    const QFileInfo info(QDir(root).filePath(file));
                    const qint64 download = s.connection().insert(
                        QStringLiteral("INSERT INTO downloads (url, filename, save_path, status, download_method) "
                                       "VALUES ('u', ?1, ?2, 'completed', 'native_direct')"),
                        {info.fileName(), info.absolutePath()});
                    DownloadSql::mediaItemIdForDownload(s, download);
                    if (collection)
                        LibraryAssignments::upsert(s, *collection, download);
                }
                // The loose file gets a media item and an asset but no row in downloads. Its path
                // column holds the folder alone; filesAndRows joins folder and name again.
                s.connection().execute(QStringLiteral("INSERT INTO media_items (id) VALUES ('media_loose')"));
                s.connection().execute(QStringLiteral("INSERT INTO physical_assets (id, media_item_id, path, filename, size_bytes) "
                                                      "VALUES ('asset_loose', 'media_loose', ?1, 'a.mp3', 11)"),
                                       {loose});
                return 0;
            });
            co_return co_await std::move(filling);
        }(db, root, looseFolder, downloads));
        // Waits for the close, so this process is done with library.db before a child opens it.
        QCoro::waitFor(db->close());
    }

    // Runs the child on this home with one change and returns how it ended. With an empty killAt
    // nothing is preloaded and the child runs through; a child killed by a signal comes back as
    // CrashExit.
    QProcess::ExitStatus run(const QString& change, const QString& killAt, QString* output = nullptr)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVEL_LOOSE_FOLDER"), looseFolder);
        if (!killAt.isEmpty()) {
            // The dynamic linker loads the library named here ahead of the child's own ones.
            // KORVEL_KILL_SWITCH has to be set in the environment of the test run.
            env.insert(QStringLiteral("LD_PRELOAD"), qEnvironmentVariable("KORVEL_KILL_SWITCH"));
            env.insert(QStringLiteral("KORVEL_KILL_AT"), killAt);
            // The switch takes its variables away at load; the child arms it
            // through a name of its own once its database is open.
            env.insert(QStringLiteral("KORVEL_KILL_ARMED"), QDir(dir.path()).filePath(QStringLiteral("armed")));
            env.insert(QStringLiteral("KORVEL_LIBRARY_ARM"), QDir(dir.path()).filePath(QStringLiteral("armed")));
        }
        child.setProcessEnvironment(env);
        child.start(qEnvironmentVariable("KORVEL_LIBRARY_KILL_CHILD"), {dir.path(), change});
        child.waitForFinished(60'000);
        if (output)
            *output = QString::fromLocal8Bit(child.readAllStandardOutput());
        // A non-zero exit code is only logged, and the caller still gets NormalExit. A caller that
        // needs to know the work was done must look further, as the recovery run does with its
        // output.
        if (child.exitStatus() == QProcess::NormalExit && child.exitCode() != 0)
            qWarning().noquote() << change << "ended" << child.exitCode() << child.readAllStandardError();
        return child.exitStatus();
    }

    // Every media file under the root, and the available assets' files.
    std::pair<QStringList, QStringList> filesAndRows()
    {
        // Hidden entries are included because staging names such as ".dunvale-trash-" begin with a
        // dot; without the flag, leftovers would go unseen. Both lists are sorted since neither
        // the iterator nor the query promises an order.
        QStringList files;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        auto db = SqliteConnection::open(QDir(dir.path()).filePath(QStringLiteral("library.db")),
                                         SqliteConnection::Mode::readOnly);
        QStringList rows;
        for (const SqlRow& row : db->select(QStringLiteral("SELECT path || '/' || filename FROM physical_assets "
                                                           "WHERE availability = 'available'")))
            rows << row.at(0).toText();
        rows.sort();
        return {files, rows};
    }

    // Counts the file operations still in the journal; a finished recovery has to leave none.
    qint64 journalRows()
    {
        auto db = SqliteConnection::open(QDir(dir.path()).filePath(QStringLiteral("library.db")),
                                         SqliteConnection::Mode::readOnly);
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM library_file_operations")).toInt();
    }
};

} // namespace

class LibraryKillTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aKillLeavesOneFileForEveryRow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("killAt");
        // Of the three downloads moved to Music, two are published when the kill comes, so
        // recovery meets a change that is partly done.
        QTest::newRow("after the second publish of three") << "downloads" << "publish:after:%1/Music/:2";
        QTest::newRow("between a rename and its commit") << "rename" << "publish:after:%1/Journeys:1";
        QTest::newRow("after a loose file's rename") << "loose" << "publish:after:%1/Music/a.mp3:1";
        QTest::newRow("after a loose file's commit") << "loose" << "sql:after:COMMIT:1";
        QTest::newRow("after the staging rename") << "delete" << "publish:after:%1/.dunvale-trash-:1";
    }

    void aKillLeavesOneFileForEveryRow()
    {
        QFETCH(QString, change);
        QFETCH(QString, killAt);
        std::optional<Home> home;
        home.emplace();
        // CrashExit proves that the kill point was reached; a child that ran to its end would fail
        // here instead of passing without a kill. Only points with %1 take the root, as
        // QString::arg warns when a text like "sql:after:COMMIT:1" has no marker.
        QCOMPARE(home->run(change, killAt.contains(QLatin1String("%1")) ? killAt.arg(home->root) : killAt),
                 QProcess::CrashExit);

        QString output;
        QCOMPARE(home->run(QStringLiteral("recover"), {}, &output), QProcess::NormalExit);
        QVERIFY2(output.contains(QLatin1String("Library recovery: ")), qPrintable(output));
        QCOMPARE(home->journalRows(), 0);
        const auto [files, rows] = home->filesAndRows();
        QCOMPARE(files.filter(QStringLiteral(".dunvale-")), QStringList());
        // Rows outside the root are left out. The trailing slash matters: for a root ending in
        // "Library" it keeps out a sibling such as "Library2". As both lists are sorted, equality
        // also catches a file without a row, a row without a file and a doubled row.
        QStringList underRoot = rows.filter(home->root + QLatin1Char('/'));
        QCOMPARE(files, underRoot);
        // The loose file is in one place only.
        const bool looseAtSource = QFileInfo::exists(QDir(home->looseFolder).filePath(QStringLiteral("a.mp3")));
        const bool looseMoved = QFileInfo::exists(QDir(home->root).filePath(QStringLiteral("Music/a.mp3")));
        // On two bools, != is an exclusive or: the file may have stayed or moved, but it must be
        // neither lost nor doubled.
        QVERIFY(looseAtSource != looseMoved);
    }
};

KORVEL_TEST_CLASS(LibraryKillTest);
#include "tst_library_kill.moc"
