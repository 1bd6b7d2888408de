/*
 * Maps destination indexes to label keys, screen groups and rail items. The predicates sort an
 * index by range or by name, and the rail builders choose items from the brand's switches. The
 * highlight lookup searches those same built lists, so it follows the brand without a table of its
 * own.
 */
#include "features/shell/domain/shell_destinations.h"

#include "core/navigation/navigation_constants.h"

namespace korvel {

QString appDestinationLabelKey(int index)
{
    switch (index) {
    case Destination::explore: return QStringLiteral("youtube.tabTitle");
    case Destination::following: return QStringLiteral("navigation.following");
    case Destination::converter: return QStringLiteral("navigation.converter");
    case Destination::settings: return QStringLiteral("navigation.settings");
    case Destination::sortingRules: return QStringLiteral("sortingRules.title");
    case Destination::about: return QStringLiteral("settingsSection.about");
    case Destination::libraryFolders: return QStringLiteral("navigation.folders");
    case Destination::libraryPlaylists: return QStringLiteral("navigation.playlist");
    case Destination::support: return QStringLiteral("navigation.support");
    case Destination::assistant: return QStringLiteral("navigation.assistant");
    case Destination::browser: return QStringLiteral("navigation.browser");
    default: return QStringLiteral("navigation.home");
    }
}

// Both ends belong to the range: 4 and 999 are history, 3 and 1000 are not.
bool isDownloadsHistoryDestination(int index) { return index >= 4 && index <= 999; }

// Relies on no named case of the label table returning the home label. Giving a named destination
// that label would turn its screen into the downloads history.
bool showsDownloadsHistoryScreen(int index)
{
    // Home and the retired index resolve to the home screen; every other
    // named index has a screen, and only those lack the home label.
    return index != Destination::home && index != Destination::retired
        && appDestinationLabelKey(index) == QLatin1String("navigation.home");
}

bool isPanelDestination(int index)
{
    return index == Destination::home || isDownloadsHistoryDestination(index)
        || index == Destination::libraryPlaylists;
}

// Differs from isPanelDestination only by the library folders, which get the home-like strip but
// no right panel.
bool isHomeLikeDestination(int index)
{
    return index == Destination::home || isDownloadsHistoryDestination(index)
        || index == Destination::libraryFolders || index == Destination::libraryPlaylists;
}

bool checksClipboardOnFocus(int index) { return index == Destination::home || isDownloadsHistoryDestination(index); }

QList<RailDestination> railPrimaryDestinations(const BrandConfig& brand)
{
    // The label keys are written out again here and in the bottom group, so a key changed in
    // appDestinationLabelKey has to be changed in these lists too.
    QList<RailDestination> items{{Destination::home, QStringLiteral("navigation.home"), QStringLiteral("home")}};
    // Explore wins over Following, so at most one of the two has a rail item.
    if (NavigationConstants::exploreEnabled(brand))
        items.append({Destination::explore, QStringLiteral("youtube.tabTitle"), QStringLiteral("explore")});
    else if (NavigationConstants::followingStandalone(brand))
        items.append({Destination::following, QStringLiteral("navigation.following"), QStringLiteral("subscriptions")});
    items.append({Destination::converter, QStringLiteral("navigation.converter"), QStringLiteral("movie_filter")});
    items.append({Destination::browser, QStringLiteral("navigation.browser"), QStringLiteral("language")});
    // Support and About sit here only for brands without library destinations; otherwise
    // railBottomDestinations lists them. Both functions must test the same switch, or the two
    // items would appear twice or not at all.
    if (brand.offersLibraryDestinations()) {
        items.append({Destination::libraryFolders, QStringLiteral("navigation.folders"), QStringLiteral("folder")});
        items.append({Destination::libraryPlaylists, QStringLiteral("navigation.playlist"), QStringLiteral("playlist_play")});
    } else {
        items.append({Destination::support, QStringLiteral("navigation.support"), QStringLiteral("support_agent")});
        items.append({Destination::about, QStringLiteral("settingsSection.about"), QStringLiteral("info")});
    }
    return items;
}

QList<RailDestination> railBottomDestinations(const BrandConfig& brand)
{
    QList<RailDestination> items;
    if (brand.offersLibraryDestinations()) {
        items.append({Destination::support, QStringLiteral("navigation.support"), QStringLiteral("support_agent")});
        items.append({Destination::about, QStringLiteral("settingsSection.about"), QStringLiteral("info")});
    }
    items.append({Destination::settings, QStringLiteral("navigation.settings"), QStringLiteral("settings")});
    return items;
}

int railHighlightedIndex(int selected, const BrandConfig& brand)
{
    if (selected == Destination::home || isDownloadsHistoryDestination(selected))
        return Destination::home;
    // With Explore enabled, Following has no rail item, so it lights Explore. Without this case
    // the search below would end in -1.
    if (NavigationConstants::exploreEnabled(brand)
        && (selected == Destination::explore || selected == Destination::following))
        return Destination::explore;
    // The assistant is reached from Support and has no rail item of its own.
    if (selected == Destination::assistant)
        return Destination::support;
    // Only items the brand really shows can light up: library folders selected under a brand
    // without library destinations gives -1.
    for (const auto& list : {railPrimaryDestinations(brand), railBottomDestinations(brand)}) {
        for (const RailDestination& item : list) {
            if (item.index == selected)
                return selected;
        }
    }
    return -1;
}

bool usesFullWidthTopStrip(const BrandConfig& brand) { return brand.isOstraneFamily(); }

double dropHighlightRadius(const BrandConfig& brand) { return brand.cornerRadii().card; }

} // namespace korvel
