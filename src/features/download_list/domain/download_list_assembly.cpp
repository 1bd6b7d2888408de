#include "features/download_list/domain/download_list_assembly.h"

#include "features/download_list/domain/download_list_builders.h"
#include "features/download_list/domain/list_order.h"

#include <algorithm>
#include <functional>
#include <iterator>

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
        DownloadListItems::forEachDownload(item, [&](const DownloadEntity& d) {
            best = std::min(best, position.value(d.id, none));
        });
        return best;
    };
    std::vector<std::pair<int, int>> keys; // order key, index before sorting
    keys.reserve(items.size());
    for (int i = 0; i < items.size(); ++i)
        keys.emplace_back(orderKey(items[i]), i);
    // Items mostly come in display order already: nothing to move then.
    if (std::is_sorted(keys.cbegin(), keys.cend(), [](const auto& a, const auto& b) { return a.first < b.first; }))
        return;
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> order;
    order.reserve(keys.size());
    for (const auto& key : keys)
        order.push_back(key.second);
    reorderInPlace(items, order);
}

QList<DownloadListItem> assemble(const DownloadListAssemblyInput& in, DownloadRecordCache* records) {
    // Without a pending deletion among them the visible downloads are the
    // given list itself, shared rather than copied row by row.
    const auto pending = [&in](const DownloadEntity& d) { return in.pendingDeletionIds.contains(d.id); };
    QList<DownloadEntity> visible;
    if (in.pendingDeletionIds.isEmpty() || std::none_of(in.downloads.cbegin(), in.downloads.cend(), pending)) {
        visible = in.downloads;
    } else {
        visible.reserve(in.downloads.size());
        std::copy_if(in.downloads.cbegin(), in.downloads.cend(), std::back_inserter(visible), std::not_fn(pending));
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
            in.groupUserPlaylists ? in.memberships : QList<UserPlaylistMembership>(), records);
    } else {
        for (const DownloadListItem& item : *in.items) {
            bool pendingMember = false;
            DownloadListItems::forEachDownload(item, [&](const DownloadEntity& d) { pendingMember = pendingMember || pending(d); });
            if (!pendingMember)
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
        // The downloads of every selected execution, found in one pass.
        QHash<QString, QList<DownloadEntity>> downloadsOfGroup;
        for (const PlaylistExecutionSession& s : selected)
            downloadsOfGroup.insert(s.downloadGroupId(), {});
        for (const DownloadEntity& d : in.allDownloads.isEmpty() ? visible : in.allDownloads) {
            if (!d.playlistId || pending(d))
                continue;
            if (const auto group = downloadsOfGroup.find(*d.playlistId); group != downloadsOfGroup.end())
                group->append(d);
        }
        for (const PlaylistExecutionSession& s : selected) {
            PlaylistExecutionListItem item;
            item.session = s;
            item.downloads = downloadsOfGroup.value(s.downloadGroupId());
            if (const auto summary = in.executionSummaries.constFind(s.id); summary != in.executionSummaries.cend())
                item.summary = *summary;
            items.append(std::move(item));
        }
        sortByVisibleDownloadOrder(items, visible);
    }

    if (in.includeProvisionalWork && !in.groupSourcePlaylists && in.activeSession && in.activeSession->isActive) {
        const bool shown = std::any_of(visible.cbegin(), visible.cend(), [&](const DownloadEntity& d) {
            return in.activeSession->playlistId && d.playlistId == in.activeSession->playlistId;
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
