#pragma once

#include "features/download_detail/presentation/panel_player_source.h"

#include <memory>

namespace korvel {

class HardwareDecodeNotifier;

// libmpv players decoding by the user's hardware-decoding setting.
std::shared_ptr<PanelPlayerSource> mpvPanelPlayerSource(std::shared_ptr<HardwareDecodeNotifier> decoding);

} // namespace korvel
