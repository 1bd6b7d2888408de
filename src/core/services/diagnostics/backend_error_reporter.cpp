/*
 * Turns a caught error into a crash report and gets it to the backend or into the outbox.
 * captureException() gathers message, stack, severity and metadata during the call, then detaches
 * a coroutine that reads the log and delivers. With a live backend that is sendCrash(), which
 * falls back to the outbox for some failures; without one it is queueCrash(). Breadcrumbs and tags
 * collect in memory between captures, and a capture does not clear them.
 */
#include "core/services/diagnostics/backend_error_reporter.h"

#include "core/errors/app_exception.h"
#include "core/network/backend_client.h"
#include "core/services/backend/backend_service.h"
#include "core/services/diagnostics/crash_delivery_failure.h"
#include "core/services/diagnostics/crash_outbox.h"
#include "core/services/diagnostics/crash_severity.h"
#include "core/utils/async/detach.h"

namespace korvel {

namespace {

// What is fixed at the moment of capture. The log is not part of it because reading it can
// suspend.
struct PreparedCrash {
    QString message;
    QString stack;
    QString severity;
    std::optional<QString> metadata;
    Instant crashedAt;
};

// A log that cannot be read must not cost the report: a missing reader and a failed read both give
// an empty string, which nonEmpty() later turns into an absent field. The reader is taken by value
// so that it lives in the coroutine frame while its task runs.
QCoro::Task<QString> readLog(std::function<QCoro::Task<QString>()> recentLogs)
{
    if (!recentLogs)
        co_return QString();
    try {
        auto reading = recentLogs();
        QString log = co_await std::move(reading);
        co_return log;
    } catch (...) {
        co_return QString();
    }
}

std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

CrashSubmission submissionOf(const PreparedCrash& crash, const QString& log)
{
    return CrashSubmission::current(crash.crashedAt, nonEmpty(log), crash.message, crash.metadata, crash.severity,
                                    crash.stack);
}

// Parameters are by value because the detached coroutine can outlive the capture call. The
// QPointer is tested after the log is read, since the outbox may be gone by then.
QCoro::Task<> queueCrash(PreparedCrash crash, std::function<QCoro::Task<QString>()> recentLogs,
                         QPointer<CrashOutbox> outbox)
{
    const QString log = co_await readLog(std::move(recentLogs));
    if (outbox)
        outbox->enqueue(submissionOf(crash, log));
}

QCoro::Task<> sendCrash(PreparedCrash crash, std::function<QCoro::Task<QString>()> recentLogs,
                        std::shared_ptr<BackendService> backend, QPointer<CrashOutbox> outbox)
{
    const QString log = co_await readLog(std::move(recentLogs));
    CrashReportRequest request;
    request.errorMessage = crash.message;
    request.metadata = crash.metadata;
    request.severity = crash.severity;
    request.stackTrace = crash.stack;
    request.crashedAt = toUtcDateTime(crash.crashedAt);
    request.diagnosticLog = nonEmpty(log);
    auto sending = backend->submitCrash(request);
    const Result<CrashResponse> result = co_await std::move(sending);
    if (result.isSuccess() || !outbox)
        co_return;
    // A report the backend could not take now waits for the next drain.
    const auto failure = classifyCrashDeliveryFailure(result.exceptionOrNull());
    // The other outcomes drop the report: a 400 is not queued, while a 503 or a network error
    // without a status is.
    if (failure == CrashDeliveryFailure::unavailable || failure == CrashDeliveryFailure::serverFailure)
        outbox->enqueue(submissionOf(crash, log));
}

} // namespace

BackendErrorReporter::BackendErrorReporter(Options options)
    : m_options(std::move(options))
{
}

void BackendErrorReporter::addBreadcrumb(const QString& message, const Json& data)
{
    if (!m_enabled)
        return;
    Json crumb{{"message", toStdString(message)},
               {"timestamp", toStdString(toLocalDateTime(m_options.clock->now()).toString(Qt::ISODateWithMs))}};
    if (!data.is_null())
        crumb["data"] = data;
    // Crumbs stand in order of arrival, so the front is the oldest: the 31st pushes out the first.
    m_breadcrumbs.push_back(std::move(crumb));
    if (m_breadcrumbs.size() > maxBreadcrumbs)
        m_breadcrumbs.erase(m_breadcrumbs.begin());
}

void BackendErrorReporter::setTag(const QString& key, const QString& value)
{
    if (m_enabled)
        m_tags[toStdString(key)] = toStdString(value);
}

void BackendErrorReporter::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // Turning reporting off also discards what was collected, so nothing from before shows up in a
    // report after it is turned on again.
    if (!enabled) {
        m_breadcrumbs.clear();
        m_tags = Json::object();
    }
}

void BackendErrorReporter::setBackendService(std::shared_ptr<BackendService> backend)
{
    m_backend = std::move(backend);
}

std::optional<QString> BackendErrorReporter::metadataText(const Json& backendMetadata) const
{
    Json metadata = Json::object();
    if (!m_breadcrumbs.empty())
        metadata["breadcrumbs"] = Json(m_breadcrumbs);
    if (!m_tags.empty())
        metadata["tags"] = m_tags;
    if (backendMetadata.is_object() && !backendMetadata.empty())
        metadata["scope"] = backendMetadata;
    if (metadata.empty())
        return std::nullopt;
    return QString::fromStdString(metadata.dump());
}

void BackendErrorReporter::captureException(std::exception_ptr error, const std::optional<StackTrace>& stackTrace,
                                            const ReportScope&, const Json& backendMetadata)
{
    if (!m_enabled || isBackendNetworkFailure(error))
        return;
    // Nothing thrown while the report is built may reach the code that reports an error, so the
    // block ends in an empty catch.
    try {
        PreparedCrash crash;
        crash.message = errorText(error);
        const std::optional<QString> stack =
            stackTrace ? std::optional<QString>(stackTrace->join(QLatin1Char('\n'))) : std::nullopt;
        crash.stack = stack.value_or(QStringLiteral("No stack trace"));
        // The classifier gets the optional stack, so it can tell a missing one from the
        // placeholder text stored in the crash.
        crash.severity = classifyCrashSeverity(crash.message, stack);
        // Taken before detaching, so crumbs and tags added while the log is being read do not slip
        // into this report.
        crash.metadata = metadataText(backendMetadata);
        crash.crashedAt = m_options.clock->now();
        const QObject* context = m_options.outbox.data();
        // The locked pointer moves into the coroutine and keeps the backend alive until sending
        // ends.
        if (std::shared_ptr<BackendService> backend = m_backend.lock())
            detach(sendCrash(std::move(crash), m_options.recentLogs, std::move(backend), m_options.outbox), context);
        else
            detach(queueCrash(std::move(crash), m_options.recentLogs, m_options.outbox), context);
    } catch (...) {
    }
}

} // namespace korvel
