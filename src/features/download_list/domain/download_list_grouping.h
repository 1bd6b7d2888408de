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
    // The items of one build in list order, with each item's identity and
    // the first place in the list that one of its downloads holds.
    struct Built {
        QList<DownloadListItem> items;
        QList<QString> identities;
        std::vector<int> firstPositions; // -1 for an item without downloads
    };

    // Brings the groups to the cache's last update. `leftOut`, by place in
    // the list (empty for none), marks downloads that have no row here.
    void update(const DownloadRecordCache& records, const std::vector<char>& leftOut);
    // The items of the grouped downloads (`buildDownloadListItems`).
    Built build(const DownloadRecordCache& records, const std::optional<PlaylistSession>& activeSession,
                bool groupSourcePlaylists, const QList<UserPlaylistMembership>& memberships);

private:
    struct Group {
        QString key;
        std::vector<int> members; // slots, in the group's order once clean
        QList<DownloadEntity> downloads;
        int first = -1; // the member first in the list
        bool dirty = false;
        quint64 seen = 0; // the build that met it
        QString identity;
    };
    struct Table {
        QHash<QString, int> byKey;
        std::vector<Group> groups;
        std::vector<int> dirty;
        int of(const QString& key);
        void add(int group, int slot);
        void remove(int group, int slot);
    };
    // Where a slot's download stands.
    struct Placement {
        int post = -1;
        int source = -1;
        int carousel = -1;
        bool leftOut = false;
        quint64 emitted = 0; // the build that gave it a row
        quint64 member = 0;  // the build whose memberships name it
        int playlists = -1;  // its user playlists in that build
    };

    void place(const DownloadRecordCache& records, int slot, bool leftOut);
    void unplace(int slot);
    void regroupAll(const DownloadRecordCache& records, const std::vector<char>& leftOut);
    void settle(const DownloadRecordCache& records);

    Table m_posts;
    Table m_sources;
    Table m_carousels;
    std::vector<Placement> m_placements;
    quint64 m_build = 0;
    bool m_primed = false;
};

} // namespace korvel
