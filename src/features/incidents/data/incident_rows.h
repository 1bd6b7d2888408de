#pragma once

#include "features/download_model/domain/entities/download_records.h"
#include "features/incidents/domain/failure_rows.h"

#include <memory>

namespace korvel {

struct DownloadEntity;
class DownloadStatusWatch;

FailedRow failedRowOf(const DownloadEntity& download);

// The failed and completed downloads as incident rows, rebuilt when a
// download's status changes and never on a progress tick. The list last read
// is kept: a record shared with it in the same place gives the rows it gave.
class IncidentRows final : public FailureRows {
    Q_OBJECT
public:
    explicit IncidentRows(std::shared_ptr<DownloadStatusWatch> watch, QObject* parent = nullptr);

    const QList<FailedRow>& failed() const override { return m_failed; }
    const QList<FinishedRow>& finished() const override { return m_finished; }
    QList<FailedRow> failedOf(const QString& site, const QString& code) const override;

private:
    // What a download gives: a failed row, a finished row or neither.
    enum class Kind : quint8 { none, failed, finished };

    void rebuild();
    // Brings the rows to `downloads`, reading only the records not in their
    // place in the list last read; whether any row changed.
    bool follow(const DownloadRecords& downloads);

    std::shared_ptr<DownloadStatusWatch> m_watch;
    DownloadRecords m_read;
    // What each download of the list last read gave, in its order.
    QList<Kind> m_kinds;
    QList<FailedRow> m_failed;
    QList<FinishedRow> m_finished;
};

} // namespace korvel
