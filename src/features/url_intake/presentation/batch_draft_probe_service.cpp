/*
 * Turns the outcome of one probe into a change of a single draft entry plus a state for the
 * caller. Stale, failed and unsupported outcomes return before the draft is touched, and of these
 * the failed ones hand on the exception they carry.
 */
#include "features/url_intake/presentation/batch_draft_probe_service.h"

#include "features/source_browse/domain/source_probe_outcome.h"

namespace korvel {

namespace {

// The id comes from the draft entry, not from the listing, so the direct item replaces that entry
// under the id the caller already tracks.
BatchDirectMediaEntry probedDirectMedia(const QString& id, const SourceBrowseEntry& item)
{
    BatchDirectMediaEntry media;
    media.id = id;
    media.rawUrl = item.url;
    media.platform = item.platform;
    media.canonicalMediaId = item.canonicalId;
    media.canonicalUrl = item.canonicalUrl;
    media.title = item.title;
    if (item.publisher)
        media.author = item.publisher->name;
    media.thumbnail = item.thumbnail;
    media.liveStatus = item.liveStatus;
    media.scheduledStartAt = item.releaseTimestamp;
    media.availability = item.rawAvailability;
    return media;
}

} // namespace

BatchDraftProbeApplyResult BatchDraftProbeService::apply(BatchDraft& draft, const QString& entryId,
                                                         const SourceProbeOutcome& outcome) const
{
    switch (outcome.state) {
    case SourceProbeState::stale:
        return {BatchDraftProbeApplyState::stale, nullptr};
    case SourceProbeState::failed:
    case SourceProbeState::anchorFallbackRequired:
        return {BatchDraftProbeApplyState::failed, outcome.error};
    case SourceProbeState::unsupported:
        return {BatchDraftProbeApplyState::unsupported, nullptr};
    case SourceProbeState::resolved:
        break;
    }
    const SourceBrowseResult& result = *outcome.result;
    QList<SourceBrowseEntry> media;
    for (const auto& item : result.page.entries) {
        if (item.kind == SourceEntryKind::media)
            media.append(item);
    }
    // Both tests count: a singleMedia result with one media item and two entries of other kinds
    // becomes direct, while a result of another kind with one media item stays a source.
    if (result.kind == SourceKind::singleMedia && media.size() == 1) {
        draft.replace(entryId, probedDirectMedia(entryId, media.first()));
        return {BatchDraftProbeApplyState::directResolved, nullptr};
    }
    BatchSourceEntry source;
    source.id = entryId;
    source.hint = outcome.hint;
    // Keeps the whole listing, including the entries the media filter above left out.
    source.browseResult = result;
    draft.replace(entryId, std::move(source));
    return {BatchDraftProbeApplyState::sourceProbed, nullptr};
}

} // namespace korvel
