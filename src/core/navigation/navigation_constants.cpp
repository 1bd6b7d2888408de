/*
 * Maps a wanted destination to one the brand offers, falling back to home.
 */
#include "core/navigation/navigation_constants.h"

namespace korvel {

int NavigationConstants::resolveAvailableDestination(int index, const BrandConfig& brand)
{
    if (index == Destination::explore && !exploreEnabled(brand))
        return Destination::home;
    // Following survives if either feature is on: with explore off but following on, index 2 stays
    // 2.
    if (index == Destination::following && !exploreEnabled(brand) && !followingEnabled(brand))
        return Destination::home;
    if (index == Destination::retired)
        return Destination::home;
    if ((index == Destination::libraryFolders || index == Destination::libraryPlaylists)
        && !brand.offersLibraryDestinations())
        return Destination::home;
    return index;
}

} // namespace korvel
