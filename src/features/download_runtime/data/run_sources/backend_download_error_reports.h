#pragma once

#include "features/download_runtime/domain/runtime/download_error_reports.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

class BackendService;
struct DownloadErrorReport;

// Sends a failed download's report to the maker's backend; a refused or
// failed report only stays unreported.
QCoro::Task<> submitDownloadError(std::shared_ptr<BackendService> backend, DownloadErrorReport report);

// The backend's download-error report: the code's name, the message, the
// phase, the metadata as JSON and the row's platform, sent without waiting.
class BackendDownloadErrorReports final : public DownloadErrorReports {
public:
    explicit BackendDownloadErrorReports(std::shared_ptr<BackendService> backend);

    void report(const DownloadEntity& download, DownloadErrorCode code, const QString& message,
                const QString& phase, const QVariantMap& metadata) override;

private:
    std::shared_ptr<BackendService> m_backend;
};

} // namespace korvel
