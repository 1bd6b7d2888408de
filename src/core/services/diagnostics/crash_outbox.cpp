/*
 * Keeps undelivered crash reports as files and works through them in name order. enqueue() writes
 * a scrubbed report and trims the folder. drain() and drainWith() see to it that one runDrain() is
 * active at a time; it sends the files one by one and, depending on the result, deletes the file,
 * counts an attempt or stops. The reports live only in the folder, so they survive a restart.
 * configure() must come first, with a consent function, or nothing is stored or sent.
 */
#include "core/services/diagnostics/crash_outbox.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/providers/async_value.h"
#include "core/services/diagnostics/crash_delivery_failure.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace korvel {

namespace {

// The result is ignored: a file that stays behind is met again by the next trim or drain.
void removeQuietly(const QString& path)
{
    QFile::remove(path);
}

// A file that will not open, broken JSON and JSON that is not an object all give nullopt, and
// runDrain() then deletes the file.
std::optional<Json> readObject(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const Json value = parseJsonLenient(file.readAll());
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

QString statusText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.statusCode() ? QString::number(*e.statusCode()) : QString();
    } catch (...) {
        return {};
    }
}

void writeJson(const QString& path, const Json& json)
{
    DurableWriteOptions options;
    // Read and write for the owner alone, since a report can carry log text.
    options.mode = 0600;
    writeFileDurably(path, QByteArray::fromStdString(json.dump()), options);
}

} // namespace

CrashOutbox::CrashOutbox(std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
{
}

CrashOutbox::~CrashOutbox() = default;

CrashOutbox& CrashOutbox::instance()
{
    // Allocated once and never deleted, so its destructor does not run at process exit.
    static CrashOutbox* outbox = new CrashOutbox(std::make_shared<SystemClock>());
    return *outbox;
}

void CrashOutbox::configure(QString folder, std::function<bool()> consent)
{
    m_folder = std::move(folder);
    m_consent = std::move(consent);
}

QString CrashOutbox::fileNameFor(const CrashSubmission& submission)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    QString id = submission.localId;
    id.replace(unsafe, QStringLiteral("_"));
    // The time leads so that sorting by name sorts by crash time. That holds while the counts have
    // equal length, and microseconds since 1970 keep 16 digits until the year 2286. Time
    // 1700000000000000 with id "a b/c" gives 1700000000000000_a_b_c.json.
    return QString::number(submission.crashedAt.time_since_epoch().count()) + QLatin1Char('_') + id
           + QStringLiteral(".json");
}

void CrashOutbox::enqueue(const CrashSubmission& submission)
{
    if (!isConfigured() || !m_consent || !m_consent())
        return;
    try {
        if (!QDir().mkpath(m_folder))
            throw std::runtime_error("the queue folder cannot be created");
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeJson(QDir(m_folder).filePath(fileNameFor(submission)), submission.scrubbed().toJson());
        // Trimming after the write counts the new file too, so a 21st report pushes out the one
        // with the oldest crash time.
        trim();
    } catch (...) {
        appLogger().debug(QStringLiteral("Crash report could not be queued: ") + errorText(std::current_exception()));
    }
}

QStringList CrashOutbox::queueFiles() const
{
    QDir folder(m_folder);
    if (!folder.exists())
        return {};
    QStringList paths;
    for (const QFileInfo& entry : folder.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        // Links are skipped, so a drain does not pick up a report through a link to another place.
        if (entry.isFile() && !entry.isSymLink())
            paths << entry.absoluteFilePath();
    }
    return paths;
}

void CrashOutbox::trim() const
{
    const QDateTime oldest = toUtcDateTime(m_clock->now() - maxAge);
    QStringList kept;
    for (const QString& path : queueFiles()) {
        // Age goes by the file's modification time, while the limit on the number of files below
        // goes by name order, oldest crash first.
        if (QFileInfo(path).lastModified().toUTC() < oldest)
            removeQuietly(path);
        else
            kept << path;
    }
    while (kept.size() > maxFiles)
        removeQuietly(kept.takeFirst());
}

bool CrashOutbox::recordAttempt(const QString& path, const Json& content) const
{
    const auto stored = content.find("attempts");
    const qint64 attempts = stored != content.end() && stored->is_number_integer() ? stored->get<qint64>() : 0;
    // With 4 attempts stored, 4 + 1 reaches the limit of 5 and the caller deletes the file, so the
    // fifth counted failure is the last. A missing or non-integer count starts from 0.
    if (attempts + 1 >= maxAttempts)
        return false;
    Json updated = content;
    updated["attempts"] = attempts + 1;
    // A failed write is ignored: the attempt may go uncounted, but the drain goes on.
    try {
        writeJson(path, updated);
    } catch (...) {
    }
    return true;
}

QCoro::Task<int> CrashOutbox::drain(std::shared_ptr<BackendService> backend)
{
    return drainWith([backend](CrashSubmission submission) {
        return submitCrashSubmission(backend, std::move(submission), false);
    });
}

QCoro::Task<int> CrashOutbox::drainWith(Sender sender)
{
    if (!m_running || !m_running->isLoading()) {
        m_running = std::make_shared<AsyncValue<int>>(runDrain(std::move(sender)));
        return m_running->future();
    }
    // The waiting drain lists the folder after the running one has ended, so it also finds reports
    // queued in between. A call that joins it shares its result, and the sender of that call is
    // not used.
    if (!m_queued || !m_queued->isLoading())
        m_queued = std::make_shared<AsyncValue<int>>(drainAfter(m_running, std::move(sender)));
    return m_queued->future();
}

QCoro::Task<int> CrashOutbox::drainAfter(std::shared_ptr<AsyncValue<int>> running, Sender sender)
{
    const Lifetime life(this);
    // The next drain does not depend on how the running one ended, so an exception from it is
    // dropped here.
    try {
        auto waiting = running->future();
        co_await std::move(waiting);
    } catch (...) {
    }
    if (!life)
        co_return 0;
    // m_queued can still hold this coroutine's own task. If another drain has started meanwhile,
    // drainWith() would hand back that task's future and the coroutine would wait for itself.
    m_queued.reset();
    auto next = drainWith(std::move(sender));
    co_return co_await std::move(next);
}

QCoro::Task<int> CrashOutbox::runDrain(Sender sender)
{
    const Lifetime life(this);
    int count = 0;
    if (!isConfigured() || !m_consent || !m_consent())
        co_return 0;
    try {
        trim();
        for (const QString& path : queueFiles()) {
            const std::optional<Json> content = readObject(path);
            std::optional<CrashSubmission> submission;
            try {
                if (content)
                    submission = CrashSubmission::fromJson(*content);
            } catch (...) {
            }
            // Content that does not parse into a submission would fail again in later drains, so
            // the file goes at once.
            if (!submission) {
                removeQuietly(path);
                continue;
            }
            auto sending = sender(*submission);
            const Result<CrashResponse> result = co_await std::move(sending);
            // The outbox may have been destroyed while the send was suspended, so members must not
            // be touched before this check.
            if (!life)
                co_return count;
            if (result.isSuccess()) {
                removeQuietly(path);
                ++count;
                Q_EMIT delivered(*submission, *result.dataOrNull());
                continue;
            }
            const std::exception_ptr error = result.exceptionOrNull();
            switch (classifyCrashDeliveryFailure(error)) {
            // Counted as delivered, but no signal is emitted because there is no response to pass
            // along.
            case CrashDeliveryFailure::acceptedUnreadable:
                removeQuietly(path);
                ++count;
                continue;
            case CrashDeliveryFailure::refused:
                appLogger().info(QStringLiteral("Crash report refused (") + statusText(error)
                                 + QStringLiteral("); dropped from queue"));
                removeQuietly(path);
                continue;
            // Ends the whole drain and leaves the file and its attempt count as they are, so time
            // spent offline uses up no attempts.
            case CrashDeliveryFailure::unavailable:
                co_return count;
            case CrashDeliveryFailure::serverFailure:
                // With attempts left, one server failure ends the drain. On the last attempt the
                // file is deleted and the loop moves to the next report; continue belongs to the
                // for loop, not to the switch.
                if (recordAttempt(path, *content))
                    co_return count;
                removeQuietly(path);
                continue;
            case CrashDeliveryFailure::reportFailure:
                if (!recordAttempt(path, *content))
                    removeQuietly(path);
                continue;
            }
        }
    } catch (...) {
        appLogger().debug(QStringLiteral("Crash report queue drain deferred: ") + errorText(std::current_exception()));
    }
    co_return count;
}

void CrashOutbox::clear()
{
    if (!isConfigured())
        return;
    // The folder path and the consent function stay set, so a later enqueue() creates the folder
    // again.
    QDir folder(m_folder);
    if (folder.exists() && !folder.removeRecursively())
        appLogger().debug(QStringLiteral("Crash report queue could not be deleted: ") + m_folder);
}

} // namespace korvel
