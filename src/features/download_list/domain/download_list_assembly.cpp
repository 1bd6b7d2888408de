#include "features/download_list/domain/download_list_assembly.h"

#include "features/download_list/domain/download_list_builders.h"

#include <algorithm>

namespace korvel::DownloadListAssembly {

namespace {

// Executions sort by their state's name; the two stored with underscores
// keep them.
QString statusSortName(PlaylistExecutionState state) {
    const QString wire = toWireName(state);
    return state == PlaylistExecutionState::awaitingChoice ? QStringLiteral("awaitingChoice") : wire;
}

bool containsQuery(const std::optional<QString>& text, const QString& query) {
    return text && text->toLower().contains(query);
}

} // namespace

bool matchesExecutionSearch(const QString& rawQuery, const PlaylistExecutionSession& session,
                            const PlaylistExecutionHistorySummary* summary, bool hasVisibleDownloads) {
    const QString query = rawQuery.trimmed().toLower();
    if (query.isEmpty() || hasVisibleDownloads)
        return true;
    if (containsQuery(session.title, query) || containsQuery(session.uploader, query) ||
        containsQuery(session.sourceUrl, query) || containsQuery(session.canonicalSourceUrl, query))
        return true;
    return summary && (containsQuery(summary->firstTitle, query) || containsQuery(summary->firstAuthor, query) ||
                       containsQuery(summary->firstUrl, query));
}

void sortExecutions(QList<PlaylistExecutionSession>& sessions, SortOption option) {
    using S = PlaylistExecutionSession;
    const auto byText = [](auto key, bool ascending) {
        return [key, ascending](const S& a, const S& b) {
            const QString ka = key(a).toLower();
            const QString kb = key(b).toLower();
            return ascending ? ka < kb : kb < ka;
        };
    };
    switch (option) {
    case SortOption::dateOldest:
        std::stable_sort(sessions.begin(), sessions.end(), [](const S& a, const S& b) { return a.createdAt < b.createdAt; });
        return;
    case SortOption::nameAZ:
        std::stable_sort(sessions.begin(), sessions.end(), byText([](const S& s) { return s.title; }, true));
        return;
    case SortOption::nameZA:
        std::stable_sort(sessions.begin(), sessions.end(), byText([](const S& s) { return s.title; }, false));
        return;
    case SortOption::uploaderAZ:
        std::stable_sort(sessions.begin(), sessions.end(),
                         byText([](const S& s) { return s.uploader.value_or(QString()); }, true));
        return;
    case SortOption::status:
        std::stable_sort(sessions.begin(), sessions.end(), [](const S& a, const S& b) {
            return statusSortName(a.state) < statusSortName(b.state);
        });
        return;
    default:
        std::stable_sort(sessions.begin(), sessions.end(), [](const S& a, const S& b) { return a.createdAt > b.createdAt; });
        return;
    }
}

void sortByVisibleDownloadOrder(QList<DownloadListItem>& items, const QList<DownloadEntity>& visible) {
    if (items.size() < 2 || visible.isEmpty())
        return;
    QHash<qint64, int> position;
    position.reserve(visible.size());
    for (int i = 0; i < visible.size(); ++i)
        position.insert(visible[i].id, i);
    const int none = int(visible.size());
    const auto orderKey = [&](const DownloadListItem& item) {
        if (const auto* s = std::get_if<PlaylistSessionItem>(&item); s && s->downloads.isEmpty())
            return -1;
        if (const auto* e = std::get_if<PlaylistExecutionListItem>(&item);
            e && e->downloads.isEmpty() && !isTerminal(e->session.state))
            return -1;
        int best = none;
        for (const DownloadEntity& d : DownloadListItems::downloadsFor(item))
            best = std::min(best, position.value(d.id, none));
        return best;
    };
    std::vector<std::pair<int, int>> keys; // order key, index before sorting
    keys.reserve(items.size());
    for (int i = 0; i < items.size(); ++i)
        keys.emplace_back(orderKey(items[i]), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<DownloadListItem> sorted;
    sorted.reserve(items.size());
    for (const auto& key : keys)
        sorted.append(std::move(items[key.second]));
    items = std::move(sorted);
}

QList<DownloadListItem> assemble(const DownloadListAssemblyInput& in) {
    QList<DownloadEntity> visible;
    visible.reserve(in.downloads.size());
    for (const DownloadEntity& d : in.downloads) {
        if (!in.pendingDeletionIds.contains(d.id))
            visible.append(d);
    }

    const bool withExecutions = !in.items && in.includePlaylistExecutions;
    const QList<PlaylistExecutionSession> executions = withExecutions ? in.executions : QList<PlaylistExecutionSession>();
    QSet<QString> ownedItemRows;
    for (auto it = in.executionSummaries.cbegin(); withExecutions && it != in.executionSummaries.cend(); ++it) {
        if (it->checkingLiveCount > 0 || it->recoveringCount > 0)
            ownedItemRows.insert(it.key());
    }
    const DownloadHistoryExecutionProjection projection = DownloadHistoryExecutionProjectionPolicy::project(
        visible, executions, ownedItemRows, in.pendingDeletionIds);

    QList<DownloadListItem> items;
    if (!in.items) {
        const std::optional<PlaylistSession> session =
            in.groupSourcePlaylists || in.includeProvisionalWork ? in.activeSession : std::nullopt;
        items = DownloadListBuilders::buildDownloadListItems(
            projection.visibleDownloads, session, in.groupSourcePlaylists,
            in.groupUserPlaylists ? in.memberships : QList<UserPlaylistMembership>());
    } else {
        for (const DownloadListItem& item : *in.items) {
            const QList<DownloadEntity> members = DownloadListItems::downloadsFor(item);
            const bool pending = std::any_of(members.cbegin(), members.cend(), [&](const DownloadEntity& d) {
                return in.pendingDeletionIds.contains(d.id);
            });
            if (!pending)
                items.append(item);
        }
    }

    if (!in.items) {
        QSet<QString> shown;
        for (const PlaylistExecutionSession& s : projection.groupSessions)
            shown.insert(s.id);
        for (const PlaylistExecutionSession& s : projection.itemSessions)
            shown.insert(s.id);
        QList<PlaylistExecutionSession> selected;
        for (const PlaylistExecutionSession& s : executions) {
            if (!shown.contains(s.id))
                continue;
            const auto summary = in.executionSummaries.constFind(s.id);
            const bool hasVisible = !projection.downloadsByExecutionId.value(s.id).isEmpty();
            if (matchesExecutionSearch(in.executionSearchQuery, s,
                                       summary == in.executionSummaries.cend() ? nullptr : &*summary, hasVisible))
                selected.append(s);
        }
        sortExecutions(selected, in.executionSortOption);
        for (const PlaylistExecutionSession& s : selected) {
            PlaylistExecutionListItem item;
            item.session = s;
            const QString group = s.downloadGroupId();
            for (const DownloadEntity& d : in.allDownloads.isEmpty() ? visible : in.allDownloads) {
                if (d.playlistId == group && !in.pendingDeletionIds.contains(d.id))
                    item.downloads.append(d);
            }
            if (const auto summary = in.executionSummaries.constFind(s.id); summary != in.executionSummaries.cend())
                item.summary = *summary;
            items.append(std::move(item));
        }
        sortByVisibleDownloadOrder(items, visible);
    }

    if (in.includeProvisionalWork && !in.groupSourcePlaylists && in.activeSession && in.activeSession->active) {
        const bool shown = std::any_of(visible.cbegin(), visible.cend(), [&](const DownloadEntity& d) {
            return d.playlistId == in.activeSession->groupId;
        });
        if (!shown)
            items.prepend(PlaylistSessionItem{*in.activeSession, {}});
    }
    if (in.includeProvisionalWork && in.extraction.phase && !in.extraction.requestUrl.isEmpty() &&
        !in.extraction.materialized) {
        items.prepend(ExtractionProvisionalItem{in.extraction.requestUrl, in.extraction.title,
                                                in.extraction.thumbnail, in.extraction.uploader,
                                                *in.extraction.phase});
    }
    return items;
}

} // namespace korvel::DownloadListAssembly
