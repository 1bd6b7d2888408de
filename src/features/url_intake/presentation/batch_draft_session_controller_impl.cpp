/*
 * Holds one editable batch draft together with a status for its entries, and fills it in by
 * asynchronous probes. A session starts with open(), which routes the lines into entries marked
 * pending; probing then makes them direct items or sources, sources get a selection, and the
 * acceptance plan is built from the result. The probing coroutines keep only a weak pointer while
 * suspended, so the controller can be destroyed under them. After each wait they compare the
 * session generation, and single probes also a token per entry, before they write to the draft.
 */
#include "features/url_intake/presentation/batch_draft_session_controller_impl.h"

#include "features/source_browse/domain/source_probe_coordinator_factory.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace korvel {

namespace {

// The message joins code and id with a colon, as in "batch_draft_entry_not_found:abc" for the
// entry abc.
[[noreturn]] void throwDraftSessionState(const char* code, const QString& entryId)
{
    throw std::logic_error(std::string(code) + ":" + entryId.toStdString());
}

BatchDraftEntryStatus draftStatusAfterProbe(BatchDraftProbeApplyState state)
{
    switch (state) {
    case BatchDraftProbeApplyState::directResolved:
        return BatchDraftEntryStatus::directReady;
    case BatchDraftProbeApplyState::sourceProbed:
        return BatchDraftEntryStatus::requiresSelection;
    // A stale answer says nothing about the entry, so it goes back to pending and the next
    // probeAll picks it up again.
    case BatchDraftProbeApplyState::stale:
        return BatchDraftEntryStatus::pending;
    case BatchDraftProbeApplyState::failed:
        return BatchDraftEntryStatus::failed;
    case BatchDraftProbeApplyState::unsupported:
        break;
    }
    return BatchDraftEntryStatus::unsupported;
}

} // namespace

// The pending entries of one probeAll, shared by its workers.
struct BatchDraftSessionControllerImpl::ProbeQueue {
    // The session generation the ids were taken from; a worker that finds another one stops.
    int generation = 0;
    QStringList ids;
    // Index of the next id to hand out. Workers check and advance it without suspending in
    // between, so on one thread no two of them take the same id.
    qsizetype next = 0;
};

// The controller has to be owned by a shared_ptr, because the probing methods start from
// weak_from_this(), which would otherwise be empty and end them at once.
std::shared_ptr<BatchDraftSessionControllerImpl>
BatchDraftSessionControllerImpl::create(BatchDraftRoutingService routing,
                                        std::shared_ptr<SourceProbeCoordinatorFactory> factory,
                                        PreviewEntry previewEntry)
{
    return std::shared_ptr<BatchDraftSessionControllerImpl>(
        new BatchDraftSessionControllerImpl(std::move(routing), std::move(factory), std::move(previewEntry)));
}

BatchDraftSessionControllerImpl::BatchDraftSessionControllerImpl(
    BatchDraftRoutingService routing, std::shared_ptr<SourceProbeCoordinatorFactory> factory,
    PreviewEntry previewEntry)
    : m_routing(std::move(routing)), m_factory(std::move(factory)), m_previewEntry(std::move(previewEntry))
{
}

BatchDraft& BatchDraftSessionControllerImpl::openDraft()
{
    if (!m_draft)
        throw std::logic_error("Batch Draft session has not been opened.");
    return *m_draft;
}

const BatchDraft& BatchDraftSessionControllerImpl::openDraft() const
{
    // The cast only reuses the check of the other overload, which itself changes nothing; the
    // result is const again for the caller.
    return const_cast<BatchDraftSessionControllerImpl*>(this)->openDraft();
}

const BatchDraftEntry& BatchDraftSessionControllerImpl::entryOf(const QString& entryId) const
{
    const BatchDraftEntry* entry = openDraft().find(entryId);
    if (!entry)
        throwDraftSessionState("batch_draft_entry_not_found", entryId);
    return *entry;
}

// A missing entry and an entry that is direct media raise the same error here; call entryOf()
// first where the two must be told apart.
const BatchSourceEntry& BatchDraftSessionControllerImpl::sourceEntryOf(const QString& entryId) const
{
    const BatchDraftEntry* entry = openDraft().find(entryId);
    const auto* source = entry ? std::get_if<BatchSourceEntry>(entry) : nullptr;
    if (!source)
        throwDraftSessionState("batch_source_entry_not_found", entryId);
    return *source;
}

// Makes a coordinator on first use and keeps it for the entry until remove() or close()
// invalidates it. Probing and playlist loading of one entry therefore go through the same
// coordinator.
std::shared_ptr<SourceProbeCoordinator> BatchDraftSessionControllerImpl::coordinatorFor(const QString& entryId)
{
    auto found = m_coordinators.constFind(entryId);
    if (found != m_coordinators.cend())
        return *found;
    std::shared_ptr<SourceProbeCoordinator> coordinator = m_factory->create();
    m_coordinators.insert(entryId, coordinator);
    return coordinator;
}

// True while a probe's answer may still be written. With two probes of one entry the first holds
// token 1 and the second token 2, so the first answer no longer matches and is dropped, whichever
// arrives first.
bool BatchDraftSessionControllerImpl::stillCurrent(const QString& entryId, const ProbeStart& start) const
{
    return m_draft && m_generation == start.generation && m_probeTokens.value(entryId) == start.token &&
           m_draft->find(entryId);
}

void BatchDraftSessionControllerImpl::setStatus(const QString& entryId, BatchDraftEntryStatus status,
                                                std::exception_ptr error)
{
    // The error is kept for failed entries only, so a later status clears the one from an earlier
    // attempt.
    m_entryStates.insert(entryId, {status, status == BatchDraftEntryStatus::failed ? error : nullptr});
}

BatchDraftSessionSnapshot BatchDraftSessionControllerImpl::snapshot() const
{
    if (!m_draft)
        return {};
    BatchDraftSessionSnapshot s;
    s.entries = m_draft->entries();
    s.entryStates = m_entryStates;
    s.skippedInputCount = m_skippedInputCount;
    s.isDirty = m_draft->dirty();
    s.selectedItemCount = m_draft->selectedItemCount();
    s.canAccept = s.selectedItemCount > 0;
    return s;
}

BatchDraftSessionSnapshot BatchDraftSessionControllerImpl::open(QStringList lines)
{
    // Dropping the old session first makes probes still under way for it fail their generation
    // check instead of writing into the new draft.
    close();
    ++m_generation;
    BatchDraftRoutingResult routed = m_routing.route(lines);
    m_draft = std::move(routed.draft);
    m_skippedInputCount = routed.skippedDuplicateCount;
    // Counts the lines given, skipped duplicates included, not the entries made from them.
    m_inputCount = static_cast<int>(lines.size());
    for (const auto& entry : m_draft->entries())
        setStatus(BatchDraftRules::entryId(entry), BatchDraftEntryStatus::pending);
    return snapshot();
}

BatchDraftSessionSnapshot BatchDraftSessionControllerImpl::addInputs(QStringList lines)
{
    // Fetched before the empty check, so adding to a session that is not open throws even when
    // there are no lines.
    BatchDraft& draft = openDraft();
    if (lines.isEmpty())
        return snapshot();
    QStringList present;
    for (const auto& entry : draft.entries())
        present << BatchDraftRules::rawInput(entry);
    // The router gets the number of lines seen so far and the inputs already in the draft. After
    // opening with 3 lines and adding 2, the next call passes 5, even if some of those lines were
    // skipped.
    const BatchDraftRoutingResult routed = m_routing.route(lines, m_inputCount, present);
    m_inputCount += static_cast<int>(lines.size());
    m_skippedInputCount += routed.skippedDuplicateCount;
    for (const auto& entry : routed.draft.entries()) {
        draft.add(entry);
        setStatus(BatchDraftRules::entryId(entry), BatchDraftEntryStatus::pending);
    }
    return snapshot();
}

QCoro::Task<BatchDraftSessionSnapshot> BatchDraftSessionControllerImpl::probeAll(Progress progress)
{
    return runProbeAll(weak_from_this(), std::move(progress));
}

QCoro::Task<BatchDraftSessionSnapshot>
BatchDraftSessionControllerImpl::runProbeAll(std::weak_ptr<BatchDraftSessionControllerImpl> weak, Progress progress)
{
    auto queue = std::make_shared<ProbeQueue>();
    {
        const auto self = weak.lock();
        if (!self)
            co_return BatchDraftSessionSnapshot{};
        // Called for its exception alone: a session that is not open fails here, and the caller
        // sees it when awaiting the task.
        self->openDraft();
        queue->generation = self->m_generation;
        for (const auto& entry : self->m_draft->entries()) {
            const QString id = BatchDraftRules::entryId(entry);
            // Takes the entries pending at this moment. Failed ones are not tried again, and
            // entries added later wait for another probeAll.
            if (self->m_entryStates.value(id).status == BatchDraftEntryStatus::pending)
                queue->ids << id;
        }
    }
    std::vector<QCoro::Task<>> workers;
    const qsizetype count = std::min<qsizetype>(kProbeWorkers, queue->ids.size());
    // QCoro tasks start running when called, so the workers all get going here and the loop below
    // merely waits for them. With 2 pending entries at most 2 workers start, and with none the
    // snapshot is returned directly.
    for (qsizetype i = 0; i < count; ++i)
        workers.push_back(runProbeWorker(weak, queue, progress));
    for (auto& worker : workers)
        co_await std::move(worker);
    const auto self = weak.lock();
    // If the session was closed or opened anew meanwhile, the caller gets an empty snapshot rather
    // than one of a different session.
    if (!self || self->m_generation != queue->generation)
        co_return BatchDraftSessionSnapshot{};
    co_return self->snapshot();
}

QCoro::Task<> BatchDraftSessionControllerImpl::runProbeWorker(std::weak_ptr<BatchDraftSessionControllerImpl> weak,
                                                              std::shared_ptr<ProbeQueue> queue, Progress progress)
{
    while (queue->next < queue->ids.size()) {
        // Declared outside the block so that the strong pointer is released before the wait;
        // holding it there would keep the controller alive for the length of the probe.
        QCoro::Task<BatchDraftSessionSnapshot> probing;
        {
            const auto self = weak.lock();
            if (!self || self->m_generation != queue->generation)
                co_return;
            const QString id = queue->ids.at(queue->next++);
            // An entry picked from meanwhile keeps its choice.
            if (!self->m_draft->find(id) ||
                self->m_entryStates.value(id).status == BatchDraftEntryStatus::selected)
                continue;
            probing = self->probeEntry(id);
        }
        co_await std::move(probing);
        const auto self = weak.lock();
        // Checked again before reporting, so progress is not told about a session that replaced
        // the one being probed.
        if (!self || self->m_generation != queue->generation)
            co_return;
        if (progress)
            progress(self->snapshot());
    }
}

QCoro::Task<BatchDraftSessionSnapshot> BatchDraftSessionControllerImpl::probeEntry(QString entryId)
{
    return runProbeEntry(weak_from_this(), std::move(entryId));
}

QCoro::Task<BatchDraftSessionSnapshot>
BatchDraftSessionControllerImpl::runProbeEntry(std::weak_ptr<BatchDraftSessionControllerImpl> weak, QString entryId)
{
    ProbeStart start;
    BatchDraftEntry entry;
    PreviewEntry preview;
    {
        const auto self = weak.lock();
        if (!self)
            co_return BatchDraftSessionSnapshot{};
        // Copied, since the draft may change or go away while the coroutine is suspended.
        entry = self->entryOf(entryId);
        // A new probe would replace the source and lose the user's selection, so a selected entry
        // is refused.
        if (self->m_entryStates.value(entryId).status == BatchDraftEntryStatus::selected)
            throwDraftSessionState("batch_source_selection_must_be_cleared", entryId);
        // Raising the token makes earlier probes of this entry obsolete. A missing token counts as
        // 0, so the first probe holds 1.
        start = {self->m_generation, ++self->m_probeTokens[entryId]};
        preview = self->m_previewEntry;
        if (preview)
            self->setStatus(entryId, BatchDraftEntryStatus::probing);
    }

    if (preview) {
        auto previewing = preview(entry);
        std::optional<BatchDraftEntry> previewed = co_await std::move(previewing);
        const auto self = weak.lock();
        if (!self)
            co_return BatchDraftSessionSnapshot{};
        // An outdated preview changes nothing, but the caller still gets the current state of the
        // session.
        if (!self->stillCurrent(entryId, start))
            co_return self->snapshot();
        // A preview that yields an entry settles it without a probe; an empty one falls through to
        // the coordinator.
        if (previewed) {
            const bool direct = std::holds_alternative<BatchDirectMediaEntry>(*previewed);
            self->m_draft->replace(entryId, std::move(*previewed));
            self->setStatus(entryId, direct ? BatchDraftEntryStatus::directReady
                                            : BatchDraftEntryStatus::requiresSelection);
            co_return self->snapshot();
        }
        // Read again because the entry may have been replaced during the preview. The find cannot
        // be null, as stillCurrent() has just checked it.
        entry = *self->m_draft->find(entryId);
    }

    QCoro::Task<SourceProbeOutcome> probing;
    {
        const auto self = weak.lock();
        if (!self)
            co_return BatchDraftSessionSnapshot{};
        const std::shared_ptr<SourceProbeCoordinator> coordinator = self->coordinatorFor(entryId);
        self->setStatus(entryId, BatchDraftEntryStatus::probing);
        probing = coordinator->probe(BatchDraftRules::rawInput(entry));
    }
    const SourceProbeOutcome outcome = co_await std::move(probing);
    const auto self = weak.lock();
    if (!self)
        co_return BatchDraftSessionSnapshot{};
    // Guards the draft after the second wait just as after the preview: the entry may have been
    // removed, or a newer probe started.
    if (!self->stillCurrent(entryId, start))
        co_return self->snapshot();
    const BatchDraftProbeApplyResult applied = self->m_probeService.apply(*self->m_draft, entryId, outcome);
    self->setStatus(entryId, draftStatusAfterProbe(applied.state), applied.error);
    co_return self->snapshot();
}

QCoro::Task<BatchSourceEntry> BatchDraftSessionControllerImpl::loadPlaylistForSelection(QString entryId)
{
    return runLoadPlaylist(weak_from_this(), std::move(entryId));
}

// Fetches the listing of a source again before the user picks from it. Unlike a probe it leaves
// token and status alone, and it throws when the session or entry is gone, since there is no
// source to return.
QCoro::Task<BatchSourceEntry>
BatchDraftSessionControllerImpl::runLoadPlaylist(std::weak_ptr<BatchDraftSessionControllerImpl> weak, QString entryId)
{
    BatchSourceEntry source;
    int generation = 0;
    QCoro::Task<SourceProbeOutcome> probing;
    {
        const auto self = weak.lock();
        if (!self)
            throw std::logic_error("batch_source_selection_stale");
        // Called for its error: an unknown id is reported as a missing entry, and sourceEntryOf()
        // then reports one that is not a source.
        self->entryOf(entryId);
        source = self->sourceEntryOf(entryId);
        if (!source.needsSelection)
            co_return source;
        generation = self->m_generation;
        // An earlier listing supplies its own source address; without one the raw input is used.
        const QString input = source.browseResult ? source.browseResult->sourceUrl : source.hint.rawInput;
        probing = self->coordinatorFor(entryId)->probe(input);
    }
    const SourceProbeOutcome outcome = co_await std::move(probing);
    const auto self = weak.lock();
    if (!self)
        throw std::logic_error("batch_source_selection_stale");
    if (self->m_generation != generation || !self->m_draft || !self->m_draft->find(entryId))
        throw std::logic_error("batch_source_selection_stale");
    if (outcome.state == SourceProbeState::resolved && outcome.result) {
        // Built afresh, so only the id, hint and twin carry over from the copy taken before the
        // wait; other fields start at their defaults.
        BatchSourceEntry loaded;
        loaded.id = source.id;
        loaded.hint = source.hint;
        loaded.directTwin = source.directTwin;
        loaded.browseResult = outcome.result;
        self->m_draft->replace(entryId, loaded);
        co_return loaded;
    }
    // A failure that brought an exception is passed on unchanged; outcomes without one end in the
    // general error below.
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    throw std::logic_error("batch_source_selection_unavailable");
}

void BatchDraftSessionControllerImpl::resolveSourceSelection(
    const QString& entryId, const QString& defaultPresetJson, const SourceExecutionOrganizationRequest& organization,
    SourceInputScope scope, const QList<SourceSelectedEntry>& selection, const SourceBrowseResult& browseResult,
    const QList<std::pair<SourceSelectionKey, QString>>& requestedPresetByItem)
{
    // The checks all come before the first write, so a rejected selection leaves draft and status
    // as they were.
    sourceEntryOf(entryId);
    const QList<SourceSelectedEntry> picked = dedupedSourceSelection(selection);
    if (picked.isEmpty())
        throwDraftSessionState("batch_source_child_selection_empty", entryId);
    // Trimming is for the test only: a preset of spaces is refused, while one with spaces around
    // it is stored as given.
    if (defaultPresetJson.trimmed().isEmpty())
        throw std::invalid_argument("Invalid argument (defaultPresetJson): must not be blank");
    for (const auto& [key, json] : requestedPresetByItem) {
        const bool selected = std::any_of(picked.cbegin(), picked.cend(),
                                          [&key](const SourceSelectedEntry& item) { return item.key == key; });
        if (!selected)
            throw std::invalid_argument(
                "Invalid argument (requestedPresetByItem): Only selected media may carry an item preset.");
    }
    m_draft->resolveSource(entryId, BatchSourceResolution{browseResult, picked, defaultPresetJson, organization,
                                                          requestedPresetByItem, scope});
    setStatus(entryId, BatchDraftEntryStatus::selected);
}

void BatchDraftSessionControllerImpl::updateSourceOrganization(const QString& entryId,
                                                               const SourceExecutionOrganizationRequest& organization)
{
    const BatchDraftEntry* entry = openDraft().find(entryId);
    const auto* source = entry ? std::get_if<BatchSourceEntry>(entry) : nullptr;
    // An unknown id, direct media and a source without a selection share this error, since there
    // is no resolution to update in these cases.
    if (!source || !source->resolution)
        throwDraftSessionState("batch_source_entry_not_resolved", entryId);
    m_draft->resolveSource(entryId, source->resolution->copyWith(organization));
    setStatus(entryId, BatchDraftEntryStatus::selected);
}

bool BatchDraftSessionControllerImpl::remove(const QString& entryId)
{
    if (!openDraft().remove(entryId))
        return false;
    // An entry that was never probed has no coordinator, and take() then gives a null pointer.
    if (const auto coordinator = m_coordinators.take(entryId))
        coordinator->invalidate();
    // Without a stored token the lookup yields 0, which matches no started probe, as their tokens
    // begin at 1.
    m_probeTokens.remove(entryId);
    m_entryStates.remove(entryId);
    return true;
}

// Makes a separate session with its own draft, so later edits here do not alter what is being
// accepted. Statuses and the skipped count go along; coordinators, probe tokens and the preview
// callback do not.
std::shared_ptr<BatchDraftSessionController> BatchDraftSessionControllerImpl::captureForAcceptance() const
{
    const BatchDraft& draft = openDraft();
    auto copy = create(m_routing, m_factory);
    copy->m_draft = BatchDraft::seed(draft.entries());
    copy->m_entryStates = m_entryStates;
    copy->m_skippedInputCount = m_skippedInputCount;
    return copy;
}

BatchAcceptancePlan BatchDraftSessionControllerImpl::buildAcceptancePlan(
    const QString& batchSubmissionId, const QString& defaultPresetJson,
    const SourceExecutionOrganizationRequest& directOrganization,
    const QList<std::pair<QString, BatchExecutionIdentity>>& executionIdentities,
    const QString& manualBatchTitle) const
{
    return m_planner.plan(openDraft(), batchSubmissionId, defaultPresetJson, directOrganization,
                          executionIdentities, manualBatchTitle);
}

void BatchDraftSessionControllerImpl::close()
{
    // Raised before the coordinators are invalidated, so a coroutine that resumes during that step
    // already finds its generation outdated.
    ++m_generation;
    for (const auto& coordinator : std::as_const(m_coordinators))
        coordinator->invalidate();
    m_coordinators.clear();
    m_probeTokens.clear();
    m_entryStates.clear();
    // From here snapshot() returns an empty state and openDraft() throws until open() is called
    // again.
    m_draft.reset();
    m_skippedInputCount = 0;
    m_inputCount = 0;
}

} // namespace korvel
