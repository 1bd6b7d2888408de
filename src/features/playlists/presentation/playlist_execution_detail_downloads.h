#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <functional>

namespace korvel {

// The downloads the execution detail dialog shows as cards, and their
// deletion. The dialog reads them again when told to refresh.
class PlaylistExecutionDetailDownloads {
public:
    using View = QPointer<QObject>;
    using Accepted = std::function<QCoro::Task<>(QSet<qint64>)>;

    virtual ~PlaylistExecutionDetailDownloads() = default;

    virtual DownloadRecords rows() const = 0;
    // Downloads whose removal is staged.
    virtual QSet<qint64> pendingDeletionIds() const = 0;
    // The downloads list's deletion flow: false when nothing was deleted
    // (the user declined); `accepted` gets the ids it deleted.
    virtual QCoro::Task<bool> deleteDownloads(View view, QList<DownloadEntity> downloads, Accepted accepted,
                                              std::function<void()> undone) = 0;
};

} // namespace korvel
