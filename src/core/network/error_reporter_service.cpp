#include "core/network/error_reporter_service.h"

namespace korvel {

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
                          const Json& backendMetadata)
{
    if (!reporter)
        return;
    try {
        reporter->captureException(std::move(error), stackTrace, scope, backendMetadata);
    } catch (...) {
    }
}

ReportScope scopeFromMetadata(const QString& op, const Json& metadata)
{
    ReportScope scope;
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
