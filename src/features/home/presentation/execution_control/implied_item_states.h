#pragma once

#include "features/download_model/domain/entities/download_records.h"
#include "features/playlists/domain/playlist_execution_item.h"

#include <QHash>
#include <QSet>
#include <functional>

namespace korvel {

// The execution item state each download of the list implies, kept in step
// with the list: a record in the place it had in the list last read implies
// what it did, save a failed one, whose automatic retry may have come or
// gone since.
class ImpliedItemStates final {
public:
    using ItemState = PlaylistExecutionItemState;

    // The states `downloads` imply, by download id; `recoveryPending` tells
    // whether an automatic retry is coming for a failed download.
    const QHash<qint64, ItemState>& follow(const DownloadRecords& downloads,
                                          const std::function<bool(qint64)>& recoveryPending);

private:
    void imply(const DownloadEntity& download, const std::function<bool(qint64)>& recoveryPending);

    DownloadRecords m_read;
    QHash<qint64, ItemState> m_states;
    // The failed downloads of the list last read.
    QSet<qint64> m_failed;
};

} // namespace korvel
