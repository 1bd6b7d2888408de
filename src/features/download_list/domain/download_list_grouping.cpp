/*
 * Sorts the downloads of a record cache into posts, source groups and carousels, and turns those
 * into list items. Downloads are known by their slot in the cache, and each slot's placement holds
 * the index of its group in each of the three tables. An update moves the changed slots and marks
 * their groups dirty, then settles just those groups by sorting members and collecting their
 * downloads. Building and the unit queries read settled groups, so the grouping has to be updated
 * after each change of the cache and before either is used.
 */
#include "features/download_list/domain/download_list_grouping.h"

#include "features/download_list/domain/download_record_cache.h"

#include <QSet>
#include <algorithm>
#include <utility>

namespace korvel {

// Finds the group of a key or appends a new one. Groups are never taken out of the table, so an
// index held in a placement stays good, and a key that comes back gets its old group. In the
// source table the kind depends on the key, so it is worked out for each group.
int DownloadListGrouping::Table::of(const QString& key) {
    if (const auto found = byKey.constFind(key); found != byKey.cend())
        return *found;
    const int index = int(groups.size());
    const GroupedItemKind itemKind = kind == GroupedItemKind::ytSourcePlaylist ? DownloadListItems::sourceGroupKind(key) : kind;
    groups.push_back(Group{
        key, {}, {}, -1, false, 0, DownloadItemKey::ofText(DownloadListItems::groupIdentity(itemKind, key))});
    byKey.insert(key, index);
    return index;
}

void DownloadListGrouping::Table::add(int group, int slot) {
    Group& g = groups[size_t(group)];
    g.members.push_back(slot);
    // The flag lets a group into the dirty list once, however many of its members change before it
    // is settled.
    if (!std::exchange(g.dirty, true))
        dirty.push_back(group);
}

// The slot must be a member of the group, since erasing at the end iterator is undefined. unplace
// keeps to this by going by the stored placement.
void DownloadListGrouping::Table::remove(int group, int slot) {
    Group& g = groups[size_t(group)];
    g.members.erase(std::find(g.members.begin(), g.members.end(), slot));
    if (!std::exchange(g.dirty, true))
        dirty.push_back(group);
}

// Overwrites the placement without leaving the old groups, so the slot must have been unplaced or
// the tables emptied first. A download can be in a post and a source group at once; a gallery
// image goes into a carousel, keyed by its URL, only when it is in neither.
void DownloadListGrouping::place(const DownloadRecordCache& records, int slot, bool leftOut) {
    Placement& p = m_placements[size_t(slot)];
    p = Placement{};
    p.leftOut = leftOut;
    // A left-out download joins no table, so it counts towards no group's size or title.
    if (leftOut)
        return;
    const DownloadRecordCache::Entry& entry = records.entry(slot);
    if (entry.tiktokPost) {
        p.post = m_posts.of(*entry.tiktokPost);
        m_posts.add(p.post, slot);
    }
    if (entry.sourceGroup) {
        p.source = m_sources.of(*entry.sourceGroup);
        m_sources.add(p.source, slot);
    }
    if (!entry.tiktokPost && !entry.sourceGroup && entry.galleryImage) {
        p.carousel = m_carousels.of(entry.record->url);
        m_carousels.add(p.carousel, slot);
    }
}

// Goes by the stored indexes and not by the record, which may already have changed and point to
// other groups.
void DownloadListGrouping::unplace(int slot) {
    Placement& p = m_placements[size_t(slot)];
    if (p.post >= 0)
        m_posts.remove(p.post, slot);
    if (p.source >= 0)
        m_sources.remove(p.source, slot);
    if (p.carousel >= 0)
        m_carousels.remove(p.carousel, slot);
    // The reset makes a second call for the same slot do nothing.
    p = Placement{};
}

// Empties the groups but keeps their keys and indexes, then places every download again. Groups
// that stay empty are marked dirty too, so that settling clears the downloads they held before.
void DownloadListGrouping::regroupAll(const DownloadRecordCache& records, const std::vector<char>& leftOut) {
    for (Table* table : {&m_posts, &m_sources, &m_carousels}) {
        for (size_t g = 0; g < table->groups.size(); ++g) {
            table->groups[g].members.clear();
            if (!std::exchange(table->groups[g].dirty, true))
                table->dirty.push_back(int(g));
        }
    }
    std::fill(m_placements.begin(), m_placements.end(), Placement{});
    const std::vector<int>& order = records.order();
    // `leftOut` is indexed by place in the list, not by slot; when empty, it leaves nothing out.
    for (size_t position = 0; position < order.size(); ++position)
        place(records, order[position], !leftOut.empty() && leftOut[position]);
}

void DownloadListGrouping::settle(const DownloadRecordCache& records) {
    const auto settleTable = [&records](Table& table, std::vector<int>& touched, auto before) {
        for (const int index : table.dirty) {
            Group& g = table.groups[size_t(index)];
            // Ties keep the order of the list.
            std::sort(g.members.begin(), g.members.end(), [&](int a, int b) {
                const DownloadRecordCache::Entry& x = records.entry(a);
                const DownloadRecordCache::Entry& y = records.entry(b);
                if (before(*x.record, *y.record))
                    return true;
                if (before(*y.record, *x.record))
                    return false;
                return x.position < y.position;
            });
            g.downloads.clear();
            g.downloads.reserve(qsizetype(g.members.size()));
            // `first` is the member highest up in the list, not the first in sorted order. With
            // sorted members at positions 7 and 3, it starts as the one at 7 and moves to the one
            // at 3. It stays -1 for an empty group.
            g.first = -1;
            for (const int slot : g.members) {
                g.downloads.append(*records.entry(slot).record);
                if (g.first < 0 || records.entry(slot).position < records.entry(g.first).position)
                    g.first = slot;
            }
            g.dirty = false;
        }
        // The settled groups are handed on as the touched ones, and the dirty list starts empty
        // for the next update.
        touched = std::move(table.dirty);
        table.dirty.clear();
    };
    settleTable(m_sources, m_touched.sources, [](const DownloadEntity& a, const DownloadEntity& b) {
        // A download without a playlist index counts as 999999 and so follows those with lower
        // ones; equal indexes fall back to the file name.
        const qint64 ia = a.playlistIndex.value_or(999999);
        const qint64 ib = b.playlistIndex.value_or(999999);
        return ia != ib ? ia < ib : a.filename < b.filename;
    });
    settleTable(m_posts, m_touched.posts, [](const DownloadEntity& a, const DownloadEntity& b) { return a.id < b.id; });
    settleTable(m_carousels, m_touched.carousels,
                [](const DownloadEntity& a, const DownloadEntity& b) { return a.filename < b.filename; });
}

// Applies the cache's last update, so it should run once for each of them; a skipped one would
// leave placements behind the records. `keptMayMoveOut` must be true when `leftOut` may have
// changed for downloads that didn't change themselves, as only then are those looked at.
void DownloadListGrouping::update(const DownloadRecordCache& records, const std::vector<char>& leftOut,
                                  bool keptMayMoveOut) {
    const DownloadRecordCache::Update& changes = records.lastUpdate();
    if (m_placements.size() < size_t(records.slotCount()))
        m_placements.resize(size_t(records.slotCount()));
    const auto isLeftOut = [&leftOut, &records](int slot) {
        return !leftOut.empty() && leftOut[size_t(records.entry(slot).position)];
    };
    m_touched = Touched{};
    // Group members are sorted with ties in list order: a reorder sorts them all again.
    if (!m_primed || changes.reordered) {
        regroupAll(records, leftOut);
        m_primed = true;
        m_touched.all = true;
    } else {
        m_touched.slots = changes.removed;
        m_touched.slots.insert(m_touched.slots.end(), changes.derived.cbegin(), changes.derived.cend());
        // Removed slots go before the derived ones are placed, so a slot in both lists ends up
        // placed.
        for (const int slot : changes.removed)
            unplace(slot);
        for (const int slot : changes.derived) {
            unplace(slot);
            place(records, slot, isLeftOut(slot));
        }
        // Downloads an execution took into its own row, or gave back.
        const std::vector<int>& order = records.order();
        for (size_t position = 0; keptMayMoveOut && position < order.size(); ++position) {
            const bool out = !leftOut.empty() && leftOut[position];
            // Slots placed just above already carry the right flag, so they are not moved or
            // listed twice.
            if (m_placements[size_t(order[position])].leftOut != out) {
                unplace(order[position]);
                place(records, order[position], out);
                m_touched.slots.push_back(order[position]);
            }
        }
    }
    settle(records);
}

// Every kind besides post and carousel reads the source table. That suits a session unit, whose
// index is that of a source group.
const DownloadListGrouping::Table& DownloadListGrouping::table(Unit::Kind kind) const {
    return kind == Unit::Kind::post ? m_posts : kind == Unit::Kind::carousel ? m_carousels : m_sources;
}

// The group must have a member, because posts and source groups can take their title from the
// first download. A carousel gets no title.
GroupedItem DownloadListGrouping::groupItem(Unit::Kind table, const Group& g,
                                            const std::optional<PlaylistSession>& activeSession) const {
    GroupedItem group;
    group.downloads = g.downloads;
    group.groupId = g.key;
    if (table == Unit::Kind::post) {
        group.title = g.downloads.constFirst().title;
        group.kind = GroupedItemKind::tiktokPost;
    } else if (table == Unit::Kind::carousel) {
        group.kind = GroupedItemKind::imageCarousel;
    } else {
        // A session with the same group id gives its own title and is attached to the item,
        // whether or not it is still active. Otherwise the title comes from the first download's
        // playlist.
        const bool sessionMatches =
            activeSession && DownloadListItems::sourceGroupId(activeSession->playlistId.value_or(QString())) == g.key;
        group.title = sessionMatches ? std::optional<QString>(activeSession->title) : g.downloads.constFirst().playlistTitle;
        group.kind = DownloadListItems::sourceGroupKind(g.key);
        if (sessionMatches)
            group.session = activeSession;
    }
    return group;
}

// Tells which item a group shows as at present, or none when it has no row of its own.
std::optional<DownloadListGrouping::Unit> DownloadListGrouping::unitOfGroup(Unit::Kind kind, int group,
                                                                           bool groupSourcePlaylists) const {
    const Group& g = table(kind).groups[size_t(group)];
    // A group that lost its last member is still in the table.
    if (g.members.empty())
        return std::nullopt;
    if (kind == Unit::Kind::source)
        return groupSourcePlaylists ? std::optional<Unit>(Unit{kind, group, g.first}) : std::nullopt;
    // With source groups shown whole, a post's members in one show there.
    if (kind == Unit::Kind::post && groupSourcePlaylists &&
        std::all_of(g.members.cbegin(), g.members.cend(),
                    [this](int slot) { return m_placements[size_t(slot)].source >= 0; }))
        return std::nullopt;
    // For a single, the index is a slot and not a group index. A post that shrinks from two
    // members to one therefore changes from a group unit to a single one.
    if (g.members.size() == 1)
        return Unit{Unit::Kind::single, g.members.front(), g.members.front()};
    return Unit{kind, group, g.first};
}

// Tests source, post and carousel in the same order as the walk in build, and the two must agree.
// It looks at the placement alone and takes no account of user playlists or a running session's
// row.
std::optional<DownloadListGrouping::Unit> DownloadListGrouping::unitOfSlot(int slot, bool groupSourcePlaylists) const {
    const Placement& p = m_placements[size_t(slot)];
    if (p.leftOut)
        return std::nullopt;
    if (p.source >= 0 && groupSourcePlaylists)
        return unitOfGroup(Unit::Kind::source, p.source, true);
    if (p.post >= 0)
        return unitOfGroup(Unit::Kind::post, p.post, groupSourcePlaylists);
    if (p.source < 0 && p.carousel >= 0)
        return unitOfGroup(Unit::Kind::carousel, p.carousel, groupSourcePlaylists);
    return Unit{Unit::Kind::single, slot, slot};
}

// Needs a unit that stands for a group: the index of a single is a slot, and that of a session is
// -1 when no group has its key.
const std::vector<int>& DownloadListGrouping::membersOf(const Unit& unit) const {
    return table(unit.kind).groups[size_t(unit.index)].members;
}

QString DownloadListGrouping::groupKey(Unit::Kind kind, int group) const {
    return table(kind).groups[size_t(group)].key;
}

// Sets `identity` along with the item. A single goes by its download's id and a group by its key,
// so the identity changes when a post turns into a single.
DownloadListItem DownloadListGrouping::itemOf(const Unit& unit, const DownloadRecordCache& records,
                                              const std::optional<PlaylistSession>& activeSession,
                                              DownloadItemKey& identity) const {
    if (unit.kind == Unit::Kind::single) {
        const DownloadRecordCache::Entry& entry = records.entry(unit.index);
        identity = DownloadItemKey::ofDownload(entry.record->id);
        return SingleItem{entry.record};
    }
    const Group& g = table(unit.kind).groups[size_t(unit.index)];
    identity = g.identity;
    return groupItem(unit.kind, g, activeSession);
}

// Starts a new stamp, which makes all marks of earlier builds stale without clearing them. When
// the counter wraps to 0, the marks are cleared and counting restarts at 1, because 0 stands for
// never marked.
void DownloadListGrouping::nextBuild() {
    if (++m_build != 0)
        return;
    for (Placement& p : m_placements)
        p.emitted = p.member = 0;
    for (Table* t : {&m_posts, &m_sources, &m_carousels}) {
        for (Group& g : t->groups)
            g.seen = 0;
    }
    m_build = 1;
}

// Walks the downloads in list order and adds each group where its first member turns up. The four
// lists of the result run in parallel, so whatever adds an item must add to all of them.
DownloadListGrouping::Built DownloadListGrouping::build(const DownloadRecordCache& records,
                                                        const std::optional<PlaylistSession>& activeSession,
                                                        bool groupSourcePlaylists,
                                                        const QList<UserPlaylistMembership>& memberships) {
    nextBuild();
    Built out;
    const std::vector<int>& order = records.order();
    out.items.reserve(qsizetype(order.size()));
    out.identities.reserve(qsizetype(order.size()));
    out.firstPositions.reserve(order.size());
    out.units.reserve(order.size());
    const auto positionOf = [&records](int slot) { return records.entry(slot).position; };
    const auto addSingle = [&](int slot) {
        Placement& p = m_placements[size_t(slot)];
        // A download may be reached again through a user playlist or a group; the stamp keeps this
        // from adding it twice.
        if (p.emitted == m_build)
            return;
        p.emitted = m_build;
        const DownloadRecordCache::Entry& entry = records.entry(slot);
        out.items.emplaceBack(std::in_place_type<SingleItem>, entry.record);
        out.identities.append(DownloadItemKey::ofDownload(entry.record->id));
        out.firstPositions.push_back(entry.position);
        out.units.push_back(Unit{Unit::Kind::single, slot, slot});
    };
    const auto addGroup = [&](Unit::Kind kind, int index) {
        const Group& g = table(kind).groups[size_t(index)];
        // Marks the members as shown, so that a user playlist met later doesn't add them as
        // singles.
        for (const int slot : g.members)
            m_placements[size_t(slot)].emitted = m_build;
        out.items.append(groupItem(kind, g, activeSession));
        out.identities.append(g.identity);
        out.firstPositions.push_back(positionOf(g.first));
        out.units.push_back(Unit{kind, index, g.first});
    };
    const auto addPost = [&](int index) {
        Group& g = m_posts.groups[size_t(index)];
        // The exchange stamps the post and gives its previous stamp, so only the first member
        // reached adds the post.
        if (std::exchange(g.seen, m_build) == m_build)
            return;
        if (g.members.size() == 1)
            addSingle(g.members.front());
        else
            addGroup(Unit::Kind::post, index);
    };

    // User playlists: members present in the list, by position.
    QHash<QString, std::vector<std::pair<int, int>>> playlistMembers;
    std::vector<QStringList> playlistsOf;
    for (const UserPlaylistMembership& m : memberships) {
        const int slot = records.slotOf(m.downloadId);
        // Memberships of downloads that aren't in the list, or are left out of it, have no effect.
        if (slot < 0 || m_placements[size_t(slot)].leftOut)
            continue;
        playlistMembers[m.playlistId].emplace_back(slot, m.position);
        Placement& p = m_placements[size_t(slot)];
        // `playlists` is an index into this build's `playlistsOf` and means something only while
        // `member` holds the current stamp.
        if (p.member != m_build) {
            p.member = m_build;
            p.playlists = int(playlistsOf.size());
            playlistsOf.emplace_back();
        }
        if (!playlistsOf[size_t(p.playlists)].contains(m.playlistId))
            playlistsOf[size_t(p.playlists)].append(m.playlistId);
    }
    for (auto& members : playlistMembers) {
        // Members with equal positions keep the order of the memberships.
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    }
    QSet<QString> seenPlaylists;

    const QString sessionGroup =
        activeSession ? DownloadListItems::sourceGroupId(activeSession->playlistId.value_or(QString())) : QString();
    // A running session gets the first row even when none of its downloads are in the list yet.
    if (groupSourcePlaylists && activeSession && activeSession->isActive) {
        const int index = m_sources.byKey.value(sessionGroup, -1);
        Group* g = index < 0 ? nullptr : &m_sources.groups[size_t(index)];
        const PlaylistSessionItem item{*activeSession, g ? g->downloads : QList<DownloadEntity>()};
        const int first = g ? g->first : -1;
        out.identities.append(DownloadListItems::key(item));
        out.items.append(item);
        // -1 stands for no place in the list: either no group has the session's key, or the group
        // has lost all its members.
        out.firstPositions.push_back(first >= 0 ? positionOf(first) : -1);
        out.units.push_back(Unit{Unit::Kind::session, index, first});
        if (g) {
            // Both marks are needed: the group's keeps the walk from adding the source group
            // again, and the members' keep a user playlist from adding them as singles.
            for (const int slot : g->members)
                m_placements[size_t(slot)].emitted = m_build;
            g->seen = m_build;
        }
    }

    for (const int slot : order) {
        const Placement& p = m_placements[size_t(slot)];
        if (p.leftOut)
            continue;
        const DownloadEntity& d = *records.entry(slot).record;
        if (p.source >= 0) {
            Group& g = m_sources.groups[size_t(p.source)];
            if (std::exchange(g.seen, m_build) == m_build)
                continue;
            if (groupSourcePlaylists) {
                addGroup(Unit::Kind::source, p.source);
                continue;
            }
            // Without source grouping the members still come out together, in playlist order,
            // where the first of them stands. With index 2 at position 4 and index 1 at position
            // 9, the walk reaches position 4 and adds the one from position 9 first.
            for (const int member : g.members) {
                if (const int post = m_placements[size_t(member)].post; post >= 0)
                    addPost(post);
                else
                    addSingle(member);
            }
            continue;
        }
        if (p.post >= 0) {
            addPost(p.post);
            continue;
        }
        if (p.member == m_build) {
            // The first member reached brings in its whole playlist by position, including members
            // further down the list. `seenPlaylists` keeps later members from going through it
            // again.
            for (const QString& playlistId : playlistsOf[size_t(p.playlists)]) {
                if (seenPlaylists.contains(playlistId))
                    continue;
                seenPlaylists.insert(playlistId);
                for (const auto& member : playlistMembers.value(playlistId))
                    addSingle(member.first);
            }
            if (d.playlistId.value_or(QString()).isEmpty())
                continue;
        }
        if (p.carousel >= 0) {
            Group& g = m_carousels.groups[size_t(p.carousel)];
            if (std::exchange(g.seen, m_build) == m_build)
                continue;
            // A lone gallery image shows as a plain download; a carousel needs at least two.
            if (g.members.size() < 2)
                addSingle(g.members.front());
            else
                addGroup(Unit::Kind::carousel, p.carousel);
            continue;
        }
        addSingle(slot);
    }
    return out;
}

} // namespace korvel
