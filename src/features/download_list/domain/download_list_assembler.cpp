/*
 * Turns downloads, playlist executions and provisional work into the ordered rows of the download
 * list, either afresh or by editing the rows already shown. An update first brings the records and
 * the grouping up to date, then selects the executions and collects their downloads. If the
 * remembered context still matches, patch tries to edit the rows in place; when it declines,
 * everything is built and sorted again. m_shown describes the rows below the top ones, index for
 * index, and both paths must keep it in step with the items and identities.
 */
#include "features/download_list/domain/download_list_assembler.h"

#include "features/download_list/domain/list_order.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <numeric>

namespace korvel {

namespace {

// Beyond this many touched downloads a fresh build costs less than patching.
constexpr size_t patchLimit = 64;

} // namespace

// Returns the downloads an execution row shows and reports through kept whether they are those of
// last time. They are when the ids match in number and order and no record has changed; the
// earlier list is then reused. Either way the result goes into next, which becomes the memory for
// the following update.
QList<DownloadEntity> DownloadListAssembler::executionDownloads(const QString& groupId,
                                                                const std::vector<const DownloadEntity*>& members,
                                                                QHash<QString, ExecutionDownloads>& next,
                                                                bool fromVisible, bool& kept) const {
    // Taken from the visible downloads now and last time, a download whose
    // record the list kept is the one the row showed.
    fromVisible = fromVisible && m_executionsFromVisible;
    const auto before = m_executionDownloads.constFind(groupId);
    kept = before != m_executionDownloads.cend() && before->ids.size() == members.size();
    for (size_t i = 0; kept && i < members.size(); ++i) {
        const DownloadEntity& d = *members[i];
        // The cheap checks on the records come first; the full comparison of two downloads runs
        // only when neither can vouch for the record.
        kept = d.id == before->ids[i] &&
               ((fromVisible && m_records.keptAsItWas(d.id)) || m_records.unchangedSinceBefore(d.id) ||
                d == before->downloads[qsizetype(i)]);
    }
    if (kept) {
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

PlaylistExecutionListItem DownloadListAssembler::executionItem(const DownloadListAssemblyInput& in,
                                                               const PlaylistExecutionSession& session,
                                                               const ExecutionRow& row) const {
    PlaylistExecutionListItem item;
    item.session = session;
    item.downloads = row.downloads;
    if (const auto summary = in.executionSummaries.constFind(session.id); summary != in.executionSummaries.cend())
        item.summary = *summary;
    return item;
}

// Gives a row's place in list order. With five listed downloads the places of rows with a key slot
// run from 0 to 4, a row that goes first gets -1 and one without a listed download gets 5.
int DownloadListAssembler::placeOf(const Shown& shown) const {
    if (shown.unit.keySlot >= 0)
        return m_records.entry(shown.unit.keySlot).position;
    return shown.first ? -1 : int(m_records.order().size());
}

// Orders two rows by place. At the same place an execution comes after any other row, and two
// executions follow their rank. This must agree with the full build, which appends the executions
// last and keeps ties in that order. Two other rows at one place are before each other in neither
// direction, which patch takes as a reason to give up.
bool DownloadListAssembler::before(const Shown& a, const Shown& b) const {
    const int pa = placeOf(a);
    const int pb = placeOf(b);
    if (pa != pb)
        return pa < pb;
    const bool ea = a.unit.kind == Unit::Kind::execution;
    const bool eb = b.unit.kind == Unit::Kind::execution;
    if (ea != eb)
        return eb;
    return a.rank < b.rank;
}

// The empty lists only satisfy the signature: without leave to patch, update does not touch them.
// The call still replaces the state a later patch would start from.
DownloadListAssembler::Assembled DownloadListAssembler::assemble(const DownloadListAssemblyInput& input) {
    QList<DownloadListItem> items;
    QList<DownloadItemKey> identities;
    return update(input, items, identities, false).fresh;
}

// Edits the shown rows to match the touched records and groups, or returns false to ask for a full
// build. All checks come before the first edit, so a refusal leaves items, identities and m_shown
// as they were. The caller must have found the context, the selected execution ids and the top
// rows unchanged.
bool DownloadListAssembler::patch(const DownloadListAssemblyInput& in,
                                  const QList<PlaylistExecutionSession>& selected,
                                  const std::vector<ExecutionRow>& rows, const QSet<qint64>& playlistMembers,
                                  QList<DownloadListItem>& items, QList<DownloadItemKey>& identities,
                                  Patch& out) {
    const DownloadListGrouping::Touched& touched = m_grouping.touched();
    if (touched.all || touched.slots.size() > patchLimit)
        return false;
    const bool grouped = in.groupSourcePlaylists;
    const std::optional<PlaylistSession>& session = m_context->activeSession;
    const bool sessionShown = grouped && session && session->isActive;
    const QString sessionGroup =
        sessionShown ? DownloadListItems::sourceGroupId(session->playlistId.value_or(QString())) : QString();

    // The units to make again, and the downloads whose single rows may go.
    std::vector<Unit> remade;
    // A unit can be reached through its slot and through its group; it is made again once.
    const auto remake = [&remade](const std::optional<Unit>& unit) {
        if (unit && std::find(remade.cbegin(), remade.cend(), *unit) == remade.cend())
            remade.push_back(*unit);
    };
    std::vector<char> singleGoes(size_t(m_records.slotCount()), 0);
    // A user playlist's members show where its first one is met, so a change
    // that reaches one is left to a fresh build.
    const auto inPlaylist = [&](int slot) { return playlistMembers.contains(m_records.entry(slot).record->id); };
    for (const int slot : touched.slots) {
        if (!playlistMembers.isEmpty() && inPlaylist(slot))
            return false;
        // The old single row goes even when the download has left the list. Only a slot its id
        // still leads to yields a new unit, so a removed download gets no row back.
        singleGoes[size_t(slot)] = 1;
        if (m_records.slotOf(m_records.entry(slot).record->id) == slot)
            remake(m_grouping.unitOfSlot(slot, grouped));
    }
    const auto touchGroups = [&](const std::vector<int>& groups, Unit::Kind kind) {
        for (const int group : groups) {
            // The group of the active session shows in the session's row, which is not patched, so
            // a change there needs a full build.
            if (sessionShown && kind == Unit::Kind::source && m_grouping.groupKey(kind, group) == sessionGroup)
                return false;
            for (const int slot : m_grouping.membersOf(Unit{kind, group, -1})) {
                if (!playlistMembers.isEmpty() && inPlaylist(slot))
                    return false;
                // A post or carousel of one shows as its download's row.
                if (kind != Unit::Kind::source)
                    singleGoes[size_t(slot)] = 1;
            }
            remake(m_grouping.unitOfGroup(kind, group, grouped));
        }
        return true;
    };
    if (!touchGroups(touched.posts, Unit::Kind::post) || !touchGroups(touched.sources, Unit::Kind::source) ||
        !touchGroups(touched.carousels, Unit::Kind::carousel))
        return false;
    const auto groupTouched = [&touched](const Unit& unit) {
        const std::vector<int>& groups = unit.kind == Unit::Kind::post     ? touched.posts
                                         : unit.kind == Unit::Kind::source ? touched.sources
                                                                           : touched.carousels;
        return std::find(groups.cbegin(), groups.cend(), unit.index) != groups.cend();
    };

    struct Fresh {
        Shown shown;
        DownloadListItem item;
        DownloadItemKey identity;
    };
    std::vector<Fresh> fresh;
    fresh.reserve(remade.size() + 2);
    for (const Unit& unit : remade) {
        // Rank matters only among executions and stays 0 here. A unit without a key slot goes to
        // the front.
        Fresh f{Shown{unit, 0, unit.keySlot < 0}, {}, {}};
        f.item = m_grouping.itemOf(unit, m_records, session, f.identity);
        fresh.push_back(std::move(f));
    }
    // The old items that go: those of touched units, and execution rows
    // whose downloads or place changed.
    std::vector<char> goes(m_shown.size(), 0);
    for (size_t i = 0; i < m_shown.size(); ++i) {
        const Shown& shown = m_shown[i];
        switch (shown.unit.kind) {
        case Unit::Kind::single: goes[i] = singleGoes[size_t(shown.unit.index)]; break;
        // The session row can stay, since a touched session group has already ended the patch.
        case Unit::Kind::session: break;
        case Unit::Kind::execution: {
            // The rank stored last time is a valid index into the new rows because the selected
            // ids are the same in the same order.
            const ExecutionRow& row = rows[size_t(shown.rank)];
            // The slot is compared rather than the position: other rows coming or going shift
            // positions without moving this row among its neighbours.
            if (row.kept && row.keySlot == shown.unit.keySlot && row.first == shown.first)
                break;
            goes[i] = 1;
            const Shown now{Unit{Unit::Kind::execution, shown.rank, row.keySlot}, shown.rank, row.first};
            fresh.push_back(
                Fresh{now, executionItem(in, selected[shown.rank], row),
                      DownloadItemKey::ofText(QStringLiteral("execution_") + selected[shown.rank].id)});
            break;
        }
        default: goes[i] = groupTouched(shown.unit); break;
        }
    }
    std::sort(fresh.begin(), fresh.end(), [this](const Fresh& a, const Fresh& b) { return before(a.shown, b.shown); });
    // Neighbours that are not strictly ordered share a place, and their order is then left to the
    // full build.
    for (size_t i = 1; i < fresh.size(); ++i) {
        if (!before(fresh[i - 1].shown, fresh[i].shown))
            return false;
    }

    // Each fresh item goes into the gap between the kept ones its place
    // falls in. Kept items keep their order: their first downloads did.
    const int top = int(m_topIdentities.size());
    // The few items that go, by old place; the kept ones are all others.
    std::vector<int> going;
    QHash<DownloadItemKey, int> removedAt; // identity -> old index
    for (size_t i = 0; i < m_shown.size(); ++i) {
        if (goes[i]) {
            going.push_back(int(i));
            removedAt.insert(identities[top + qsizetype(i)], int(i));
        }
    }
    const int keptCount = int(m_shown.size() - going.size());
    // Finds the kept item number k by stepping over those that go, which must be in ascending
    // order. With 1 and 3 going, k = 1 moves past 1 to old index 2, and k = 2 moves past both to
    // old index 4.
    const auto keptItem = [&](int k) -> const Shown& {
        for (const int i : going) {
            if (i > k)
                break;
            ++k;
        }
        return m_shown[size_t(k)];
    };
    std::vector<int> gapOfFresh(fresh.size());
    for (size_t f = 0; f < fresh.size(); ++f) {
        // A binary search for the number of kept items that come before the fresh one. It relies
        // on the kept items still being in order.
        int low = 0;
        int high = keptCount;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (before(keptItem(middle), fresh[f].shown))
                low = middle + 1;
            else
                high = middle;
        }
        if (low < keptCount && !before(fresh[f].shown, keptItem(low)))
            return false; // two items of one place: only a fresh build orders them
        gapOfFresh[f] = low;
    }
    // The gap an item that goes leaves: the kept items before it.
    const auto gapOfRemoved = [&going](int i) {
        // With 1 and 3 going, old item 3 has one going item before it, so its gap is 2: items 0
        // and 2 stay ahead of it.
        return i - int(std::lower_bound(going.cbegin(), going.cend(), i) - going.cbegin());
    };
    // A fresh item with the identity of one that goes takes its place when
    // both stand in one gap in one order; one that would move needs a fresh build.
    std::vector<int> replaces(fresh.size(), -1);
    int lastPaired = -1;
    for (size_t f = 0; f < fresh.size(); ++f) {
        const auto old = removedAt.constFind(fresh[f].identity);
        if (old == removedAt.cend())
            continue;
        // The pairs must also rise in old index, since a replacement keeps its old row and two
        // crossed pairs would end up in the wrong order.
        if (gapOfRemoved(*old) != gapOfFresh[f] || *old < lastPaired)
            return false;
        replaces[f] = *old;
        lastPaired = *old;
        // What was paired is taken out, so an old row is replaced at most once.
        removedAt.erase(old);
    }

    // Every check passed: edit the items in place.
    for (size_t f = 0; f < fresh.size(); ++f) {
        if (replaces[f] < 0)
            continue;
        const int at = top + replaces[f];
        items[at] = std::move(fresh[f].item);
        identities[at] = fresh[f].identity;
        m_shown[size_t(replaces[f])] = fresh[f].shown;
        // The row now holds the fresh item and must survive the removal below.
        goes[size_t(replaces[f])] = 0;
        out.replaced.push_back(int(f)); // made a place below
    }
    // Going from the back keeps the smaller indices valid while rows are removed. The reported
    // positions are therefore those of the list before the patch, and the reversal puts them in
    // ascending order.
    for (int i = int(m_shown.size()) - 1; i >= 0; --i) {
        if (!goes[size_t(i)])
            continue;
        items.removeAt(top + i);
        identities.removeAt(top + i);
        m_shown.erase(m_shown.begin() + i);
        out.removed.push_back(top + i);
    }
    std::reverse(out.removed.begin(), out.removed.end());
    for (size_t f = 0; f < fresh.size(); ++f) {
        if (replaces[f] >= 0)
            continue;
        // The fresh items are sorted, so exactly f of them stand before this one, besides the kept
        // ones. With a gap of 4 and f = 2 the row lands at 6 below the top rows. Later insertions
        // go further down, so the position is already final.
        const int at = gapOfFresh[f] + int(f);
        items.insert(top + at, std::move(fresh[f].item));
        identities.insert(top + at, fresh[f].identity);
        m_shown.insert(m_shown.begin() + at, fresh[f].shown);
        out.inserted.push_back(top + at);
    }
    // Until now the entries were indices of fresh items; they become final row positions by the
    // same sum as for insertions.
    for (int& f : out.replaced)
        f = top + gapOfFresh[size_t(f)] + f;
    return true;
}

// Produces the new list. When patched is set, the shown lists were edited in place and patch tells
// where; otherwise they are untouched and the whole list is in fresh.
DownloadListAssembler::Update DownloadListAssembler::update(const DownloadListAssemblyInput& in,
                                                            QList<DownloadListItem>& shownItems,
                                                            QList<DownloadItemKey>& shownIdentities,
                                                            bool mayPatch) {
    // Without a pending deletion among them the visible downloads are the
    // given list itself.
    const auto pending = [&in](const DownloadEntity& d) { return in.pendingDeletionIds.contains(d.id); };
    const DownloadRecords visible =
        in.pendingDeletionIds.isEmpty() ? in.downloads : in.downloads.where(std::not_fn(pending));

    // The provisional row and the session row go on top.
    QList<DownloadListItem> topItems;
    QList<DownloadItemKey> topIdentities;
    const auto putOnTop = [&](DownloadListItem item) {
        topIdentities.append(DownloadListItems::key(item));
        topItems.append(std::move(item));
    };
    if (in.includeProvisionalWork && in.extraction.phase && !in.extraction.requestUrl.isEmpty() &&
        !in.extraction.materialized) {
        putOnTop(ExtractionProvisionalItem{in.extraction.requestUrl, in.extraction.title, in.extraction.thumbnail,
                                           in.extraction.uploader, *in.extraction.phase});
    }
    if (in.includeProvisionalWork && !in.groupSourcePlaylists && in.activeSession && in.activeSession->isActive) {
        // A session without a playlist id matches nothing. Without that test, two absent ids would
        // compare equal and downloads outside any playlist would hide the row.
        const bool shown = std::any_of(visible.cbegin(), visible.cend(), [&](const DownloadEntity& d) {
            return in.activeSession->playlistId && d.playlistId == in.activeSession->playlistId;
        });
        if (!shown)
            putOnTop(PlaylistSessionItem{*in.activeSession, {}});
    }

    Update result;
    Assembled& out = result.fresh;
    // Items given ready-made bypass the assembly, and one with a member pending deletion is
    // dropped whole. The context is forgotten because m_shown no longer describes what is shown,
    // so the next update cannot patch.
    if (in.items) {
        m_context.reset();
        for (const DownloadListItem& item : *in.items) {
            bool pendingMember = false;
            DownloadListItems::forEachDownload(item, [&](const DownloadEntity& d) { pendingMember = pendingMember || pending(d); });
            if (!pendingMember) {
                topItems.append(item);
                topIdentities.append(DownloadListItems::key(item));
            }
        }
        out.items = std::move(topItems);
        out.identities = std::move(topIdentities);
        return result;
    }

    const QList<PlaylistExecutionSession> executions =
        in.includePlaylistExecutions ? in.executions : QList<PlaylistExecutionSession>();
    QSet<QString> ownedItemRows;
    for (auto it = in.executionSummaries.cbegin(); !executions.isEmpty() && it != in.executionSummaries.cend(); ++it) {
        // These executions have a live check or a recovery under way; their ids go to the
        // projection as owning their item rows.
        if (it->checkingLiveCount > 0 || it->recoveringCount > 0)
            ownedItemRows.insert(it.key());
    }
    const DownloadHistoryExecutionIndex projection(executions, ownedItemRows);

    // Downloads a search hides keep their entries for when it widens again.
    m_records.update(visible, in.recordRevision, in.allDownloads.size());
    const std::vector<int>& order = m_records.order();
    // The execution each download belongs to stays while the executions
    // and the download's record do.
    m_executionOfSlot.resize(size_t(m_records.slotCount()), -1);
    // Compared before the members are overwritten below. If the executions differ, the owner of
    // every listed download is worked out again; otherwise only for the records derived in this
    // update.
    const bool sameProjection = executions == m_projectedExecutions && ownedItemRows == m_projectedOwned;
    if (!projection.isEmpty()) {
        const auto project = [&](int slot) {
            m_executionOfSlot[size_t(slot)] = projection.executionOf(*m_records.entry(slot).record);
        };
        if (sameProjection) {
            std::for_each(m_records.lastUpdate().derived.cbegin(), m_records.lastUpdate().derived.cend(), project);
        } else {
            std::for_each(order.cbegin(), order.cend(), project);
        }
    }
    m_projectedExecutions = executions;
    m_projectedOwned = ownedItemRows;
    // Downloads that belong to an execution taking them into its row have none here.
    std::vector<char> leftOut;
    std::vector<qsizetype> belonging(size_t(executions.size()), 0);
    if (!projection.isEmpty()) {
        // leftOut goes by position in the list while m_executionOfSlot goes by slot, so the loop
        // translates through order.
        leftOut.assign(order.size(), 0);
        for (size_t position = 0; position < order.size(); ++position) {
            const qsizetype execution = m_executionOfSlot[size_t(order[position])];
            if (execution < 0)
                continue;
            ++belonging[size_t(execution)];
            leftOut[position] = projection.hidesDownloads(execution);
        }
    }
    // Under the same executions a kept download stays in or out of their rows.
    m_grouping.update(m_records, leftOut, !sameProjection);
    // The context is what a patch requires to be unchanged. The downloads are taken out because
    // the records track their changes, and settings without effect in this mode are emptied so
    // that a change in them does not force a full build.
    DownloadListAssemblyInput context = in;
    // Assigned empty, not cleared: clearing a list shared with the input
    // allocates an empty one of the same capacity.
    context.downloads = {};
    context.allDownloads = {};
    context.recordRevision.reset();
    context.executions = executions;
    if (!in.groupSourcePlaylists && !in.includeProvisionalWork)
        context.activeSession.reset();
    if (!in.groupUserPlaylists)
        context.memberships = {};

    QList<PlaylistExecutionSession> selected;
    for (qsizetype e = 0; e < executions.size(); ++e) {
        if (!projection.showsRow(e, belonging[size_t(e)]))
            continue;
        const auto summary = in.executionSummaries.constFind(executions[e].id);
        // An execution without a summary is still searched, with a null summary.
        if (DownloadListAssembly::matchesExecutionSearch(
                in.executionSearchQuery, executions[e],
                summary == in.executionSummaries.cend() ? nullptr : &*summary, belonging[size_t(e)] > 0))
            selected.append(executions[e]);
    }
    DownloadListAssembly::sortExecutions(selected, in.executionSortOption);
    // The ids are kept in sorted order, so a mere change of order also rules out a patch, which
    // depends on stable ranks.
    QList<QString> selectedIds;
    selectedIds.reserve(selected.size());
    for (const PlaylistExecutionSession& s : std::as_const(selected))
        selectedIds.append(s.id);
    // The downloads of every selected execution, found in one pass: by the
    // execution each visible download belongs to, or among all downloads
    // by their playlist id.
    QHash<QString, std::vector<const DownloadEntity*>> members;
    // Every selected group gets an entry, even an empty one, so the lookup for the rows further
    // down always finds it.
    for (const PlaylistExecutionSession& s : std::as_const(selected))
        members.insert(s.downloadGroupId(), {});
    if (!members.isEmpty() && in.allDownloads.isEmpty()) {
        // A table from execution index to its member list saves a hash lookup per download. It
        // points into members, which therefore must not gain entries while it is in use.
        std::vector<std::vector<const DownloadEntity*>*> ofExecution(size_t(executions.size()), nullptr);
        for (auto group = members.begin(); group != members.end(); ++group)
            ofExecution[size_t(projection.executionOfGroup(group.key()))] = &group.value();
        for (const int slot : order) {
            const qsizetype execution = m_executionOfSlot[size_t(slot)];
            if (execution >= 0 && ofExecution[size_t(execution)])
                ofExecution[size_t(execution)]->push_back(&*m_records.entry(slot).record);
        }
    } else if (!members.isEmpty()) {
        for (const DownloadEntity& d : in.allDownloads) {
            // These come from the full list, where pending deletions have not been filtered out.
            if (!d.playlistId || pending(d))
                continue;
            if (const auto group = members.find(*d.playlistId); group != members.end())
                group->push_back(&d);
        }
    }
    // An execution row goes by the first place of its downloads in the
    // list; an unfinished one without downloads goes first, one whose
    // downloads are not listed last.
    std::vector<ExecutionRow> rows;
    rows.reserve(size_t(selected.size()));
    QHash<QString, ExecutionDownloads> shownDownloads;
    for (const PlaylistExecutionSession& s : std::as_const(selected)) {
        const QString groupId = s.downloadGroupId();
        const std::vector<const DownloadEntity*>& own = *members.constFind(groupId);
        ExecutionRow row;
        row.downloads = executionDownloads(groupId, own, shownDownloads, in.allDownloads.isEmpty(), row.kept);
        row.first = own.empty() && !isTerminal(s.state);
        for (const DownloadEntity* d : own) {
            // A download the search hides has no slot and does not count for the place. Among the
            // listed ones the smallest position wins: with members at 8, 3 and 5 the row is keyed
            // to the slot at 3.
            const int slot = m_records.slotOf(d->id);
            if (slot >= 0 && (row.keySlot < 0 || m_records.entry(slot).position < m_records.entry(row.keySlot).position))
                row.keySlot = slot;
        }
        rows.push_back(std::move(row));
    }
    // The whole memory is replaced, so groups no longer selected drop out of it.
    m_executionDownloads = std::move(shownDownloads);
    m_executionsFromVisible = in.allDownloads.isEmpty();

    if (mayPatch && m_context && *m_context == context && selectedIds == m_selectedIds &&
        topIdentities == m_topIdentities) {
        QSet<qint64> playlistMembers;
        for (const UserPlaylistMembership& m : std::as_const(context.memberships))
            playlistMembers.insert(m.downloadId);
        if (patch(in, selected, rows, playlistMembers, shownItems, shownIdentities, result.patch)) {
            result.patched = true;
            return result;
        }
    }

    // The full build: the grouping makes its units, then the executions are appended with a sort
    // key, a unit and an identity for each item. The four lists must grow together, as they are
    // sorted by one permutation.
    DownloadListGrouping::Built built =
        m_grouping.build(m_records, context.activeSession, in.groupSourcePlaylists, context.memberships);
    const int unlisted = int(order.size());
    std::vector<int>& keys = built.firstPositions;
    for (qsizetype e = 0; e < selected.size(); ++e) {
        const ExecutionRow& row = rows[size_t(e)];
        keys.push_back(row.keySlot >= 0 ? m_records.entry(row.keySlot).position : row.first ? -1 : unlisted);
        built.units.push_back(Unit{Unit::Kind::execution, int(e), row.keySlot});
        built.identities.append(DownloadItemKey::ofText(QStringLiteral("execution_") + selected[e].id));
        built.items.append(executionItem(in, selected[e], row));
    }
    m_shown.clear();
    m_shown.reserve(built.units.size());
    for (const Unit& unit : built.units) {
        const bool execution = unit.kind == Unit::Kind::execution;
        m_shown.push_back(Shown{unit, execution ? unit.index : 0,
                                unit.keySlot < 0 && (!execution || rows[size_t(unit.index)].first)});
    }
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
        // The descriptions follow the same order as the items, because patch looks both up by one
        // index.
        std::vector<Shown> shown(sorted.size());
        for (size_t i = 0; i < sorted.size(); ++i)
            shown[i] = m_shown[size_t(sorted[i])];
        m_shown = std::move(shown);
    }
    m_context = std::move(context);
    m_selectedIds = std::move(selectedIds);
    // Stored before the built identities are appended below: patch takes its size as the number of
    // top rows.
    m_topIdentities = topIdentities;
    if (topItems.isEmpty()) {
        out.items = std::move(built.items);
        out.identities = std::move(built.identities);
    } else {
        topItems.append(std::move(built.items));
        topIdentities.append(std::move(built.identities));
        out.items = std::move(topItems);
        out.identities = std::move(topIdentities);
    }
    return result;
}

} // namespace korvel
