#pragma once

#include "features/download_list/domain/download_list_assembly.h"
#include "features/download_list/domain/download_list_grouping.h"
#include "features/download_list/domain/download_record_cache.h"

#include <QHash>
#include <vector>

namespace korvel {

// The assembly of one list, kept from one change to the next: its downloads'
// records and keys, its groups and its execution rows' downloads stay while
// the inputs they come from do, so a change costs what it touches and a walk
// over the list. Its result equals a fresh assembly of the same input.
class DownloadListAssembler final {
public:
    struct Assembled {
        QList<DownloadListItem> items;
        QList<QString> identities; // of each item
    };

    Assembled assemble(const DownloadListAssemblyInput& input);

private:
    // The downloads an execution row showed, by the ids they had.
    struct ExecutionDownloads {
        std::vector<qint64> ids;
        QList<DownloadEntity> downloads;
    };
    QList<DownloadEntity> executionDownloads(const QString& groupId, const std::vector<const DownloadEntity*>& members,
                                             QHash<QString, ExecutionDownloads>& next) const;

    DownloadRecordCache m_records;
    DownloadListGrouping m_grouping;
    QHash<QString, ExecutionDownloads> m_executionDownloads;
};

} // namespace korvel
