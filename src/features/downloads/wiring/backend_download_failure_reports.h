#pragma once

#include "features/downloads/presentation/download_failure_reports.h"

#include <memory>

namespace korvel {

class BackendService;

// A failed download's report through the backend's download-error report:
// the body goes out as the telemetry built it.
class BackendDownloadFailureReports final : public DownloadFailureReports {
public:
    explicit BackendDownloadFailureReports(std::shared_ptr<BackendService> backend);

    QCoro::Task<bool> submit(DownloadErrorReport report) override;

private:
    std::shared_ptr<BackendService> m_backend;
};

} // namespace korvel
