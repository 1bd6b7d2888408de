#pragma once

#include "features/download_detail/presentation/panel_player_model.h"

#include <memory>

namespace korvel {

class DesktopFiles;
class FloatingVideoHost;
class FrameScheduler;
class ProviderContainer;

// The right panel player's services over the application's players: the
// registry, the surface, the floating video and the full-window screens.
PanelPlayerModel::Deps panelPlayerDeps(ProviderContainer& container, FloatingVideoHost& playback,
                                       std::shared_ptr<DesktopFiles> desktop, std::shared_ptr<FrameScheduler> frames);

} // namespace korvel
