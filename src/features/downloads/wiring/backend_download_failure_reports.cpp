/*
 * Hands a failed download's report to the backend and answers true only when the call succeeded
 * and the backend itself answered true.
 */
#include "features/downloads/wiring/backend_download_failure_reports.h"

#include "core/services/backend/backend_service.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/data/run_sources/backend_download_error_reports.h"

namespace korvel {

BackendDownloadFailureReports::BackendDownloadFailureReports(std::shared_ptr<BackendService> backend)
    : m_backend(requiredPort(std::move(backend), "BackendDownloadFailureReports", "backend")) {}

QCoro::Task<bool> BackendDownloadFailureReports::submit(DownloadErrorReport report) {
    const std::shared_ptr<BackendService> backend = m_backend;
    auto submitting = backend->submitDownloadError(std::move(report));
    const Result<bool> accepted = co_await std::move(submitting);
    // The success check has to come first: the data is dereferenced only once the result is known
    // to hold some.
    co_return accepted.isSuccess() && *accepted.dataOrNull();
}

} // namespace korvel
