/*
 * Gives store tests a real database file in a temporary folder and timers that do not make them
 * wait. The fixture inserts rows through the datasource and reads them back through it, or runs
 * SQL directly as a database job, blocking until each is done. The timer source records the delay
 * asked for and queues the callback on the Qt event loop.
 */
#include "store_test_support.h"

#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "support/database_job.h"

#include <QDir>

namespace korvel::test {

namespace {

// The callback is tied to a context object that the handle owns, so cancelling or destroying the
// handle before the event loop turns drops the call. Whoever wants the timer to fire must keep the
// handle.
class QueuedHandle final : public TimerSource::Handle {
public:
    explicit QueuedHandle(TimerSource::Callback callback)
        : m_context(std::make_unique<QObject>()) {
        QTimer::singleShot(0, m_context.get(), std::move(callback));
    }
    void cancel() override { m_context.reset(); }

private:
    std::unique_ptr<QObject> m_context;
};
} // namespace

// Members are built in the order they are declared: the folder first, then the database file
// inside it, then the datasource over that database.
StoreFixture::StoreFixture()
    : db(std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("korvel.db"))))
    , local(std::make_shared<DownloadLocalDataSource>(db)) {
    QDir(dir.path()).mkpath(QStringLiteral("out"));
}

QString StoreFixture::folder() const {
    return QDir(dir.path()).filePath(QStringLiteral("out"));
}

// Fills only text fields that are empty, so a test states just the values it cares about.
DownloadInsert StoreFixture::withDefaults(DownloadInsert extra) const {
    if (extra.url.isEmpty())
        extra.url = QStringLiteral("http://127.0.0.1/clip.mp4");
    if (extra.filename.isEmpty())
        extra.filename = QStringLiteral("clip.mp4");
    if (extra.savePath.isEmpty())
        extra.savePath = folder();
    if (extra.downloadMethod.isEmpty())
        extra.downloadMethod = QStringLiteral("ytdlp");
    if (extra.platform.isEmpty())
        extra.platform = QStringLiteral("unknown");
    return extra;
}

qint64 StoreFixture::insert(DownloadStatus status, DownloadInsert extra) {
    // The status argument wins over a status set in extra.
    extra.status = status;
    return waitTask(local->insertDownload(withDefaults(extra)));
}

// The id must belong to an existing row.
Download StoreFixture::row(qint64 id) {
    return *waitTask(local->getDownloadById(id));
}

DownloadStatus StoreFixture::statusOf(qint64 id) {
    return DownloadStatusX::fromDbString(row(id).text(QStringLiteral("status")));
}

void StoreFixture::exec(const QString& sql, const SqlArgs& args) {
    runDatabaseJob(*db, [sql, args](DatabaseSession& s) { s.connection().execute(sql, args); });
}

qint64 StoreFixture::integer(const QString& sql, const SqlArgs& args) {
    return runDatabaseJob(*db, [sql, args](DatabaseSession& s) { return s.connection().scalar(sql, args).toInt(); });
}

std::unique_ptr<TimerSource::Handle> ImmediateTimerSource::singleShot(Microseconds delay, Callback callback) {
    delays.push_back(delay);
    return std::make_unique<QueuedHandle>(std::move(callback));
}

std::unique_ptr<TimerSource::Handle> ImmediateTimerSource::periodic(Microseconds interval,
                                                                    Callback callback) {
    // Fires once instead of repeating, since a repeating timer without delay would fire on every
    // turn of the event loop.
    return singleShot(interval, std::move(callback));
}

} // namespace korvel::test
