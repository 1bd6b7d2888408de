#pragma once

class QObject;

namespace korvel {

class AppScaffoldState;
class FollowingDestination;
class ProviderContainer;

// The Following workspace's host of a brand with Following or Explore, over
// the container's Following values, the shell's intake for the downloads and
// channel discovery in the search sheet; none in every other brand.
FollowingDestination* createFollowingDestination(ProviderContainer& container, AppScaffoldState* shell,
                                                 QObject* parent);

} // namespace korvel
