#pragma once

#include "features/download_list/domain/download_list_item.h"
#include "core/database/query_records.h"

#include <QHash>
#include <QList>
#include <optional>
#include <vector>

namespace korvel {

class DownloadRecordCache;

// The TikTok posts, source groups and image carousels of a list's downloads,
// kept from one assembly to the next. An update regroups only the groups
// that the cache's changed, new and departed downloads touch; a group keeps
// its sorted download list while its members keep their records. Building
// the items then walks the downloads once, without looking a key up.
class DownloadListGrouping final {
public:
    // What an item stands for: one download's row, a group of one of the
    // tables, the running batch (by its source group, -1 for none) or an
    // execution (by its place among the shown executions); and the slot of
    // its download first in the list, -1 for none.
    struct Unit {
        enum class Kind : quint8 { single, post, source, carousel, session, execution };
        Kind kind = Kind::single;
        int index = -1;
        int keySlot = -1;
        bool operator==(const Unit&) const = default;
    };
    // The items of one build in list order, with each item's identity and
    // the first place in the list that one of its downloads holds.
    struct Built {
        QList<DownloadListItem> items;
        QList<DownloadItemKey> identities;
        std::vector<int> firstPositions; // -1 for an item without downloads
        std::vector<Unit> units;
    };
    // What the last update regrouped: downloads that came, went, changed or
    // were taken into an execution's row or given back, and groups that
    // gained or lost members.
    struct Touched {
        bool all = false; // every group was made again
        std::vector<int> slots;
        std::vector<int> posts;
        std::vector<int> sources;
        std::vector<int> carousels;
    };

    // Brings the groups to the cache's last update. `leftOut`, by place in
    // the list (empty for none), marks downloads that have no row here;
    // `keptMayMoveOut` says whether it may differ from the last update's for
    // downloads whose records were kept.
    void update(const DownloadRecordCache& records, const std::vector<char>& leftOut, bool keptMayMoveOut = true);
    // The items of the grouped downloads (`buildDownloadListItems`).
    Built build(const DownloadRecordCache& records, const std::optional<PlaylistSession>& activeSession,
                bool groupSourcePlaylists, const QList<UserPlaylistMembership>& memberships);

    const Touched& touched() const { return m_touched; }
    // The unit that shows a listed download when no user playlist takes it,
    // none when an execution's row has it.
    std::optional<Unit> unitOfSlot(int slot, bool groupSourcePlaylists) const;
    // How a group shows when no user playlist takes a member: as itself, as
    // the row of its one download, or not at all (its members show in their
    // source groups, or it has none).
    std::optional<Unit> unitOfGroup(Unit::Kind table, int group, bool groupSourcePlaylists) const;
    // The downloads a unit of the tables stands for, by slot.
    const std::vector<int>& membersOf(const Unit& unit) const;
    QString groupKey(Unit::Kind table, int group) const;
    // The item of a single or group unit, as `build` makes it.
    DownloadListItem itemOf(const Unit& unit, const DownloadRecordCache& records,
                            const std::optional<PlaylistSession>& activeSession,
                            DownloadItemKey& identity) const;

private:
    struct Group {
        QString key;
        std::vector<int> members; // slots, in the group's order once clean
        QList<DownloadEntity> downloads;
        int first = -1; // the member first in the list
        bool dirty = false;
        quint32 seen = 0; // the build that met it
        DownloadItemKey identity;
    };
    struct Table {
        GroupedItemKind kind; // of its groups; sources tell batches by key
        QHash<QString, int> byKey;
        std::vector<Group> groups;
        std::vector<int> dirty;
        int of(const QString& key);
        void add(int group, int slot);
        void remove(int group, int slot);
    };
    // Where a slot's download stands; one a download, so builds are
    // numbered in 32 bits and the count starts again when it runs out.
    struct Placement {
        int post = -1;
        int source = -1;
        int carousel = -1;
        int playlists = -1;  // its user playlists in the build below
        quint32 emitted = 0; // the build that gave it a row
        quint32 member = 0;  // the build whose memberships name it
        bool leftOut = false;
    };
    // The next build's number; every mark of an earlier build is cleared
    // when the count starts again.
    void nextBuild();

    void place(const DownloadRecordCache& records, int slot, bool leftOut);
    void unplace(int slot);
    void regroupAll(const DownloadRecordCache& records, const std::vector<char>& leftOut);
    void settle(const DownloadRecordCache& records);
    const Table& table(Unit::Kind kind) const;
    GroupedItem groupItem(Unit::Kind table, const Group& g, const std::optional<PlaylistSession>& activeSession) const;

    Table m_posts{GroupedItemKind::tiktokPost};
    Table m_sources{GroupedItemKind::ytSourcePlaylist};
    Table m_carousels{GroupedItemKind::imageCarousel};
    std::vector<Placement> m_placements;
    Touched m_touched;
    quint32 m_build = 0;
    bool m_primed = false;
};

} // namespace korvel
