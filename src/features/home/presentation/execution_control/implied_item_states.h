#pragma once

#include "features/download_model/domain/entities/download_records.h"
#include "features/executions/domain/download_item_states.h"

#include <QSet>

namespace korvel {

// The execution item state each download of the list implies, kept in step
// with the list: a record in the place it had in the list last read implies
// what it did, save a failed one, whose automatic retry may have come or
// gone since.
class ImpliedItemStates final {
public:
    using ItemState = PlaylistExecutionItemState;

    // Whether an automatic retry is coming for a failed download.
    class PendingRecoveries {
    public:
        virtual ~PendingRecoveries() = default;
        virtual bool pending(qint64 downloadId) const = 0;
    };

    // A list read whole as if no automatic retry were coming: a long list
    // is read so on a worker, and taken up with `adopt`.
    struct WholeRead {
        DownloadRecords downloads;
        DownloadItemStates states;
        QSet<qint64> failed;
    };

    // The states `downloads` imply, by download id.
    const DownloadItemStates& follow(const DownloadRecords& downloads, const PendingRecoveries& recoveries);
    // Whether `follow` would read `downloads` whole.
    bool readsWhole(const DownloadRecords& downloads) const { return m_read.size() != downloads.size(); }
    // Touches nothing but `downloads`: safe on any thread.
    static WholeRead readWhole(DownloadRecords downloads);
    // The states as `follow` gives them, of a list `readWhole` read.
    const DownloadItemStates& adopt(WholeRead read, const PendingRecoveries& recoveries);

private:
    ItemState imply(const DownloadEntity& download, const PendingRecoveries& recoveries);
    void implyFailedAgain(const PendingRecoveries& recoveries);

    DownloadRecords m_read;
    DownloadItemStates m_states;
    // The failed downloads of the list last read.
    QSet<qint64> m_failed;
};

} // namespace korvel
