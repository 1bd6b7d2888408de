/*
 * Runs batch moves, batch renames and filename patterns against real files in a temporary folder
 * and rows in a database beside them. A test first adds rows, usually with a small file behind
 * them, then hands their ids to the service and waits for the task. It then compares three things
 * that must agree: the counts and messages in the result, the folder and name stored in the row,
 * and what lies on disk. Reservations are shared with the service, so a test can change them
 * between adding rows and starting a batch.
 */
#include "core/database/app_database.h"
#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/download_runtime/data/download_store/download_vault_reservations.h"
#include "features/download_runtime/data/files/batch_file_operations_service.h"
#include "support/database_job.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using korvel::test::runDatabaseJob;
using korvel::test::waitTask;

namespace {

// Reservations by row: held, or failing to be read.
struct Reservations final : VaultReservationCheck {
    QSet<qint64> held;
    QSet<qint64> unreadable;
    bool holds(DatabaseSession&, qint64 downloadId) override
    {
        // Checked before held, so an id in both sets throws. The tests expect a move to treat this
        // failure like a held reservation and refuse the row.
        if (unreadable.contains(downloadId))
            throw std::runtime_error("reservation unreadable");
        return held.contains(downloadId);
    }
};

// Member order matters: db takes its path from dir, so dir must be built first, and on destruction
// the database goes before the folder that contains it.
struct Library {
    std::shared_ptr<Reservations> reservations = std::make_shared<Reservations>();
    QTemporaryDir dir;
    AppDatabase db{dir.filePath("k.db")};

    template <class F>
    auto run(F job)
    {
        return runDatabaseJob(db, std::move(job));
    }

    // Inserts a row and returns its id. A file is written only for a completed row with withFile
    // set; for any other status the folder is not even created. The file holds its own name as
    // content, so "a.mp4" is 5 bytes long and can be told from an empty file.
    qint64 add(const QString& folder, const QString& filename, const QString& status = "completed",
               const QString& title = {}, bool withFile = true, const QString& uploader = {})
    {
        if (withFile && status == QLatin1String("completed")) {
            QDir().mkpath(folder);
            QFile file(QDir(folder).filePath(filename));
            file.open(QIODevice::WriteOnly);
            file.write(filename.toUtf8());
        }
        return run([=](DatabaseSession& s) {
            Companion c(AppSchema::table("downloads"));
            c.set("url", "https://example.com/v").set("filename", filename).set("save_path", folder).set("status", status);
            if (!title.isEmpty())
                c.set("title", title);
            // An empty uploader or title leaves the column unset, which is how a test gets a row
            // for which the pattern has no value to fill in.
            if (!uploader.isEmpty())
                c.set("uploader", uploader);
            return DownloadSql::insertDownload(s, c);
        });
    }

    // Reads folder and name back from the table. The id must belong to an existing row, because
    // the lookup result is dereferenced directly.
    std::pair<QString, QString> location(qint64 id)
    {
        return run([id](DatabaseSession& s) {
            const auto row = DownloadSql::getDownloadById(s, id);
            return std::make_pair(row->text("save_path"), row->text("filename"));
        });
    }

    QString path(const QString& relative) const { return dir.filePath(relative); }
};

} // namespace

class BatchFileOperationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void movesNumberClashesAndReportsMissingRows()
    {
        Library lib;
        const QString from = lib.path("from");
        const QString to = lib.path("to");
        QDir().mkpath(to);
        // Opening for writing creates an empty file, and the temporary QFile closes it at the end
        // of the statement. Its size of 0 marks the copies below as the files that were there
        // first.
        QFile(lib.path("x")).open(QIODevice::WriteOnly);
        QFile::copy(lib.path("x"), to + "/a.mp4");
        // With "a.mp4" and "a (2).mp4" both taken, the first free number for the incoming file is
        // 3.
        QFile::copy(lib.path("x"), to + "/a (2).mp4");
        const qint64 a = lib.add(from, "a.mp4");
        const qint64 b = lib.add(from, "b.mp4");
        // The unknown id sits between two good ones, so a count of 2 also shows that the batch
        // carries on after an error.
        const BatchResult result = waitTask(BatchFileOperationsService::moveFiles({a, 999, b}, to, lib.db, lib.reservations));
        QCOMPARE(result.succeeded, 2);
        QCOMPARE(result.failed, 1);
        QCOMPARE(result.errors, QStringList{"Download #999 not found"});
        QCOMPARE(lib.location(a), std::make_pair(to, QString("a (3).mp4")));
        QVERIFY(QFile::exists(to + "/a (3).mp4"));
        QCOMPARE(QFileInfo(to + "/a.mp4").size(), 0); // the file that was there stays
        QVERIFY(!QFile::exists(from + "/a.mp4"));
        QCOMPARE(result.toString(), "BatchResult(succeeded: 2, failed: 1)");
        // Moving into the folder it is in changes nothing on disk.
        QCOMPARE(waitTask(BatchFileOperationsService::moveFiles({b}, to, lib.db, lib.reservations)).succeeded, 1);
        QVERIFY(QFile::exists(to + "/b.mp4"));
    }

    void refusesRunningQueuedAndVaultRows()
    {
        Library lib;
        const qint64 running = lib.add(lib.path("in"), "r.mp4", "downloading");
        const qint64 queued = lib.add(lib.path("in"), "q.mp4", "queued");
        // This row is not put in the reservations; its folder under data/Vault is what gets it
        // refused.
        const qint64 vault = lib.add(lib.path("data/Vault/Inbox"), "v.mp4");
        const qint64 failed = lib.add(lib.path("in"), "f.mp4", "failed");
        const qint64 reserved = lib.add(lib.path("in"), "s.mp4");
        const qint64 unreadable = lib.add(lib.path("in"), "u.mp4");
        // The sets are filled after the inserts because the ids do not exist before them.
        lib.reservations->held = {reserved};
        lib.reservations->unreadable = {unreadable};
        // The failed row comes last, after five refusals, and still succeeds. The errors are
        // compared as a list, so they must follow the order of the ids passed in.
        const BatchResult result = waitTask(BatchFileOperationsService::moveFiles(
            {running, queued, vault, reserved, unreadable, failed}, lib.path("out"), lib.db, lib.reservations));
        QCOMPARE(result.succeeded, 1);
        QCOMPARE(result.errors, (QStringList{QString("Move #%1: download_in_progress").arg(running),
                                             QString("Move #%1: download_in_progress").arg(queued),
                                             QString("Move #%1: vault_bound_operation_unsupported").arg(vault),
                                             QString("Move #%1: vault_bound_operation_unsupported").arg(reserved),
                                             QString("Move #%1: vault_bound_operation_unsupported").arg(unreadable)}));
        QVERIFY(QFile::exists(lib.path("in/s.mp4")));
        QCOMPARE(lib.location(running).first, lib.path("in"));
        QCOMPARE(lib.location(failed).first, lib.path("out")); // only its row changes
    }

    void failedDatabaseStepMovesTheFileBack()
    {
        Library lib;
        const qint64 id = lib.add(lib.path("in"), "a.mp4");
        // A library asset that does not exist makes the location update fail.
        lib.run([id](DatabaseSession& s) {
            s.connection().execute("UPDATE downloads SET media_item_id = 'ghost' WHERE id = ?1", {id});
            return true;
        });
        const BatchResult result = waitTask(BatchFileOperationsService::moveFiles({id}, lib.path("out"), lib.db, lib.reservations));
        QCOMPARE(result.failed, 1);
        QVERIFY(result.errors.first().startsWith(QString("Move #%1: ").arg(id)));
        // File and row must agree after the failure: the file is back in its old folder, nothing
        // stays in the target, and the row still names the old folder.
        QVERIFY(QFile::exists(lib.path("in/a.mp4")));
        QVERIFY(!QFile::exists(lib.path("out/a.mp4")));
        QCOMPARE(lib.location(id).first, lib.path("in"));
    }

    void failedRenameMovesTheFileBackAndFreesItsName()
    {
        Library lib;
        const QString in = lib.path("in");
        // The failing row has to come first, so that it takes "clip.mp4" before the second row
        // asks for a name.
        const qint64 failing = lib.add(in, "a.mp4");
        const qint64 next = lib.add(in, "b.mp4");
        lib.run([failing](DatabaseSession& s) {
            s.connection().execute("UPDATE downloads SET media_item_id = 'ghost' WHERE id = ?1", {failing});
            return true;
        });
        // The pattern has no placeholder, so both rows want the same stem; the extension comes
        // from the current file.
        const BatchResult result =
            waitTask(BatchFileOperationsService::renameFiles({failing, next}, "clip", lib.db, lib.reservations));
        QCOMPARE(result.failed, 1);
        QCOMPARE(result.succeeded, 1);
        QCOMPARE(result.errors.size(), 1);
        QVERIFY(result.errors.first().startsWith(QString("Rename #%1: ").arg(failing)));
        QVERIFY(QFile::exists(in + "/a.mp4"));
        QCOMPARE(lib.location(failing).second, "a.mp4");
        // The name the failed row gave back goes to the next row, not "clip (2)".
        QCOMPARE(lib.location(next).second, "clip.mp4");
        QVERIFY(QFile::exists(in + "/clip.mp4"));
    }

    void renamesByPattern()
    {
        Library lib;
        const QString in = lib.path("in");
        // The title "a:b" becomes "a_b" because the colon is replaced, and {index} counts from 1
        // in batch order, giving "a_b 1.mp4" and "a_b 2.mp4".
        const qint64 first = lib.add(in, "1.mp4", "completed", "a:b");
        const qint64 second = lib.add(in, "2.mp4", "completed", "a:b");
        QCOMPARE(waitTask(BatchFileOperationsService::renameFiles({first, second}, "{title} {index}", lib.db, lib.reservations)).succeeded, 2);
        QCOMPARE(lib.location(first).second, "a_b 1.mp4");
        QCOMPARE(lib.location(second).second, "a_b 2.mp4");
        QVERIFY(QFile::exists(in + "/a_b 2.mp4"));

        // Neither row has an uploader, so both become "unknown", and the second is numbered to
        // avoid the first.
        const qint64 third = lib.add(in, "3.webm");
        const qint64 fourth = lib.add(in, "4.webm");
        QCOMPARE(waitTask(BatchFileOperationsService::renameFiles({third, fourth}, "{uploader}", lib.db, lib.reservations)).succeeded, 2);
        QCOMPARE(lib.location(third).second, "unknown.webm");
        QCOMPARE(lib.location(fourth).second, "unknown (2).webm");
    }

    void renamePatternsNeverLeaveTheFolder_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("error");
        // An empty error column means the rename succeeds. Here the slashes turn into underscores,
        // so "../../{title}" with title "t" gives the single name ".._.._t".
        QTest::newRow("climbs") << "../../{title}" << "";
        // There is no slash to replace, and the bare ".." would name the parent folder, so the row
        // is refused.
        QTest::newRow("dot dot") << ".." << "unsafe filename";
        QTest::newRow("empty") << "   " << "pattern produced empty filename";
    }
    void renamePatternsNeverLeaveTheFolder()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, error);
        Library lib;
        const QString in = lib.path("in");
        const qint64 id = lib.add(in, "noext", "completed", "t");
        const BatchResult result = waitTask(BatchFileOperationsService::renameFiles({id}, pattern, lib.db, lib.reservations));
        // Nothing but the database landed beside the folder.
        QCOMPARE(QDir(lib.path("")).entryList({"*"}, QDir::Files | QDir::Hidden).filter(QRegularExpression("^(?!k\\.db)")),
                 QStringList());
        if (error.isEmpty()) {
            QCOMPARE(result.succeeded, 1);
            QCOMPARE(lib.location(id).second, ".._.._t");
            QVERIFY(QFile::exists(in + "/.._.._t"));
        } else {
            QCOMPARE(result.failed, 1);
            QVERIFY(result.errors.first().endsWith(error));
            QVERIFY(QFile::exists(in + "/noext"));
        }
    }

    void patterns()
    {
        // Eight digits are split as 4-2-2. Seven digits in the next check give an empty date,
        // while the missing title falls back to the filename without its last extension: "a.b.mp4"
        // gives "a.b".
        QCOMPARE(BatchFileOperationsService::applyPattern("{date}", "a.b.mp4", 1, {}, "20240305", {}), "2024-03-05");
        QCOMPARE(BatchFileOperationsService::applyPattern("{date}|{title}", "a.b.mp4", 1, {}, "2024030", {}), "|a.b");
    }
};

KORVEL_TEST_CLASS(BatchFileOperationsTest);
#include "tst_batch_file_operations.moc"
