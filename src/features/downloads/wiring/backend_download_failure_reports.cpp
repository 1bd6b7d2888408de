#include "features/downloads/wiring/backend_download_failure_reports.h"

#include "core/services/backend/backend_service.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/data/run_sources/backend_download_error_reports.h"

namespace korvel {

BackendDownloadFailureReports::BackendDownloadFailureReports(std::shared_ptr<BackendService> backend)
    : m_backend(requiredPort(std::move(backend), "BackendDownloadFailureReports", "backend")) {}

void BackendDownloadFailureReports::submit(const DownloadErrorReport& report) {
    detach(submitDownloadError(m_backend, report), nullptr);
}

} // namespace korvel
