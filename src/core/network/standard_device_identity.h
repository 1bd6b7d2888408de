#pragma once

#include "core/network/backend_client.h"

namespace korvel {

// This machine as the backend knows it: its fingerprints, system, version and brand.
DeviceIdentity standardDeviceIdentity();

} // namespace korvel
