/*
 * Describes the filter drawer as plain rows of chips and menu entries, each carrying the action
 * and value to apply when picked. One brand trait, read through leadsWithMediaType(), decides the
 * order of the rows, which status chips appear and how active filters are counted. Nothing here
 * changes the filter: selection marks are derived from the inputs, so the rows have to be built
 * again after a change.
 */
#include "features/home/domain/filter_drawer_rows.h"

#include <algorithm>

namespace korvel {

namespace {

using Chip = FilterDrawerChip;

bool leadsWithMediaType(Brand brand)
{
    return BrandConfig::resolve(brand).filterDrawerLeadsWithMediaType();
}

// A status missing from statusCounts counts 0, which filterChipCountText() renders as no count at
// all.
Chip statusChip(DownloadStatus status, const FilterDrawerInputs& in)
{
    return {.labelKey = DownloadStatusX::displayLabelKey(status),
            .count = in.statusCounts.value(status),
            .icon = downloadStatusIcon(status),
            .selected = in.filter.statusFilters.contains(status),
            .action = FilterDrawerAction::toggleStatus,
            .value = int(status)};
}

FilterDrawerRow statusRow(Brand brand, const FilterDrawerInputs& in)
{
    using S = DownloadStatus;
    FilterDrawerRow row{FilterDrawerRowKind::status, QStringLiteral("downloadFilter.statusFilter"), QStringLiteral("sync")};
    // Selected whenever no status is set, even if one of the watch chips beside it is selected
    // too, because the watch filter is kept apart from the statuses.
    row.chips << Chip{.labelKey = QStringLiteral("navigation.all"), .icon = QStringLiteral("check"),
                      .selected = in.filter.statusFilters.isEmpty(), .action = FilterDrawerAction::clearStatuses};
    if (!leadsWithMediaType(brand)) {
        const auto watchChip = [&](WatchFilter watch, const QString& icon) {
            return Chip{.labelKey = displayNameKey(watch), .icon = icon, .selected = in.filter.watchFilter == watch,
                        .action = FilterDrawerAction::setWatch, .value = int(watch)};
        };
        row.chips << watchChip(WatchFilter::watching, QStringLiteral("play_circle_outline"))
                  << watchChip(WatchFilter::unwatched, QStringLiteral("visibility_off"));
    }
    const QList<S> first = leadsWithMediaType(brand)
                               ? QList<S>{S::downloading, S::completed, S::paused, S::failed}
                               : QList<S>{S::completed, S::downloading, S::paused, S::failed};
    // A selected status is offered even at count 0; otherwise its chip would vanish when its last
    // download left the status, and the user could not switch it off.
    const auto offered = [&](S status) {
        return in.filter.statusFilters.contains(status) || in.statusCounts.value(status) > 0;
    };
    // Brands that lead with the media type keep these four chips in place at any count; the others
    // show only those offered.
    for (const S status : first)
        if (leadsWithMediaType(brand) || offered(status))
            row.chips << statusChip(status, in);
    for (const S status : {S::pending, S::queued, S::postProcessing, S::merging, S::remuxing, S::converting,
                           S::cancelled, S::waitingForNetwork})
        if (offered(status))
            row.menu << statusChip(status, in);
    return row;
}

FilterDrawerRow platformRow(const FilterDrawerInputs& in)
{
    FilterDrawerRow row{FilterDrawerRowKind::platform, QStringLiteral("sortingRules.platform"), QStringLiteral("public")};
    row.chips << Chip{.labelKey = QStringLiteral("downloads.allPlatforms"), .selected = !in.filter.selectedPlatform,
                      .action = FilterDrawerAction::selectPlatform, .value = QString()};
    // With three platforms or fewer the rest is empty and the row has no menu.
    QList<VideoPlatform> shown = in.platforms.mid(0, 3);
    QList<VideoPlatform> rest = in.platforms.mid(3);
    // A platform picked from the menu takes the third place; the one it
    // displaces goes to the menu in its sorted place.
    if (in.filter.selectedPlatform && rest.contains(*in.filter.selectedPlatform)) {
        rest.removeOne(*in.filter.selectedPlatform);
        // The displaced platform ranked just above everything in the rest, so the front is its
        // sorted place. With A, B, C, D, E and E selected, the chips become A, B, E and the menu
        // C, D. A non-empty rest implies three shown platforms, so takeLast() has one to take.
        rest.insert(0, shown.takeLast());
        shown << *in.filter.selectedPlatform;
    }
    const auto chip = [&](VideoPlatform platform) {
        return Chip{.labelKey = QStringLiteral("platforms.") + name(platform),
                    .count = in.platformCounts.value(platform),
                    .selected = in.filter.selectedPlatform == platform,
                    .action = FilterDrawerAction::selectPlatform,
                    .value = name(platform)};
    };
    for (const VideoPlatform platform : shown) {
        // Chips lead with the site's own icon through the platform field, while menu entries get a
        // generic icon.
        row.chips << chip(platform);
        row.chips.last().platform = name(platform);
    }
    for (const VideoPlatform platform : rest) {
        row.menu << chip(platform);
        row.menu.last().icon = QStringLiteral("public");
    }
    return row;
}

FilterDrawerRow dateRow(const FilterDrawerInputs& in)
{
    using D = DownloadDateRange;
    FilterDrawerRow row{FilterDrawerRowKind::date, QStringLiteral("home.dateLabel"), QStringLiteral("calendar_today")};
    const auto chip = [&](D range, const QString& icon) {
        return Chip{.labelKey = displayNameKey(range), .icon = icon, .selected = in.filter.dateRange == range,
                    .action = FilterDrawerAction::setDateRange, .value = int(range)};
    };
    const QList<D> chips{D::allTime, D::today, D::last7Days, D::last30Days};
    for (const D range : chips)
        row.chips << chip(range, {});
    // A range chosen from the menu gets a fifth chip, so the row shows what is in force. With
    // yesterday selected, it appears both as that chip and as a selected menu entry.
    if (!chips.contains(in.filter.dateRange))
        row.chips << chip(in.filter.dateRange, {});
    for (const D range : {D::yesterday, D::last90Days, D::last6Months, D::last12Months})
        row.menu << chip(range, QStringLiteral("today"));
    return row;
}

FilterDrawerRow mediaTypeRow(const FilterDrawerInputs& in)
{
    FilterDrawerRow row{FilterDrawerRowKind::mediaType, QStringLiteral("configDialog.fileType"), QStringLiteral("perm_media")};
    const auto chip = [&](FilterTab tab, const QString& labelKey, const QString& icon) {
        return Chip{.labelKey = labelKey, .icon = icon, .selected = in.filter.selectedTab == tab,
                    .action = FilterDrawerAction::selectTab, .value = int(tab)};
    };
    // With another tab selected, such as image, none of the three is marked.
    row.chips << chip(FilterTab::all, QStringLiteral("navigation.all"), QStringLiteral("select_all"))
              << chip(FilterTab::video, QStringLiteral("navigation.video"), QStringLiteral("videocam"))
              << chip(FilterTab::audio, QStringLiteral("navigation.audio"), QStringLiteral("music_note"));
    return row;
}

} // namespace

QList<FilterDrawerRow> filterDrawerRows(Brand brand, const FilterDrawerInputs& inputs)
{
    // The platform row needs both downloads and at least one platform; otherwise it is left out
    // for every brand.
    const bool platforms = inputs.anyDownloads && !inputs.platforms.isEmpty();
    QList<FilterDrawerRow> rows;
    if (leadsWithMediaType(brand)) {
        // The playlist tab has no chip in the media type row, so the whole row is dropped there.
        if (inputs.filter.selectedTab != FilterTab::playlist)
            rows << mediaTypeRow(inputs);
        rows << statusRow(brand, inputs);
        if (platforms)
            rows << platformRow(inputs);
        rows << dateRow(inputs);
        return rows;
    }
    if (platforms)
        rows << platformRow(inputs);
    rows << dateRow(inputs) << statusRow(brand, inputs);
    return rows;
}

// The two kinds of brand count statuses differently: one by one, or as a single filter however
// many are set. With a platform, the last 7 days, the video tab and three statuses, the first
// gives 2 + 3 = 5 and ignores the tab, the second 2 + 1 + 1 = 4.
int activeFilterCount(Brand brand, const FilterState& filter)
{
    int count = (filter.selectedPlatform ? 1 : 0) + (filter.dateRange != DownloadDateRange::allTime ? 1 : 0);
    if (!leadsWithMediaType(brand))
        return count + int(filter.statusFilters.size());
    // The all and playlist tabs do not count as a filter.
    const bool mediaTab = filter.selectedTab == FilterTab::video || filter.selectedTab == FilterTab::audio
        || filter.selectedTab == FilterTab::image;
    return count + (mediaTab ? 1 : 0) + (filter.statusFilters.isEmpty() ? 0 : 1);
}

bool filterToggleIsIconButton(Brand brand)
{
    return BrandConfig::resolve(brand).drawsFilterToggleAsIcon();
}

QString filterChipCountText(int count)
{
    return count > 0 ? QStringLiteral(" (%1)").arg(count) : QString();
}

QString downloadStatusIcon(DownloadStatus status)
{
    // There is no default case, so a compiler that checks enum switches can point out a status
    // added without an icon. A value outside the enum gets an empty name.
    switch (status) {
    case DownloadStatus::completed:
        return QStringLiteral("check_circle_outline");
    case DownloadStatus::downloading:
        return QStringLiteral("downloading");
    case DownloadStatus::paused:
        return QStringLiteral("pause_circle");
    case DownloadStatus::failed:
        return QStringLiteral("warning");
    case DownloadStatus::pending:
    case DownloadStatus::queued:
        return QStringLiteral("schedule");
    case DownloadStatus::postProcessing:
    case DownloadStatus::merging:
    case DownloadStatus::remuxing:
    case DownloadStatus::converting:
        return QStringLiteral("autorenew");
    case DownloadStatus::cancelled:
        return QStringLiteral("cancel");
    case DownloadStatus::waitingForNetwork:
        return QStringLiteral("wifi_off");
    }
    return {};
}

} // namespace korvel
