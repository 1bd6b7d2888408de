/*
 * Ties one persisted switch to its preference key at construction; loading and applying then go
 * through the preferences held here, and nativeOff() reports the switch's state.
 */
#include "core/binaries/windows_signature_check.h"

#include "core/binaries/tool_preferences.h"

namespace korvel {

WindowsSignatureCheck::WindowsSignatureCheck(std::shared_ptr<ToolPreferences> preferences)
    : m_preferences(std::move(preferences))
    , m_nativeOff(QString::fromLatin1(nativeSwitchKey)) {}

void WindowsSignatureCheck::loadNativeSwitch() {
    m_nativeOff.load(*m_preferences);
}

void WindowsSignatureCheck::applyNativeSwitch(bool off) {
    m_nativeOff.apply(*m_preferences, off);
}

} // namespace korvel
