#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include <QHash>
#include <QSet>
#include <QVector>
#include <optional>

namespace korvel {

// The failed rows of a downloads list read revision after revision. A new
// list whose changed rows neither were nor are failed, with every failed
// record where it was, leaves them as they are without a pass over the list:
// a progress tick of one row among a hundred thousand costs a few lookups.
class FailedDownloadRows final {
public:
    // `changedIds` names the rows added or changed since the list one
    // revision before; `failedCount`, when given, is how many of its rows
    // failed: the list is read only until that many were found, and one
    // without any is not read at all. True when the failed rows differ from
    // the last read.
    bool read(const DownloadRecords& downloads, quint64 revision, const QSet<qint64>& changedIds,
              std::optional<qsizetype> failedCount = std::nullopt);

    // In the list's order.
    const DownloadRecords& failed() const { return m_failed; }

private:
    bool onlyOthersChanged(const DownloadRecords& downloads, const QSet<qint64>& changedIds);
    std::optional<qsizetype> placeOf(const DownloadRecords& downloads, qint64 id);
    void rescan(const DownloadRecords& downloads, std::optional<qsizetype> failedCount);

    bool m_read = false;
    quint64 m_revision = 0;
    qsizetype m_size = 0;
    DownloadRecords m_failed;
    QSet<qint64> m_failedIds;
    QVector<qsizetype> m_failedPlaces;
    // Where a changed row was last found; checked before it is trusted.
    QHash<qint64, qsizetype> m_places;
};

} // namespace korvel
