#pragma once

#include <QStringList>

namespace korvel {

class BinaryManager;
class WindowsSignatureCheck;

// Remote switches from the backend's feature flags.
namespace EngineKillSwitches {
// Sets the tool switches from the names of the enabled remote flags.
void apply(const QStringList& flags, BinaryManager& tools, WindowsSignatureCheck& signatures);
} // namespace EngineKillSwitches

} // namespace korvel
