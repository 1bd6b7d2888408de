/*
 * Turns downloads, history page entries and pending executions into the rows of the list. Full
 * lists of downloads go through a temporary record cache and grouping, while history entries are
 * mapped one by one, since each carries at most one representative download and a summary. The two
 * functions that collect downloads read the same entries and keep their order.
 */
#include "features/download_list/domain/download_list_builders.h"

#include "features/download_list/domain/download_list_grouping.h"
#include "features/download_list/domain/download_record_cache.h"

namespace korvel::DownloadListBuilders {

QList<DownloadListItem> buildDownloadListItems(const DownloadRecords& downloads,
                                               const std::optional<PlaylistSession>& activeSession,
                                               bool groupSourcePlaylists,
                                               const QList<UserPlaylistMembership>& memberships) {
    DownloadRecordCache records;
    // The cache must be filled before the grouping is updated, because the grouping reads the
    // change left by the cache's last update. The empty second argument of that update means no
    // download is left out.
    records.update(downloads, std::nullopt);
    DownloadListGrouping grouping;
    grouping.update(records, {});
    return grouping.build(records, activeSession, groupSourcePlaylists, memberships).items;
}

namespace {

// A group made here holds the representative alone, or no download at all, so its size has to be
// read from the summary and not from its downloads.
DownloadListItem toListItem(const DownloadHistoryEntry& entry) {
    const auto groupOf = [&entry](GroupedItemKind kind) {
        GroupedItem group;
        if (entry.representative)
            group.downloads = {*entry.representative};
        group.title = entry.title;
        group.groupId = entry.groupId.value_or(QString());
        group.kind = kind;
        group.historySummary = entry.summary;
        group.historyEntry = entry;
        return group;
    };
    switch (entry.kind) {
    case DownloadHistoryEntryKind::download:
        return SingleItem{entry.representative.value_or(DownloadEntity{})};
    case DownloadHistoryEntryKind::sourceGroup:
        return groupOf(DownloadListItems::sourceGroupKind(entry.groupId.value_or(QString())));
    case DownloadHistoryEntryKind::tiktokPost:
    case DownloadHistoryEntryKind::imageGroup:
        // A post or image group with one output shows as a plain download. Without a
        // representative it stays a group, even at a count of 1.
        if (entry.summary.outputCount == 1 && entry.representative)
            return SingleItem{*entry.representative};
        return groupOf(entry.kind == DownloadHistoryEntryKind::tiktokPost ? GroupedItemKind::tiktokPost
                                                                          : GroupedItemKind::imageCarousel);
    case DownloadHistoryEntryKind::execution: {
        PlaylistExecutionListItem item;
        item.session = entry.executionSession.value_or(PlaylistExecutionSession{});
        if (entry.representative)
            item.downloads = {*entry.representative};
        item.summary = entry.executionSummary;
        return item;
    }
    }
    return SingleItem{entry.representative.value_or(DownloadEntity{})};
}

} // namespace

QList<DownloadListItem> buildPagedDownloadListItems(const QList<DownloadHistoryEntry>& entries) {
    QList<DownloadListItem> items;
    items.reserve(entries.size());
    for (const DownloadHistoryEntry& entry : entries)
        items.append(toListItem(entry));
    return items;
}

QList<PlaylistExecutionListItem> buildPendingExecutionItems(const QList<PlaylistExecutionSession>& executions,
                                                            const DownloadRecords& pageDownloads,
                                                            Instant now) {
    QList<PlaylistExecutionSession> kept;
    // Leaves out executions that show as a history group or have ended. An active one also goes
    // once it is older than 600 seconds: at 600 exactly it stays, at 601 it is dropped. Other
    // unfinished states have no age limit.
    for (const PlaylistExecutionSession& e : executions) {
        if (e.projectsAsHistoryGroup() || isTerminal(e.state))
            continue;
        if (e.state == PlaylistExecutionState::active && now - e.createdAt > std::chrono::seconds(600))
            continue;
        kept.append(e);
    }
    if (kept.isEmpty())
        return {};
    const DownloadHistoryExecutionProjection projection =
        DownloadHistoryExecutionProjectionPolicy::project(pageDownloads, kept);
    QList<PlaylistExecutionListItem> items;
    // The rows follow the projection's choice among the kept executions, and start without
    // downloads or summary.
    for (const PlaylistExecutionSession& e : projection.itemSessions)
        items.append(PlaylistExecutionListItem{e, {}, std::nullopt});
    return items;
}

// Takes the entries that stand for one download, by the same test on kind and output count that
// toListItem uses for a single row. The two must change together, or selection and rows would
// disagree.
QList<DownloadEntity> selectableDownloadsFromHistoryEntries(const QList<DownloadHistoryEntry>& entries) {
    QList<DownloadEntity> out;
    for (const DownloadHistoryEntry& e : entries) {
        if (!e.representative)
            continue;
        const bool single = e.kind == DownloadHistoryEntryKind::download ||
                            ((e.kind == DownloadHistoryEntryKind::tiktokPost ||
                              e.kind == DownloadHistoryEntryKind::imageGroup) &&
                             e.summary.outputCount == 1);
        if (single)
            out.append(*e.representative);
    }
    return out;
}

QList<DownloadEntity> downloadsFromHistoryEntries(const QList<DownloadHistoryEntry>& entries) {
    QList<DownloadEntity> out;
    for (const DownloadHistoryEntry& e : entries) {
        if (e.representative)
            out.append(*e.representative);
    }
    return out;
}

} // namespace korvel::DownloadListBuilders
