/*
 * Flattens the draft's entries into one ordered candidate list, then gathers the candidates back
 * by execution key into one acceptance per key. Single media items share kManualBatchKey, while
 * the items of a source use the source's id. The per-entry counts and the acceptances all read
 * that same list, so what is counted is what is accepted. A failed check throws and the plan is
 * returned only at the very end, so a caller gets the whole plan or nothing.
 */
#include "features/executions/domain/batch_acceptance_planner.h"

#include "features/executions/domain/source_execution_acceptance_factory.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace korvel {

namespace {

// One accepted item and the execution it goes to.
struct BatchCandidate {
    // Groups the item and finds its identity. It equals entryId for a source's item but differs
    // for a single media item, whose entryId still names the draft entry to count it under.
    QString executionKey;
    QString entryId;
    SourceSelectedEntry selectedEntry;
};

// The media must have a canonical id, because it is dereferenced here without a check;
// flattenBatchDraft tests hasStableCanonicalMediaId first.
SourceSelectedEntry manualBatchItem(const BatchDirectMediaEntry& media, int position)
{
    SourceSelectedEntry item;
    item.key = {media.platform, media.canonicalMediaId->trimmed()};
    item.url = media.rawUrl;
    item.canonicalUrl = media.canonicalUrl;
    // Only an absent title falls back to the URL; a title that is present but empty is kept.
    item.title = media.title.value_or(media.rawUrl);
    item.thumbnail = media.thumbnail;
    item.publisherName = media.author;
    item.position = position;
    item.liveStatus = media.liveStatus;
    item.releaseTimestamp = media.scheduledStartAt;
    item.rawAvailability = media.availability;
    item.stableIdentity = true;
    item.scope = SourceInputScope::defaultScope;
    return item;
}

// Expects entries in acceptance form. A source that stands for its one item must already be
// replaced by that item, or the item would land under the source's key instead of the manual
// batch. Media without a usable id and sources without a resolution add nothing.
QList<BatchCandidate> flattenBatchDraft(const QList<BatchDraftEntry>& acceptanceEntries)
{
    QList<BatchCandidate> candidates;
    for (const auto& entry : acceptanceEntries) {
        if (const auto* media = std::get_if<BatchDirectMediaEntry>(&entry)) {
            if (media->hasStableCanonicalMediaId()) {
                // The index runs over the whole candidate list, not over the manual items alone:
                // after a source with three picks, the first media item gets position 3.
                const int position = static_cast<int>(candidates.size());
                candidates.append({BatchAcceptancePlanner::kManualBatchKey, media->id, manualBatchItem(*media, position)});
            }
            continue;
        }
        const auto& source = std::get<BatchSourceEntry>(entry);
        if (!source.resolution)
            continue;
        for (const auto& item : source.resolution->selection)
            candidates.append({source.id, source.id, item});
    }
    return candidates;
}

// Entries with a blank execution or submission id are passed over, so a later complete one under
// the same key still matches. Having none is a caller's error, hence the logic_error.
BatchExecutionIdentity batchIdentityFor(const QList<std::pair<QString, BatchExecutionIdentity>>& identities,
                                        const QString& key)
{
    for (const auto& [identityKey, identity] : identities) {
        if (identityKey == key && !identity.executionId.trimmed().isEmpty() &&
            !identity.submissionId.trimmed().isEmpty())
            return identity;
    }
    throw std::logic_error("missing_batch_execution_identity:" + key.toStdString());
}

// Keeps candidate order. An empty result tells plan() that there is no execution to build for this
// key.
QList<SourceSelectedEntry> batchCandidateEntriesOf(const QList<BatchCandidate>& candidates, const QString& key)
{
    QList<SourceSelectedEntry> entries;
    for (const auto& candidate : candidates) {
        if (candidate.executionKey == key)
            entries.append(candidate.selectedEntry);
    }
    return entries;
}

SourceBrowseResult manualBatchSource(const QString& firstUrl, const QString& title, const QString& batchSubmissionId,
                                     int itemCount)
{
    SourceBrowseResult source;
    source.platform = VideoPlatform::unknown;
    source.kind = SourceKind::invocationSnapshot;
    source.stability = SourceStability::invocationSnapshot;
    source.sourceUrl = firstUrl;
    source.title = title;
    source.canonicalId = batchSubmissionId;
    source.totalCount = itemCount;
    source.page.pageNumber = 1;
    source.page.pageSize = 1;
    source.capabilities = {SourceCapability::select};
    return source;
}

} // namespace

// The manual acceptance comes first, then the sources in draft order. executionIdentities must
// hold a complete identity for each execution that results; surplus ones are ignored.
BatchAcceptancePlan BatchAcceptancePlanner::plan(
    const BatchDraft& draft, const QString& batchSubmissionId, const QString& defaultPresetJson,
    const SourceExecutionOrganizationRequest& directOrganization,
    const QList<std::pair<QString, BatchExecutionIdentity>>& executionIdentities,
    const QString& manualBatchTitle) const
{
    // This refuses only a draft with nothing startable. One usable item is enough to pass, and
    // unresolved entries beside it are then left out. When nothing can start, unresolved media
    // decides the code even if unresolved sources are present too.
    if (!draft.canAccept()) {
        throw SourceExecutionAcceptanceDraftException(draft.hasUnresolvedDirectMedia()
                                                          ? QStringLiteral("direct_media_requires_authoritative_identity")
                                                          : QStringLiteral("batch_contains_unresolved_or_empty_source"));
    }
    if (batchSubmissionId.trimmed().isEmpty())
        throw std::invalid_argument("Invalid argument (batchSubmissionId): must not be blank");

    const QList<BatchDraftEntry> acceptanceEntries = draft.acceptanceEntries();
    const QList<BatchCandidate> candidates = flattenBatchDraft(acceptanceEntries);
    BatchAcceptancePlan plan;
    // The linear search keeps the rows in order of first appearance. Two picks from source s
    // followed by media m give (s, 2), (m, 1); an entry that adds no candidate gets no row.
    for (const auto& candidate : candidates) {
        auto counted = std::find_if(plan.acceptedItemCountByEntry.begin(), plan.acceptedItemCountByEntry.end(),
                                    [&](const auto& count) { return count.first == candidate.entryId; });
        if (counted == plan.acceptedItemCountByEntry.end())
            plan.acceptedItemCountByEntry.append({candidate.entryId, 1});
        else
            ++counted->second;
    }

    const QList<SourceSelectedEntry> manualItems = batchCandidateEntriesOf(candidates, kManualBatchKey);
    if (!manualItems.isEmpty()) {
        // A source that stands for its one item lends that item its preset.
        QHash<QString, BatchSourceResolution> collapsedResolutions;
        // Walks the raw entries because acceptanceEntries has already swapped these sources for
        // their twins, which carry no resolution. The lookup below uses the candidate's entryId,
        // here the twin's id, so a preset is found only where the twin has the same id as its
        // source.
        for (const auto& entry : draft.entries()) {
            const auto* source = std::get_if<BatchSourceEntry>(&entry);
            if (source && source->resolution && source->directSelection())
                collapsedResolutions.insert(source->id, *source->resolution);
        }
        const BatchExecutionIdentity identity = batchIdentityFor(executionIdentities, kManualBatchKey);
        QList<std::pair<SourceSelectionKey, QString>> itemPresets;
        for (const auto& candidate : candidates) {
            const auto resolution = collapsedResolutions.constFind(candidate.entryId);
            if (candidate.executionKey != kManualBatchKey || resolution == collapsedResolutions.cend())
                continue;
            // The item's own preset wins over the default of the source it was picked from. Items
            // entered as plain media have no resolution and get no row.
            itemPresets.append({candidate.selectedEntry.key,
                                resolution->presetFor(candidate.selectedEntry.key).value_or(resolution->defaultPresetJson)});
        }
        plan.acceptances.append(SourceExecutionAcceptanceFactory::build(
            {defaultPresetJson, identity.executionId, directOrganization, manualItems,
             manualBatchSource(manualItems.first().url, manualBatchTitle, batchSubmissionId,
                               static_cast<int>(manualItems.size())),
             identity.submissionId, batchSubmissionId, itemPresets}));
    }

    // A collapsed source appears here as a media entry and is skipped, so its item is not accepted
    // a second time.
    for (const auto& entry : acceptanceEntries) {
        const auto* source = std::get_if<BatchSourceEntry>(&entry);
        if (!source)
            continue;
        const QList<SourceSelectedEntry> items = batchCandidateEntriesOf(candidates, source->id);
        if (items.isEmpty())
            continue;
        const BatchExecutionIdentity identity = batchIdentityFor(executionIdentities, source->id);
        // Items under this key exist only if flattenBatchDraft found a resolution, so the optional
        // is filled here.
        const BatchSourceResolution& resolution = *source->resolution;
        plan.acceptances.append(SourceExecutionAcceptanceFactory::build(
            {resolution.defaultPresetJson, identity.executionId, resolution.organization, items,
             resolution.browseResult, identity.submissionId, batchSubmissionId, resolution.presetByItem}));
    }

    // batchIdentityFor does not compare identities across keys, so repeats are caught here. Three
    // acceptances with submission ids a, b, a leave a set of two, and 2 != 3 throws.
    QSet<QString> executionIds;
    QSet<QString> submissionIds;
    for (const auto& acceptance : plan.acceptances) {
        executionIds.insert(acceptance.executionId);
        submissionIds.insert(acceptance.submissionId);
    }
    if (executionIds.size() != plan.acceptances.size() || submissionIds.size() != plan.acceptances.size())
        throw SourceExecutionAcceptanceDraftException(QStringLiteral("duplicate_batch_execution_or_submission_id"));
    return plan;
}

} // namespace korvel
