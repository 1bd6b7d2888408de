/*
 * Packs a failed download's details into one backend report and starts a detached task that sends
 * it. The caller gets control back without an answer, so the outcome of the sending does not reach
 * it.
 */
#include "features/download_runtime/data/run_sources/backend_download_error_reports.h"

#include "core/services/backend/backend_service.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace korvel {

// Both parameters are taken by value, so the running task owns the report and shares the backend
// even if the object that started it is gone.
QCoro::Task<> submitDownloadError(std::shared_ptr<BackendService> backend, DownloadErrorReport report) {
    co_await backend->submitDownloadError(std::move(report));
}

BackendDownloadErrorReports::BackendDownloadErrorReports(std::shared_ptr<BackendService> backend)
    : m_backend(requiredPort(std::move(backend), "BackendDownloadErrorReports", "backend")) {}

void BackendDownloadErrorReports::report(const DownloadEntity& download, DownloadErrorCode code,
                                         const QString& message, const QString& phase,
                                         const QVariantMap& metadata) {
    DownloadErrorReport report;
    report.errorCode = toString(code);
    report.errorMessage = message;
    report.errorPhase = phase;
    report.metadata = QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(metadata)).toJson(QJsonDocument::Compact));
    report.platform = download.platform;
    // The backend is copied, not moved, so that the member still serves the next report.
    detach(submitDownloadError(m_backend, std::move(report)), nullptr);
}

} // namespace korvel
