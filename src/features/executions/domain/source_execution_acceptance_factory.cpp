/*
 * Turns a browsed source and the entries selected from it into one acceptance record, held only in
 * memory. A submission is first reduced to the general input, so both ways in share the same
 * checks and the same item building. The selection is deduplicated and checked as a whole before
 * an item is built. A refusal is thrown with a short reason code, and one refused entry refuses
 * the whole selection. Whether an item waits for a stream then decides the action asked of the
 * execution.
 */
#include "features/executions/domain/source_execution_acceptance_factory.h"

#include <QStringList>
#include <algorithm>

namespace korvel {

namespace {

// Media that some accounts, or nobody, can download: never accepted.
bool availabilityForbidsAcceptance(const std::optional<QString>& rawAvailability)
{
    // These are compared in lower case after trimming, so " Private " is refused as "private". A
    // missing or unlisted availability is accepted.
    static const QStringList refused{QStringLiteral("private"),         QStringLiteral("premium_only"),
                                     QStringLiteral("subscriber_only"), QStringLiteral("needs_auth"),
                                     QStringLiteral("unavailable"),     QStringLiteral("removed")};
    return rawAvailability && refused.contains(rawAvailability->trimmed().toLower());
}

// Empty text becomes none, so the acceptance has a single form for a missing value. Text of spaces
// only is kept, since nothing is trimmed here.
std::optional<QString> nonEmptyAcceptanceText(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

std::optional<QString> nonEmptyAcceptanceText(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

void refuseUnacceptableSelectedEntry(const SourceSelectedEntry& entry)
{
    // Both the media id and the URL must hold more than whitespace, because the stored item is
    // identified by the one and downloaded from the other.
    if (entry.key.canonicalMediaId.trimmed().isEmpty() || entry.url.trimmed().isEmpty())
        throw SourceExecutionAcceptanceDraftException(QStringLiteral("invalid_selected_media_identity"));
    if (availabilityForbidsAcceptance(entry.rawAvailability))
        throw SourceExecutionAcceptanceDraftException(QStringLiteral("selected_media_unavailable"));
}

// Takes the first preset whose key equals the entry's. Without a match the item carries no preset
// of its own, which leaves it to the acceptance's default preset.
std::optional<QString> requestedPresetOfEntry(const SourceExecutionAcceptanceFactory::Input& input, const SourceSelectionKey& key)
{
    const auto& presets = input.requestedPresetByItem;
    const auto found =
        std::find_if(presets.cbegin(), presets.cend(), [&key](const auto& entry) { return entry.first == key; });
    return found == presets.cend() ? std::nullopt : std::optional<QString>(found->second);
}

// Builds one item from an entry that has already passed the refusal checks. It can still throw,
// for a stream that has to be watched but has no stable identity.
SourceExecutionAcceptedItem acceptedItemOfEntry(const SourceExecutionAcceptanceFactory::Input& input,
                                         const SourceSelectedEntry& entry, int position)
{
    SourceExecutionAcceptedItem item;
    // The status is lower-cased before it is compared below: "IS_UPCOMING" is stored as
    // "is_upcoming" and counts as waiting, while an empty status becomes none and does not.
    item.liveStatus = entry.liveStatus && !entry.liveStatus->isEmpty() ? std::optional(entry.liveStatus->toLower())
                                                                       : std::nullopt;
    const bool waitsForStream =
        item.liveStatus == QLatin1String("is_upcoming") || item.liveStatus == QLatin1String("post_live");
    // Only upcoming and just-ended streams wait. Any other status, including none, makes the item
    // start at once.
    item.triggerKind = waitsForStream ? SourceExecutionTriggerKind::liveWatch : SourceExecutionTriggerKind::immediate;
    // A stream is watched through its media id; a URL-made identity can't be probed.
    if (waitsForStream && !entry.stableIdentity)
        throw SourceExecutionAcceptanceDraftException(QStringLiteral("live_watch_requires_stable_media_identity"));
    item.platform = entry.key.platform;
    item.canonicalMediaId = entry.key.canonicalMediaId;
    item.url = entry.url;
    item.canonicalUrl = nonEmptyAcceptanceText(entry.canonicalUrl);
    item.position = position;
    item.title = nonEmptyAcceptanceText(entry.title);
    item.author = nonEmptyAcceptanceText(entry.publisherName);
    item.thumbnail = nonEmptyAcceptanceText(entry.thumbnail);
    item.requestedPresetJson = requestedPresetOfEntry(input, entry.key);
    // Copied whatever the trigger is, so a start time alone does not mean that the item is
    // watched.
    item.scheduledStartAt = entry.releaseTimestamp;
    return item;
}

// A blank name takes the source's title.
QString organizationNameOf(const QString& name, const SourceBrowseResult& source)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? source.title : trimmed;
}

// The two names are independent, and each stays unset unless its option is on. An unset name
// therefore means that no collection or player playlist was asked for.
SourceExecutionOrganizationRequest organizationOfSubmission(const SourceExecutionAcceptanceFactory::SubmissionInput& input)
{
    const SourceBrowseDownloadSubmission& submission = input.submission;
    SourceExecutionOrganizationRequest organization;
    organization.destinationPath = input.destinationPath;
    if (submission.createFolder)
        organization.requestedCollectionName = organizationNameOf(submission.folderName, submission.result);
    if (submission.effectiveCreatePlayerPlaylist())
        organization.requestedPlayerPlaylistName = organizationNameOf(submission.playerPlaylistName, submission.result);
    return organization;
}

} // namespace

// The batch id and the per-item presets are left empty, so every item of a single submission
// relies on the submission's own options as the default preset.
SourceExecutionAcceptance SourceExecutionAcceptanceFactory::build(const SubmissionInput& input)
{
    Input frozen;
    frozen.defaultPresetJson = input.submission.downloadOptionsJson();
    frozen.executionId = input.executionId;
    frozen.organization = organizationOfSubmission(input);
    frozen.selection = input.submission.selection;
    frozen.source = input.submission.result;
    frozen.submissionId = input.submissionId;
    return build(frozen);
}

SourceExecutionAcceptance SourceExecutionAcceptanceFactory::build(const Input& input)
{
    // Deduplication comes first, so the checks and the positions see each key once. A selection of
    // A, B, A yields A at position 0 and B at position 1, without a gap.
    const QList<SourceSelectedEntry> entries = dedupedSourceSelection(input.selection);
    if (entries.isEmpty())
        throw SourceExecutionAcceptanceDraftException(QStringLiteral("empty_selection"));
    if (input.source.kind == SourceKind::unknown)
        throw SourceExecutionAcceptanceDraftException(QStringLiteral("unknown_source_kind"));
    // All entries are checked before the first item is built, so an unavailable last entry is
    // reported ahead of a live-watch refusal of an earlier one.
    for (const SourceSelectedEntry& entry : entries)
        refuseUnacceptableSelectedEntry(entry);

    SourceExecutionAcceptance acceptance;
    for (int index = 0; index < entries.size(); ++index)
        acceptance.items.append(acceptedItemOfEntry(input, entries.at(index), index));
    // One waiting item is enough to make the whole execution a live watch, even when its other
    // items can start immediately. With three items of which one is upcoming, the action is
    // watchLive and the other two keep their immediate trigger.
    const bool watchesLive =
        std::any_of(acceptance.items.cbegin(), acceptance.items.cend(), [](const SourceExecutionAcceptedItem& item) {
            return item.triggerKind == SourceExecutionTriggerKind::liveWatch;
        });
    acceptance.requestedAction =
        watchesLive ? SourceExecutionRequestedAction::watchLive : SourceExecutionRequestedAction::run;
    const SourceBrowseResult& source = input.source;
    acceptance.sourcePlatform = source.platform;
    acceptance.sourceKind = source.kind;
    acceptance.canonicalSourceId = source.canonicalId;
    acceptance.sourceUrl = source.sourceUrl;
    acceptance.canonicalSourceUrl = source.canonicalUrl;
    acceptance.title = source.title;
    acceptance.thumbnail = source.thumbnail;
    acceptance.uploader = source.publisher ? std::optional(source.publisher->name) : std::nullopt;
    acceptance.reportedTotal = source.totalCount;
    acceptance.executionId = input.executionId;
    acceptance.submissionId = input.submissionId;
    acceptance.batchSubmissionId = input.batchSubmissionId;
    acceptance.defaultPresetJson = input.defaultPresetJson;
    acceptance.organization = input.organization;
    return acceptance;
}

} // namespace korvel
