/*
 * Builds crash reports, scrubs their texts, converts them to and from JSON and hands them to the
 * backend. A report starts in current or is read back by fromJson, and crashReportRequest copies
 * it into the request that submitCrashSubmission sends. Scrubbing is a step of its own: toJson and
 * crashReportRequest pass the texts on as they are, so a caller that needs them scrubbed must call
 * scrubbed first.
 */
#include "core/services/diagnostics/crash_submission.h"

#include "core/config/app_constants.h"
#include "core/logging/pii_json_scrubber.h"
#include "core/logging/pii_scrubber.h"
#include "core/services/backend/backend_service.h"
#include "core/utils/json_fields.h"

#include <atomic>

namespace korvel {

namespace {

std::optional<Instant> parseUtc(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return fromDateTime(parsed.toUTC());
}

// An absent value leaves no member at all, while an empty text is written as an empty string.
void putOptional(Json& json, const char* key, const std::optional<QString>& value)
{
    if (value)
        json[key] = toStdString(*value);
}

} // namespace

CrashSubmission CrashSubmission::current(Instant crashedAt, std::optional<QString> diagnosticLog,
                                         std::optional<QString> errorMessage, std::optional<QString> metadata,
                                         QString severity, QString stackTrace)
{
    CrashSubmission submission;
    submission.localId = newCrashLocalId(SystemClock());
    submission.kind = QString::fromLatin1(kAppCrashKind);
    submission.stackTrace = std::move(stackTrace);
    submission.errorMessage = std::move(errorMessage);
    submission.severity = std::move(severity);
    submission.metadata = std::move(metadata);
    submission.diagnosticLog = std::move(diagnosticLog);
    // Version and build are those of the running program, so a report about a run of another
    // version has to replace both.
    submission.appVersion = AppConstants::version();
    submission.build = AppConstants::buildNumber();
    submission.crashedAt = crashedAt;
    return submission;
}

CrashSubmission CrashSubmission::scrubbed() const
{
    // Starting from a full copy keeps the fields not treated below, such as severity, kind and
    // nativeSignature, exactly as they were.
    CrashSubmission copy = *this;
    copy.stackTrace = scrubString(stackTrace);
    if (errorMessage)
        copy.errorMessage = scrubString(*errorMessage);
    if (metadata && !metadata->isEmpty())
        copy.metadata = scrubStructuredJson(*metadata);
    if (diagnosticLog)
        copy.diagnosticLog = scrubDiagnosticLog(*diagnosticLog);
    return copy;
}

Json CrashSubmission::toJson() const
{
    Json json = Json::object();
    json["local_id"] = toStdString(localId);
    json["kind"] = toStdString(kind);
    json["stack_trace"] = toStdString(stackTrace);
    putOptional(json, "error_message", errorMessage);
    json["severity"] = toStdString(severity);
    putOptional(json, "metadata", metadata);
    putOptional(json, "diagnostic_log", diagnosticLog);
    json["app_version"] = toStdString(appVersion);
    json["build"] = toStdString(build);
    json["crashed_at"] = toStdString(toUtcDateTime(crashedAt).toString(Qt::ISODateWithMs));
    putOptional(json, "native_signature", nativeSignature);
    return json;
}

std::optional<CrashSubmission> CrashSubmission::fromJson(const Json& json)
{
    using namespace JsonFields;
    requireObject(json, "crash report");
    const auto crashedAt = parseUtc(optionalText(json, "crashed_at"));
    const auto kind = optionalText(json, "kind");
    // Time and kind have no fallback, so a report without a readable time or without a kind gives
    // none. The other members become empty, unset or, for the severity, "medium".
    if (!crashedAt || !kind)
        return std::nullopt;
    CrashSubmission submission;
    submission.localId = textOr(json, "local_id", QString());
    submission.kind = *kind;
    submission.stackTrace = textOr(json, "stack_trace", QString());
    submission.errorMessage = optionalText(json, "error_message");
    submission.severity = textOr(json, "severity", QStringLiteral("medium"));
    submission.metadata = optionalText(json, "metadata");
    submission.diagnosticLog = optionalText(json, "diagnostic_log");
    submission.appVersion = textOr(json, "app_version", QString());
    submission.build = textOr(json, "build", QString());
    submission.crashedAt = *crashedAt;
    submission.nativeSignature = optionalText(json, "native_signature");
    return submission;
}

QString newCrashLocalId(const Clock& clock)
{
    // Shared by the whole process, so two ids made at the same clock reading still differ, as in
    // 5000-0 and 5000-1. It restarts at 0 with each run, where the clock part has to tell ids
    // apart.
    static std::atomic<qint64> counter{0};
    const qint64 micros = clock.now().time_since_epoch().count();
    return QString::number(micros) + QLatin1Char('-') + QString::number(counter++);
}

// The localId does not go into the request, and userChoice is not part of the stored report, so
// the caller has to supply it for each send.
CrashReportRequest crashReportRequest(const CrashSubmission& submission, bool userChoice)
{
    CrashReportRequest request;
    request.errorMessage = submission.errorMessage;
    request.metadata = submission.metadata;
    request.severity = submission.severity;
    request.stackTrace = submission.stackTrace;
    request.diagnosticLog = submission.diagnosticLog;
    request.kind = submission.kind;
    request.appVersion = submission.appVersion;
    request.build = submission.build;
    request.crashedAt = toUtcDateTime(submission.crashedAt);
    request.nativeSignature = submission.nativeSignature;
    request.userChoice = userChoice;
    return request;
}

// The backend and the submission come by value because the coroutine can stay suspended after its
// caller has moved on; its frame keeps the backend alive until the answer arrives.
QCoro::Task<Result<CrashResponse>> submitCrashSubmission(std::shared_ptr<BackendService> backend,
                                                         CrashSubmission submission, bool userChoice)
{
    auto sending = backend->submitCrash(crashReportRequest(submission, userChoice));
    co_return co_await std::move(sending);
}

} // namespace korvel
