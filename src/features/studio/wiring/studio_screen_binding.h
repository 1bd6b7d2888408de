#pragma once

#include <memory>

class QObject;

namespace korvel {

class PlayerScreens;
class ProviderContainer;
class StudioScreenController;

// The studio's state over the container's queue, probe, folder, name and
// launch requests; it lives as long as `parent`, so the studio keeps its
// input and options while other destinations show.
StudioScreenController* createStudioScreen(ProviderContainer& container, std::shared_ptr<PlayerScreens> players,
                                           QObject* parent);

} // namespace korvel
