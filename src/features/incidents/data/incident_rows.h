#pragma once

#include "features/download_model/domain/entities/download_records.h"
#include "features/incidents/domain/failure_rows.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

struct DownloadEntity;
class DownloadStatusWatch;

FailedRow failedRowOf(const DownloadEntity& download);

// The failed and completed downloads as incident rows, rebuilt when a
// download's status changes and never on a progress tick. The list last read
// is kept: a record shared with it in the same place gives the rows it gave.
// A long history is mostly finished rows, so those are read from the kept
// list when asked for rather than held a second time.
// A long first list is read on a worker, as the watch reads it; `changed`
// follows that read.
class IncidentRows final : public FailureRows {
    Q_OBJECT
public:
    explicit IncidentRows(std::shared_ptr<DownloadStatusWatch> watch, QObject* parent = nullptr);

    const QList<FailedRow>& failed() const override { return m_failed; }
    QList<FinishedRow> finished() const override;
    QList<FailedRow> failedOf(const QString& site, const QString& code) const override;

private:
    // What a download gives: a failed row, a finished row or neither.
    enum class Kind : quint8 { none, failed, finished };
    // What a list read whole gives.
    struct WholeRead {
        DownloadRecords downloads;
        QList<Kind> kinds;
        QList<FailedRow> failed;
    };

    static Kind kindOf(const DownloadEntity& download);
    static FinishedRow finishedRowOf(const DownloadEntity& download);
    // Whether two lists read give the same finished rows in the same order.
    static bool sameFinished(const DownloadRecords& a, const QList<Kind>& aKinds, const DownloadRecords& b,
                             const QList<Kind>& bKinds);
    // Touches nothing but `downloads`: safe on any thread.
    static WholeRead readWhole(DownloadRecords downloads);
    // Takes up what `readWhole` read; whether any row changed.
    bool adopt(WholeRead read);

    void rebuild();
    // Brings the rows to `downloads`, reading only the records not in their
    // place in the list last read; whether any row changed.
    bool follow(const DownloadRecords& downloads);
    // Reads `downloads` whole on a worker and takes its rows up on this thread.
    QCoro::Task<> readAside(DownloadRecords downloads);

    std::shared_ptr<DownloadStatusWatch> m_watch;
    bool m_readingAside = false;
    bool m_rebuildAgain = false;
    DownloadRecords m_read;
    // What each download of the list last read gave, in its order.
    QList<Kind> m_kinds;
    QList<FailedRow> m_failed;
};

} // namespace korvel
