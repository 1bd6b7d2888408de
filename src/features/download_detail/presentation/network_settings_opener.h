#pragma once

namespace korvel {

// Opens the settings page where the connection is set up, for a card whose
// failure came from the network.
class NetworkSettingsOpener {
public:
    virtual ~NetworkSettingsOpener() = default;
    virtual void openNetworkSettings() = 0;
};

} // namespace korvel
