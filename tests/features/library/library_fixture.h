/*
 * Gives the library tests a real repository over a database file in a temp folder, with helpers
 * that put rows and files in place together and read back what a change left. Helpers that touch
 * the database wait until the work is done, so a test reads as plain steps. Their SQL goes as a
 * job through one of the two private coroutines to AppDatabase::run. The Library Root is only
 * named by the constructor, not made.
 */
#pragma once

#include "core/database/app_database.h"
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "core/errors/app_exception.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/library/data/library_assignments.h"
#include "features/library/data/library_repository.h"
#include "support/task_wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace korvel::test {

// A real database file and a Library Root folder, both in a temp folder.
struct LibraryFixture {
    // Stands first so that it is destroyed last: the folder is removed only after the repository
    // and the database are gone.
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<LibraryRepositoryImpl> repository;
    QString root;

    LibraryFixture()
        : db(std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("library.db"))))
        , repository(std::make_shared<LibraryRepositoryImpl>(db))
        , root(QDir(dir.path()).filePath(QStringLiteral("Library")))
    {
    }
    // Waits for the close here, because the members are destroyed right after this body and the
    // database file's folder goes with them.
    ~LibraryFixture() { QCoro::waitFor(db->close()); }

    // Only joins the names: a path such as ../Elsewhere keeps its dots, and nothing is created.
    QString folder(const QString& relative) const { return QDir(root).filePath(relative); }

    LibraryCollection create(const QString& name, std::optional<QString> parent = {})
    {
        // A failed create throws here, at its cause, instead of showing up later as an empty id.
        return waitTask(repository->createCollection(root, name, std::move(parent))).dataOrThrow();
    }

    // The condition is placed in the SQL as it stands, so it must be a complete expression such as
    // name = 'Lone'. The default 1 is true for every row and counts the whole table.
    qint64 count(const QString& table, const QString& where = QStringLiteral("1"))
    {
        return waitTask(runOn(db, [table, where](DatabaseSession& s) {
            return qint64(s.rows(table, QStringLiteral("WHERE ") + where).size());
        }));
    }

    void exec(const QString& table, const QString& sql, const SqlArgs& args = {})
    {
        waitTask(runOn(db, [table, sql, args](DatabaseSession& s) {
            return s.connection().write(TableChange::update, table, sql, args);
        }));
    }

    // A download of the file, with its media item and asset, filed into the
    // collection when one is given; the file is written too.
    qint64 addDownload(const QString& file, const QString& status = QStringLiteral("completed"),
                       std::optional<QString> collectionId = {})
    {
        writeFile(file);
        const QFileInfo info(file);
        return waitTask(runOn(db, [info, status, collectionId](DatabaseSession& s) {
            const qint64 id = s.connection().insert(
                QStringLiteral("INSERT INTO downloads (url, filename, save_path, status) VALUES ('u', ?1, ?2, ?3)"),
                {info.fileName(), info.absolutePath(), status});
            // Called for the media item and asset it sets up; the returned id is not needed. It
            // comes before the filing into a collection.
            DownloadSql::mediaItemIdForDownload(s, id);
            if (collectionId)
                LibraryAssignments::upsert(s, *collectionId, id);
            return id;
        }));
    }

    // A file with no download, as discovery files one: its media item and
    // asset, filed into the collection when one is given.
    LibraryMediaItem addLooseFile(const QString& file, std::optional<QString> collectionId = {},
                                  const QByteArray& bytes = QByteArrayLiteral("media"))
    {
        // Written before its size is read below, so the stored size is the real one: 5 bytes for
        // the default "media".
        writeFile(file, bytes);
        const QFileInfo info(file);
        // The hash of the full path keeps files of the same name in different folders apart.
        const QString id = QStringLiteral("media_") + info.fileName() + QString::number(qHash(file));
        waitTask(runOn(db, [info, id, collectionId](DatabaseSession& s) {
            s.connection().execute(QStringLiteral("INSERT INTO media_items (id) VALUES (?1)"), {id});
            // ?1 is used twice: the asset takes the media item's id as its own.
            s.connection().execute(QStringLiteral("INSERT INTO physical_assets (id, media_item_id, path, filename, size_bytes) "
                                                  "VALUES (?1, ?1, ?2, ?3, ?4)"),
                                   {id, info.absolutePath(), info.fileName(), info.size()});
            if (collectionId)
                LibraryAssignments::setForMedia(s, collectionId, id);
            // The job type asks for a number, so a job without a result returns 0.
            return qint64(0);
        }));
        // Filled in from the same values as the rows, not read back from the database.
        LibraryMediaItem item;
        item.id = id;
        item.filename = info.fileName();
        item.path = info.absolutePath();
        item.sizeBytes = info.size();
        item.availability = QStringLiteral("available");
        return item;
    }

    QString text(const QString& sql, const SqlArgs& args = {})
    {
        return waitTask(runText(db, [sql, args](DatabaseSession& s) { return s.connection().scalar(sql, args).toText(); }));
    }

    static void writeFile(const QString& path, const QByteArray& bytes = QByteArrayLiteral("media"))
    {
        // Makes the missing parent folders as well, the Library Root included.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // On failure QVERIFY marks the test as failed, but it returns only from this function, not
        // from the calling test.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is closed when it goes out of scope, so the bytes are on disk by the time the
        // caller goes on.
        file.write(bytes);
    }

private:
    // A static function with parameters by value: the coroutine then owns the database pointer and
    // the job for as long as it is suspended.
    static QCoro::Task<QString> runText(std::shared_ptr<AppDatabase> db, std::function<QString(DatabaseSession&)> job)
    {
        auto running = db->run(std::move(job));
        co_return co_await std::move(running);
    }
    static QCoro::Task<qint64> runOn(std::shared_ptr<AppDatabase> db, std::function<qint64(DatabaseSession&)> job)
    {
        auto running = db->run(std::move(job));
        co_return co_await std::move(running);
    }
};

// The message of a failed Result.
template <class T>
QString libraryFailureText(const Result<T>& result)
{
    // Call this only with a failed result. rethrow_exception must not be given a null pointer,
    // which is what a success would hand it.
    try {
        std::rethrow_exception(result.exceptionOrNull());
    } catch (const AppException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace korvel::test
