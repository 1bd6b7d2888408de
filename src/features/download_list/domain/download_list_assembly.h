#pragma once

#include "features/download_list/domain/download_list_item.h"
#include "features/download_list/domain/download_record_cache.h"
#include "core/database/query_records.h"
#include "features/download_model/domain/entities/download_records.h"
#include "features/download_model/domain/entities/tiktok_catalog.h"
#include "features/download_runtime/domain/runtime/download_list_filters.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <optional>

namespace korvel {

// The extraction of the URL field, as far as the provisional row needs it.
// `materialized` is the extraction state's hand-off test against the visible
// downloads: the new download row already exists.
struct ExtractionProvisionalSource {
    std::optional<ExtractionProvisionalPhase> phase; // none while idle
    QString requestUrl;
    std::optional<QString> title;
    std::optional<QString> thumbnail;
    std::optional<QString> uploader;
    bool materialized = false;
    bool operator==(const ExtractionProvisionalSource&) const = default;
};

struct DownloadListAssemblyInput {
    DownloadRecords downloads; // the visible downloads in display order
    // The downloads state's revision that the records of `downloads` and
    // `allDownloads` are of; none when unknown.
    std::optional<DownloadRecordRevision> recordRevision;
    std::optional<QList<DownloadListItem>> items; // precomputed history items
    bool includeProvisionalWork = false;
    bool includePlaylistExecutions = false;
    bool groupSourcePlaylists = false;
    bool groupUserPlaylists = false;
    QString executionSearchQuery;
    SortOption executionSortOption = SortOption::dateNewest;

    QSet<qint64> pendingDeletionIds;
    std::optional<PlaylistSession> activeSession;
    ExtractionProvisionalSource extraction;
    QList<PlaylistExecutionSession> executions;
    QHash<QString, PlaylistExecutionHistorySummary> executionSummaries;
    DownloadRecords allDownloads;
    QList<UserPlaylistMembership> memberships;
    bool operator==(const DownloadListAssemblyInput&) const = default;
};

namespace DownloadListAssembly {

// The ordered items the downloads list shows for one set of inputs, made
// afresh; a list that is kept holds a `DownloadListAssembler` instead.
QList<DownloadListItem> assemble(const DownloadListAssemblyInput& input);

bool matchesExecutionSearch(const QString& query, const PlaylistExecutionSession& session,
                            const PlaylistExecutionHistorySummary* summary, bool hasVisibleDownloads);
void sortExecutions(QList<PlaylistExecutionSession>& sessions, SortOption option);

} // namespace DownloadListAssembly

} // namespace korvel
