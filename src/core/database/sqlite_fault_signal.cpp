/*
 * Turns SQLite errors and the disappearance of a database file into small JSON reports. Errors
 * come in through observe or observeUnhandled, file events through an inotify descriptor that Qt's
 * event loop watches; both paths end in report, which drops repeats, and then in deliver, which
 * calls the sink or queues. startSession has to run before the first fault for that fault to be
 * reported, while the sink may arrive later because setSink replays the queue.
 */
#include "core/database/sqlite_fault_signal.h"

#include "core/database/database_errors.h"
#include "core/errors/app_exception.h"
#include "core/platform/clock.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>
#include <sys/inotify.h>
#include <unistd.h>

namespace korvel {

namespace {
// Bounds both the distinct keys ever reported and the reports waiting for a sink.
constexpr int kCap = 20;
constexpr int kWatchSeconds = 600;
// Primary result codes, compared after the extended part is masked off. Other codes, such as 19
// for a constraint failure, are not reported by observe.
const QSet<int> kCounted = {5, 6, 10, 11, 13, 14, 26};

QString textOf(const std::exception_ptr& error) { return error ? errorText(error) : QString(); }
} // namespace

SqliteFaultSignal::SqliteFaultSignal(std::shared_ptr<const Clock> clock)
    : m_clock(clock ? std::move(clock) : std::make_shared<SystemClock>())
{
}

SqliteFaultSignal::~SqliteFaultSignal() { stopWatching(); }

SqliteFaultSignal& SqliteFaultSignal::instance()
{
    // The object is never deleted, so it stays usable while other statics are destroyed at exit,
    // and its destructor does not run then.
    static SqliteFaultSignal* signal = new SqliteFaultSignal;
    return *signal;
}

void SqliteFaultSignal::startSession(bool firstSession)
{
    m_startedAt = toLocalDateTime(m_clock->now());
    m_firstSession = firstSession;
}

void SqliteFaultSignal::setSink(Sink sink)
{
    m_sink = std::move(sink);
    // The queue is emptied before the replay, so a sink that reports a new fault cannot change the
    // list being walked. If the new sink is empty, deliver puts the reports back in the queue.
    const auto pending = std::exchange(m_pending, {});
    for (const auto& report : pending)
        deliver(report);
}

std::optional<SqliteFaultSignal::Codes> SqliteFaultSignal::sqliteCodesOf(const std::exception_ptr& error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const SqliteException& e) {
        // The low byte of an extended code is the primary code: 522 & 0xff gives 10, an I/O error.
        return Codes{e.extendedCode() & 0xff, e.extendedCode()};
    } catch (...) {
    }
    // Errors of other types may still carry the code in their text: "Code=14" yields 14. A number
    // too large for int becomes 0, which is not a counted code.
    static const QRegularExpression pattern(QStringLiteral("(?:SqliteException\\(|sqlite_error: |Code=|\\(code |error code )(\\d+)"));
    const auto match = pattern.match(textOf(error));
    if (!match.hasMatch())
        return std::nullopt;
    const int extended = match.captured(1).toInt();
    return Codes{extended & 0xff, extended};
}

void SqliteFaultSignal::observe(const std::exception_ptr& error, const QString& db, const QString& phase)
{
    const auto codes = sqliteCodesOf(error);
    if (codes && kCounted.contains(codes->code))
        report(db, phase, codes->code, codes->extended);
}

void SqliteFaultSignal::report(const QString& db, const QString& phase, int code, int extended)
{
    if (m_reportedKeys.size() >= kCap)
        return;
    // The key holds the primary code, so 266 and 522, both I/O errors (10), count as one fault for
    // the same database and phase.
    const QString key = db + QLatin1Char('|') + phase + QLatin1Char('|') + QString::number(code);
    if (m_reportedKeys.contains(key))
        return;
    m_reportedKeys.insert(key);
    // Without a session start the report is lost, but its key stays counted.
    if (!m_startedAt)
        return;
    Json report = Json::object();
    report["db"] = db.toStdString();
    report["phase"] = phase.toStdString();
    report["code"] = code;
    report["extended"] = extended;
    report["session_s"] = m_startedAt->secsTo(toLocalDateTime(m_clock->now()));
    report["first_session"] = m_firstSession;
    deliver(report);
}

void SqliteFaultSignal::deliver(const Json& report)
{
    if (!m_sink) {
        if (int(m_pending.size()) < kCap)
            m_pending.push_back(report);
        return;
    }
    try {
        m_sink(report);
    } catch (...) {
        // A failing receiver must never reach the code that hit the fault.
    }
}

QString SqliteFaultSignal::imageCacheMarker() { return QStringLiteral("ImageCacheDatabase"); }

bool SqliteFaultSignal::isImageCacheError(const std::exception_ptr& error)
{
    return textOf(error).contains(imageCacheMarker());
}

void SqliteFaultSignal::observeUnhandled(const std::exception_ptr& error)
{
    QString db;
    bool isSqlite = false;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const SqliteException&) {
        isSqlite = true;
    } catch (...) {
    }
    // Tested first, because an image cache error may also be a SqliteException and would otherwise
    // be filed under "app".
    if (isImageCacheError(error))
        db = QStringLiteral("image_cache");
    else if (isSqlite || textOf(error).contains(QStringLiteral("Sqlite")))
        db = QStringLiteral("app");
    else
        return;
    // The name alone reports nothing: observe still needs a counted code in the error.
    observe(error, db, QStringLiteral("unhandled"));
}

void SqliteFaultSignal::watchDatabaseFiles(const QString& file)
{
    // One watch at a time; a second call is ignored until stopWatching has run.
    if (m_watchFd >= 0)
        return;
    // Non-blocking mode lets the read loop in readWatchEvents end once the events are drained,
    // instead of stalling the event loop.
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return;
    const QFileInfo info(file);
    // The folder is watched rather than the file, so events carry a name and are filtered by it
    // later.
    if (inotify_add_watch(fd, info.absolutePath().toLocal8Bit().constData(), IN_DELETE | IN_MOVED_FROM) < 0) {
        ::close(fd);
        return;
    }
    m_watchFd = fd;
    m_watchedName = info.fileName();
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SqliteFaultSignal::readWatchEvents);
    m_stopTimer = new QTimer(this);
    m_stopTimer->setSingleShot(true);
    connect(m_stopTimer, &QTimer::timeout, this, &SqliteFaultSignal::stopWatching);
    m_stopTimer->start(kWatchSeconds * 1000);
}

void SqliteFaultSignal::readWatchEvents()
{
    // The alignment is needed because the bytes are read in place as inotify_event.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(m_watchFd, buffer, sizeof buffer);
        if (length <= 0)
            return;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // Advanced before any test, so that the continue below still moves on. len counts the
            // name with its padding: a 16-byte header and len 16 step 32 bytes.
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_IGNORED) {
                // The folder itself went away; the watch ends quietly.
                stopWatching();
                // stopWatching has closed the descriptor and set it to -1, so neither loop may go
                // on.
                return;
            }
            if (event->len == 0 || QString::fromLocal8Bit(event->name) != m_watchedName)
                continue;
            // The codes stay 0, so a move and a deletion are each reported once per process at
            // most.
            report(QStringLiteral("app"), (event->mask & IN_MOVED_FROM) ? QStringLiteral("file_moved") : QStringLiteral("file_deleted"));
        }
    }
}

void SqliteFaultSignal::stopWatching()
{
    // Either may be the sender that is stopping the watch right now.
    if (m_stopTimer)
        m_stopTimer->deleteLater();
    m_stopTimer = nullptr;
    if (m_notifier) {
        // Switched off before the descriptor is closed, since deleteLater leaves the notifier
        // alive until the event loop runs again.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
    }
    m_notifier = nullptr;
    if (m_watchFd >= 0)
        ::close(m_watchFd);
    m_watchFd = -1;
}

} // namespace korvel
