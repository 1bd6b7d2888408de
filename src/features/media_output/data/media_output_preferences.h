#pragma once

#include "features/media_output/data/h264_hardware_encoder.h"

#include <memory>

namespace korvel {

class PlaybackPreferences;
class PreferenceStore;

// The preference store as the device probe reads it. A write lands in the
// store at once and reaches the disk through the store's own queue; a failed
// save leaves the old value for the next start.
std::shared_ptr<PlaybackPreferences> playbackPreferencesIn(std::shared_ptr<PreferenceStore> store);

// The hardware encoder's kill switch kept in the preferences across runs,
// while the store lives.
H264HardwareEncoder::Environment h264SwitchIn(const std::shared_ptr<PreferenceStore>& store);

} // namespace korvel
