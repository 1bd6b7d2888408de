/*
 * Copies a failed extraction into the backend's own report type and sends it from a detached
 * coroutine, so the caller goes on at once and learns nothing of the outcome.
 */
#include "features/extraction/data/failure_reports/backend_extraction_failure_reports.h"

#include "core/services/backend/backend_service.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"

namespace korvel {

namespace {

// A refused or failed report only stays unreported.
QCoro::Task<> submit(std::shared_ptr<BackendService> backend, DownloadErrorReport report)
{
    co_await backend->submitDownloadError(std::move(report));
}

} // namespace

BackendExtractionFailureReports::BackendExtractionFailureReports(std::shared_ptr<BackendService> backend)
    : m_backend(requiredPort(std::move(backend), "BackendExtractionFailureReports", "backend"))
{
}

void BackendExtractionFailureReports::report(const ports::ExtractionFailureReport& failure)
{
    DownloadErrorReport report;
    report.errorCode = toString(failure.errorCode);
    report.errorMessage = failure.errorMessage;
    report.errorPhase = failure.errorPhase;
    report.metadata = QString::fromStdString(failure.metadata.dump());
    report.platform = failure.platform;
    // The coroutine gets its own shared pointer to the backend and owns the report, so both last
    // until sending ends, even if this object goes first.
    detach(submit(m_backend, std::move(report)), nullptr);
}

} // namespace korvel
