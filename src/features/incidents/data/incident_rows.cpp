#include "features/incidents/data/incident_rows.h"

#include "features/crash_signals/domain/download_status_rows.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/ytdlp/domain/download_error_classifier.h"

namespace korvel {

FailedRow failedRowOf(const DownloadEntity& download)
{
    const std::optional<DownloadErrorCode> stored = DownloadErrorCodeX::fromStoredMessage(download.errorMessage);
    const DownloadErrorCode code =
        stored ? *stored : DownloadErrorClassifier::classifyMessage(download.errorMessage.value_or(QStringLiteral("unknown")));
    return {QString::number(download.id), download.platform, toString(code), download.updatedAt};
}

IncidentRows::IncidentRows(DownloadStatusWatch* watch, QObject* parent)
    : QObject(parent)
    , m_watch(watch)
{
    connect(watch, &DownloadStatusWatch::changed, this, &IncidentRows::rebuild);
    rebuild();
}

QList<FailedRow> IncidentRows::failedOf(const QString& site, const QString& code) const
{
    QList<FailedRow> rows;
    for (const FailedRow& row : m_failed) {
        if (row.site == site && row.code == code)
            rows.append(row);
    }
    return rows;
}

void IncidentRows::rebuild()
{
    QList<FailedRow> failed;
    QList<FinishedRow> finished;
    for (const DownloadEntity& download : m_watch->downloads()) {
        if (download.status == DownloadStatus::failed)
            failed.append(failedRowOf(download));
        else if (download.status == DownloadStatus::completed)
            finished.append({download.platform, download.updatedAt});
    }
    if (failed == m_failed && finished == m_finished)
        return;
    m_failed = std::move(failed);
    m_finished = std::move(finished);
    Q_EMIT changed();
}

} // namespace korvel
