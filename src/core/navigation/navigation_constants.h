/*
 * Names the shell's destination indexes and answers which of them a brand offers. The indexes are
 * plain integers with gaps, so code must compare them by name and not count through them.
 */
#pragma once

#include "core/config/brand_config.h"

namespace korvel {

// Destination indexes of the shell.
namespace Destination {
inline constexpr int home = 0;
inline constexpr int explore = 1;
inline constexpr int following = 2;
inline constexpr int converter = 3;
inline constexpr int settings = 1000;
inline constexpr int sortingRules = 1011;
inline constexpr int about = 1014;
inline constexpr int retired = 1016;
inline constexpr int libraryFolders = 1017;
inline constexpr int libraryPlaylists = 1018;
inline constexpr int support = 2000;
inline constexpr int assistant = 2001;
inline constexpr int browser = 3000;
} // namespace Destination

class NavigationConstants {
public:
    static bool exploreEnabled(const BrandConfig& brand) { return brand.offersExplore(); }
    static bool followingEnabled(const BrandConfig& brand) { return brand.offersFollowingDestination(); }
    // True just when following is offered without explore; with both offered it is false, although
    // followingEnabled is true.
    static bool followingStandalone(const BrandConfig& brand)
    {
        return followingEnabled(brand) && !exploreEnabled(brand);
    }
    // The index when the brand offers that destination, else home.
    static int resolveAvailableDestination(int index, const BrandConfig& brand);
};

} // namespace korvel
