/*
 * Translates the enabled flag names into three tool switches; each call sets all three, and an
 * absent name passes false, so the list must be complete every time.
 */
#include "core/binaries/engine_kill_switches.h"

#include "core/binaries/binary_manager.h"
#include "core/binaries/windows_signature_check.h"

namespace korvel {

void EngineKillSwitches::apply(const QStringList& flags, BinaryManager& tools,
                               WindowsSignatureCheck& signatures) {
    tools.applyYtDlpOneDirSwitch(flags.contains(QLatin1String(BinaryManager::oneDirOffKey)));
    tools.applyWindowsOneDirOptIn(flags.contains(QLatin1String(BinaryManager::oneDirOptInKey)));
    signatures.applyNativeSwitch(flags.contains(QLatin1String(WindowsSignatureCheck::nativeSwitchKey)));
}

} // namespace korvel
