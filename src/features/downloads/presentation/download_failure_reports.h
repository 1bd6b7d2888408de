#pragma once

#include "core/providers/provider.h"
#include "core/services/backend/backend_service.h"

#include <QCoroTask>

namespace korvel {

// The maker's backend report of a failed download.
class DownloadFailureReports {
public:
    virtual ~DownloadFailureReports() = default;

    // Whether the backend accepted the report; a refused or failed one is
    // false and only stays unreported.
    virtual QCoro::Task<bool> submit(DownloadErrorReport report) = 0;
};

// Where a process runs without the backend: nothing is reported.
class NoDownloadFailureReports final : public DownloadFailureReports, public InertPort {
public:
    QCoro::Task<bool> submit(DownloadErrorReport) override { co_return false; }
};

} // namespace korvel
