#include "features/download_list/presentation/card_maps.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/files/file_utils.h"
#include "features/download_list/domain/execution_row.h"
#include "features/download_list/domain/grid_card_values.h"

#include <QFont>
#include <QSet>
#include <algorithm>

namespace korvel::CardMaps {

namespace {

QString text(const std::optional<QString>& value) { return value.value_or(QString()); }

void addGrid(QVariantMap& map, const GridCards::GroupGridInput& input) {
    const GridCards::GroupGridValues v = GridCards::groupGridCard(input);
    map.insert({{QStringLiteral("gridIdentity"), v.identity},
                {QStringLiteral("gridTitle"), v.title},
                {QStringLiteral("gridMetadata"), v.metadata},
                {QStringLiteral("gridProgress"), v.progress},
                {QStringLiteral("gridKindIcon"), v.kindIcon},
                {QStringLiteral("gridThumbnail"), text(v.thumbnail)},
                {QStringLiteral("gridRemoteThumbnail"), text(v.remoteThumbnail)},
                {QStringLiteral("gridFavicon"), text(v.favicon)},
                {QStringLiteral("gridPlatform"), v.sourcePlatform},
                {QStringLiteral("gridSingleVideo"), v.singleVideo},
                {QStringLiteral("gridStatusText"), v.statusText},
                {QStringLiteral("gridStatusIsError"), v.statusIsError},
                {QStringLiteral("gridFailedCount"), v.failedCount}});
}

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
    return {"", ""};
}

QColor primaryColor(GroupedPrimaryAction action, const DownloadListPalette& p, const QColor& kindColor) {
    switch (action) {
    case GroupedPrimaryAction::openCarousel: return kindColor;
    case GroupedPrimaryAction::resume: return p.tone.statusPaused;
    case GroupedPrimaryAction::pause: return p.tone.statusActive;
    case GroupedPrimaryAction::start: return p.roles.accent;
    default: return p.tone.statusFailed;
    }
}

bool isRunning(DownloadStatus status) {
    return DownloadStatusX::isActive(status);
}

// Up to three distinct pictures: the representative, the session's own
// thumbnail, then the members' remote ones in playlist order.
QStringList executionThumbnails(const PlaylistExecutionListItem& item, bool unknownPlatform) {
    QStringList addresses;
    const auto add = [&addresses](const std::optional<QString>& address) {
        const QString trimmed = address.value_or(QString()).trimmed();
        if (!trimmed.isEmpty() && !addresses.contains(trimmed) && addresses.size() < 3)
            addresses << trimmed;
    };
    add(DownloadListHelpers::playlistRepresentativeThumbnail(
        item.downloads, item.summary ? item.summary->firstThumbnail : std::nullopt));
    if (!unknownPlatform)
        add(item.session->thumbnail);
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
    case ExecutionRows::LiveExecutionIcon::downloading: break;
    }
    return QStringLiteral("download");
}

} // namespace

QVariantList menu(const QList<DownloadMenuEntry>& entries) {
    QVariantList list;
    for (const DownloadMenuEntry& e : entries) {
        static const char* const kinds[] = {"action",         "group",    "divider",       "priority",
                                            "priorityChoice", "playlist", "playlistAction"};
        static const char* const roles[] = {"muted", "danger", "accent"};
        list.append(QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kinds[int(e.kind)])},
                                {QStringLiteral("key"), e.key},
                                {QStringLiteral("name"), e.name},
                                {QStringLiteral("label"), e.label},
                                {QStringLiteral("icon"), e.icon},
                                {QStringLiteral("iconRole"), QString::fromLatin1(roles[int(e.iconRole)])},
                                {QStringLiteral("destructive"), e.destructive},
                                {QStringLiteral("checked"), e.checked},
                                {QStringLiteral("children"), menu(e.children)}});
    }
    return list;
}

QString primaryActionName(GroupedPrimaryAction action) {
    switch (action) {
    case GroupedPrimaryAction::cancelSession: return QStringLiteral("cancelSession");
    case GroupedPrimaryAction::openCarousel: return QStringLiteral("openCarousel");
    case GroupedPrimaryAction::retry: return QStringLiteral("retry");
    case GroupedPrimaryAction::resume: return QStringLiteral("resume");
    case GroupedPrimaryAction::pause: return QStringLiteral("pause");
    case GroupedPrimaryAction::start: return QStringLiteral("start");
    case GroupedPrimaryAction::delete_: return QStringLiteral("delete");
    case GroupedPrimaryAction::none: break;
    }
    return QStringLiteral("none");
}

QVariantMap single(const DownloadEntity& download, const DownloadEntity& shown) {
    const DownloadStatus status = shown.status;
    const bool processing = status == DownloadStatus::postProcessing || status == DownloadStatus::merging ||
                            status == DownloadStatus::remuxing || status == DownloadStatus::converting;
    return {{QStringLiteral("gridTitle"), GridCards::downloadTitle(download)},
            {QStringLiteral("gridMetadata"), GridCards::downloadMetadata(download)},
            {QStringLiteral("status"), toString(status)},
            {QStringLiteral("active"), download.isActive()},
            {QStringLiteral("processing"), processing},
            {QStringLiteral("fill"), std::clamp(download.progress(), 0.0, 1.0)},
            {QStringLiteral("failed"), status == DownloadStatus::failed},
            {QStringLiteral("statusLabel"), AppLocalizations::tr(DownloadStatusX::displayLabelKey(status))},
            {QStringLiteral("completed"), status == DownloadStatus::completed}};
}

namespace {

// A QFont weight, as QML's font.weight takes it.
int cardTitleWeight(Brand brand) {
    return BrandConfig::resolve(brand).usesMediumCardTitles() ? QFont::Medium : QFont::DemiBold;
}

int imageGroupTitleWeight(Brand brand) {
    return BrandConfig::resolve(brand).usesRegularImageGroupTitles() ? QFont::Normal : cardTitleWeight(brand);
}

} // namespace

QVariantMap group(const GroupedItem& g, bool anyFileMissing, const Context& context) {
    using namespace GroupedCards;
    const DownloadListPalette& p = context.palette;
    const DownloadStatus status = g.aggregateStatus();
    const QColor kind = kindColor(p, g.kind);
    const bool neutral = usesNeutralDepth(g);
    const bool completed = allCompleted(g);
    const GroupedPrimaryAction action = DownloadListHelpers::groupedPrimaryActionFor(g, anyFileMissing);
    const PrimaryLook look = primaryLook(action);
    const auto line = statusLine(g, context.compact, context.formatDateTime);
    const bool sessionActive = g.session && g.session->isActive;
    const auto progress = sessionActive ? std::nullopt : DownloadListHelpers::aggregateDeterminateProgress(g.downloads);
    const auto layer = [&g](int index) {
        return index < g.downloads.size() ? text(g.downloads[index].preferredThumbnail()) : QString();
    };
    const auto layerFallback = [&g](int index) {
        return index < g.downloads.size() ? text(g.downloads[index].thumbnail) : QString();
    };
    const bool allImages = std::all_of(g.downloads.cbegin(), g.downloads.cend(),
                                       [](const DownloadEntity& d) { return FileUtils::isImageFile(d.filename); });
    QVariantMap map{
        {QStringLiteral("title"), title(g)},
        {QStringLiteral("titleWeight"), imageGroupTitleWeight(context.brand)},
        {QStringLiteral("groupId"), g.groupId},
        {QStringLiteral("kind"), toString(g.kind)},
        {QStringLiteral("statusText"), line ? line->text : QString()},
        {QStringLiteral("statusCompleted"), line && line->completedOnly},
        {QStringLiteral("statusColor"), statusColor(p, status)},
        {QStringLiteral("running"), isRunning(status)},
        {QStringLiteral("completedStatus"), status == DownloadStatus::completed},
        {QStringLiteral("pausedStatus"), status == DownloadStatus::paused},
        {QStringLiteral("kindColor"), kind},
        {QStringLiteral("kindIcon"), kindIcon(g.kind)},
        {QStringLiteral("kindBadge"), showsKindBadge(g)},
        {QStringLiteral("countText"), QString::number(g.expectedCount())},
        {QStringLiteral("countTextColor"), countChipTextColor(kind)},
        {QStringLiteral("neutralDepth"), neutral},
        {QStringLiteral("hasMiddle"), !neutral && g.count() > 1},
        {QStringLiteral("hasBack"), !neutral && g.count() > 2},
        {QStringLiteral("middleThumbnail"), layer(1)},
        {QStringLiteral("middleFallback"), layerFallback(1)},
        {QStringLiteral("backThumbnail"), layer(2)},
        {QStringLiteral("backFallback"), layerFallback(2)},
        {QStringLiteral("mainThumbnail"), text(DownloadListHelpers::playlistRepresentativeThumbnail(g.downloads))},
        {QStringLiteral("mainFallback"),
         text(DownloadListHelpers::playlistRepresentativeThumbnail(g.downloads, std::nullopt, false))},
        {QStringLiteral("anyFileMissing"), anyFileMissing},
        {QStringLiteral("allCompleted"), completed},
        {QStringLiteral("allImages"), allImages},
        {QStringLiteral("showsOpenFolder"), !g.downloads.isEmpty() && completed && !anyFileMissing},
        {QStringLiteral("primaryAction"), primaryActionName(action)},
        {QStringLiteral("primaryIcon"), QString::fromLatin1(look.icon)},
        {QStringLiteral("primaryLabel"),
         action == GroupedPrimaryAction::none ? QString() : AppLocalizations::tr(QLatin1String(look.labelKey))},
        {QStringLiteral("primaryColor"), primaryColor(action, p, kind)},
        {QStringLiteral("progress"), progress.value_or(-1.0)},
        {QStringLiteral("tiktok"), g.kind == GroupedItemKind::tiktokPost},
        {QStringLiteral("imageCarousel"), g.kind == GroupedItemKind::imageCarousel}};
    if (g.kind == GroupedItemKind::tiktokPost) {
        const TikTokPostStatus post = tiktokPostStatus(g);
        map.insert({{QStringLiteral("tiktokText"), tiktokMetadataText(g, context.compact, context.formatDateTime)},
                    {QStringLiteral("tiktokLabel"), post.label},
                    {QStringLiteral("tiktokIcon"), post.icon},
                    {QStringLiteral("tiktokProgress"), post.progress.value_or(-1.0)}});
    }
    addGrid(map, {&g, nullptr, {}, std::nullopt});
    return map;
}

QVariantMap execution(const PlaylistExecutionListItem& item, const Context& context) {
    const auto row = ExecutionRows::playlistExecutionRow(item);
    QVariantMap map{{QStringLiteral("executionId"), item.session->id},
                    {QStringLiteral("title"), item.session->title},
                    {QStringLiteral("titleWeight"), cardTitleWeight(context.brand)},
                    {QStringLiteral("statusText"), row.statusText},
                    {QStringLiteral("mediaLabel"), row.mediaLabel},
                    {QStringLiteral("sourceName"), row.sourceName},
                    {QStringLiteral("favicon"), text(row.favicon)},
                    {QStringLiteral("platform"), item.session->sourcePlatform},
                    {QStringLiteral("canRetry"), row.canRetry},
                    {QStringLiteral("thumbnails"), executionThumbnails(item, row.unknownPlatform)},
                    {QStringLiteral("itemRow"), item.session->projectsAsHistoryItem()}};
    if (item.session->projectsAsHistoryItem()) {
        const auto one = ExecutionRows::sourceExecutionItemRow(item, true, context.formatDateTime);
        map.insert({{QStringLiteral("title"), one.title},
                    {QStringLiteral("platform"), one.platform},
                    {QStringLiteral("sourceName"), DownloadListHelpers::sourceDisplayName(one.platform, one.sourceUrl)},
                    {QStringLiteral("favicon"), text(one.favicon)},
                    {QStringLiteral("statusText"), one.statusLabel},
                    {QStringLiteral("statusIcon"), liveIconName(one.statusIcon)},
                    {QStringLiteral("itemThumbnail"), text(one.thumbnail).trimmed()},
                    {QStringLiteral("detail"), one.detail},
                    {QStringLiteral("detailIsError"), one.detailIsError},
                    {QStringLiteral("detailTooltip"), one.detailTooltip},
                    {QStringLiteral("showsDetailColumn"), one.showsDetailColumn},
                    {QStringLiteral("choosesOptions"), one.choosesOptions},
                    {QStringLiteral("canRetry"), one.canRetry},
                    {QStringLiteral("signInResolves"), one.offersSignIn},
                    {QStringLiteral("signInLabel"),
                     AppLocalizations::tr(QStringLiteral("home.loginTo"), {},
                                          {{QStringLiteral("platform"),
                                            DownloadListHelpers::extractionSourceLabel(one.sourceUrl)}})}});
    }
    addGrid(map, {nullptr, &*item.session, item.downloads, item.summary});
    return map;
}

QVariantMap extraction(const ExtractionProvisionalItem& item) {
    return {{QStringLiteral("gridMetadata"), GridCards::provisionalMetadata(item.uploader, item.phase)}};
}

} // namespace korvel::CardMaps
