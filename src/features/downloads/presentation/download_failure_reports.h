#pragma once

#include "core/providers/provider.h"

namespace korvel {

struct DownloadErrorReport;

// The maker's backend report of a failed download.
class DownloadFailureReports {
public:
    virtual ~DownloadFailureReports() = default;

    // Hands the report over without waiting for it to be sent; a refused or
    // failed one only stays unreported.
    virtual void submit(const DownloadErrorReport& report) = 0;
};

// Where a process runs without the backend: nothing is reported.
class NoDownloadFailureReports final : public DownloadFailureReports, public InertPort {
public:
    void submit(const DownloadErrorReport&) override {}
};

} // namespace korvel
