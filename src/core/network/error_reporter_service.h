#pragma once

#include "core/logging/stack_trace.h"
#include "core/utils/json.h"

#include <QString>
#include <exception>
#include <optional>

namespace korvel {

// Tags (texts of at most 150 characters) and extra values of one report.
struct ReportScope {
    Json tags = Json::object();
    Json extras = Json::object();
};

// Receives breadcrumbs and error reports for diagnostics.
class ErrorReporterService {
public:
    virtual ~ErrorReporterService() = default;
    virtual void addBreadcrumb(const QString& message, const Json& data) = 0;
    virtual void captureException(std::exception_ptr error, const std::optional<StackTrace>& stackTrace,
                                  const ReportScope& scope, const Json& backendMetadata) = 0;
};

// The reporter of this build: it reports nothing.
class NoOpErrorReporter final : public ErrorReporterService {
public:
    void addBreadcrumb(const QString&, const Json&) override {}
    void captureException(std::exception_ptr, const std::optional<StackTrace>&, const ReportScope&,
                          const Json&) override
    {
    }
};

// Never throw; nothing happens without a reporter.
void safeBreadcrumb(ErrorReporterService* reporter, const QString& message, const Json& data);
void safeCaptureException(ErrorReporterService* reporter, std::exception_ptr error,
                          const std::optional<StackTrace>& stackTrace, const ReportScope& scope,
                          const Json& backendMetadata);

// Texts of at most 150 characters become tags, every other value an extra.
ReportScope scopeFromMetadata(const QString& op, const Json& metadata);

} // namespace korvel
