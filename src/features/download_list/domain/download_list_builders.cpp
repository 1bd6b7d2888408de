#include "features/download_list/domain/download_list_builders.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <utility>
#include <vector>

namespace korvel::DownloadListBuilders {

namespace {

using DownloadListItems::sourceGroupId;

// Group members by key, pointing into the input list: a group's downloads
// are copied once, when its item is made.
using MemberRefs = QList<const DownloadEntity*>;
struct OrderedGroups {
    QHash<QString, MemberRefs> members;
    void add(const QString& key, const DownloadEntity& download) { members[key].append(&download); }
};

GroupedItemKind sourceKindFor(const QString& playlistId) {
    return playlistId.trimmed().startsWith(QStringLiteral("batch_")) ? GroupedItemKind::batch
                                                                     : GroupedItemKind::ytSourcePlaylist;
}

// Each input download's record and keys, found by its place in the input.
class RecordEntries {
public:
    RecordEntries(const QList<DownloadEntity>& downloads, DownloadRecordCache& records)
        : m_records(records), m_base(downloads.constData()) {
        m_entries.reserve(size_t(downloads.size()));
        for (const DownloadEntity& d : downloads)
            m_entries.push_back(&records.share(d));
    }
    const DownloadRecordCache::Entry& of(const DownloadEntity& inputDownload) const {
        return *m_entries[size_t(&inputDownload - m_base)];
    }
    // The downloads of a group, made once per group and kept while its
    // members keep their records.
    QList<DownloadEntity> membersOf(const QString& group, const MemberRefs& refs) const {
        QList<SharedRecord<DownloadEntity>> records;
        records.reserve(refs.size());
        for (const DownloadEntity* d : refs)
            records.append(of(*d).record);
        return m_records.groupMembers(group, records);
    }

private:
    DownloadRecordCache& m_records;
    const DownloadEntity* m_base;
    std::vector<const DownloadRecordCache::Entry*> m_entries;
};

class ListBuilder {
public:
    ListBuilder(QList<DownloadListItem>& out, const RecordEntries& entries) : m_out(out), m_entries(entries) {}

    void addSingle(const DownloadEntity& download) {
        if (m_emitted.contains(download.id))
            return;
        m_emitted.insert(download.id);
        m_out.append(SingleItem{m_entries.of(download).record});
    }

    void addGroup(GroupedItem group) {
        // Read only: the members may be the list kept for the group.
        for (const DownloadEntity& d : std::as_const(group.downloads))
            m_emitted.insert(d.id);
        m_out.append(std::move(group));
    }

    void markEmitted(const QList<DownloadEntity>& downloads) {
        for (const DownloadEntity& d : downloads)
            m_emitted.insert(d.id);
    }

    void addTikTokPostGroup(const QString& postId, const MemberRefs& post) {
        if (m_seenPosts.contains(postId))
            return;
        m_seenPosts.insert(postId);
        if (post.size() == 1) {
            addSingle(*post.first());
            return;
        }
        GroupedItem group;
        group.downloads = m_entries.membersOf(QStringLiteral("post:") + postId, post);
        group.title = post.first()->title;
        group.groupId = postId;
        group.kind = GroupedItemKind::tiktokPost;
        addGroup(std::move(group));
    }

private:
    QList<DownloadListItem>& m_out;
    const RecordEntries& m_entries;
    QSet<qint64> m_emitted;
    QSet<QString> m_seenPosts;
};

} // namespace

QList<DownloadListItem> buildDownloadListItems(const QList<DownloadEntity>& downloads,
                                               const std::optional<PlaylistSession>& activeSession,
                                               bool groupSourcePlaylists,
                                               const QList<UserPlaylistMembership>& memberships,
                                               DownloadRecordCache* records) {
    DownloadRecordCache assemblyRecords;
    const RecordEntries entries(downloads, records ? *records : assemblyRecords);
    QHash<qint64, const DownloadEntity*> byId;
    byId.reserve(downloads.size());
    for (const DownloadEntity& d : downloads)
        byId.insert(d.id, &d);

    // User playlists: members present in the input, by position.
    QHash<QString, QList<std::pair<const DownloadEntity*, int>>> playlistMembers;
    QHash<qint64, QStringList> playlistsOfDownload;
    for (const UserPlaylistMembership& m : memberships) {
        if (const DownloadEntity* d = byId.value(m.downloadId, nullptr))
            playlistMembers[m.playlistId].append({d, m.position});
        QStringList& ids = playlistsOfDownload[m.downloadId];
        if (!ids.contains(m.playlistId))
            ids.append(m.playlistId);
    }
    for (auto& members : playlistMembers) {
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    }

    OrderedGroups posts;
    OrderedGroups sources;
    OrderedGroups carousels;
    for (const DownloadEntity& d : downloads) {
        const DownloadRecordCache::Entry& entry = entries.of(d);
        if (entry.tiktokPost)
            posts.add(*entry.tiktokPost, d);
        if (entry.sourceGroup)
            sources.add(*entry.sourceGroup, d);
        if (!entry.tiktokPost && !entry.sourceGroup && entry.galleryImage)
            carousels.add(d.url, d);
    }
    for (auto& group : sources.members) {
        std::stable_sort(group.begin(), group.end(), [](const DownloadEntity* a, const DownloadEntity* b) {
            const qint64 ia = a->playlistIndex.value_or(999999);
            const qint64 ib = b->playlistIndex.value_or(999999);
            if (ia != ib)
                return ia < ib;
            return a->filename < b->filename;
        });
    }
    for (auto& group : posts.members) {
        std::stable_sort(group.begin(), group.end(),
                         [](const DownloadEntity* a, const DownloadEntity* b) { return a->id < b->id; });
    }
    for (auto& group : carousels.members) {
        std::stable_sort(group.begin(), group.end(),
                         [](const DownloadEntity* a, const DownloadEntity* b) { return a->filename < b->filename; });
    }

    QList<DownloadListItem> out;
    out.reserve(downloads.size());
    ListBuilder builder(out, entries);
    QSet<QString> seenSources;
    QSet<QString> seenPlaylists;
    QSet<QString> seenImageUrls;

    if (groupSourcePlaylists && activeSession && activeSession->isActive) {
        const QString group = sourceGroupId(activeSession->playlistId.value_or(QString()));
        const QList<DownloadEntity> members = entries.membersOf(QStringLiteral("source:") + group, sources.members.value(group));
        out.append(PlaylistSessionItem{*activeSession, members});
        builder.markEmitted(members);
        seenSources.insert(group);
    }

    for (const DownloadEntity& d : downloads) {
        const DownloadRecordCache::Entry& entry = entries.of(d);
        const std::optional<QString>& source = entry.sourceGroup;
        const std::optional<QString>& post = entry.tiktokPost;
        if (source && groupSourcePlaylists) {
            if (seenSources.contains(*source))
                continue;
            seenSources.insert(*source);
            const MemberRefs& members = sources.members[*source];
            const bool sessionMatches = activeSession && sourceGroupId(activeSession->playlistId.value_or(QString())) == *source;
            GroupedItem group;
            group.downloads = entries.membersOf(QStringLiteral("source:") + *source, members);
            group.title = sessionMatches ? std::optional<QString>(activeSession->title) : members.first()->playlistTitle;
            group.groupId = *source;
            group.kind = sourceKindFor(*d.playlistId);
            if (sessionMatches)
                group.session = activeSession;
            builder.addGroup(std::move(group));
            continue;
        }
        if (source) {
            if (seenSources.contains(*source))
                continue;
            seenSources.insert(*source);
            for (const DownloadEntity* member : sources.members[*source]) {
                if (const std::optional<QString>& memberPost = entries.of(*member).tiktokPost)
                    builder.addTikTokPostGroup(*memberPost, posts.members[*memberPost]);
                else
                    builder.addSingle(*member);
            }
            continue;
        }
        if (post) {
            builder.addTikTokPostGroup(*post, posts.members[*post]);
            continue;
        }
        if (const auto playlists = playlistsOfDownload.constFind(d.id); playlists != playlistsOfDownload.cend()) {
            for (const QString& playlistId : *playlists) {
                if (seenPlaylists.contains(playlistId))
                    continue;
                seenPlaylists.insert(playlistId);
                for (const auto& member : playlistMembers.value(playlistId))
                    builder.addSingle(*member.first);
            }
            if (!playlists->isEmpty() && d.playlistId.value_or(QString()).isEmpty())
                continue;
        }
        if (entry.galleryImage) {
            if (seenImageUrls.contains(d.url))
                continue;
            seenImageUrls.insert(d.url);
            const MemberRefs& carousel = carousels.members[d.url];
            if (carousel.size() < 2) {
                builder.addSingle(carousel.isEmpty() ? d : *carousel.first());
                continue;
            }
            GroupedItem group;
            group.downloads = entries.membersOf(QStringLiteral("carousel:") + d.url, carousel);
            group.groupId = d.url;
            group.kind = GroupedItemKind::imageCarousel;
            builder.addGroup(std::move(group));
            continue;
        }
        builder.addSingle(d);
    }
    return out;
}

namespace {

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
        return groupOf(sourceKindFor(entry.groupId.value_or(QString())));
    case DownloadHistoryEntryKind::tiktokPost:
    case DownloadHistoryEntryKind::imageGroup:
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
                                                            const QList<DownloadEntity>& pageDownloads,
                                                            Instant now) {
    QList<PlaylistExecutionSession> kept;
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
    for (const PlaylistExecutionSession& e : projection.itemSessions)
        items.append(PlaylistExecutionListItem{e, {}, std::nullopt});
    return items;
}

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
