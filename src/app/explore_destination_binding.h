#pragma once

class QObject;

namespace korvel {

class ExploreDestination;
class FollowingDestination;
class HomeScreenState;
class ProviderContainer;

// The Explore and Following destinations of a brand with Explore, over the
// container's search and explore values, the home screen's download start
// and the given Following host; none in every other brand.
ExploreDestination* createExploreDestination(ProviderContainer& container, HomeScreenState* home,
                                             FollowingDestination* following, QObject* parent);

} // namespace korvel
