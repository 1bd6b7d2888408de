#pragma once

#include <memory>

namespace korvel {

class ProviderContainer;
class ShellBatchSelection;

// The home list's batch selection as the shell empties it; a selection the
// container has already disposed of is left alone.
std::shared_ptr<ShellBatchSelection> homeBatchSelection(ProviderContainer& container);

} // namespace korvel
