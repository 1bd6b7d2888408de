/*
 * Supplies empty defaults for the optional reporter operations, and wrappers that spare callers
 * from handling a null reporter or its exceptions. scopeFromMetadata sorts metadata into the scope
 * that a capture takes.
 */
#include "core/network/error_reporter_service.h"

namespace korvel {

QCoro::Task<> ErrorReporterService::init() { co_return; }

void ErrorReporterService::setTag(const QString&, const QString&) {}

void ErrorReporterService::setEnabled(bool) {}

void ErrorReporterService::setBackendService(std::shared_ptr<BackendService>) {}

void safeBreadcrumb(ErrorReporterService* reporter, const QString& message, const Json& data)
{
    if (!reporter)
        return;
    try {
        reporter->addBreadcrumb(message, data);
    } catch (...) {
    }
}

void safeCaptureException(ErrorReporterService* reporter, std::exception_ptr error,
                          const std::optional<StackTrace>& stackTrace, const ReportScope& scope,
                          const Json& backendMetadata, CrashDeduper& deduper)
{
    if (!reporter)
        return;
    try {
        // This stands inside the try because building a fingerprint can throw too. Admission is
        // recorded here, before the reporter is called.
        if (!deduper.shouldReport(error, stackTrace))
            return;
        reporter->captureException(std::move(error), stackTrace, scope, backendMetadata);
    } catch (...) {
    }
}

ReportScope scopeFromMetadata(const QString& op, const Json& metadata)
{
    ReportScope scope;
    // Set before the loop, so a short text under the key "op" in the metadata replaces it.
    scope.tags["op"] = toStdString(op);
    for (const auto& [key, value] : metadata.items()) {
        if (value.is_string() && jsonString(value).size() <= 150)
            scope.tags[key] = value;
        else
            scope.extras[key] = value;
    }
    return scope;
}

} // namespace korvel
