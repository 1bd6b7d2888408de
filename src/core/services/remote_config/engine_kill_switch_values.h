#pragma once

#include "core/network/backend_dtos.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <memory>

namespace korvel {

class PreferenceStore;

// The engine kill switches of the feature flags: each turns one engine
// behaviour off without a new release. A switch is on exactly when the flag
// list holds a flag with its key that is enabled. The values are plain
// process-wide values that the engines read from any thread.
namespace EngineKillSwitches {

inline constexpr const char* kNativeHashOff = "engine_native_hash_off";
inline constexpr const char* kLinkDeliveryOff = "engine_link_delivery_off";
inline constexpr const char* kKeptInfoJsonOff = "engine_kept_info_json_off";
inline constexpr const char* kAnalysisIpv4Off = "engine_analysis_ipv4_off";
inline constexpr const char* kKeepDeviceCodecOff = "engine_keep_device_codec_off";
inline constexpr const char* kGpuEncodeOff = "engine_gpu_encode_off";
inline constexpr const char* kUnprovenPartialRestartOff = "engine_unproven_partial_restart_off";
inline constexpr const char* kStartupInterruptionRequeueOff = "engine_startup_interruption_requeue_off";
inline constexpr const char* kCodecRequestContainerFirstOff = "engine_codec_request_container_first_off";
inline constexpr const char* kGpuBitrateCapOff = "engine_gpu_bitrate_cap_off";

// The components that hold their own switches; each is told the whole list
// of enabled flag keys (the tools and the signature check) or its value.
struct Holders {
    std::function<void(const QStringList& enabledKeys)> tools;
    std::function<void(bool on)> keepDeviceCodecOff;
    std::function<void(bool on)> gpuEncodeOff;
};

bool isOn(const char* key);
bool applied();
QStringList enabledKeys(const QList<FeatureFlagResponse>& flags);

// Takes the flags, hands the held switches over, and writes the persisted
// three without waiting (failures are ignored).
void apply(const QList<FeatureFlagResponse>& flags, std::shared_ptr<PreferenceStore> preferences,
           const Holders& holders = {});
// The persisted switches of the previous run, unless flags were applied.
QCoro::Task<> loadPersisted(std::function<QCoro::Task<std::shared_ptr<PreferenceStore>>()> openPreferences);

void resetForTesting();

} // namespace EngineKillSwitches

} // namespace korvel
