#pragma once

class QObject;

namespace korvel {

class AppScaffoldState;
class FollowingDestination;
class ProviderContainer;

// The Following destination of a brand whose rail has it on its own, over
// the container's Following values, the shell's intake for the downloads and
// channel discovery in the search sheet; none in every other brand.
FollowingDestination* createFollowingDestination(ProviderContainer& container, AppScaffoldState* shell,
                                                 QObject* parent);

} // namespace korvel
