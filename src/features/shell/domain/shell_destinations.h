#pragma once

#include "core/config/brand_config.h"

#include <QList>
#include <QString>

namespace korvel {

// One destination item of the navigation rail.
struct RailDestination {
    int index = 0;
    QString labelKey;
    QString icon;
    bool operator==(const RailDestination&) const = default;
};

// The translation key naming a destination; indexes the table does not name
// are the downloads history under the home label.
QString appDestinationLabelKey(int index);

// The downloads history range that counts as home for the rail and panel.
bool isDownloadsHistoryDestination(int index);
// Destinations without a screen of their own show the downloads history:
// the history range and every index the table does not name.
bool showsDownloadsHistoryScreen(int index);
// Destinations that may show the right panel.
bool isPanelDestination(int index);
// Destinations whose top strip follows the brand's home-like background.
bool isHomeLikeDestination(int index);
// Destinations on which a window focus checks the clipboard.
bool checksClipboardOnFocus(int index);

// The rail's primary items (top group) and bottom-group destinations, by brand.
QList<RailDestination> railPrimaryDestinations(const BrandConfig& brand);
QList<RailDestination> railBottomDestinations(const BrandConfig& brand);
// The rail item lit for a selected destination, or -1 when none is.
int railHighlightedIndex(int selected, const BrandConfig& brand);

// Brand data of the shell chrome.
bool usesFullWidthTopStrip(const BrandConfig& brand);
double dropHighlightRadius(const BrandConfig& brand);

} // namespace korvel
