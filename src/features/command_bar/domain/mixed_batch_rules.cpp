/*
 * Holds the decisions behind a batch of mixed links: which entries will start, how the rest are
 * counted and worded, and how a source's picker is filled and its choices turned into requests.
 * willStart is the shared test, so the footer counts and the skipped inputs agree on what is left
 * behind. initialSubmission builds the picker's state from a stored resolution or from the start
 * defaults; organizationRequest and downloadOptionsJson then turn a submission into folder and
 * playlist names and option JSON. The functions work on their arguments alone and change none of
 * them.
 */
#include "features/command_bar/domain/mixed_batch_rules.h"

#include "core/utils/json.h"
#include "core/utils/bounded_json.h"

#include <QDir>
#include <QSet>

namespace korvel::MixedBatchRules {
namespace {

const QString kFooterSeparator = QStringLiteral("  \u00B7  ");

QString mixedBatchCountedText(const Translate& tr, const char* key, int count)
{
    return tr(QString::fromLatin1(key), {{QStringLiteral("count"), count}});
}

// Unreadable options become no value instead of an exception, so initialSubmission falls back to
// its start defaults.
std::optional<Json> decodedPickerOptions(const QString& text)
{
    try {
        return parseBoundedJson(text.toUtf8());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// A direct item needs a stable canonical media id, a source needs a resolution with at least one
// selected item. The std::get relies on the entry being one of these two types.
bool willStart(const BatchDraftEntry& form)
{
    if (const auto* media = std::get_if<BatchDirectMediaEntry>(&form))
        return media->hasStableCanonicalMediaId();
    const auto& source = std::get<BatchSourceEntry>(form);
    return source.resolution && !source.resolution->selection.isEmpty();
}

// Sorts each entry that will not start into exactly one counter. With one startable entry, one
// without a state, one probing and one failed, the result is analysing 2 and failed 1. Without a
// snapshot the counters keep their initial values.
LeftBehind leftBehindFor(const std::optional<BatchDraftSessionSnapshot>& snapshot)
{
    LeftBehind left;
    if (!snapshot)
        return left;
    for (const auto& entry : snapshot->entries) {
        // Tested on the acceptance form, while the state below is looked up by the id of the entry
        // as it stands in the snapshot.
        if (willStart(BatchDraftRules::acceptanceForm(entry)))
            continue;
        const auto state = snapshot->entryStates.constFind(BatchDraftRules::entryId(entry));
        if (state == snapshot->entryStates.constEnd()) {
            ++left.analysing;
            continue;
        }
        switch (state->status) {
        case BatchDraftEntryStatus::pending:
        case BatchDraftEntryStatus::probing:
            ++left.analysing;
            break;
        case BatchDraftEntryStatus::requiresSelection:
        case BatchDraftEntryStatus::selected:
            ++left.needsSelection;
            break;
        case BatchDraftEntryStatus::failed:
            ++left.failed;
            break;
        // An entry marked directReady gets here only when willStart refused it, so it is counted
        // as not downloadable despite its status.
        case BatchDraftEntryStatus::directReady:
        case BatchDraftEntryStatus::unsupported:
            ++left.cannotDownload;
            break;
        }
    }
    return left;
}

// The ready count is shown even at 0, the others only when they are not 0. With ready 3, failed 1
// and duplicates 2 the line has three parts, in that order.
QString footerSummaryFor(const LeftBehind& left, int duplicates, int ready, const Translate& tr)
{
    QStringList parts{mixedBatchCountedText(tr, "mixedBatch.footerReady", ready)};
    const std::pair<const char*, int> rest[] = {{"mixedBatch.footerAnalyzing", left.analysing},
                                                {"mixedBatch.footerNeedsSelection", left.needsSelection},
                                                {"mixedBatch.footerAnalysisFailed", left.failed},
                                                {"mixedBatch.footerCannotDownload", left.cannotDownload},
                                                {"mixedBatch.footerDuplicates", duplicates}};
    for (const auto& [key, count] : rest) {
        if (count != 0)
            parts << mixedBatchCountedText(tr, key, count);
    }
    return parts.join(kFooterSeparator);
}

// Order sets the priority: nothing is reported while starting or when accepting is possible, and
// busy outranks the two reasons about content.
std::optional<QString> startBlockedReasonFor(bool starting, bool canAccept, int entryCount, bool hasSnapshot,
                                             bool busy)
{
    if (starting || canAccept)
        return std::nullopt;
    if (busy)
        return QStringLiteral("mixedBatch.startBlockedProbing");
    if (hasSnapshot && entryCount > 0)
        return QStringLiteral("mixedBatch.startBlockedNothingReady");
    return QStringLiteral("mixedBatch.startBlockedEmpty");
}

// Uses the same test as leftBehindFor, so it returns one input per entry counted there, in
// snapshot order.
QStringList skippedInputs(const BatchDraftSessionSnapshot& snapshot)
{
    QStringList inputs;
    for (const auto& entry : snapshot.entries) {
        const BatchDraftEntry form = BatchDraftRules::acceptanceForm(entry);
        if (!willStart(form))
            inputs << BatchDraftRules::rawInput(form);
    }
    return inputs;
}

// Counts 0 and 0 give the empty message, 0 and 2 the no-supported-links message without a number,
// 3 and 2 the skipped message with 2, and 3 and 0 no message.
std::optional<InputMessage> inputMessageFor(int urlCount, int invalidCount)
{
    if (urlCount == 0) {
        return InputMessage{invalidCount == 0 ? QStringLiteral("mixedBatch.inputEmpty")
                                              : QStringLiteral("mixedBatch.noSupportedLinks"),
                            std::nullopt};
    }
    if (invalidCount == 0)
        return std::nullopt;
    return InputMessage{QStringLiteral("mixedBatch.invalidLinesSkipped"), invalidCount};
}

QString stateLabelKey(const std::optional<BatchDraftEntryState>& state)
{
    // A missing state reads as waiting here, although leftBehindFor counts it as analysing.
    if (!state)
        return QStringLiteral("playlistExecution.waiting");
    switch (state->status) {
    case BatchDraftEntryStatus::pending:
    case BatchDraftEntryStatus::probing:
        return QStringLiteral("mixedBatch.stateAnalyzing");
    case BatchDraftEntryStatus::directReady:
        return QStringLiteral("mixedBatch.stateReady");
    case BatchDraftEntryStatus::requiresSelection:
        return QStringLiteral("mixedBatch.stateNeedsSelection");
    case BatchDraftEntryStatus::selected:
        return QStringLiteral("mixedBatch.stateSelected");
    case BatchDraftEntryStatus::failed:
        return QStringLiteral("mixedBatch.analysisFailed");
    case BatchDraftEntryStatus::unsupported:
        return QStringLiteral("mixedBatch.stateUnsupported");
    }
    return {};
}

// The result stored with a resolution takes precedence over the one on the entry itself.
std::optional<SourceBrowseResult> sourceBrowseResult(const BatchSourceEntry& entry)
{
    if (entry.resolution)
        return entry.resolution->browseResult;
    return entry.browseResult;
}

int sourceSelectionCount(const BatchSourceEntry& entry)
{
    // An existing resolution decides alone: if its selection is empty the count is 0, even when
    // the entry has a direct twin.
    if (entry.resolution)
        return static_cast<int>(entry.resolution->selection.size());
    return entry.directTwin ? 1 : 0;
}

// Opening the picker needs both something to browse and a state that awaits or already has a
// selection.
bool sourceCanBePicked(const BatchSourceEntry& entry, const std::optional<BatchDraftEntryState>& state)
{
    return sourceBrowseResult(entry) && state &&
           (state->status == BatchDraftEntryStatus::requiresSelection ||
            state->status == BatchDraftEntryStatus::selected);
}

QString sourceTitle(const BatchSourceEntry& entry)
{
    const auto browse = sourceBrowseResult(entry);
    // Trimming serves only the blank test; the title itself is returned with its spaces.
    return browse && !browse->title.trimmed().isEmpty() ? browse->title : entry.hint.rawInput;
}

QString mediaTitle(const BatchDirectMediaEntry& entry)
{
    return entry.title && !entry.title->trimmed().isEmpty() ? *entry.title : entry.rawUrl;
}

bool canRetry(const std::optional<BatchDraftEntryState>& state)
{
    return state &&
           (state->status == BatchDraftEntryStatus::failed || state->status == BatchDraftEntryStatus::unsupported);
}

double sourceRowMinimumHeight(int selectionCount)
{
    return selectionCount == 0 ? 74 : 126;
}

// A blank name falls back to the title. Both are trimmed, so the result is empty only when both
// are blank.
QString organizationName(const QString& name, const QString& title)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? title.trimmed() : trimmed;
}

bool isAuthorProfile(const SourceBrowseResult& result)
{
    return result.kind == SourceKind::author &&
           (result.platform == VideoPlatform::tiktok || result.platform == VideoPlatform::instagram);
}

// Author profiles on TikTok and Instagram never get a player playlist, even if the submission asks
// for one.
bool effectiveCreatePlayerPlaylist(const SourceBrowseDownloadSubmission& submission)
{
    return submission.createPlayerPlaylist && !isAuthorProfile(submission.result);
}

SourceExecutionOrganizationRequest organizationRequest(const QString& destination,
                                                       const SourceBrowseDownloadSubmission& submission)
{
    SourceExecutionOrganizationRequest request;
    request.destinationPath = destination;
    // A name is set only when its switch is on; otherwise the field keeps its default.
    if (submission.createFolder)
        request.requestedCollectionName = organizationName(submission.folderName, submission.result.title);
    if (effectiveCreatePlayerPlaylist(submission))
        request.requestedPlayerPlaylistName = organizationName(submission.playerPlaylistName, submission.result.title);
    return request;
}

bool showsOrganizationRows(const BatchSourceEntry& entry, const std::optional<SourceBrowseDownloadSubmission>& stored)
{
    return stored && sourceSelectionCount(entry) >= 1 && !entry.directSelection();
}

// Reopens a source as it was resolved, or prepares a first visit from the start defaults. The
// selection comes from the resolution, else from the direct twin as a single item, else it stays
// empty.
SourceBrowseDownloadSubmission initialSubmission(const BatchSourceEntry& entry, const SourceBrowseResult& browse,
                                                 const PickerStart& start)
{
    const bool tiktok = browse.platform == VideoPlatform::tiktok;
    const bool author = isAuthorProfile(browse);
    const auto& resolution = entry.resolution;
    std::optional<Json> options;
    if (resolution)
        options = decodedPickerOptions(resolution->defaultPresetJson);
    std::optional<TikTokDownloadOptions> tiktokOptions;
    std::optional<FormatPresetExtended> advancedPreset;
    if (tiktok) {
        // Stored options win; the profile fills in when there are none or they cannot be read as
        // TikTok options.
        tiktokOptions = options ? TikTokDownloadOptions::tryFromJson(*options) : std::nullopt;
        if (!tiktokOptions)
            tiktokOptions = start.tiktokProfile;
        if (options)
            advancedPreset = TikTokDownloadOptions::advancedPresetFromJson(*options);
    }

    SourceBrowseDownloadSubmission s;
    s.result = browse;
    if (resolution) {
        s.selection = resolution->selection;
    } else if (entry.directTwin) {
        const BatchDirectMediaEntry& twin = *entry.directTwin;
        SourceSelectedEntry item;
        // A twin without a canonical id gets an empty id in its key, and one without a title shows
        // its raw URL.
        item.key = {twin.platform, twin.canonicalMediaId.value_or(QString())};
        item.url = twin.rawUrl;
        item.canonicalUrl = twin.canonicalUrl;
        item.title = twin.title.value_or(twin.rawUrl);
        item.thumbnail = twin.thumbnail;
        s.selection = {item};
    }
    // Keeps the first item of each key and the order, so A, B, A becomes A, B.
    QList<SourceSelectedEntry> unique;
    for (const auto& item : std::as_const(s.selection)) {
        if (std::none_of(unique.cbegin(), unique.cend(), [&item](const SourceSelectedEntry& u) { return u.key == item.key; }))
            unique.append(item);
    }
    s.selection = unique;

    // TikTok keeps its preset inside its own options, so a resolved source reads it from
    // advancedPreset, while for other platforms the stored JSON is the preset itself. A first
    // visit takes the start preset, with TikTok's save location put in its place.
    if (!resolution) {
        s.preset = start.preset;
        if (tiktok)
            s.preset.saveLocation = tiktokOptions ? tiktokOptions->saveLocation : std::nullopt;
    } else if (!tiktok) {
        s.preset = options ? FormatPresetExtended::fromJson(*options) : start.preset;
    } else {
        s.preset = advancedPreset.value_or(start.preset);
    }

    // A resolution's own choice comes first. On a first visit a chosen computer folder turns the
    // library folder off; otherwise TikTok follows its options and other platforms default to on.
    if (resolution)
        s.createFolder = resolution->organization.wantsLibraryFolder();
    else if (start.computerFolderSet)
        s.createFolder = false;
    else
        s.createFolder = tiktok ? tiktokOptions->createLibraryFolder : true;
    s.createPlayerPlaylist = !author && (resolution ? resolution->organization.wantsPlayerPlaylist() : true);
    // Tests for empty, not blank: a name of spaces is kept here, and organizationName later
    // replaces it with the title.
    const auto named = [&browse](const std::optional<QString>& name) {
        return name && !name->isEmpty() ? *name : browse.title;
    };
    s.folderName = named(resolution ? resolution->organization.requestedCollectionName : std::nullopt);
    s.playerPlaylistName = named(resolution ? resolution->organization.requestedPlayerPlaylistName : std::nullopt);
    s.scope = resolution ? resolution->scope : entry.hint.scopeOverride;
    s.tiktokOptions = tiktokOptions.value_or(TikTokDownloadOptions{});
    return s;
}

// For most platforms the preset is the whole document. For TikTok the platform options form the
// root and the preset is nested under advancedPreset, matching the two cases in initialSubmission.
QString downloadOptionsJson(const SourceBrowseDownloadSubmission& submission)
{
    if (submission.result.platform != VideoPlatform::tiktok)
        return toQString(submission.preset.toJson().dump());
    Json options = submission.tiktokOptions.toJson();
    options["advancedPreset"] = submission.preset.toJson();
    return toQString(options.dump());
}

// Plain membership test: a key not listed here gives false, even if its text takes a count.
bool isPluralKey(const QString& key)
{
    static const QSet<QString> plural{QStringLiteral("mixedBatch.footerReady"),
                                      QStringLiteral("mixedBatch.footerNeedsSelection"),
                                      QStringLiteral("mixedBatch.footerDuplicates"),
                                      QStringLiteral("mixedBatch.invalidLinesSkipped"),
                                      QStringLiteral("mixedBatch.itemsSelected"),
                                      QStringLiteral("mixedBatch.discardBody"),
                                      QStringLiteral("mixedBatch.addedItems"),
                                      QStringLiteral("mixedBatch.addedGroups")};
    return plural.contains(key);
}

QString destinationLabel(const std::optional<QString>& computerFolder, const QString& defaultLabel)
{
    if (!computerFolder || computerFolder->trimmed().isEmpty())
        return defaultLabel;
    const QString path = QDir::cleanPath(computerFolder->trimmed());
    const QString last = path.section(QLatin1Char('/'), -1);
    // cleanPath drops a trailing slash, so /data/Videos/ gives Videos. For the root / the last
    // section is empty, and the whole path is shown instead.
    return last.isEmpty() ? path : last;
}

} // namespace korvel::MixedBatchRules
