#include "features/download_list/domain/download_list_assembler.h"

#include "features/download_list/domain/list_order.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <numeric>

namespace korvel {

QList<DownloadEntity> DownloadListAssembler::executionDownloads(const QString& groupId,
                                                                const std::vector<const DownloadEntity*>& members,
                                                                QHash<QString, ExecutionDownloads>& next) const {
    const auto before = m_executionDownloads.constFind(groupId);
    if (before != m_executionDownloads.cend() && before->ids.size() == members.size() &&
        std::equal(members.cbegin(), members.cend(), before->ids.cbegin(), [this](const DownloadEntity* d, qint64 id) {
            return d->id == id && m_records.unchangedSinceBefore(id);
        })) {
        next.insert(groupId, *before);
        return before->downloads;
    }
    ExecutionDownloads shown;
    shown.ids.reserve(members.size());
    shown.downloads.reserve(qsizetype(members.size()));
    for (const DownloadEntity* d : members) {
        shown.ids.push_back(d->id);
        shown.downloads.append(*d);
    }
    next.insert(groupId, shown);
    return shown.downloads;
}

DownloadListAssembler::Assembled DownloadListAssembler::assemble(const DownloadListAssemblyInput& in) {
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

    Assembled out;
    if (in.items) {
        for (const DownloadListItem& item : *in.items) {
            bool pendingMember = false;
            DownloadListItems::forEachDownload(item, [&](const DownloadEntity& d) { pendingMember = pendingMember || pending(d); });
            if (!pendingMember) {
                out.items.append(item);
                out.identities.append(DownloadListItems::identity(item));
            }
        }
    } else {
        const QList<PlaylistExecutionSession> executions =
            in.includePlaylistExecutions ? in.executions : QList<PlaylistExecutionSession>();
        QSet<QString> ownedItemRows;
        for (auto it = in.executionSummaries.cbegin(); !executions.isEmpty() && it != in.executionSummaries.cend(); ++it) {
            if (it->checkingLiveCount > 0 || it->recoveringCount > 0)
                ownedItemRows.insert(it.key());
        }
        const DownloadHistoryExecutionIndex projection(executions, ownedItemRows);

        m_records.update(visible, in.recordRevision);
        const std::vector<int>& order = m_records.order();
        // Downloads that belong to an execution taking them into its row have none here.
        std::vector<char> leftOut;
        std::vector<qsizetype> belonging(size_t(executions.size()), 0);
        if (!projection.isEmpty()) {
            leftOut.assign(order.size(), 0);
            for (size_t position = 0; position < order.size(); ++position) {
                const qsizetype execution = projection.executionOf(*m_records.entry(order[position]).record);
                if (execution < 0)
                    continue;
                ++belonging[size_t(execution)];
                leftOut[position] = projection.hidesDownloads(execution);
            }
        }
        m_grouping.update(m_records, leftOut);
        const std::optional<PlaylistSession> session =
            in.groupSourcePlaylists || in.includeProvisionalWork ? in.activeSession : std::nullopt;
        DownloadListGrouping::Built built =
            m_grouping.build(m_records, session, in.groupSourcePlaylists,
                             in.groupUserPlaylists ? in.memberships : QList<UserPlaylistMembership>());

        QList<PlaylistExecutionSession> selected;
        for (qsizetype e = 0; e < executions.size(); ++e) {
            if (!projection.showsRow(e, belonging[size_t(e)]))
                continue;
            const auto summary = in.executionSummaries.constFind(executions[e].id);
            if (DownloadListAssembly::matchesExecutionSearch(
                    in.executionSearchQuery, executions[e],
                    summary == in.executionSummaries.cend() ? nullptr : &*summary, belonging[size_t(e)] > 0))
                selected.append(executions[e]);
        }
        DownloadListAssembly::sortExecutions(selected, in.executionSortOption);
        // The downloads of every selected execution, found in one pass.
        QHash<QString, std::vector<const DownloadEntity*>> members;
        for (const PlaylistExecutionSession& s : std::as_const(selected))
            members.insert(s.downloadGroupId(), {});
        if (!members.isEmpty()) {
            for (const DownloadEntity& d : in.allDownloads.isEmpty() ? visible : in.allDownloads) {
                if (!d.playlistId || pending(d))
                    continue;
                if (const auto group = members.find(*d.playlistId); group != members.end())
                    group->push_back(&d);
            }
        }
        // Items go by the first place of their downloads in the list; an
        // unfinished execution without downloads goes first, one whose
        // downloads are not listed last.
        const int unlisted = int(order.size());
        std::vector<int>& keys = built.firstPositions;
        QHash<QString, ExecutionDownloads> shownDownloads;
        for (const PlaylistExecutionSession& s : std::as_const(selected)) {
            const QString groupId = s.downloadGroupId();
            const std::vector<const DownloadEntity*>& own = *members.constFind(groupId);
            PlaylistExecutionListItem item;
            item.session = s;
            item.downloads = executionDownloads(groupId, own, shownDownloads);
            if (const auto summary = in.executionSummaries.constFind(s.id); summary != in.executionSummaries.cend())
                item.summary = *summary;
            int key = own.empty() && !isTerminal(s.state) ? -1 : unlisted;
            for (const DownloadEntity* d : own) {
                if (const int slot = m_records.slotOf(d->id); slot >= 0)
                    key = std::min(key, m_records.entry(slot).position);
            }
            keys.push_back(key);
            built.identities.append(QStringLiteral("execution_") + s.id);
            built.items.append(std::move(item));
        }
        m_executionDownloads = std::move(shownDownloads);
        if (!std::is_sorted(keys.cbegin(), keys.cend())) {
            // Keys are places in the list (or one of the two ends): counting
            // them sorts the items in one pass, ties in the order they came.
            std::vector<int> starts(size_t(unlisted) + 3, 0);
            for (const int key : keys)
                ++starts[size_t(key) + 2];
            std::partial_sum(starts.begin(), starts.end(), starts.begin());
            std::vector<int> sorted(keys.size());
            for (size_t i = 0; i < keys.size(); ++i)
                sorted[size_t(starts[size_t(keys[i]) + 1]++)] = int(i);
            reorderInPlace(built.items, sorted);
            reorderInPlace(built.identities, sorted);
        }
        out.items = std::move(built.items);
        out.identities = std::move(built.identities);
    }

    const auto putOnTop = [&out](DownloadListItem item) {
        out.identities.prepend(DownloadListItems::identity(item));
        out.items.prepend(std::move(item));
    };
    if (in.includeProvisionalWork && !in.groupSourcePlaylists && in.activeSession && in.activeSession->isActive) {
        const bool shown = std::any_of(visible.cbegin(), visible.cend(), [&](const DownloadEntity& d) {
            return in.activeSession->playlistId && d.playlistId == in.activeSession->playlistId;
        });
        if (!shown)
            putOnTop(PlaylistSessionItem{*in.activeSession, {}});
    }
    if (in.includeProvisionalWork && in.extraction.phase && !in.extraction.requestUrl.isEmpty() &&
        !in.extraction.materialized) {
        putOnTop(ExtractionProvisionalItem{in.extraction.requestUrl, in.extraction.title, in.extraction.thumbnail,
                                           in.extraction.uploader, *in.extraction.phase});
    }
    return out;
}

} // namespace korvel
