#pragma once

#include "core/config/brand_config.h"
#include "features/downloads/domain/state/download_filter_state.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace korvel {

// What a chip or a "More" menu entry of the filter drawer does when picked.
enum class FilterDrawerAction {
    clearStatuses, // the status row's "All": every status of the set off
    toggleStatus,  // value: the status
    setWatch,      // value: the watch filter
    selectPlatform, // value: the platform's stored name, empty for all platforms
    setDateRange,  // value: the range
    selectTab,     // value: the tab
};

struct FilterDrawerChip {
    QString labelKey; // translation key of the label
    int count = 0;    // shown after the label as " (count)" when at least 1
    QString icon;     // shown while unselected; empty for none
    QString platform; // a site whose icon leads the chip in the icon's place
    bool selected = false;
    FilterDrawerAction action = FilterDrawerAction::clearStatuses;
    QVariant value;
    bool operator==(const FilterDrawerChip&) const = default;
};

enum class FilterDrawerRowKind { mediaType, platform, date, status };

// One row of the drawer: its label, its chips in order and the values that
// do not fit as chips, offered by the row's "More" menu (none: no menu).
struct FilterDrawerRow {
    FilterDrawerRowKind kind = FilterDrawerRowKind::status;
    QString labelKey;
    QString icon;
    QList<FilterDrawerChip> chips;
    QList<FilterDrawerChip> menu;
};

// What the rows are built from: the filter and the counts of the current tab.
struct FilterDrawerInputs {
    FilterState filter;
    bool anyDownloads = false;
    // The current tab's platforms, most downloads first.
    QList<VideoPlatform> platforms;
    QMap<VideoPlatform, int> platformCounts;
    // Per status, the current tab's downloads narrowed to the selected platform.
    QMap<DownloadStatus, int> statusCounts;
};

QList<FilterDrawerRow> filterDrawerRows(Brand brand, const FilterDrawerInputs& inputs);

// The filters the toggle counts; the search text and the watch filter never count.
int activeFilterCount(Brand brand, const FilterState& filter);

// The toolbar's filter toggle: an icon button (the brand's flag) or a
// labelled chip with a badge counting the active filters.
bool filterToggleIsIconButton(Brand brand);

// What follows a chip's label: " (count)" from 1 on, nothing below.
QString filterChipCountText(int count);

// The icon of a status in the drawer's status row.
QString downloadStatusIcon(DownloadStatus status);

} // namespace korvel
