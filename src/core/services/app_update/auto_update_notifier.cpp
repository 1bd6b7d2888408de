/*
 * Downloads an update package for an offer, verifies it by SHA-256 and hands it to an installer,
 * publishing each step through m_state and stateChanged. downloadUpdate stores the offer in
 * m_activeDownload and enters runDownloadRecovery, which runs one downloadAttempt and, after a
 * retryable failure, schedules another through a timer and an online check. Inside an attempt,
 * fetchAndVerify repeats runPass until the file is complete, and receiveBody writes the bytes.
 * cancelRecovery raises m_recoveryGeneration, so coroutines that wake later can tell their
 * download was dropped. After each wait the coroutines check a Lifetime before they touch members.
 * installAndRestart needs the readyToInstall state and hashes the file again before launch.
 */
#include "core/services/app_update/auto_update_notifier.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/logging/stack_trace.h"
#include "core/network/breadcrumbs.h"
#include "core/network/network_monitor_service.h"
#include "core/services/analytics/usage_events.h"
#include "core/services/app_update/install_leases.h"
#include "core/services/app_update/release_server.h"
#include "core/services/app_update/reply_wait.h"
#include "core/services/app_update/update_content_range.h"
#include "core/services/app_update/update_install_handoff.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDateTime>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace korvel {
namespace {

using DownloadErrorKind = UpdateDownloadError::Kind;
// Upper bound on the requests one attempt may send, so a server that keeps causing restarts or
// stalls cannot hold fetchAndVerify in its loop for good.
constexpr int kMaxPasses = 12;
// 262144 bytes, the most receiveBody takes from the reply in one read and hands to writeAll.
constexpr qint64 kChunkBytes = 256 * 1024;

// Decides how runPass reports a bad status. These codes become an exception that can carry a
// Retry-After hint; another code, such as 404, ends the attempt through endedStatus and is not
// retried.
bool isRetryableStatus(int status)
{
    return status == 408 || status == 429 || status == 500 || status == 502 || status == 503 || status == 504;
}

// Seconds, or an HTTP date; none when unreadable.
std::optional<Microseconds> parseRetryAfter(const QByteArray& header, Instant now)
{
    const QString text = QString::fromLatin1(header).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool number = false;
    const qint64 seconds = text.toLongLong(&number);
    // A plain number is settled here, so a negative one such as "-5" gives no hint and is not
    // tried as a date.
    if (number)
        return seconds >= 0 ? std::optional<Microseconds>(std::chrono::seconds(seconds)) : std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::RFC2822Date);
    if (!date.isValid())
        return std::nullopt;
    const auto at = Instant(std::chrono::milliseconds(date.toMSecsSinceEpoch()));
    // A date already past gives a wait of zero, not a negative one. With now at 12:00:00, a date
    // of 12:00:30 gives 30 seconds and one of 11:59:00 gives 0.
    return std::max(Microseconds::zero(), std::chrono::duration_cast<Microseconds>(at - now));
}

QString packageExtension(const QString& url)
{
    // Looking at the last path segment alone keeps a query string out of the test:
    // "/dl/App-1.2.AppImage?x=1" still gives ".AppImage". The lower-casing makes the match ignore
    // case, and a name with no known ending gets ".package".
    const QString name = QUrl(url).path().section(QLatin1Char('/'), -1).toLower();
    if (name.endsWith(QLatin1String(".appimage")))
        return QStringLiteral(".AppImage");
    if (name.endsWith(QLatin1String(".tar.xz")))
        return QStringLiteral(".tar.xz");
    if (name.endsWith(QLatin1String(".tar.gz")) || name.endsWith(QLatin1String(".tgz")))
        return QStringLiteral(".tar.gz");
    return QStringLiteral(".package");
}

// Digests are compared as plain strings, so both the offer's value and the value used at install
// time pass through here first. An absent checksum becomes an empty string, which later code reads
// as "cannot be verified".
QString normalizedDigest(const QString& text) { return text.trimmed().toLower(); }

// One write may take fewer bytes than asked, so the loop continues from where the last one
// stopped. If 262144 bytes are given and the first call takes 100000, the second is asked for the
// remaining 162144.
void writeAll(int fd, const QByteArray& bytes, const QString& path)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0) {
            // A signal interrupted the call before it wrote anything, so the same bytes are tried
            // again.
            if (errno == EINTR)
                continue;
            // Saved first, because building the message below may itself change errno.
            const int error = errno;
            throw UpdateDownloadError(DownloadErrorKind::fileSystem,
                                      QStringLiteral("Update file could not be written (") + path + QStringLiteral("): ")
                                          + QString::fromLocal8Bit(std::strerror(error)),
                                      0, std::nullopt, error);
        }
        written += n;
    }
}

// Checks the ports this class uses without testing them for null. The handoff is left out on
// purpose of the checks: it may be null, and the install code tests for that.
AutoUpdateNotifier::Options checkedOptions(AutoUpdateNotifier::Options options) {
    constexpr const char* owner = "AutoUpdateNotifier";
    options.clock = requiredPort(std::move(options.clock), owner, "Clock");
    options.timers = requiredPort(std::move(options.timers), owner, "TimerSource");
    options.files = requiredPort(std::move(options.files), owner, "UpdateFileStore");
    options.installAuthority =
        requiredPort(std::move(options.installAuthority), owner, "UpdateInstallAuthority");
    options.online = requiredPort(std::move(options.online), owner, "NetworkMonitorService");
    options.events = requiredPort(std::move(options.events), owner, "UsageEvents");
    options.breadcrumbs = requiredPort(std::move(options.breadcrumbs), owner, "Breadcrumbs");
    options.handoffRecord = requiredPort(std::move(options.handoffRecord), owner, "UpdateHandoffRecord");
    options.installLeases = requiredPort(std::move(options.installLeases), owner, "InstallLeases");
    return options;
}

} // namespace

// Tells whether the current offer still covers the package that was downloaded. An offer that was
// withdrawn, moved to another version or given another checksum no longer permits the install,
// even though the file on disk was verified.
bool hasCurrentUpdateInstallAuthority(const UpdateState& state, const std::optional<UpdateCheckResponse>& offer)
{
    if (state.status != UpdateStatus::readyToInstall || !offer || !offer->updateAvailable
        || offer->latestVersion != state.version)
        return false;
    const auto lower = [](const std::optional<QString>& text) {
        return text ? std::optional<QString>(text->toLower()) : std::nullopt;
    };
    // Hex digits may differ in case between the two sources, so "AB12" and "ab12" count as the
    // same digest.
    return lower(offer->checksum) == lower(state.expectedSha256);
}

// Working data of one attempt, carried from pass to pass. It lives in the frame of
// downloadAttempt, and fetchAndVerify and runPass change it by reference.
struct AutoUpdateNotifier::Attempt {
    ActiveDownload offer;
    QString source;
    QString path;
    // Byte at which the next request starts. It is 0 for a full download, the file's length when
    // resuming, and the number of bytes held once a pass completes.
    qint64 offset = 0;
    // Passes already finished, so it is 0 while the first one runs. runPass allows a restart from
    // byte 0 after a 416 or a bad range during that first pass alone.
    int pass = 0;
    // Resumes after a stall, counted over the whole attempt and limited by kMaxStallResumes.
    int stalls = 0;
    qint64 total = 0;
    // The size named by the offer, kept if it lies within 1 to kMaxArtifactBytes. It fills in the
    // progress total when the server sends no length and is not enforced on the body.
    std::optional<qint64> expectedSize;
    // The status that ended the attempt without an exception.
    int endedStatus = 0;
};

AutoUpdateNotifier::AutoUpdateNotifier(Options options, QObject* parent)
    : QObject(parent)
    , m_options(checkedOptions(std::move(options)))
    , m_elapsed(m_options.clock) {}

AutoUpdateNotifier::~AutoUpdateNotifier() { dispose(); }

// May run more than once, since the destructor calls it too; the second call returns at once.
// Ending m_disposal stops the recovery coroutines at their next check and makes later calls to
// downloadUpdate, scheduleRecovery and retryDownload do nothing.
void AutoUpdateNotifier::dispose()
{
    if (m_disposal.ended())
        return;
    cancelRecovery();
    m_disposal.end();
    m_progressTimer.reset();
}

// ---- state publishing ----

void AutoUpdateNotifier::setState(UpdateState next)
{
    // A progress value still held back goes out with this one.
    const bool heldBack = m_progressTimer != nullptr;
    // Without this the pending timer would fire later and announce a state that has already gone
    // out.
    m_progressTimer.reset();
    // Must be computed before the move below replaces the old state.
    const bool changed = !(next == m_state);
    m_state = std::move(next);
    m_lastPublishedAt = m_options.clock->now();
    if (changed || heldBack)
        Q_EMIT stateChanged();
}

// Limits how often progress is announced, while m_state itself is updated at once. If the interval
// were 100 ms and the last signal went out at 0, a value at 30 ms would start a 70 ms timer, one
// at 50 ms would just replace m_state, and the timer would announce the newer value at 100 ms.
void AutoUpdateNotifier::setProgress(UpdateState next)
{
    m_state = std::move(next);
    const Instant now = m_options.clock->now();
    // The last test covers a clock that was set back. Without it the difference would be negative
    // and the wait below could grow far beyond one interval.
    if (!m_lastPublishedAt || now - *m_lastPublishedAt >= kProgressInterval || now < *m_lastPublishedAt) {
        m_progressTimer.reset();
        m_lastPublishedAt = now;
        Q_EMIT stateChanged();
        return;
    }
    // The running timer reads m_state when it fires, so it will announce this value without being
    // restarted.
    if (m_progressTimer)
        return;
    const auto wait = std::chrono::duration_cast<Microseconds>(kProgressInterval - (now - *m_lastPublishedAt));
    m_progressTimer = m_options.timers->singleShot(wait, [this] { flushProgress(); });
}

void AutoUpdateNotifier::flushProgress()
{
    m_progressTimer.reset();
    m_lastPublishedAt = m_options.clock->now();
    Q_EMIT stateChanged();
}

void AutoUpdateNotifier::emitLifecycleEvent(const QString& name, const QString& source,
                                            const std::optional<QString>& version, QVariantMap extra) {
    QVariantMap properties;
    if (version && !version->isEmpty())
        properties.insert(QStringLiteral("version"), *version);
    properties.insert(QStringLiteral("source"), source);
    properties.insert(QStringLiteral("platform"), QStringLiteral("linux"));
    // Inserted last, so an extra value replaces a standard one of the same name.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        properties.insert(it.key(), it.value());
    // Reporting is a side matter: an exception from the tracker must not fail the download or
    // install step that sent the event.
    try {
        m_options.events->track(name, properties);
    } catch (...) {
    }
}

// ---- offers ----

QString AutoUpdateNotifier::installerPathFor(const QString& version, const QString& url) const
{
    // The name depends on brand, version and package type alone, so the same offer leads to the
    // same file each time. This is what lets a later attempt find, reuse or resume it. Characters
    // that could alter the path are replaced: "1.2.3+b/7" becomes "1.2.3_b_7".
    QString safe = version;
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    safe.replace(unsafe, QStringLiteral("_"));
    return m_options.files->pathFor(m_options.brandName + QStringLiteral("_update_") + safe + packageExtension(url));
}

QCoro::Task<> AutoUpdateNotifier::downloadUpdate(QString url, QString expectedSha256, QString version,
                                                 std::optional<qint64> expectedSize, QString source)
{
    // One download at a time. m_activeDownload stays set while a retry is waiting, so a second
    // request is ignored then too, until cancelRecovery clears it.
    if (m_disposal.ended() || m_attemptInFlight || m_state.isInstalling() || m_activeDownload)
        co_return;
    m_activeDownload = ActiveDownload{url, normalizedDigest(expectedSha256), version, expectedSize, source};
    m_retryCount = 0;
    auto running = runDownloadRecovery();
    co_await std::move(running);
}

// Makes room for an offer of the given version. True means the state already belongs to that
// version or holds nothing that stands in the way; false means another version is being
// downloaded, verified or installed and must not be disturbed.
bool AutoUpdateNotifier::prepareForOffer(const QString& version)
{
    if (m_state.version && *m_state.version == version)
        return true;
    if (m_attemptInFlight || m_state.status == UpdateStatus::downloading || m_state.status == UpdateStatus::verifying
        || m_state.status == UpdateStatus::installing)
        return false;
    // Clears what is left of another version, such as a ready package, a failure or a waiting
    // retry. The busy states were turned away above, so reset does not refuse here.
    if (m_state.status != UpdateStatus::idle)
        reset();
    return true;
}

void AutoUpdateNotifier::reset()
{
    // An attempt or install still writes to m_state after its waits, so the state must not be
    // emptied beneath it.
    if (m_attemptInFlight || m_state.isInstalling())
        return;
    cancelRecovery();
    setState(UpdateState());
}

// Drops the running or waiting download when the current offer no longer names the same version
// and digest. A change of URL alone does not stop it.
void AutoUpdateNotifier::reconcileDownloadOffer(const std::optional<UpdateCheckResponse>& offer)
{
    if (!m_activeDownload)
        return;
    if (offer && offer->updateAvailable && offer->latestVersion == m_activeDownload->version
        && normalizedDigest(offer->checksum.value_or(QString())) == m_activeDownload->expectedSha256)
        return;
    cancelRecovery();
    // With an attempt in flight the state is left alone. The attempt settles after the abort, and
    // runDownloadRecovery then sees the changed generation and publishes the empty state.
    if (!m_attemptInFlight)
        setState(UpdateState());
}

// Asks for an earlier retry, for instance when the connection returns. It goes through
// scheduleRecovery, so a wait still owed under m_notBefore is kept.
void AutoUpdateNotifier::wakeDownloadRecovery()
{
    if (m_state.status == UpdateStatus::waitingToRetry)
        scheduleRecovery();
}

void AutoUpdateNotifier::setOnline(bool online)
{
    if (online)
        wakeDownloadRecovery();
}

// ---- recovery ----

QCoro::Task<> AutoUpdateNotifier::runDownloadRecovery()
{
    if (!m_activeDownload)
        co_return;
    // Tied to m_disposal, so it ends at dispose() and not just at destruction.
    const Lifetime life(m_disposal);
    // The generation and the offer are copied before the wait, because cancelRecovery may clear
    // m_activeDownload while the attempt runs.
    const quint64 generation = m_recoveryGeneration;
    const ActiveDownload offer = *m_activeDownload;
    const QString source = m_retryCount > 0 ? QStringLiteral("automatic_retry") : offer.source;
    auto attempt = downloadAttempt(offer, source);
    co_await std::move(attempt);
    if (!life)
        co_return;
    // The download was cancelled during the attempt. Whatever state the attempt left is replaced
    // by an empty one, unless another download has taken over, and no retry is planned.
    if (generation != m_recoveryGeneration) {
        if (!m_activeDownload && !m_attemptInFlight)
            setState(UpdateState());
        co_return;
    }
    // m_retryCount is also the index of the next delay. With three delays the counts 0, 1 and 2
    // each get a retry, and a failure at count 3 is final.
    if (m_state.status == UpdateStatus::failed && m_lastFailureRetryable
        && m_retryCount < static_cast<int>(m_options.retryDelays.size())) {
        Microseconds delay = m_options.retryDelays[static_cast<size_t>(m_retryCount)];
        // The server's hint can lengthen the wait but not shorten it: with a delay of 5 s, a hint
        // of 60 s gives 60 s and a hint of 2 s leaves 5 s.
        if (m_retryAfter && *m_retryAfter > delay)
            delay = *m_retryAfter;
        m_notBefore = m_elapsed.elapsed() + delay;
        UpdateState waiting = m_state.withoutError();
        waiting.status = UpdateStatus::waitingToRetry;
        setState(waiting);
        emitLifecycleEvent(QStringLiteral("update_download_retry_waiting"), offer.source, offer.version,
                           {{QStringLiteral("retry"), m_retryCount + 1},
                            {QStringLiteral("received_bytes"), m_state.receivedBytes},
                            {QStringLiteral("delay_ms"), static_cast<qint64>(delay.count() / 1000)}});
        scheduleRecovery(delay);
        co_return;
    }
    // Reached on success, on a failure that cannot be retried and when the delays are used up. It
    // clears m_activeDownload, so downloadUpdate accepts a new request, and leaves the final state
    // as published.
    cancelRecovery();
}

// Plans the next retry and keeps one timer at most. The delay is a minimum that m_notBefore may
// raise: if the not-before time is 60 s and it is now 20 s, a delay of 0 becomes 40 s.
void AutoUpdateNotifier::scheduleRecovery(Microseconds delay)
{
    if (m_disposal.ended() || !m_activeDownload)
        return;
    const Microseconds now = m_elapsed.elapsed();
    if (m_notBefore && *m_notBefore - now > delay)
        delay = *m_notBefore - now;
    const Microseconds due = now + delay;
    // A timer that fires no later than this one already does the job. A later one is replaced, so
    // repeated calls can bring a retry forward but not push it back.
    if (m_recoveryTimer && m_recoveryDueAt && *m_recoveryDueAt <= due)
        return;
    m_recoveryDueAt = due;
    m_recoveryTimer = m_options.timers->singleShot(delay, [this] {
        m_recoveryTimer.reset();
        m_recoveryDueAt.reset();
        retryDownload();
    });
}

void AutoUpdateNotifier::retryDownload()
{
    if (m_disposal.ended() || !m_activeDownload || m_attemptInFlight)
        return;
    // Too early, or a check is still running: the call goes back to the timer, and
    // scheduleRecovery adds whatever remains of the not-before wait.
    if ((m_notBefore && *m_notBefore > m_elapsed.elapsed()) || m_onlineCheckInFlight) {
        scheduleRecovery();
        return;
    }
    detach(retryWhenOnline(m_recoveryGeneration), this);
}

QCoro::Task<> AutoUpdateNotifier::retryWhenOnline(quint64 generation)
{
    const Lifetime life(m_disposal);
    bool online = true;
    m_onlineCheckInFlight = true;
    try {
        auto checking = m_options.online->isOnline();
        online = co_await std::move(checking);
    } catch (...) {
        // An unknown connection counts as online. The attempt then finds out for itself, whereas
        // treating it as offline could hold the download back for no reason.
        online = true;
    }
    if (!life)
        co_return;
    // Cleared before the generation test. If a cancelled check left it set, retryDownload would
    // keep putting off every later download's retry.
    m_onlineCheckInFlight = false;
    if (!life || generation != m_recoveryGeneration)
        co_return;
    // A timer set while the check ran is dropped. Left in place, it would start another retry, and
    // being due earlier it would also block the 30-second wait below.
    m_recoveryTimer.reset();
    m_recoveryDueAt.reset();
    if (!online) {
        scheduleRecovery(std::chrono::seconds(30));
        co_return;
    }
    // Counted after the online test, so time spent offline does not use up the configured retries.
    ++m_retryCount;
    auto running = runDownloadRecovery();
    co_await std::move(running);
}

// Gives up the active download, whether it is running or waiting. It does not publish a state;
// callers or the settling attempt do that.
void AutoUpdateNotifier::cancelRecovery()
{
    // Every coroutine that remembered the old number now sees a mismatch after its wait and stops.
    ++m_recoveryGeneration;
    m_recoveryTimer.reset();
    m_recoveryDueAt.reset();
    m_activeDownload.reset();
    m_notBefore.reset();
    m_retryCount = 0;
    // Last: the running attempt may settle inside the abort.
    if (m_reply)
        m_reply->abort();
}

// ---- one attempt ----

QCoro::Task<std::optional<UpdateFileStore::Digest>> AutoUpdateNotifier::digestOf(QString path)
{
    // The worker thread holds its own reference to the file store and a copy of the path, so
    // hashing does not depend on this object staying alive. Hashing a large package on the calling
    // thread would block it for that long.
    auto files = m_options.files;
    auto hashing = QtConcurrent::run([files, path]() -> std::optional<UpdateFileStore::Digest> {
        if (!files->existingLength(path))
            return std::nullopt;
        return files->digest(path);
    });
    co_return co_await std::move(hashing);
}

// Publishes the ready state for both a fresh download and a file found on disk. Version and
// expected digest are taken from m_state, so the caller must have stored them there first. The
// state is built anew, which leaves out anything from earlier steps.
void AutoUpdateNotifier::finishVerified(const QString& path, qint64 length, bool alreadyPresent, const QString& source)
{
    UpdateState ready;
    ready.status = UpdateStatus::readyToInstall;
    ready.progress = 1.0;
    ready.version = m_state.version;
    ready.installerPath = path;
    ready.totalBytes = length;
    ready.receivedBytes = length;
    ready.source = source;
    ready.expectedSha256 = m_state.expectedSha256;
    setState(ready);
    appLogger().info((alreadyPresent ? QStringLiteral("Update already downloaded and verified: ")
                                     : QStringLiteral("Update downloaded and verified: "))
                     + path);
    emitLifecycleEvent(QStringLiteral("update_download_verified"), source, ready.version,
                       {{QStringLiteral("already_present"), alreadyPresent}, {QStringLiteral("bytes"), length}});
}

// Turns the exception that ended an attempt into a failed state and an event. It also sets
// m_lastFailureRetryable and m_retryAfter, which runDownloadRecovery reads right after the attempt
// to choose between waiting and giving up.
void AutoUpdateNotifier::failAttempt(std::exception_ptr error, const QString& source)
{
    int status = 0;
    try {
        std::rethrow_exception(error);
    } catch (const UpdateDownloadError& e) {
        m_lastFailureRetryable = e.retryable();
        m_retryAfter = e.retryAfterMs ? std::optional<Microseconds>(std::chrono::milliseconds(*e.retryAfterMs))
                                      : std::nullopt;
        if (e.kind == DownloadErrorKind::retryableStatus)
            status = e.httpStatus;
    } catch (...) {
        // An exception of another type says nothing about whether a new try could help, so it is
        // final.
        m_lastFailureRetryable = false;
    }
    appLogger().error(QStringLiteral("Update download failed"), LogError(error), currentStackTrace());
    if (m_disposal.ended())
        return;
    UpdateState failed = m_state.withError(errorText(error), classifyUpdateFailureKind(error));
    failed.status = UpdateStatus::failed;
    setState(failed);
    QVariantMap extra{{QStringLiteral("error_code"), QStringLiteral("exception")},
                      {QStringLiteral("cause"), classifyUpdateDownloadFailure(error)},
                      {QStringLiteral("error"), errorText(error)}};
    if (status)
        extra.insert(QStringLiteral("http_status"), status);
    emitLifecycleEvent(QStringLiteral("update_download_failed"), source, failed.version, extra);
}

// Runs one attempt and settles its outcome in m_state. No failure of the fetch leaves this
// coroutine as an exception; the caller judges by the state and m_lastFailureRetryable.
QCoro::Task<> AutoUpdateNotifier::downloadAttempt(ActiveDownload offer, QString source)
{
    if (m_attemptInFlight || m_state.isDownloading() || m_state.isInstalling())
        co_return;
    const Lifetime life(this);
    m_attemptInFlight = true;
    // Both are reset first, because some endings, such as HTTP 404 or a wrong digest, do not pass
    // through failAttempt and would otherwise be judged by the previous attempt's values.
    m_lastFailureRetryable = false;
    m_retryAfter.reset();
    try {
        m_options.events->track(
            updateDownloadStartedEvent(source),
            {{QStringLiteral("version"), offer.version}, {QStringLiteral("source"), source}});
    } catch (...) {
    }
    Attempt attempt;
    attempt.offer = offer;
    attempt.source = source;
    if (offer.expectedSize && *offer.expectedSize >= 1 && *offer.expectedSize <= kMaxArtifactBytes)
        attempt.expectedSize = offer.expectedSize;
    auto fetching = fetchAndVerify(attempt);
    // Turning the exception into a value makes sure the code below runs on failure as well.
    // Otherwise m_attemptInFlight would stay true and block further downloads.
    const Caught<void> fetched = co_await caught(std::move(fetching));
    if (!life)
        co_return;
    if (fetched.isFailure())
        failAttempt(fetched.exceptionOrNull(), source);
    m_attemptInFlight = false;
    if (m_reply)
        m_reply->abort();
}

// Reuses a verified file, or downloads the package in as many passes as needed and then checks its
// digest. HTTP refusals and digest failures are published here directly; other errors are thrown
// to downloadAttempt.
QCoro::Task<> AutoUpdateNotifier::fetchAndVerify(Attempt& attempt)
{
    const Lifetime life(this);
    const ActiveDownload offer = attempt.offer;
    const QString source = attempt.source;
    m_options.files->ensureFolder();
    attempt.path = installerPathFor(offer.version, offer.url);
    const auto existing = m_options.files->existingLength(attempt.path);
    bool reused = false;
    if (existing) {
        // A file from an earlier run may already be the whole package. Its digest decides, and
        // without an expected digest it cannot be accepted here.
        if (!offer.expectedSha256.isEmpty() && *existing >= 1) {
            auto hashing = digestOf(attempt.path);
            const auto digest = co_await std::move(hashing);
            if (!life)
                co_return;
            if (digest && digest->sha256 == offer.expectedSha256) {
                // Gives finishVerified the version and digest it reads from m_state. The
                // assignment is made without a signal, so listeners see the ready state and not
                // this half-filled one.
                UpdateState present = m_state;
                present.version = offer.version;
                present.expectedSha256 = offer.expectedSha256;
                m_state = present;
                finishVerified(attempt.path, digest->length, true, source);
                reused = true;
            }
        }
        if (!reused) {
            // A leftover at the size limit has no room to grow and is deleted. A smaller one is
            // taken as the start of the download, and its length becomes the resume offset; wrong
            // bytes in it are caught by the digest check at the end.
            if (*existing >= kMaxArtifactBytes)
                m_options.files->remove(attempt.path);
            else
                attempt.offset = *existing;
        }
    }
    if (!reused) {
        UpdateState downloading;
        downloading.status = UpdateStatus::downloading;
        downloading.version = offer.version;
        downloading.receivedBytes = attempt.offset;
        downloading.source = source;
        downloading.expectedSha256 = offer.expectedSha256;
        setState(downloading);

        bool done = false;
        while (!done) {
            // Restarted and stalled passes come round again. After the twelfth pass without
            // completion, pass is 12 and the attempt fails here.
            if (attempt.pass >= kMaxPasses)
                throw UpdateDownloadError(DownloadErrorKind::state, QStringLiteral("Update download made no progress"));
            auto passing = runPass(attempt);
            const PassResult result = co_await std::move(passing);
            if (!life)
                co_return;
            ++attempt.pass;
            // The server gave a final refusal. No exception is thrown, so m_lastFailureRetryable
            // is still false and runDownloadRecovery does not retry.
            if (result == PassResult::ended) {
                UpdateState failed = m_state.withError(
                    QStringLiteral("Download failed: HTTP ") + QString::number(attempt.endedStatus),
                    UpdateFailureKind::network);
                failed.status = UpdateStatus::failed;
                setState(failed);
                emitLifecycleEvent(QStringLiteral("update_download_failed"), source, offer.version,
                                   {{QStringLiteral("error_code"),
                                     QStringLiteral("http_") + QString::number(attempt.endedStatus)},
                                    {QStringLiteral("http_status"), attempt.endedStatus}});
                break;
            }
            done = result == PassResult::complete;
        }
        if (done) {
            UpdateState verifying = m_state;
            verifying.status = UpdateStatus::verifying;
            setState(verifying);
            // With nothing to compare against, the package is refused and deleted and cannot reach
            // readyToInstall. m_lastFailureRetryable is still false, so no retry follows.
            if (offer.expectedSha256.isEmpty()) {
                m_options.files->remove(attempt.path);
                appLogger().warning(QStringLiteral("Refusing update ") + offer.version + QStringLiteral(" from ")
                                    + source + QStringLiteral(" — no integrity checksum."));
                UpdateState failed = m_state.withError(QStringLiteral("Update cannot be verified (missing checksum)"),
                                                       UpdateFailureKind::integrity);
                failed.status = UpdateStatus::failed;
                setState(failed);
                emitLifecycleEvent(QStringLiteral("update_download_failed"), source, offer.version,
                                   {{QStringLiteral("error_code"), QStringLiteral("missing_checksum")}});
            } else {
                auto hashing = digestOf(attempt.path);
                const auto digest = co_await std::move(hashing);
                if (!life)
                    co_return;
                if (digest && digest->sha256 == offer.expectedSha256) {
                    finishVerified(attempt.path, digest->length, false, source);
                } else {
                    const qint64 bytes = digest ? digest->length : 0;
                    Json mismatch;
                    mismatch["kind"] = "app_update";
                    mismatch["version"] = toStdString(offer.version);
                    mismatch["bytes"] = bytes;
                    m_options.breadcrumbs->addBreadcrumb(QStringLiteral("binary_sha256_mismatch"), mismatch);
                    // The bad file must go, or the next attempt would find it under the same name
                    // and try to resume from its bytes.
                    m_options.files->remove(attempt.path);
                    UpdateState failed = m_state.withError(
                        QStringLiteral("Integrity check failed — file hash does not match"),
                        UpdateFailureKind::integrity);
                    failed.status = UpdateStatus::failed;
                    setState(failed);
                    emitLifecycleEvent(QStringLiteral("update_download_failed"), source, offer.version,
                                       {{QStringLiteral("error_code"), QStringLiteral("sha256_mismatch")},
                                        {QStringLiteral("bytes"), bytes}});
                }
            }
        }
    }
}

// Sends one request and streams its body into the file. A result of restart or stalled asks for
// another pass, with attempt.offset already set to where it should begin; complete means the whole
// body has been written, not that its digest is right.
QCoro::Task<AutoUpdateNotifier::PassResult> AutoUpdateNotifier::runPass(Attempt& attempt)
{
    const Lifetime life(this);
    QNetworkRequest request{QUrl(attempt.offer.url)};
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The byte counts below are those of the file, never of a decoded body.
    request.setRawHeader("Accept-Encoding", "identity");
    trustAlso(request, m_options.extraTrusted);
    // An offset of 1000 asks for "bytes=1000-", everything from the 1001st byte on.
    if (attempt.offset >= 1)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(attempt.offset) + "-");
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(m_options.network->get(request),
                                                                   [](QNetworkReply* r) {
                                                                       // Disconnected first, so the finished signal that
                                                                       // abort may send no longer reaches a listener.
                                                                       // deleteLater leaves the deletion to the event loop,
                                                                       // as the pass may end while the reply is still
                                                                       // delivering a signal.
                                                                       r->disconnect();
                                                                       r->abort();
                                                                       r->deleteLater();
                                                                   });
    m_reply = reply.get();
    const bool firstPass = attempt.pass == 0;

    // Waits for the status and not for the whole reply, so that the body can be written to disk as
    // it comes in. Each round has its own response timeout.
    while (!reply->isFinished() && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        ReplyWait waiting(reply.get(), *m_options.timers, m_options.responseTimeout);
        const bool news = co_await waiting;
        if (!life)
            co_return PassResult::ended;
        if (!news)
            throw UpdateDownloadError(DownloadErrorKind::timeout, QStringLiteral("Update server did not respond within 30 seconds."));
    }
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The reply ended without an HTTP answer. A cancelled request is kept apart from a real
    // connection error by its kind.
    if (!statusValue.isValid()) {
        if (reply->error() == QNetworkReply::OperationCanceledError)
            throw UpdateDownloadError(DownloadErrorKind::http, QStringLiteral("Update download was aborted"));
        throw UpdateDownloadError(DownloadErrorKind::socket, reply->errorString());
    }
    const int status = statusValue.toInt();
    // The leftover file is as long as the package or longer: with 5000 bytes on disk and a package
    // of 5000, "bytes=5000-" has nothing to return. Its digest did not match or could not be
    // checked, so it is deleted and the download starts from byte 0.
    if (status == 416 && attempt.offset >= 1 && firstPass) {
        m_options.files->remove(attempt.path);
        attempt.offset = 0;
        UpdateState restarted = m_state;
        restarted.progress = 0;
        restarted.totalBytes = attempt.expectedSize.value_or(0);
        restarted.receivedBytes = 0;
        setState(restarted);
        co_return PassResult::restart;
    }
    if (status != 200 && status != 206) {
        if (isRetryableStatus(status)) {
            const auto hint = parseRetryAfter(reply->rawHeader("retry-after"), m_options.clock->now());
            throw UpdateDownloadError(DownloadErrorKind::retryableStatus, QStringLiteral("Download failed: HTTP ") + QString::number(status),
                                      status,
                                      hint ? std::optional<qint64>(hint->count() / 1000) : std::nullopt);
        }
        attempt.endedStatus = status;
        co_return PassResult::ended;
    }
    const QVariant lengthHeader = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 contentLength = lengthHeader.isValid() ? lengthHeader.toLongLong() : 0;
    std::optional<UpdateContentRange> range;
    // A partial answer to a request that asked for no range yields no range here and is treated as
    // invalid.
    if (status == 206) {
        range = attempt.offset >= 1 ? UpdateContentRange::parse(QString::fromLatin1(reply->rawHeader("content-range")))
                                    : std::nullopt;
        // The part must begin exactly where the file ends and run to the end of the package, or
        // the joined file would have a gap, an overlap or a missing tail. For an offset of 1000,
        // "1000-4999/5000" fits: 4999 is 5000 - 1, and a Content-Length must then be 4999 - 1000 +
        // 1 = 4000.
        const bool valid = range && range->start == attempt.offset && range->end == range->total - 1
                           && (!lengthHeader.isValid() || contentLength == range->end - range->start + 1);
        if (!valid) {
            if (!firstPass)
                throw UpdateDownloadError(DownloadErrorKind::format, QStringLiteral("Update server returned an invalid partial response."));
            appLogger().warning(QStringLiteral("Invalid Content-Range from update server; restarting from byte 0"));
            attempt.offset = 0;
            UpdateState restarted = m_state;
            restarted.progress = 0;
            restarted.totalBytes = 0;
            restarted.receivedBytes = 0;
            setState(restarted);
            co_return PassResult::restart;
        }
        Json resumed;
        resumed["resume_bytes"] = attempt.offset;
        resumed["version"] = toStdString(attempt.offer.version);
        m_options.breadcrumbs->addBreadcrumb(QStringLiteral("auto_update_resume"), resumed);
    } else {
        // A status of 200 means the body begins at the first byte. Adding it to the leftover would
        // corrupt the file, so this pass writes from 0 without a new request.
        if (attempt.offset >= 1) {
            appLogger().info(QStringLiteral("Server did not honour Range header — restarting from byte 0"));
            attempt.offset = 0;
        }
        if (contentLength > kMaxArtifactBytes) {
            m_options.files->remove(attempt.path);
            throw UpdateDownloadError(DownloadErrorKind::format, QStringLiteral("Update source exceeded the allowed artifact size."));
        }
    }
    const QString encoding = QString::fromLatin1(reply->rawHeader("content-encoding")).trimmed().toLower();
    // Content-Length counts the bytes sent, which for an encoded body differ from the file's. The
    // length is therefore enforced for plain bodies alone; otherwise it serves just to show
    // progress.
    const bool lengthKnown = (encoding.isEmpty() || encoding == QLatin1String("identity"))
                             && (status == 206 || contentLength >= 1);
    // The total is that of the whole file, also when resuming, because received starts at the
    // offset. Resuming at 1000 with 4000 bytes to come gives a total of 5000, and progress starts
    // at 0.2.
    qint64 total = status == 206 ? range->total : contentLength >= 1 ? contentLength : attempt.expectedSize.value_or(0);

    const int fd = m_options.files->openForWrite(attempt.path, attempt.offset >= 1);
    // Closes the file on each way out of the pass, including exceptions.
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    const qint64 passStart = attempt.offset;
    qint64 received = attempt.offset;
    auto receiving = receiveBody(reply.get(), fd, attempt.path, total, lengthKnown, received);
    const Caught<bool> body = co_await caught(std::move(receiving));
    // receiveBody gives false when this object went away during a wait, so no member may be used
    // from here on.
    if (!life || (body.isSuccess() && !body.dataOrThrow()))
        co_return PassResult::ended;
    if (const std::exception_ptr passFailure = body.exceptionOrNull()) {
        const std::optional<UpdateDownloadError> error = errorAs<UpdateDownloadError>(passFailure);
        if (!error)
            std::rethrow_exception(passFailure);
        // A stall is resumed at once only if this pass brought new bytes, the limit is not reached
        // and the download was not cancelled. A pass that received nothing fails the attempt
        // instead, which leads to the longer waits of runDownloadRecovery.
        const bool stall = error->kind == DownloadErrorKind::timeout && received > passStart
                           && attempt.stalls < kMaxStallResumes && m_activeDownload.has_value();
        // An oversized file is deleted so that no later attempt resumes from it.
        if (received > kMaxArtifactBytes)
            m_options.files->remove(attempt.path);
        if (!stall)
            std::rethrow_exception(passFailure);
        ++attempt.stalls;
        // The next pass resumes from the length on disk. Bytes given to write are not held in a
        // buffer of this process, so the length is current although the file is still open.
        const qint64 length = m_options.files->existingLength(attempt.path).value_or(0);
        appLogger().warning(QStringLiteral("Update download stalled after %1 bytes; resuming (%2/%3)")
                                .arg(length)
                                .arg(attempt.stalls)
                                .arg(kMaxStallResumes));
        emitLifecycleEvent(QStringLiteral("update_download_stall_resumed"), attempt.source, attempt.offer.version,
                           {{QStringLiteral("received_bytes"), length},
                            {QStringLiteral("total_bytes"), total},
                            {QStringLiteral("resume"), attempt.stalls}});
        attempt.offset = length;
        co_return PassResult::stalled;
    }
    // With a known length the body must match it exactly. Without one, a cut-off body passes here
    // and is caught by the digest check.
    if (lengthKnown && received > total)
        throw UpdateDownloadError(DownloadErrorKind::format, QStringLiteral("Update response exceeded the declared file size."));
    if (lengthKnown && received < total)
        throw UpdateDownloadError(DownloadErrorKind::incomplete, QStringLiteral("Update response ended before the declared file size"));
    attempt.offset = received;
    attempt.total = total;
    // The final byte counts are published exactly.
    setState(m_state);
    co_return PassResult::complete;
}

// Copies the body to the file until the reply ends. received is a reference, so runPass knows how
// far the copy got even when this throws. False means the notifier is gone.
QCoro::Task<bool> AutoUpdateNotifier::receiveBody(QNetworkReply* reply, int fd, QString path, qint64 total,
                                                  bool lengthKnown, qint64& received)
{
    const Lifetime life(this);
    for (;;) {
        // Data is tested before the end of the reply, so bytes still buffered in a finished or
        // broken reply are written too and a later resume can build on them.
        if (reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(kChunkBytes);
            if (received + chunk.size() > kMaxArtifactBytes) {
                // Raised before the throw although the chunk is not written: runPass compares this
                // count with the limit to decide whether to delete the file.
                received += chunk.size();
                throw UpdateDownloadError(DownloadErrorKind::format,
                                          QStringLiteral("Update source exceeded the allowed artifact size."));
            }
            writeAll(fd, chunk, path);
            received += chunk.size();
            UpdateState progress = m_state;
            // With no total known the progress stays at 0. The clamp covers an offer's size that
            // is smaller than the real file, such as 1200 bytes received of 1000 expected.
            progress.progress = total < 1 ? 0.0 : std::clamp(double(received) / double(total), 0.0, 1.0);
            progress.totalBytes = total;
            progress.receivedBytes = received;
            setProgress(progress);
            continue;
        }
        if (reply->isFinished())
            break;
        // The timer starts anew for each wait, so it limits the time without news and not the
        // length of the whole download.
        ReplyWait waiting(reply, *m_options.timers, m_options.stallTimeout);
        const bool news = co_await waiting;
        if (!life)
            co_return false;
        if (!news) {
            reply->abort();
            throw UpdateDownloadError(DownloadErrorKind::timeout, QStringLiteral("Update download stalled for 45 seconds."));
        }
    }
    if (reply->error() != QNetworkReply::NoError) {
        if (reply->error() == QNetworkReply::OperationCanceledError)
            throw UpdateDownloadError(DownloadErrorKind::http, QStringLiteral("Update download was aborted"));
        // A connection that broke before the declared end is reported as incomplete, which tells
        // it apart from other socket errors.
        if (lengthKnown && received < total)
            throw UpdateDownloadError(DownloadErrorKind::incomplete, QStringLiteral("Update response ended before the declared file size"));
        throw UpdateDownloadError(DownloadErrorKind::socket, reply->errorString());
    }
    co_return true;
}

// ---- install ----

void AutoUpdateNotifier::seedReadyInstallerForSmoke(const QString& path, const QString& digest, qint64 size,
                                                    const QString& version)
{
    // Enters the ready state without a download or a hash. installAndRestart treats it like any
    // other ready package, so the digest given here must still match the file when it is hashed
    // before launch.
    UpdateState ready;
    ready.status = UpdateStatus::readyToInstall;
    ready.progress = 1.0;
    ready.version = version;
    ready.installerPath = path;
    ready.totalBytes = size;
    ready.receivedBytes = size;
    ready.source = QStringLiteral("ci_smoke");
    ready.expectedSha256 = digest;
    setState(ready);
}

// Gets the lease that an install needs. An empty lease means "not now", and an exception from
// either source gives the same result, so a failed check holds the install back.
QCoro::Task<AdmissionLease> AutoUpdateNotifier::admit()
{
    try {
        if (installAdmission) {
            auto admitting = installAdmission();
            co_return co_await std::move(admitting);
        }
        // No hook: the gate itself decides.
        co_return m_options.installLeases->tryAcquireInstall();
    } catch (...) {
        appLogger().warning(QStringLiteral("Update: install admission failed"), LogError(std::current_exception()));
    }
    co_return AdmissionLease();
}

QCoro::Task<> AutoUpdateNotifier::abortInstall(AdmissionLease lease)
{
    if (!lease)
        co_return;
    // Given back before the resume hook runs, because work that the install lease keeps out could
    // not start while it is held.
    lease->release();
    if (!resumeWorkAfterFailedInstall)
        co_return;
    try {
        auto resuming = resumeWorkAfterFailedInstall();
        co_await std::move(resuming);
    } catch (...) {
        // Logged and dropped, so that the caller can still report the install failure itself.
        appLogger().warning(QStringLiteral("Could not resume work after a failed install: ")
                            + errorText(std::current_exception()));
    }
}

// Takes a ready package through permission, admission and handoff. On success the process ends
// inside handOffInstaller; on failure the lease is released and the state becomes either ready
// again or empty, each with an error.
QCoro::Task<> AutoUpdateNotifier::installAndRestart()
{
    if (m_state.status != UpdateStatus::readyToInstall || !m_state.installerPath)
        co_return;
    const Lifetime life(this);
    const QString source = m_state.source;
    // Asked at the moment of install, because the offer may have changed since the package was
    // verified. The state stays readyToInstall and gains an error.
    if (!m_options.installAuthority->allows(m_state)) {
        setState(m_state.withError(QStringLiteral("Update is no longer available. Check for updates again.")));
        co_return;
    }
    const auto handoff = m_options.handoff;
    if (handoff && handoff->opensReleasePageInstead()) {
        appLogger().warning(QStringLiteral("Update: this installation is managed by the system; opening the release page"));
        handoff->openReleasePage();
        co_return;
    }
    auto admitting = admit();
    AdmissionLease lease = co_await std::move(admitting);
    if (!life)
        co_return;
    // Something else is still at work. The package stays ready, so the user can start the install
    // again later without a new download.
    if (!lease) {
        setState(m_state.withError(QStringLiteral("Waiting for active downloads or conversions to finish before installing")));
        emitLifecycleEvent(QStringLiteral("update_install_waiting_for_idle"), source, m_state.version);
        co_return;
    }
    // From here on isInstalling keeps downloadUpdate, downloadAttempt and reset from touching the
    // package or the state.
    UpdateState installing = m_state.withoutError();
    installing.status = UpdateStatus::installing;
    setState(installing);
    emitLifecycleEvent(QStringLiteral("update_install_started"), source, m_state.version);

    const QString path = *m_state.installerPath;
    const QString expected = normalizedDigest(m_state.expectedSha256.value_or(QString()));
    auto handing = handOffInstaller(path, expected, source, handoff);
    const Caught<void> handed = co_await caught(std::move(handing));
    // The handoff comes back only when this notifier went meanwhile.
    if (handed.isSuccess())
        co_return;
    const std::exception_ptr failure = handed.exceptionOrNull();
    auto aborting = abortInstall(lease);
    co_await std::move(aborting);
    if (!life)
        co_return;
    appLogger().error(QStringLiteral("Update install failed"), LogError(failure), currentStackTrace());
    QString code;
    if (const std::optional<UpdateDownloadError> e = errorAs<UpdateDownloadError>(failure)) {
        // A code may carry its detail after a colon.
        if (e->kind == DownloadErrorKind::state)
            code = e->message.isEmpty() ? QStringLiteral("state_error") : e->message.section(QLatin1Char(':'), 0, 0);
        else if (e->kind == DownloadErrorKind::fileSystem)
            code = QStringLiteral("update_artifact_unavailable");
    }
    // These codes mean that the file itself is missing, altered or refused, so trying it again
    // cannot help. Other failures, such as a launch that did not work, keep the file.
    const bool drop = code == QLatin1String("update_artifact_unavailable")
                      || code == QLatin1String("update_artifact_changed_after_verification")
                      || code == QLatin1String("update_package_refused");
    const QString message = QStringLiteral("Install failed: ") + errorText(failure);
    if (drop) {
        // The file may already be gone, and failing to delete it must not hide the install error.
        try {
            m_options.files->remove(path);
        } catch (...) {
        }
        // Built from an empty state, so path and digest are gone and the package has to be
        // downloaded again before another install.
        UpdateState dropped;
        dropped.version = m_state.version;
        dropped.source = source;
        setState(dropped.withError(message, UpdateFailureKind::install));
    } else {
        UpdateState kept = m_state.withError(message, UpdateFailureKind::install);
        // Back from installing to ready, which lets the user try the same file again.
        kept.status = UpdateStatus::readyToInstall;
        setState(kept);
    }
    emitLifecycleEvent(QStringLiteral("update_install_failed"), source, m_state.version,
                       {{QStringLiteral("error_code"), code.isEmpty() ? QStringLiteral("exception") : code},
                        {QStringLiteral("artifact_dropped"), drop},
                        {QStringLiteral("error"), errorText(failure)}});
}

// Checks the package once more, launches the installer and ends the process. While the notifier
// lives, this coroutine leaves by an exception; a plain return means that the notifier went away.
// The handoff is held by value, so it outlives the waits.
QCoro::Task<> AutoUpdateNotifier::handOffInstaller(QString path, QString expected, QString source,
                                                   std::shared_ptr<UpdateInstallHandoff> handoff)
{
    const Lifetime life(this);
    static const QRegularExpression hex64(QStringLiteral("^[0-9a-f]{64}$"));
    // The digest must be 64 lower-case hex digits; the caller has already trimmed and lower-cased
    // it. An empty digest stops here as well.
    if (!hex64.match(expected).hasMatch())
        throw UpdateDownloadError(DownloadErrorKind::state, QStringLiteral("update_artifact_hash_not_configured"));
    auto hashing = digestOf(path);
    const Caught<std::optional<UpdateFileStore::Digest>> hashed = co_await caught(std::move(hashing));
    if (hashed.isFailure()) {
        // A file that cannot be read is gone as far as the install goes.
        const std::optional<UpdateDownloadError> error = errorAs<UpdateDownloadError>(hashed.exceptionOrNull());
        // File errors are renamed to the code that makes installAndRestart drop the package. Other
        // errors pass on unchanged and keep it.
        if (!error || error->kind != DownloadErrorKind::fileSystem)
            std::rethrow_exception(hashed.exceptionOrNull());
        throw UpdateDownloadError(DownloadErrorKind::state, QStringLiteral("update_artifact_unavailable"));
    }
    if (!life)
        co_return;
    const std::optional<UpdateFileStore::Digest>& digest = hashed.dataOrThrow();
    if (!digest)
        throw UpdateDownloadError(DownloadErrorKind::state, QStringLiteral("update_artifact_unavailable"));
    // Time may have passed since the download was verified, so the file is compared again and a
    // changed one is not launched.
    if (digest->sha256 != expected)
        throw UpdateDownloadError(DownloadErrorKind::state, QStringLiteral("update_artifact_changed_after_verification"));
    if (!handoff)
        throw UpdateDownloadError(DownloadErrorKind::state, QStringLiteral("update_installer_launch_failed"));
    auto preparing = handoff->prepare(path);
    const QString payload = co_await std::move(preparing);
    if (!life)
        co_return;
    int osError = 0;
    // launch reports its system error through osError. Its exception is held back just long enough
    // to send that number with the event, then thrown on.
    const Caught<void> launched = runCatchingSync([&] { handoff->launch(path, payload, osError); });
    if (launched.isFailure()) {
        emitLifecycleEvent(QStringLiteral("update_install_launch_failed"), source, m_state.version,
                           {{QStringLiteral("error_code"), QStringLiteral("installer_launch_failed")},
                            {QStringLiteral("os_error"), osError}});
        std::rethrow_exception(launched.exceptionOrNull());
    }
    emitLifecycleEvent(QStringLiteral("update_install_launched"), source, m_state.version);
    appLogger().warning(QStringLiteral("Update: helper launched, waits on pid %1; exiting")
                            .arg(QCoreApplication::applicationPid()));
    if (m_state.version && !m_state.version->isEmpty()) {
        // The installer is already running, so a failure to record the handoff must not stop the
        // exit. The wait lets the record finish before the process ends.
        try {
            auto recording = m_options.handoffRecord->handoffStarted(*m_state.version, source);
            co_await std::move(recording);
        } catch (...) {
        }
        if (!life)
            co_return;
    }
    emitLifecycleEvent(QStringLiteral("update_install_handoff_started"), source, m_state.version);
    auto exiting = handoff->cleanupAndExit();
    co_await std::move(exiting);
    if (!life)
        co_return;
    // The process should have ended in cleanupAndExit. Coming back counts as a failure, so
    // installAndRestart releases the lease and leaves the installing state, which would otherwise
    // last.
    throw UpdateDownloadError(DownloadErrorKind::state, QStringLiteral("Update handoff returned without terminating the app"));
}

} // namespace korvel
