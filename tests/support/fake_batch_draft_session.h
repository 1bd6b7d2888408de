/*
 * Stands in for the batch draft controller with plain fields that a test writes and reads
 * directly. Calls that edit the draft change the current snapshot in place, and every snapshot
 * handed out is a copy with its counts worked out anew. Probing can be held, failed or given a
 * result through the hooks. Accepting goes through a separate captured copy, so the arguments of a
 * plan are found on that copy. The free functions at the end build entries for such drafts.
 */
#pragma once

#include "core/utils/async/copied.h"
#include "features/url_intake/domain/batch_draft_session.h"

#include <QPromise>
#include <QFuture>
#include <qcorofuture.h>
#include <stdexcept>

namespace korvel::test {

// A draft held in memory: the test sets its entries and states, and may
// hold probes and listing loads until it releases them. Every call is
// recorded.
class FakeBatchDraftSession final : public BatchDraftSessionController,
                                    public std::enable_shared_from_this<FakeBatchDraftSession> {
public:
    // The counts in here may be out of date, because only the copies from snapshot() have them
    // worked out.
    BatchDraftSessionSnapshot current;
    bool opened = false;
    bool closed = false;
    QStringList calls;
    QList<QStringList> openedWith;
    QList<QStringList> addedWith;
    QList<std::pair<QString, SourceExecutionOrganizationRequest>> organizationUpdates;
    // What a probe of all pending entries turns them into.
    std::function<void(BatchDraftSessionSnapshot&)> onProbeAll;
    // Looked at after the hold is released, so a test can set it while a probe is already waiting.
    std::exception_ptr probeAllFailure;
    // While set, a probe waits until the test finishes this promise. A finished promise left here
    // no longer holds later probes.
    std::optional<QPromise<void>> holdProbes;
    std::function<BatchAcceptancePlan()> plan;
    // Goes before the plan function: when both are set, building a plan throws.
    std::exception_ptr planFailure;
    // The arguments of the last plan.
    QString plannedPresetJson;
    SourceExecutionOrganizationRequest plannedOrganization;
    QList<std::pair<QString, BatchExecutionIdentity>> plannedIdentities;
    QString plannedTitle;
    // The latest copy made for acceptance, empty until then; read the planned arguments from it
    // when the code under test plans on the copy.
    std::shared_ptr<FakeBatchDraftSession> captured;

    static QString mediaId(int n) { return QStringLiteral("batch-entry-%1").arg(n); }

    // Closing wins over opening: a call to open() after close() leaves the draft closed, since
    // nothing here resets the flag.
    bool isOpen() const override { return opened && !closed; }
    BatchDraftSessionSnapshot snapshot() const override { return refreshed(current); }
    BatchDraftSessionSnapshot open(QStringList lines) override
    {
        calls << QStringLiteral("open");
        openedWith << lines;
        opened = true;
        appendLines(lines);
        // Lines given at opening are the starting state and not a change by the user, so the draft
        // is clean; lines added later make it dirty.
        current.isDirty = false;
        return snapshot();
    }
    BatchDraftSessionSnapshot addInputs(QStringList lines) override
    {
        calls << QStringLiteral("addInputs");
        addedWith << lines;
        appendLines(lines);
        current.isDirty = true;
        return snapshot();
    }
    QCoro::Task<BatchDraftSessionSnapshot> probeAll(Progress progress) override
    {
        calls << QStringLiteral("probeAll");
        // Keeps the session alive while the coroutine is suspended, even if the test lets go of
        // it. The session must therefore be owned by a shared_ptr, or shared_from_this() throws.
        auto self = shared_from_this();
        if (self->holdProbes) {
            QFuture<void> released = self->holdProbes->future();
            co_await released;
        }
        if (self->probeAllFailure)
            std::rethrow_exception(self->probeAllFailure);
        // Runs before the progress call, so the one progress report already shows the probed
        // states and equals the final answer.
        if (self->onProbeAll)
            self->onProbeAll(self->current);
        if (progress)
            progress(self->snapshot());
        co_return self->snapshot();
    }
    QCoro::Task<BatchDraftSessionSnapshot> probeEntry(QString entryId) override
    {
        calls << QStringLiteral("probeEntry:") + entryId;
        auto self = shared_from_this();
        // Marks the id ready without looking for its entry; the hold, failure and result hooks of
        // probeAll() play no part here.
        self->current.entryStates[entryId] = {BatchDraftEntryStatus::directReady, {}};
        co_return self->snapshot();
    }
    QCoro::Task<BatchSourceEntry> loadPlaylistForSelection(QString entryId) override
    {
        calls << QStringLiteral("loadPlaylist:") + entryId;
        auto self = shared_from_this();
        for (auto& entry : self->current.entries) {
            // Matches source entries only, so the id of a direct media entry ends in the exception
            // below, as an unknown id does.
            if (auto* source = std::get_if<BatchSourceEntry>(&entry); source && source->id == entryId) {
                // Changed in the draft itself before the answer is made, so later snapshots show
                // the entry as loaded too.
                source->needsSelection = false;
                co_return copied(*source);
            }
        }
        // Thrown inside the coroutine, so it reaches the caller when the task is awaited and not
        // at the call.
        throw std::runtime_error("batch_source_selection_stale");
    }
    void resolveSourceSelection(const QString& entryId, const QString& defaultPresetJson,
                                const SourceExecutionOrganizationRequest& organization, SourceInputScope scope,
                                const QList<SourceSelectedEntry>& selection, const SourceBrowseResult& browseResult,
                                const QList<std::pair<SourceSelectionKey, QString>>& requestedPresetByItem = {}) override
    {
        calls << QStringLiteral("resolve:") + entryId;
        for (auto& entry : current.entries) {
            if (auto* source = std::get_if<BatchSourceEntry>(&entry); source && source->id == entryId) {
                // Replaces an earlier resolution as a whole, so nothing from a previous choice is
                // left over.
                source->resolution = BatchSourceResolution{browseResult, selection, defaultPresetJson, organization,
                                                           requestedPresetByItem, scope};
                // The entry and its resolution both carry the browse result and are kept equal
                // here.
                source->browseResult = browseResult;
                current.entryStates[entryId] = {BatchDraftEntryStatus::selected, {}};
                current.isDirty = true;
                return;
            }
        }
        throw std::logic_error("batch_source_entry_not_found");
    }
    void updateSourceOrganization(const QString& entryId,
                                  const SourceExecutionOrganizationRequest& organization) override
    {
        calls << QStringLiteral("organize:") + entryId;
        // Recorded before the entry is looked up, so an update that ends in an exception is in the
        // list as well.
        organizationUpdates.append({entryId, organization});
        for (auto& entry : current.entries) {
            if (auto* source = std::get_if<BatchSourceEntry>(&entry); source && source->id == entryId) {
                // Organization is stored inside the resolution, so an entry must be resolved
                // before it can be changed.
                if (!source->resolution)
                    throw std::logic_error("batch_source_entry_not_resolved");
                source->resolution->organization = organization;
                current.entryStates[entryId] = {BatchDraftEntryStatus::selected, {}};
                current.isDirty = true;
                return;
            }
        }
        throw std::logic_error("batch_source_entry_not_found");
    }
    bool remove(const QString& entryId) override
    {
        calls << QStringLiteral("remove:") + entryId;
        for (qsizetype i = 0; i < current.entries.size(); ++i) {
            // Works for both kinds of entry, as the rules read the id out of either.
            if (BatchDraftRules::entryId(current.entries.at(i)) == entryId) {
                current.entries.removeAt(i);
                // The state goes together with its entry, so the states hold nothing for an entry
                // that was removed.
                current.entryStates.remove(entryId);
                current.isDirty = true;
                return true;
            }
        }
        // An unknown id leaves the draft and its dirty flag alone, though the call is still
        // recorded.
        return false;
    }
    std::shared_ptr<BatchDraftSessionController> captureForAcceptance() const override
    {
        // The copy starts with an empty call list and none of the probe hooks, and later edits to
        // this draft do not reach it.
        auto copy = std::make_shared<FakeBatchDraftSession>();
        copy->current = current;
        copy->current.isDirty = false;
        // The copy counts as open even when this draft is closed before the plan is built.
        copy->opened = true;
        copy->plan = plan;
        copy->planFailure = planFailure;
        // The interface makes this method const, but the test needs a way to reach the copy.
        const_cast<FakeBatchDraftSession*>(this)->captured = copy;
        return copy;
    }
    BatchAcceptancePlan buildAcceptancePlan(const QString&, const QString& defaultPresetJson,
                                            const SourceExecutionOrganizationRequest& directOrganization,
                                            const QList<std::pair<QString, BatchExecutionIdentity>>& identities,
                                            const QString& manualBatchTitle) const override
    {
        // Planning leaves the draft as it is; only the test's records are written through the
        // cast.
        auto* self = const_cast<FakeBatchDraftSession*>(this);
        self->calls << QStringLiteral("plan");
        self->plannedPresetJson = defaultPresetJson;
        self->plannedOrganization = directOrganization;
        self->plannedIdentities = identities;
        self->plannedTitle = manualBatchTitle;
        // Checked after recording, so the arguments can be read even when the plan fails.
        if (planFailure)
            std::rethrow_exception(planFailure);
        return plan ? plan() : BatchAcceptancePlan{};
    }
    void close() override
    {
        calls << QStringLiteral("close");
        closed = true;
    }

private:
    static BatchDraftSessionSnapshot refreshed(BatchDraftSessionSnapshot s)
    {
        // Works on its own copy of the snapshot, so the test's fields stay as they were set. With
        // no item selected the count is 0 and the draft cannot be accepted.
        s.selectedItemCount = BatchDraftRules::selectedItemCount(s.entries);
        s.canAccept = s.selectedItemCount > 0;
        return s;
    }
    void appendLines(const QStringList& lines)
    {
        for (const QString& line : lines) {
            // Numbered from the entries already there: a draft holding two gives the next line
            // "batch-entry-3".
            const QString id = mediaId(static_cast<int>(current.entries.size()) + 1);
            current.entries.append(BatchDirectMediaEntry{id, line});
            current.entryStates.insert(id, {BatchDraftEntryStatus::pending, {}});
        }
    }
};

// Entries for tables of drafts.
inline BatchDirectMediaEntry readyMedia(const QString& id, const QString& url, std::optional<QString> mediaId = {})
{
    BatchDirectMediaEntry e;
    e.id = id;
    e.rawUrl = url;
    e.platform = VideoPlatform::youtube;
    // Without a media id, "a" gets "a-media", so entries with different ids count as different
    // media. Pass the same media id to two entries to make them the same video.
    e.canonicalMediaId = mediaId ? mediaId : std::optional<QString>(id + QStringLiteral("-media"));
    e.title = QStringLiteral("Clip ") + id;
    return e;
}

inline SourceSelectedEntry selectedItem(const QString& mediaId)
{
    // The media id serves as key, link and title at once, so one string is enough to recognise the
    // item.
    SourceSelectedEntry e;
    e.key = {VideoPlatform::youtube, mediaId};
    e.url = QStringLiteral("https://www.youtube.com/watch?v=") + mediaId;
    e.title = mediaId;
    return e;
}

inline BatchSourceEntry playlistSource(const QString& id, const QString& title, int picked,
                                       SourceExecutionOrganizationRequest organization = {})
{
    // The browse result is set in any case, but a resolution only when something is picked: with
    // `picked` 0 the entry is listed and still unresolved. With id "p" and `picked` 2 it selects
    // "p-v0" and "p-v1".
    BatchSourceEntry e;
    e.id = id;
    e.hint.rawInput = QStringLiteral("https://www.youtube.com/playlist?list=") + id;
    e.hint.inputKind = SourceInputKind::collection;
    e.hint.sourceKind = SourceKind::fixedCollection;
    e.hint.platform = VideoPlatform::youtube;
    SourceBrowseResult result;
    result.platform = VideoPlatform::youtube;
    result.kind = SourceKind::fixedCollection;
    result.sourceUrl = e.hint.rawInput;
    result.title = title;
    e.browseResult = result;
    if (picked > 0) {
        BatchSourceResolution r;
        r.browseResult = result;
        for (int i = 0; i < picked; ++i)
            r.selection.append(selectedItem(id + QStringLiteral("-v%1").arg(i)));
        r.defaultPresetJson = QStringLiteral("{}");
        r.organization = organization;
        e.resolution = r;
    }
    return e;
}

} // namespace korvel::test
