#pragma once

#include "features/download_detail/presentation/panel_player_model.h"

#include <memory>

namespace korvel {

class DesktopFiles;
class FloatingVideoHost;
class MpvPlayer;
class ProviderContainer;

// The right panel player's services over the application's players: the
// registry, the surface, the floating video and the full-window screens.
PanelPlayerModel::Deps panelPlayerDeps(ProviderContainer& container, FloatingVideoHost& playback,
                                       std::function<std::shared_ptr<MpvPlayer>()> createPlayer,
                                       std::shared_ptr<DesktopFiles> desktop,
                                       std::function<void(std::function<void()>)> afterFrame);

} // namespace korvel
