#pragma once

#include "core/logging/stack_trace.h"
#include "core/network/breadcrumbs.h"
#include "core/network/crash_deduper.h"
#include "core/providers/provider.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

namespace korvel {

class BackendService;

// Tags (texts of at most 150 characters) and extra values of one report.
struct ReportScope {
    Json tags = Json::object();
    Json extras = Json::object();
};

// Receives breadcrumbs, tags and error reports for diagnostics. No operation
// throws to its caller.
class ErrorReporterService : public Breadcrumbs {
public:
    // Completes when the reporter is ready.
    virtual QCoro::Task<> init();
    virtual void setTag(const QString& key, const QString& value);
    // Follows the crash-report consent; switching off forgets what was kept.
    virtual void setEnabled(bool enabled);
    // Called once the backend is wired; until then reports wait in the outbox.
    virtual void setBackendService(std::shared_ptr<BackendService> backend);
    // Hands one error on; an empty scope and metadata make a plain capture.
    virtual void captureException(std::exception_ptr error, const std::optional<StackTrace>& stackTrace,
                                  const ReportScope& scope, const Json& backendMetadata) = 0;
};

// The default of the reporter provider wherever the process entry has not
// installed its own: it reports nothing.
class NoOpErrorReporter final : public ErrorReporterService, public InertPort {
public:
    void addBreadcrumb(const QString&, const Json&) override {}
    void captureException(std::exception_ptr, const std::optional<StackTrace>&, const ReportScope&,
                          const Json&) override
    {
    }
};

// Never throw; nothing happens without a reporter. A capture passes the
// duplicate filter first, so the same error within 300 s is reported once.
void safeBreadcrumb(ErrorReporterService* reporter, const QString& message, const Json& data);
void safeCaptureException(ErrorReporterService* reporter, std::exception_ptr error,
                          const std::optional<StackTrace>& stackTrace, const ReportScope& scope = {},
                          const Json& backendMetadata = Json::object(),
                          CrashDeduper& deduper = CrashDeduper::process());

// Texts of at most 150 characters become tags, every other value an extra.
ReportScope scopeFromMetadata(const QString& op, const Json& metadata);

} // namespace korvel
