#pragma once

#include "core/network/error_reporter_service.h"
#include "core/platform/clock.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

namespace korvel {

class CrashOutbox;

// The reporter of this build: it keeps breadcrumbs and tags in memory and
// sends every captured error to the maker's backend as a crash report,
// through the crash outbox until the backend is wired, and through the
// outbox again when the backend cannot be reached.
class BackendErrorReporter final : public ErrorReporterService {
public:
    struct Options {
        std::shared_ptr<const Clock> clock;
        QPointer<CrashOutbox> outbox;
        // The recent application log lines, scrubbed.
        std::function<QCoro::Task<QString>()> recentLogs;
    };
    explicit BackendErrorReporter(Options options);

    void addBreadcrumb(const QString& message, const Json& data) override;
    void setTag(const QString& key, const QString& value) override;
    void setEnabled(bool enabled) override;
    void setBackendService(std::shared_ptr<BackendService> backend) override;
    void captureException(std::exception_ptr error, const std::optional<StackTrace>& stackTrace,
                          const ReportScope& scope, const Json& backendMetadata) override;

    static constexpr size_t maxBreadcrumbs = 30;

private:
    // "breadcrumbs", "tags" and "scope", each only with content; none when empty.
    std::optional<QString> metadataText(const Json& backendMetadata) const;

    Options m_options;
    // The backend's client holds this reporter, so holding the backend in
    // turn would keep both alive past the container that owns them.
    std::weak_ptr<BackendService> m_backend;
    bool m_enabled = true;
    std::vector<Json> m_breadcrumbs;
    Json m_tags = Json::object();
};

} // namespace korvel
