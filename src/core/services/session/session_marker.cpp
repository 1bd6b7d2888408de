/*
 * Keeps two JSON files in the signals folder: one holds the record of the current run, the other
 * the earlier runs still waiting for evaluation. start() moves the record left by the previous run
 * into that list, after applying a stamp found for its process id, and puts a fresh record in its
 * place. Later changes are made to the record in memory and the whole file is rewritten from it,
 * through the writer or, for the end stamp, directly after it. They take effect only between
 * start() and stampEnded(), since canWrite() asks for a running record.
 */
#include "core/services/session/session_marker.h"

#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/json.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace korvel {
namespace {

using namespace std::chrono_literals;

constexpr auto kHeartbeat = 300s;
constexpr auto kSweepDelay = 120s;
// Seven days: 7 x 86,400 s = 604,800 s.
constexpr auto kStampAge = std::chrono::seconds(604'800);
constexpr int kMaxPending = 10;

// Shared by the reader and the sweep of the stamps, which must agree on the name: prefix "app" and
// process id 42 give "app_session_end_42.txt".
QString stampInfix() { return QStringLiteral("_session_end_"); }

// A failure leaves the old file as it was; the marker is best effort.
void writeJsonFile(const QString& path, const Json& value)
{
    try {
        writeFileDurably(path, QByteArray::fromStdString(value.dump()));
    } catch (const FileSystemException&) {
    }
}

// Replaces the file's contents through a renamed temporary, with no flush to
// the disk: what a process that dies next finds, in a few system calls.
void replaceFileVisibly(const QString& path, const QByteArray& bytes)
{
    // The temporary lies beside its target, so the rename stays on one file system and swaps the
    // file in a single step: a reader finds the old contents or the new, not half of them.
    const QString staged = path + QStringLiteral(".visible.tmp");
    QFile file(staged);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // A short write counts as a failure. The flush hands Qt's buffer to the system, which keeps
    // the bytes when this process dies, though not through a power cut.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // After a failed write the rename is not tried, so the old file stays and just the temporary
    // goes.
    if (!written || ::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()) != 0)
        QFile::remove(staged);
}

Json pendingList(const QList<SessionRecord>& runs)
{
    // The explicit array makes an empty list dump as [] and not as null.
    Json list = Json::array();
    for (const auto& run : runs)
        list.push_back(run.toJson());
    return list;
}

// A file that is missing, cannot be opened or does not parse gives the same answer: none.
std::optional<Json> readJsonFile(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    Json value = parseJsonLenient(bytes);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

} // namespace

SessionMarker::SessionMarker(Options options)
    : m_options(std::move(options))
{
    // The process id source and the writer get defaults here and are used unchecked afterwards.
    // The clock has none and must be given; without timers there is neither a sweep nor a
    // heartbeat.
    if (!m_options.processId)
        m_options.processId = [] { return qint64(QCoreApplication::applicationPid()); };
    if (!m_options.writer)
        m_options.writer = std::make_shared<PoolSerialWorker>();
}

// The writer's jobs read this marker's folder.
SessionMarker::~SessionMarker()
{
    // acknowledge() posts a job that holds a bare pointer to this marker, and the shared writer
    // may outlive it.
    m_options.writer->waitUntilIdle();
}

SessionMarker& SessionMarker::instance()
{
    static SessionMarker marker(Options{std::make_shared<SystemClock>(), std::make_shared<QtTimerSource>(), {}});
    return marker;
}

QString SessionMarker::signalsFile(const QString& name) const
{
    return QDir(m_signalsFolder).filePath(name);
}

QList<SessionRecord> SessionMarker::start(const QString& version, const QString& build, const QString& signalsFolder,
                                          const QString& stampFolder, const QString& stampPrefix)
{
    m_signalsFolder = signalsFolder;
    QDir().mkpath(signalsFolder);
    m_currentFile = std::make_unique<LatestFileWriter>(signalsFile(QStringLiteral("session.json")), m_options.writer);
    QList<SessionRecord> pending = readPending();

    std::optional<SessionRecord> previous;
    try {
        // The file still holds the previous run's record here; it must be read before this run's
        // record replaces it below.
        if (const auto json = readJsonFile(signalsFile(QStringLiteral("session.json"))))
            previous = SessionRecord::fromJson(*json);
    } catch (...) {
        // fromJson() can throw on a damaged record, which then counts as no previous run.
        previous.reset();
    }
    previous = applyNativeSessionEndStamp(previous, stampFolder, stampPrefix);

    if (m_options.timers) {
        m_sweep = m_options.timers->singleShot(
            kSweepDelay, [this, stampFolder, stampPrefix] { sweepStaleNativeStamps(stampFolder, stampPrefix); });
    }
    // The previous run can be in the list already, when a process died after the list was put in
    // place but before its own record was.
    if (previous
        && std::none_of(pending.begin(), pending.end(), [&](const SessionRecord& r) { return r.sameRunAs(*previous); }))
        pending.append(*previous);
    // The list is sorted oldest first with the previous run appended, so ten stored runs and one
    // more make eleven and the front one is dropped.
    while (pending.size() > kMaxPending)
        pending.removeFirst();

    SessionRecord record;
    record.state = QStringLiteral("running");
    record.pid = m_options.processId();
    record.version = version;
    record.build = build;
    record.startedAt = m_options.clock->now();
    // Set from the start, so a run that dies before its first heartbeat still has a time at which
    // it was alive.
    record.updatedAt = record.startedAt;
    m_current = record;
    // Both are in place at once, for a crash of this process, and reach the
    // disk on the writer, the list first.
    const QByteArray bytes = QByteArray::fromStdString(record.toJson().dump());
    // The list goes first: a crash between the two calls leaves the previous run in both files,
    // which the check above sorts out. In the other order that run would be lost.
    replaceFileVisibly(signalsFile(QStringLiteral("sessions_to_evaluate.json")),
                       QByteArray::fromStdString(pendingList(pending).dump()));
    replaceFileVisibly(signalsFile(QStringLiteral("session.json")), bytes);
    writePending(pending);
    m_currentFile->post(bytes);
    return pending;
}

void SessionMarker::startHeartbeat()
{
    // A second call while the heartbeat is held changes nothing, so there is one timer at a time.
    if (m_heartbeat || !m_options.timers)
        return;
    m_heartbeat = m_options.timers->periodic(kHeartbeat, [this] { touch(); });
}

void SessionMarker::touch()
{
    if (!canWrite()) {
        // The run has ended: the heartbeat stops at its next tick.
        m_heartbeat.reset();
        return;
    }
    m_current->updatedAt = m_options.clock->now();
    writeCurrent(When::soon);
}

void SessionMarker::setActivity(SessionActivity activity)
{
    // Reporting the same activity again costs no write and leaves the update time alone.
    if (!canWrite() || m_current->activity == activity)
        return;
    m_current->activity = activity;
    m_current->updatedAt = m_options.clock->now();
    writeCurrent(When::soon);
}

void SessionMarker::setBootTime(Instant bootAt)
{
    if (!canWrite())
        return;
    m_current->bootAt = bootAt;
    writeCurrent(When::soon);
}

void SessionMarker::stampEnded(const QString& reason)
{
    if (!canWrite())
        return;
    // This makes canWrite() false, so a second stamp, a late heartbeat or a change of activity can
    // no longer alter the record.
    m_current->state = QStringLiteral("ended");
    m_current->reason = reason;
    m_current->endedAt = m_options.clock->now();
    writeCurrent(When::now);
}

void SessionMarker::writeCurrent(When when) const
{
    if (!m_current || !m_currentFile)
        return;
    // Turned into bytes on the calling thread, so the writer gets a finished snapshot and does not
    // read the record while it changes.
    QByteArray bytes = QByteArray::fromStdString(m_current->toJson().dump());
    if (when == When::soon) {
        m_currentFile->post(std::move(bytes));
        return;
    }
    // What was asked for before the stamp lands before it.
    m_options.writer->waitUntilIdle();
    m_currentFile->writeNow(bytes);
}

void SessionMarker::waitUntilWritten() const
{
    m_options.writer->waitUntilIdle();
}

void SessionMarker::writePending(const QList<SessionRecord>& runs) const
{
    // The job owns its path and list, so later changes to either do not reach it.
    m_options.writer->post([path = signalsFile(QStringLiteral("sessions_to_evaluate.json")), list = pendingList(runs)] {
        writeJsonFile(path, list);
    });
}

QList<SessionRecord> SessionMarker::readPending() const
{
    if (m_signalsFolder.isEmpty())
        return {};
    QList<SessionRecord> runs;
    try {
        const auto json = readJsonFile(signalsFile(QStringLiteral("sessions_to_evaluate.json")));
        if (!json || !json->is_array())
            return {};
        for (const auto& element : *json) {
            // An element that fromJson() rejects is skipped; one on which it throws ends the read
            // with an empty list.
            if (auto record = SessionRecord::fromJson(element))
                runs.append(std::move(*record));
        }
    } catch (...) {
        return {};
    }
    std::stable_sort(runs.begin(), runs.end(),
                     [](const SessionRecord& a, const SessionRecord& b) { return a.startedAt < b.startedAt; });
    return runs;
}

void SessionMarker::acknowledge(const QList<SessionRecord>& runs)
{
    if (m_signalsFolder.isEmpty())
        return;
    // Read on the writer, after the list that the start wrote.
    m_options.writer->post([this, runs] {
        QList<SessionRecord> kept;
        // Read afresh inside the job, so the runs are taken out of what the file holds by then.
        // With A and B listed and A acknowledged, B is written back.
        for (const auto& pending : readPending()) {
            if (std::none_of(runs.begin(), runs.end(), [&](const SessionRecord& r) { return r.sameRunAs(pending); }))
                kept.append(pending);
        }
        writeJsonFile(signalsFile(QStringLiteral("sessions_to_evaluate.json")), pendingList(kept));
    });
}

std::optional<SessionRecord> SessionMarker::applyNativeSessionEndStamp(std::optional<SessionRecord> record,
                                                                      const QString& stampFolder,
                                                                      const QString& stampPrefix)
{
    // A run that recorded its own end keeps its own reason.
    if (!record || !record->isRunning())
        return record;
    const QString path =
        QDir(stampFolder).filePath(stampPrefix + stampInfix() + QString::number(record->pid) + QStringLiteral(".txt"));
    QFile stamp(path);
    if (!stamp.exists() || !stamp.open(QIODevice::ReadOnly))
        return record;
    const QString word = QString::fromUtf8(stamp.readAll()).trimmed();
    // Must be read before the file is removed, as it becomes the end time of the run.
    const QDateTime modified = QFileInfo(path).lastModified().toUTC();
    stamp.close();
    // Removed whatever it says, so it cannot be applied to a later run that gets the same process
    // id.
    QFile::remove(path);
    // "shutdown" followed by a newline is trimmed and gives the reason "session_end:shutdown";
    // other words leave the record running.
    if (word != QLatin1String("installer") && word != QLatin1String("shutdown"))
        return record;
    record->state = QStringLiteral("ended");
    record->reason = QStringLiteral("session_end:") + word;
    record->endedAt = fromDateTime(modified);
    return record;
}

void SessionMarker::sweepStaleNativeStamps(const QString& stampFolder, const QString& stampPrefix) const
{
    const QString head = stampPrefix + stampInfix();
    const Instant cutoff = m_options.clock->now() - kStampAge;
    QDirIterator files(stampFolder, {head + QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden | QDir::System);
    while (files.hasNext()) {
        const QFileInfo info(files.next());
        // The name filter ignores case and treats the prefix as a wildcard pattern; this check is
        // literal. Links are passed over, since their age would be that of the target.
        if (info.isSymLink() || !info.fileName().startsWith(head))
            continue;
        if (fromDateTime(info.lastModified().toUTC()) < cutoff)
            QFile::remove(info.filePath());
    }
}

QString SessionMarker::quitStampReason(const QString& source)
{
    const QString lower = source.toLower();
    if (lower.contains(QLatin1String("cmd+q")))
        return QStringLiteral("quit:cmd_q");
    // The first match in this order wins: "Tray window" gives "quit:tray".
    for (const char* word : {"tray", "keyboard", "window"}) {
        if (lower.contains(QLatin1String(word)))
            return QStringLiteral("quit:") + QLatin1String(word);
    }
    // Each run of other characters becomes one underscore: "Dock menu" gives "quit:dock_menu".
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    return QStringLiteral("quit:") + QString(lower).replace(others, QStringLiteral("_"));
}

std::optional<Instant> SessionMarker::systemBootTime(const Clock& clock)
{
    // Time since boot, sleep included.
    timespec up{};
    if (::clock_gettime(CLOCK_BOOTTIME, &up) != 0)
        return std::nullopt;
    // Truncated to whole microseconds: 90 s and 1,500 ns become 90,000,001.
    const auto since = std::chrono::duration_cast<Microseconds>(std::chrono::seconds(up.tv_sec)
                                                                + std::chrono::nanoseconds(up.tv_nsec));
    return clock.now() - since;
}

} // namespace korvel
