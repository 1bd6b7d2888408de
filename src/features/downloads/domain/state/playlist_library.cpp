/*
 * Builds the library's cards in three steps: download rows grouped by playlist id, a card for the
 * active session unless one with its key exists, and user playlists filled from their memberships.
 * The finished cards are sorted by kind and, within a kind, by latest activity with the newest
 * first. Group ids of rows and of the session are reduced to a common form before they are
 * compared, so changes to one reduction must be matched in the other.
 */
#include "features/downloads/domain/state/playlist_library.h"

#include "features/download_runtime/domain/runtime/download_group_ids.h"

#include <QHash>
#include <QRegularExpression>
#include <map>

namespace korvel {

namespace {

using namespace DownloadGroupIds;

// Places rows without a playlist index behind those with one, as long as real indexes stay below
// this value.
constexpr qint64 missingPlaylistIndex = 999'999;

// Order of the kinds in the final sort: batches, then sources, then user playlists.
int kindRank(PlaylistLibraryKind kind) {
    switch (kind) {
    case PlaylistLibraryKind::batch:
        return 0;
    case PlaylistLibraryKind::source:
        return 1;
    case PlaylistLibraryKind::user:
        break;
    }
    return 2;
}

// Names a group in which no row carries a title. A batch gets a translated heading. Any other id
// loses "yt_" and has its runs of "_" and "-" turned into spaces, so "yt_road-trip__mix" reads
// "road trip mix". An id made only of separators leaves nothing, and then the uploader of the
// first row or, failing that, a fixed text is used.
QString fallbackTitle(const QString& pid, const DownloadEntity& first,
                      const std::function<QString(const QString&)>& tr) {
    if (isBatchDownloadGroupId(pid))
        return tr(QStringLiteral("homeBatchDownload.title"));
    QString text = pid;
    if (text.startsWith(QLatin1String("yt_")))
        text = text.mid(3);
    static const QRegularExpression separators(QStringLiteral("[_-]+"));
    text = text.replace(separators, QStringLiteral(" ")).trimmed();
    if (!text.isEmpty())
        return text;
    const QString uploader = first.uploader.value_or(QString()).trimmed();
    return uploader.isEmpty() ? QStringLiteral("YouTube Playlist") : uploader;
}

struct Group {
    QString pid;
    QString title;
    QList<DownloadEntity> members;
};

} // namespace

QString toString(PlaylistLibraryKind kind) {
    switch (kind) {
    case PlaylistLibraryKind::batch:
        return QStringLiteral("batch");
    case PlaylistLibraryKind::source:
        return QStringLiteral("source");
    case PlaylistLibraryKind::user:
        break;
    }
    return QStringLiteral("user");
}

QString PlaylistLibraryItem::key() const {
    return toString(kind) + QLatin1Char(':') + id;
}

// Both times of each row count, so a row whose updatedAt lies before its createdAt still dates the
// card by its creation.
Instant PlaylistLibraryItem::updatedAt() const {
    if (downloads.isEmpty())
        return Instant{};
    Instant latest = downloads.first().createdAt;
    for (const DownloadEntity& row : downloads)
        latest = std::max({latest, row.updatedAt, row.createdAt});
    return latest;
}

QList<PlaylistLibraryItem> buildPlaylistLibraryItems(const std::optional<ActivePlaylistSession>& session,
                                                     const DownloadRecords& downloads,
                                                     const QList<UserPlaylistMembership>& memberships,
                                                     const QList<UserPlaylistSummary>& summaries,
                                                     const std::function<QString(const QString&)>& tr) {
    std::vector<Group> groups;
    // Holds positions rather than pointers, because the vector may move its groups when it grows.
    QHash<QString, size_t> groupIndex;
    for (const DownloadEntity& row : downloads) {
        if (!row.playlistId)
            continue;
        QString pid = row.playlistId->trimmed();
        if (pid.isEmpty() ||
            !(isYouTubeSourcePlaylistId(pid) || isBatchDownloadGroupId(pid) || isSourceExecutionGroupId(pid)))
            continue;
        // Selections from one YouTube playlist share a card: rows of "yt_abc" and of
        // "yt_abc__sel_0123456789abcdef" both land in "yt_abc". Execution ids without the "yt_"
        // prefix keep their suffix, so each of them stays a group of its own.
        if (!pid.startsWith(QLatin1String("batch_")) && isYouTubeSourcePlaylistId(pid)) {
            const qsizetype marker = pid.indexOf(QLatin1String("__sel_"), 1);
            if (marker > 0)
                pid.truncate(marker);
        }
        auto found = groupIndex.constFind(pid);
        if (found == groupIndex.cend()) {
            found = groupIndex.insert(pid, groups.size());
            groups.push_back(Group{pid, {}, {}});
        }
        // Taken only after a possible push_back, which could invalidate an earlier reference.
        Group& group = groups[*found];
        group.members.append(row);
        const QString title = row.playlistTitle.value_or(QString()).trimmed();
        // The last row with a title that is not blank names the group, so the order of `downloads`
        // matters here.
        if (!title.isEmpty())
            group.title = title;
    }

    QList<PlaylistLibraryItem> items;
    for (Group& group : groups) {
        // Rows with equal indexes, or both without one, are ordered by file name, and after that
        // keep their order from `downloads`.
        std::stable_sort(group.members.begin(), group.members.end(), [](const DownloadEntity& a, const DownloadEntity& b) {
            const qint64 ia = a.playlistIndex.value_or(missingPlaylistIndex);
            const qint64 ib = b.playlistIndex.value_or(missingPlaylistIndex);
            return ia != ib ? ia < ib : a.filename < b.filename;
        });
        // A group is created together with its first row, so first() has something to return;
        // after the sort it is the row with the lowest index.
        const QString title = group.title.isEmpty() ? fallbackTitle(group.pid, group.members.first(), tr) : group.title;
        const PlaylistLibraryKind kind =
            group.pid.startsWith(QLatin1String("batch_")) ? PlaylistLibraryKind::batch : PlaylistLibraryKind::source;
        items.append(PlaylistLibraryItem{group.pid, title, kind, group.members});
    }

    // A running session has its card before its first row exists.
    if (session) {
        // Reduced like the rows' ids above: a session for "yt_abc__sel_0123456789abcdef" gets the
        // key "source:yt_abc" and adds no second card beside the one its rows made. A blank group
        // id falls back to the session's own id.
        QString gid = session->groupId.trimmed();
        if (!gid.isEmpty() && !isBatchDownloadGroupId(gid))
            gid = canonicalYouTubeSourcePlaylistId(gid);
        if (gid.isEmpty())
            gid = session->id;
        const PlaylistLibraryKind kind = isBatchDownloadGroupId(gid) ? PlaylistLibraryKind::batch : PlaylistLibraryKind::source;
        const QString key = toString(kind) + QLatin1Char(':') + gid;
        if (std::none_of(items.cbegin(), items.cend(), [&key](const PlaylistLibraryItem& item) { return item.key() == key; })) {
            QString title = session->title.trimmed();
            if (title.isEmpty())
                title = tr(kind == PlaylistLibraryKind::batch ? QStringLiteral("homeBatchDownload.title")
                                                              : QStringLiteral("navigation.playlist"));
            const auto group = groupIndex.constFind(gid);
            items.prepend(PlaylistLibraryItem{gid, title, kind,
                                              group == groupIndex.cend() ? QList<DownloadEntity>{}
                                                                         : groups[*group].members});
        }
    }

    // User playlists: the summarised ones first, then those known only from
    // memberships.
    QStringList order;
    QHash<QString, QString> titles;
    for (const UserPlaylistSummary& summary : summaries) {
        order << summary.playlistId;
        titles.insert(summary.playlistId, summary.title);
    }
    // Only the members' rows are looked up: the history is far longer than
    // its playlists.
    QHash<qint64, const DownloadEntity*> byId;
    // The null entries mark which ids are wanted. An id that is still null after the scan has no
    // row in `downloads`, and its membership is skipped below.
    for (const UserPlaylistMembership& membership : memberships)
        byId.insert(membership.downloadId, nullptr);
    if (!byId.isEmpty()) {
        for (const DownloadEntity& row : downloads) {
            const auto member = byId.find(row.id);
            if (member != byId.end())
                *member = &row;
        }
    }
    std::map<QString, std::vector<std::pair<qint64, DownloadEntity>>> collected;
    for (const UserPlaylistMembership& membership : memberships) {
        // `collected` gains an entry only once a row is found, so `order` is searched too;
        // otherwise a playlist whose downloads are all absent would be listed once per membership.
        if (!collected.count(membership.playlistId) && !order.contains(membership.playlistId))
            order << membership.playlistId;
        // A summary's title wins; without a summary, the first membership supplies it.
        if (!titles.contains(membership.playlistId))
            titles.insert(membership.playlistId, membership.playlistTitle);
        if (const DownloadEntity* row = byId.value(membership.downloadId))
            collected[membership.playlistId].push_back({membership.position, *row});
    }
    for (const QString& id : order) {
        // Creates an empty entry where no row was found, so such a playlist still gets a card,
        // without members.
        auto& entries = collected[id];
        // Memberships with the same position keep the order in which they were passed in.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QList<DownloadEntity> members;
        for (const auto& entry : entries)
            members.append(entry.second);
        items.append(PlaylistLibraryItem{id, titles.value(id), PlaylistLibraryKind::user, members});
    }

    // A card without members carries the default instant and so falls behind the dated cards of
    // its kind. Cards with equal times keep their present order.
    std::stable_sort(items.begin(), items.end(), [](const PlaylistLibraryItem& a, const PlaylistLibraryItem& b) {
        if (a.kind != b.kind)
            return kindRank(a.kind) < kindRank(b.kind);
        return a.updatedAt() > b.updatedAt();
    });
    return items;
}

} // namespace korvel
