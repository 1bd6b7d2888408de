/*
 * Fills a throwaway history database with rows and reads pages back, blocking the calling test
 * until each step is done. Writes and scalar reads run as database jobs on a session's connection,
 * while page reads go through the repository, which shares the same AppDatabase object. A test
 * therefore sees its own earlier writes in the next page it loads.
 */
#include "history_fixture.h"

#include "core/database/sqlite_connection.h"
#include "support/database_job.h"

#include <QDir>

namespace korvel::test {

// The initialisers depend on each other in declaration order: the path needs dir, and the
// repository needs both db and timers.
HistoryFixture::HistoryFixture()
    : db(std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("history.db"))))
    , timers(std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>()))
    , repository(std::make_shared<DownloadHistoryRepository>(db, timers))
{
}

HistoryFixture::~HistoryFixture()
{
    // The wait keeps the members alive until closing has finished; they are destroyed after this
    // body, and the folder holding the file goes with them.
    QCoro::waitFor(db->close());
}

void HistoryFixture::exec(const QString& sql, const SqlArgs& args)
{
    // The change is reported as an update of downloads whatever the SQL says, so a DELETE passed
    // here carries that label too.
    runDatabaseJob(*db, [sql, args](DatabaseSession& s) { return s.connection().write(TableChange::update, QStringLiteral("downloads"), sql, args); });
}

qint64 HistoryFixture::scalar(const QString& sql, const SqlArgs& args)
{
    return runDatabaseJob(*db, [sql, args](DatabaseSession& s) { return s.connection().scalar(sql, args).toInt(); });
}

qint64 HistoryFixture::insert(const Row& row)
{
    return runDatabaseJob(*db, [row](DatabaseSession& s) {
        // The insert is announced by hand, in the same job and ahead of the statement.
        s.connection().announce(QStringLiteral("downloads"), TableChange::insert);
        // The 14 values must stay in the order of the placeholders; createdAt appears twice
        // because it fills both created_at and updated_at.
        return s.connection().insert(
            QStringLiteral("INSERT INTO downloads (url, filename, save_path, status, created_at, updated_at, title, uploader, playlist_id,"
                           " playlist_index, download_method, source_kind, source_selection_id, total_bytes, is_vaulted)"
                           " VALUES (?, ?, '/media', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {row.url, row.filename, row.status, row.createdAt, row.createdAt, row.title, row.uploader, row.playlistId,
             row.playlistIndex, row.method, row.sourceKind, row.sourceSelectionId, row.totalBytes, row.vaulted});
    });
}

void HistoryFixture::insertMany(int count, qint64 firstCreatedAt, const QString& status)
{
    // The loop index feeds the url, file name, title and time, so in an empty table row id 1 is
    // "Title 0" at firstCreatedAt and id 61 is "Title 60", 60 seconds later.
    runDatabaseJob(*db, [count, firstCreatedAt, status](DatabaseSession& s) {
        inTransaction(s.connection(), [&] {
            for (int i = 0; i < count; ++i)
                s.connection().execute(
                    QStringLiteral("INSERT INTO downloads (url, filename, save_path, status, created_at, updated_at, title, download_method)"
                                   " VALUES (?, ?, '/media', ?, ?, ?, ?, 'ytdlp')"),
                    {QStringLiteral("https://example.com/%1").arg(i), QStringLiteral("file %1.mp4").arg(i), status,
                     firstCreatedAt + i, firstCreatedAt + i, QStringLiteral("Title %1").arg(i)});
        });
        return 0;
    });
}

void HistoryFixture::insertExecution(const QString& id, const QString& state, const QString& projection,
                                     const std::optional<QString>& sourcePlaylistId, qint64 createdAt)
{
    runDatabaseJob(*db, [=](DatabaseSession& s) {
        // Source URL, selection mode and preset are fixed; the title comes from the id, so "e1" is
        // stored as "Execution e1".
        return s.connection().insert(
            QStringLiteral("INSERT INTO playlist_execution_sessions (id, source_url, title, state, selection_mode, default_preset_json,"
                           " history_projection, source_playlist_id, created_at, updated_at) VALUES (?, ?, ?, ?, 'all', '{}', ?, ?, ?, ?)"),
            {id, QStringLiteral("https://example.com/list"), QStringLiteral("Execution ") + id, state, projection, sourcePlaylistId,
             createdAt, createdAt});
    });
}

DownloadHistoryPage HistoryFixture::page(const DownloadHistoryQuery& query, bool count)
{
    return waitTask(repository->loadPage(query, count));
}

QStringList HistoryFixture::keys(const DownloadHistoryPage& page) const
{
    // Page order is kept, so callers can check sorting as well as content.
    QStringList out;
    for (const auto& entry : page.entries)
        out << entry.entryKey;
    return out;
}

} // namespace korvel::test
