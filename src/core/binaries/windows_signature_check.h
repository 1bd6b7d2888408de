#pragma once

#include "core/binaries/persisted_switch.h"

#include <memory>

namespace korvel {

class ToolPreferences;

// The state of the native signature read. Tool programs are trusted by the
// SHA-256 recorded at install here, so only the remote switch
// "engine_native_signature_off" lives on; the tool manager reads it.
class WindowsSignatureCheck final {
public:
    static constexpr const char* nativeSwitchKey = "engine_native_signature_off";

    explicit WindowsSignatureCheck(std::shared_ptr<ToolPreferences> preferences);

    void loadNativeSwitch();
    void applyNativeSwitch(bool off);
    bool nativeOff() const { return m_nativeOff.isOn(); }

private:
    std::shared_ptr<ToolPreferences> m_preferences;
    PersistedSwitch m_nativeOff;
};

} // namespace korvel
