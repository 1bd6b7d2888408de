#pragma once

#include "features/download_list/domain/download_list_assembly.h"
#include "features/download_list/domain/download_list_grouping.h"
#include "features/download_list/domain/download_record_cache.h"

#include <QHash>
#include <vector>

namespace korvel {

// The assembly of one list, kept from one change to the next: its downloads'
// records and keys, its groups, its execution rows' downloads and the items
// it gave stay while the inputs they come from do, so a change costs what it
// touches and a walk over the list. Its result equals a fresh assembly of
// the same input.
class DownloadListAssembler final {
public:
    struct Assembled {
        QList<DownloadListItem> items;
        QList<DownloadItemKey> identities; // of each item
    };
    // How the items of the last assembly became the new ones, in place, in
    // ascending order each: rows at `removed` (old places) went, then rows at
    // `inserted` (new places) came, and rows at `replaced` (new places) kept
    // their identity and place but got a new item. Every other item is the
    // one it was.
    struct Patch {
        std::vector<int> removed;
        std::vector<int> inserted;
        std::vector<int> replaced;
    };
    struct Update {
        bool patched = false;
        Patch patch;       // when patched
        Assembled fresh;   // otherwise
    };

    // A fresh assembly of `input`.
    Assembled assemble(const DownloadListAssemblyInput& input);
    // The assembly of `input`, given the items and identities of the last
    // one. Where the change touches a few items and moves none, they are
    // edited in place and the patch says how; otherwise the update holds a
    // fresh list and they stay as they were. `mayPatch` false asks for a
    // fresh list.
    Update update(const DownloadListAssemblyInput& input, QList<DownloadListItem>& items,
                  QList<DownloadItemKey>& identities, bool mayPatch);

private:
    using Unit = DownloadListGrouping::Unit;
    // The downloads an execution row showed, by the ids they had.
    struct ExecutionDownloads {
        std::vector<qint64> ids;
        QList<DownloadEntity> downloads;
    };
    // One shown execution: its downloads and the place its row goes by.
    struct ExecutionRow {
        QList<DownloadEntity> downloads;
        bool kept = false; // the downloads it showed last time
        int keySlot = -1;
        bool first = false; // unfinished and without downloads: goes on top
    };
    // An item below the rows on top, by what it stands for and its place.
    struct Shown {
        Unit unit;
        int rank = 0; // among the shown executions
        bool first = false;
    };

    QList<DownloadEntity> executionDownloads(const QString& groupId, const std::vector<const DownloadEntity*>& members,
                                             QHash<QString, ExecutionDownloads>& next, bool fromVisible,
                                             bool& kept) const;
    // Where an item goes: the place of its first download, or either end.
    int placeOf(const Shown& shown) const;
    bool before(const Shown& a, const Shown& b) const;
    bool patch(const DownloadListAssemblyInput& input, const QList<PlaylistExecutionSession>& selected,
               const std::vector<ExecutionRow>& rows, const QSet<qint64>& playlistMembers,
               QList<DownloadListItem>& items, QList<DownloadItemKey>& identities, Patch& out);
    PlaylistExecutionListItem executionItem(const DownloadListAssemblyInput& input,
                                            const PlaylistExecutionSession& session, const ExecutionRow& row) const;

    DownloadRecordCache m_records;
    DownloadListGrouping m_grouping;
    QHash<QString, ExecutionDownloads> m_executionDownloads;
    bool m_executionsFromVisible = false; // whether those came from the visible downloads
    // The execution each slot's download belongs to, for these executions.
    std::vector<qsizetype> m_executionOfSlot;
    QList<PlaylistExecutionSession> m_projectedExecutions;
    QSet<QString> m_projectedOwned;
    // What the last assembly was made of besides the downloads and their
    // records (those parts are left empty), and what it gave below its rows
    // on top; none when it gave precomputed items.
    std::optional<DownloadListAssemblyInput> m_context;
    std::vector<Shown> m_shown;
    QList<DownloadItemKey> m_topIdentities;
    QList<QString> m_selectedIds;
};

} // namespace korvel
