/*
 * Runs the yt-dlp update from trigger to report. run() decides whether a new attempt may start and
 * joins one already in flight; attempt() wraps attemptSteps(), logs its exceptions and clears the
 * progress display. attemptSteps() checks whether an update is due, lets the manager install it
 * while collecting progress events, then turns the outcome into a history record, a notice and a
 * usage event. The code suspends at many points and the coordinator may be destroyed meanwhile, so
 * a Lifetime is tested before members are used again.
 */
#include "core/binaries/ytdlp_update_coordinator.h"

#include "core/binaries/binary_manager.h"
#include "core/binaries/binary_update_error_code.h"
#include "core/binaries/binary_update_history.h"
#include "core/binaries/tool_errors.h"
#include "core/binaries/update_schedule_service.h"
#include "core/errors/result.h"
#include "core/services/analytics/usage_events.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"

#include <QCoreApplication>
#include <QUuid>

namespace korvel {

namespace {
// Thirty minutes between urgent attempts, which skip the ordinary check cooldown.
constexpr qint64 urgentSpacingSeconds = 1800;

void console(const QString& line) { qDebug().noquote() << line; }

// Called from the member initializer, so a missing port stops construction before any method can
// use it.
YtdlpUpdateCoordinator::Options checked(YtdlpUpdateCoordinator::Options options)
{
    constexpr const char* owner = "YtdlpUpdateCoordinator";
    options.manager = requiredPort(std::move(options.manager), owner, "BinaryManager");
    options.schedule = requiredPort(std::move(options.schedule), owner, "UpdateScheduleService");
    options.history = requiredPort(std::move(options.history), owner, "BinaryUpdateHistoryService");
    options.clock = requiredPort(std::move(options.clock), owner, "Clock");
    options.autoUpdate = requiredPort(std::move(options.autoUpdate), owner, "YtdlpAutoUpdateSetting");
    options.events = requiredPort(std::move(options.events), owner, "UsageEvents");
    options.listener = requiredPort(std::move(options.listener), owner, "YtdlpUpdateListener");
    return options;
}
} // namespace

YtdlpUpdateCoordinator::YtdlpUpdateCoordinator(Options options, QObject* parent)
    : QObject(parent)
    , m_options(checked(std::move(options)))
{
}

QList<BinaryUpdateRecord> YtdlpUpdateCoordinator::history() const
{
    return m_options.history->getHistoryForType(BinaryType::ytDlp);
}

QCoro::Task<void> YtdlpUpdateCoordinator::run(bool urgent)
{
    // The gates below apply only to a request that would start an attempt; one that arrives during
    // an attempt goes straight to joining it, and an urgent joiner does not restart the urgent
    // spacing.
    if (!m_inFlight.running()) {
        if (!urgent && !m_options.autoUpdate->enabled())
            co_return;
        if (urgent) {
            const Instant now = m_options.clock->now();
            if (m_lastUrgentRun
                && std::chrono::duration_cast<std::chrono::seconds>(now - *m_lastUrgentRun).count() < urgentSpacingSeconds)
                co_return;
            // Stamped before the attempt begins, so a failed urgent attempt also holds back the
            // next: after one at 10:00, a request at 10:29 returns at once and one at 10:30 runs.
            m_lastUrgentRun = now;
        }
    }
    auto joined = m_inFlight.run([this, urgent] { return attempt(urgent); });
    co_await std::move(joined);
}

// Logs a std::exception instead of passing it on, so those who joined the attempt see it finish
// normally.
QCoro::Task<Done> YtdlpUpdateCoordinator::attempt(bool urgent)
{
    const Lifetime life(this);
    try {
        co_await attemptSteps(urgent);
    } catch (const std::exception& error) {
        console(QStringLiteral("⚠️ [App] Smart auto-update failed: ") + describeError(error));
    }
    // The coordinator may have gone while the steps were suspended; m_options must not be touched
    // then.
    if (!life)
        co_return Done{};
    // Reached after success, failure and an early skip alike, so no stale progress stays on
    // display.
    m_options.listener->progressChanged(std::nullopt);
    co_return Done{};
}

QCoro::Task<void> YtdlpUpdateCoordinator::attemptSteps(bool urgent)
{
    const Lifetime life(this);
    // The urgent path ignores this cooldown; its own spacing was already checked in run().
    if (!urgent && !m_options.schedule->shouldCheckForUpdate()) {
        console(QStringLiteral("⏳ [App] yt-dlp update check skipped (cooldown active)"));
        co_return;
    }
    // This copy of the shared pointer lives in the coroutine frame and keeps the manager alive
    // across the awaits below, even if the coordinator is destroyed.
    auto manager = m_options.manager;
    co_await manager->initialize();
    if (co_await manager->isBundled(BinaryType::ytDlp)) {
        console(QStringLiteral("📦 [App] yt-dlp update check skipped (app-bundled tool)"));
        co_return;
    }
    // Read before the update, since it becomes the old version in the history record and the usage
    // event.
    const std::optional<QString> current = co_await manager->getVersion(BinaryType::ytDlp);
    // An outdated layout is reason enough: the second question is then not asked.
    const bool due = (co_await manager->ytDlpLayoutOutdated()) || (co_await manager->hasManagedWindowsUpdate(urgent));
    if (!life)
        co_return;
    // Recorded once the checks have answered but before the update. A check that throws leaves the
    // cooldown unset, so the next launch may try again, while a failed update still counts as a
    // check.
    m_options.schedule->recordCheckTime();
    if (!due) {
        console(QStringLiteral("✅ [App] yt-dlp is up to date (") + current.value_or(QString()) + QLatin1Char(')'));
        co_return;
    }
    console(QStringLiteral("🔄 [App] yt-dlp update available") + (urgent ? QStringLiteral(" (urgent)") : QString())
            + QStringLiteral(", starting safe update..."));
    const Instant started = m_options.clock->now();
    bool reported = false;
    std::vector<BinaryDownloadProgress> events;
    // Shows progress at once but only stores the events; the outcome is handled after the stream,
    // where the code can await the new version.
    const ProgressSink collect = [&](const BinaryDownloadProgress& event) {
        m_options.listener->progressChanged(event);
        events.push_back(event);
    };
    // Holds the exception back so that the events gathered before it are reported first; it is
    // thrown again at the end.
    const Caught<void> streamed = co_await caught(manager->updateBinarySafely(collect));
    const std::exception_ptr streamFailure = streamed.exceptionOrNull();
    if (!life)
        co_return;
    // Measured at each call from the start of the download, without the checks above; on success
    // it includes reading the new version.
    auto elapsed = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_options.clock->now() - started).count();
    };
    // The first completed or error event decides the outcome and ends the loop; other statuses
    // were only progress.
    for (const BinaryDownloadProgress& event : events) {
        if (event.status == BinaryDownloadStatus::completed) {
            // Asks the tool manager again, because the version read earlier is the replaced one.
            // This await needs its own lifetime test.
            const std::optional<QString> newVersion = co_await manager->getVersion(BinaryType::ytDlp);
            if (!life)
                co_return;
            console(QStringLiteral("✅ [App] yt-dlp updated to ") + newVersion.value_or(QString()));
            trackResult(elapsed(), current, QStringLiteral("updated"), urgent, newVersion, std::nullopt);
            m_options.listener->versionChanged();
            BinaryUpdateRecord record = newRecord(true, current);
            record.newVersion = newVersion;
            m_options.history->addRecord(record);
            m_options.listener->notice(QStringLiteral("ytdlpUpdateCompleted"),
                                       QCoreApplication::translate("ytdlpUpdate", "yt-dlp updated"),
                                       QCoreApplication::translate("ytdlpUpdate", "yt-dlp is now version %1.")
                                           .arg(newVersion.value_or(QStringLiteral("unknown"))));
            reported = true;
            break;
        }
        if (event.status == BinaryDownloadStatus::error) {
            const QString message = event.message.value_or(QString());
            const BinaryUpdateErrorCode code = BinaryUpdateErrorCodeX::classify(message);
            console(QStringLiteral("⚠️ [App] yt-dlp update failed: %1 (code: %2)").arg(message, toString(code)));
            trackResult(elapsed(), current, QStringLiteral("failed"), urgent, std::nullopt, toString(code));
            BinaryUpdateRecord record = newRecord(false, current);
            record.errorCode = code;
            record.errorDetail = message;
            m_options.history->addRecord(record);
            // The raw message is preferred, with a general sentence when it is empty; the hint for
            // the error code follows on a second line either way.
            const QString body = message.isEmpty() ? QCoreApplication::translate("ytdlpUpdate", "The yt-dlp update failed.") : message;
            m_options.listener->notice(QStringLiteral("ytdlpUpdateFailed"), QCoreApplication::translate("ytdlpUpdate", "yt-dlp update failed"),
                                       body + QLatin1Char('\n') + BinaryUpdateErrorCodeX::hint(code));
            reported = true;
            break;
        }
    }
    if (streamFailure) {
        // An exception without a completed or error event is only measured, with no history record
        // or notice. If an event was already reported, the flag prevents a second result for the
        // same attempt.
        if (!reported)
            trackResult(elapsed(), current, QStringLiteral("failed"), urgent, std::nullopt,
                        toString(BinaryUpdateErrorCodeX::classify(describeError(streamFailure))));
        // Passes the failure to attempt(), which logs it.
        std::rethrow_exception(streamFailure);
    }
}

// Fills what both outcomes share; the caller adds the new version, or the error code and detail.
BinaryUpdateRecord YtdlpUpdateCoordinator::newRecord(bool success, const std::optional<QString>& oldVersion) const
{
    BinaryUpdateRecord record;
    record.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    record.binaryType = BinaryType::ytDlp;
    record.timestamp = toLocalDateTime(m_options.clock->now());
    record.success = success;
    record.oldVersion = oldVersion;
    return record;
}

void YtdlpUpdateCoordinator::trackResult(qint64 elapsedMs, const std::optional<QString>& current, const QString& outcome,
                                         bool urgent, const std::optional<QString>& to,
                                         const std::optional<QString>& errorCode)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("outcome"), outcome);
    properties.insert(QStringLiteral("trigger"), urgent ? QStringLiteral("blocked") : QStringLiteral("launch"));
    properties.insert(QStringLiteral("urgent"), urgent);
    // Unknown values leave their key out, so a failed update has no "to" and a successful one no
    // "error_code".
    if (current)
        properties.insert(QStringLiteral("from"), *current);
    if (to)
        properties.insert(QStringLiteral("to"), *to);
    if (errorCode)
        properties.insert(QStringLiteral("error_code"), *errorCode);
    properties.insert(QStringLiteral("duration_ms"), elapsedMs);
    // The callers track before they write history and show the notice, so an exception escaping
    // here would lose both.
    try {
        m_options.events->track(QStringLiteral("ytdlp_update_result"), properties);
    } catch (...) {
        // Analytics never affects the update.
    }
}

} // namespace korvel
