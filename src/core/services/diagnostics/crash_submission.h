#pragma once

#include "core/errors/result.h"
#include "core/network/backend_dtos.h"
#include "core/platform/clock.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class BackendService;
struct CrashReportRequest;

// The kind of a crash of the process proven after the fact.
inline constexpr const char* kNativeCrashKind = "native_crash";
// The kind of a panic report left by the native engine.
inline constexpr const char* kEnginePanicKind = "engine_panic";

// The one crash report record: made by the reporters, the crash signals and
// the engine panic recovery, queued in the outbox and posted to the backend.
struct CrashSubmission {
    QString localId;
    QString kind;
    QString stackTrace;
    std::optional<QString> errorMessage;
    QString severity;
    std::optional<QString> metadata; // a JSON object as text
    std::optional<QString> diagnosticLog;
    QString appVersion;
    QString build;
    Instant crashedAt;
    std::optional<QString> nativeSignature;

    // A report of the running application's own code.
    static CrashSubmission current(Instant crashedAt, std::optional<QString> diagnosticLog,
                                   std::optional<QString> errorMessage, std::optional<QString> metadata,
                                   QString severity, QString stackTrace);

    // Stack trace, message, metadata and log passed through the scrubber.
    CrashSubmission scrubbed() const;

    Json toJson() const;
    // None without "kind" or a parsable "crashed_at"; a member of the wrong
    // type throws JsonFieldTypeError.
    static std::optional<CrashSubmission> fromJson(const Json& json);
};

// The time in microseconds, "-" and a counter that grows with every id.
QString newCrashLocalId(const Clock& clock);

// The backend request that carries a held report.
CrashReportRequest crashReportRequest(const CrashSubmission& submission, bool userChoice = false);

// Posts one report; with userChoice false the backend refuses it while crash
// reports are switched off.
QCoro::Task<Result<CrashResponse>> submitCrashSubmission(std::shared_ptr<BackendService> backend,
                                                         CrashSubmission submission, bool userChoice = false);

} // namespace korvel
