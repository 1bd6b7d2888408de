/*
 * Builds the flat value records that rows, cards and grid tiles draw from, with one entry point
 * for each kind of list item. Domain helpers supply the texts and states, and this code adds
 * icons, colours, title weights and translated labels. Groups and executions return a pair: the
 * card's own values and those of its grid tile, both made from the same item. Optional values are
 * flattened on the way, an absent string to an empty one and an unknown progress to -1.
 */
#include "features/download_list/presentation/card_values.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/files/file_utils.h"
#include "features/download_list/domain/execution_row.h"
#include "features/download_list/domain/grid_card_values.h"
#include "features/download_list/presentation/card_maps.h"

#include <QFont>
#include <algorithm>

namespace korvel::CardValues {

namespace {

QString text(const std::optional<QString>& value) { return value.value_or(QString()); }

// Shared by groups and executions: each caller passes a pointer to its own kind of item and null
// for the other.
GroupGridValues grid(const GridCards::GroupGridInput& input) {
    const GridCards::GroupGridValues v = GridCards::groupGridCard(input);
    GroupGridValues values;
    values.identity = v.identity;
    // Marks a tile made from a session alone; an input that also has a group counts as a group.
    values.execution = input.execution && !input.group;
    values.title = v.title;
    values.metadata = v.metadata;
    values.progress = v.progress;
    values.kindIcon = v.kindIcon;
    values.thumbnail = text(v.thumbnail);
    values.remoteThumbnail = text(v.remoteThumbnail);
    values.favicon = text(v.favicon);
    values.platform = v.sourcePlatform;
    values.singleVideo = v.singleVideo;
    values.statusText = v.statusText;
    values.statusIsError = v.statusIsError;
    values.failedCount = int(v.failedCount);
    return values;
}

// The pointers refer to string literals, so a look can be copied and kept freely.
struct PrimaryLook {
    const char* icon;
    const char* labelKey;
};

PrimaryLook primaryLook(GroupedPrimaryAction action) {
    switch (action) {
    case GroupedPrimaryAction::cancelSession: return {"close", "downloads.cancel"};
    case GroupedPrimaryAction::openCarousel: return {"photo_library", "downloads.viewAll"};
    case GroupedPrimaryAction::retry: return {"refresh", "downloads.retryFailed"};
    case GroupedPrimaryAction::resume: return {"play_arrow", "downloads.resume"};
    case GroupedPrimaryAction::pause: return {"pause", "downloads.pause"};
    case GroupedPrimaryAction::start: return {"play_arrow", "downloadOptions.start"};
    case GroupedPrimaryAction::delete_: return {"delete_outline", "common.delete"};
    case GroupedPrimaryAction::none: break;
    }
    // Empty strings rather than null pointers, so the icon converts like any other; `group` checks
    // for `none` itself before it translates the key.
    return {"", ""};
}

QColor primaryColor(GroupedPrimaryAction action, const DownloadListPalette& p, const QColor& kindColor) {
    switch (action) {
    case GroupedPrimaryAction::openCarousel: return kindColor;
    case GroupedPrimaryAction::resume: return p.tone.statusPaused;
    case GroupedPrimaryAction::pause: return p.tone.statusActive;
    case GroupedPrimaryAction::start: return p.roles.accent;
    // Covers retry, cancelSession and delete_, and also `none`, which therefore still gets a
    // colour although its icon and label are empty.
    default: return p.tone.statusFailed;
    }
}

// Up to three distinct pictures: the representative, the session's own
// thumbnail, then the members' remote ones in playlist order.
QStringList executionThumbnails(const PlaylistExecutionListItem& item, bool unknownPlatform) {
    QStringList addresses;
    // Trims each address and drops it when it is blank, already listed or beyond the third.
    // Callers can offer every candidate in order of preference without checking, since the earlier
    // ones take the places.
    const auto add = [&addresses](const std::optional<QString>& address) {
        const QString trimmed = address.value_or(QString()).trimmed();
        if (!trimmed.isEmpty() && !addresses.contains(trimmed) && addresses.size() < 3)
            addresses << trimmed;
    };
    add(DownloadListHelpers::playlistRepresentativeThumbnail(
        item.downloads, item.summary ? item.summary->firstThumbnail : std::nullopt));
    // For an unknown platform the session's own thumbnail is passed over and the members' pictures
    // move up.
    if (!unknownPlatform)
        add(item.session->thumbnail);
    // With A as both representative and session picture and members A, B, C, D, the result is A,
    // B, C; later calls add nothing.
    for (const DownloadEntity* d : DownloadListHelpers::inPlaylistOrder(item.downloads))
        add(d->thumbnail);
    return addresses;
}

QString liveIconName(ExecutionRows::LiveExecutionIcon icon) {
    switch (icon) {
    case ExecutionRows::LiveExecutionIcon::recovering: return QStringLiteral("refresh");
    case ExecutionRows::LiveExecutionIcon::checkingLive: return QStringLiteral("sync");
    case ExecutionRows::LiveExecutionIcon::missed: return QStringLiteral("event_busy");
    case ExecutionRows::LiveExecutionIcon::waitingForLive: return QStringLiteral("schedule");
    // Shares the plain download icon below with a value that has no case.
    case ExecutionRows::LiveExecutionIcon::downloading: break;
    }
    return QStringLiteral("download");
}

// A QFont weight, as QML's font.weight takes it.
int cardTitleWeight(Brand brand) {
    return BrandConfig::resolve(brand).usesMediumCardTitles() ? QFont::Medium : QFont::DemiBold;
}

int imageGroupTitleWeight(Brand brand) {
    // Regular weight where the brand asks for it, otherwise the same weight as the other cards'
    // titles, so a change there carries over to image groups.
    return BrandConfig::resolve(brand).usesRegularImageGroupTitles() ? QFont::Normal : cardTitleWeight(brand);
}

} // namespace

// Two views of one download are mixed here. Title, metadata, activity and progress come from
// `download`, while the status, its label and the flags derived from it come from `shown`. A
// download displayed as queued thus reads as queued but keeps its real progress.
DownloadTileValues single(const DownloadEntity& download, const DownloadEntity& shown) {
    const DownloadStatus status = shown.status;
    DownloadTileValues values;
    values.title = GridCards::downloadTitle(download);
    values.metadata = GridCards::downloadMetadata(download);
    values.status = toString(status);
    values.active = download.isActive();
    values.processing = status == DownloadStatus::postProcessing || status == DownloadStatus::merging ||
                        status == DownloadStatus::remuxing || status == DownloadStatus::converting;
    // Keeps the bar inside its track when the reported progress falls outside 0 to 1.
    values.fill = std::clamp(download.progress(), 0.0, 1.0);
    values.failed = status == DownloadStatus::failed;
    values.completed = status == DownloadStatus::completed;
    values.statusLabel = AppLocalizations::tr(DownloadStatusX::displayLabelKey(status));
    return values;
}

GroupCard group(const GroupedItem& g, bool anyFileMissing, const Context& context) {
    using namespace GroupedCards;
    const DownloadListPalette& p = context.palette;
    const DownloadStatus status = g.aggregateStatus();
    const bool neutral = usesNeutralDepth(g);
    const GroupedPrimaryAction action = DownloadListHelpers::groupedPrimaryActionFor(g, anyFileMissing);
    const PrimaryLook look = primaryLook(action);
    const auto line = statusLine(g, context.compact, context.formatDateTime);
    const bool sessionActive = g.session && g.session->isActive;
    // Picture of the download at a given place in the stack, empty when the group has fewer
    // downloads, so the fixed indexes 1 and 2 below need no check of their own.
    const auto layer = [&g](int index) {
        return index < g.downloads.size() ? text(g.downloads[index].preferredThumbnail()) : QString();
    };
    const auto layerFallback = [&g](int index) {
        return index < g.downloads.size() ? text(g.downloads[index].thumbnail) : QString();
    };
    GroupCardValues v;
    v.groupId = g.groupId;
    v.kind = toString(g.kind);
    v.title = title(g);
    v.titleWeight = imageGroupTitleWeight(context.brand);
    // There may be no status line at all, which leaves the text empty and the completed flag
    // false.
    v.statusText = line ? line->text : QString();
    v.statusCompleted = line && line->completedOnly;
    v.statusColor = statusColor(p, status);
    v.running = DownloadStatusX::isActive(status);
    v.completedStatus = status == DownloadStatus::completed;
    v.pausedStatus = status == DownloadStatus::paused;
    v.kindColor = kindColor(p, g.kind);
    v.kindIcon = kindIcon(g.kind);
    v.kindBadge = showsKindBadge(g);
    v.countText = QString::number(g.expectedCount());
    // Derived from the kind colour, which must therefore be set first; the primary colour further
    // down reads it too.
    v.countTextColor = countChipTextColor(v.kindColor);
    v.neutralDepth = neutral;
    // A group of two shows the middle layer only and one of three or more shows both, while
    // neutral depth shows neither, whatever the count.
    v.hasMiddle = !neutral && g.count() > 1;
    v.hasBack = !neutral && g.count() > 2;
    v.middleThumbnail = layer(1);
    v.middleFallback = layerFallback(1);
    v.backThumbnail = layer(2);
    v.backFallback = layerFallback(2);
    v.mainThumbnail = text(DownloadListHelpers::playlistRepresentativeThumbnail(g.downloads));
    v.mainFallback = text(DownloadListHelpers::playlistRepresentativeThumbnail(g.downloads, std::nullopt, false));
    v.anyFileMissing = anyFileMissing;
    v.allCompleted = allCompleted(g);
    // std::all_of holds for an empty list, so a group without downloads gets true here.
    v.allImages = std::all_of(g.downloads.cbegin(), g.downloads.cend(),
                              [](const DownloadEntity& d) { return FileUtils::isImageFile(d.filename); });
    // Needs at least one download, all of them completed and no file missing, so that there is a
    // folder with the files to open.
    v.showsOpenFolder = !g.downloads.isEmpty() && v.allCompleted && !anyFileMissing;
    v.primaryAction = CardMaps::primaryActionName(action);
    v.primaryIcon = QString::fromLatin1(look.icon);
    // `none` has an empty label key, so it gets an empty label without a lookup.
    v.primaryLabel =
        action == GroupedPrimaryAction::none ? QString() : AppLocalizations::tr(QLatin1String(look.labelKey));
    v.primaryColor = primaryColor(action, p, v.kindColor);
    // -1 stands for no determinate progress. An active session always gets it, even when its
    // downloads could give a fraction, and so does a group whose downloads yield none.
    v.progress = (sessionActive ? std::nullopt : DownloadListHelpers::aggregateDeterminateProgress(g.downloads))
                     .value_or(-1.0);
    v.imageCarousel = g.kind == GroupedItemKind::imageCarousel;
    v.tiktok = g.kind == GroupedItemKind::tiktokPost;
    // Other kinds leave these fields at their defaults, so a reader should check the `tiktok` flag
    // first.
    if (v.tiktok) {
        const TikTokPostStatus post = tiktokPostStatus(g);
        v.tiktokText = tiktokMetadataText(g, context.compact, context.formatDateTime);
        v.tiktokLabel = post.label;
        v.tiktokIcon = post.icon;
        v.tiktokProgress = post.progress.value_or(-1.0);
    }
    return {v, grid({&g, nullptr, {}, std::nullopt})};
}

// Fills the record in two passes: first as a playlist execution, then, when the session projects
// as a history item, with the single item's values over the same fields. The second pass must come
// last, or the playlist texts would replace the item's.
ExecutionCard execution(const PlaylistExecutionListItem& item, const Context& context) {
    const auto row = ExecutionRows::playlistExecutionRow(item);
    ExecutionCardValues v;
    v.executionId = item.session->id;
    v.itemRow = item.session->projectsAsHistoryItem();
    v.title = item.session->title;
    v.titleWeight = cardTitleWeight(context.brand);
    v.statusText = row.statusText;
    v.mediaLabel = row.mediaLabel;
    v.sourceName = row.sourceName;
    v.favicon = text(row.favicon);
    v.platform = item.session->sourcePlatform;
    v.canRetry = row.canRetry;
    v.thumbnails = executionThumbnails(item, row.unknownPlatform);
    if (v.itemRow) {
        const auto one = ExecutionRows::sourceExecutionItemRow(item, true, context.formatDateTime);
        v.title = one.title;
        v.platform = one.platform;
        // Worked out again from the item's own platform and address, so that the name agrees with
        // the platform set just above.
        v.sourceName = DownloadListHelpers::sourceDisplayName(one.platform, one.sourceUrl);
        v.favicon = text(one.favicon);
        v.statusText = one.statusLabel;
        v.statusIcon = liveIconName(one.statusIcon);
        v.itemThumbnail = text(one.thumbnail).trimmed();
        v.detail = one.detail;
        v.detailIsError = one.detailIsError;
        v.detailTooltip = one.detailTooltip;
        v.showsDetailColumn = one.showsDetailColumn;
        v.choosesOptions = one.choosesOptions;
        v.canRetry = one.canRetry;
        v.signInResolves = one.offersSignIn;
        // Filled for every item row, whether or not signing in would help; `signInResolves` tells
        // which rows offer it.
        v.signInLabel =
            AppLocalizations::tr(QStringLiteral("home.loginTo"), {},
                                 {{QStringLiteral("platform"), DownloadListHelpers::extractionSourceLabel(one.sourceUrl)}});
    }
    // The null group makes `grid` mark this tile as an execution.
    return {v, grid({nullptr, &*item.session, item.downloads, item.summary})};
}

ExtractionCard extraction(const ExtractionProvisionalItem& item) {
    // The uploader and phase known so far are all this card needs, so it takes no context.
    return {GridCards::provisionalMetadata(item.uploader, item.phase)};
}

} // namespace korvel::CardValues
