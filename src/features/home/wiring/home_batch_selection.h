#pragma once

#include <memory>

namespace korvel {

class ProviderContainer;
class ShellBatchSelection;

// The home list's batch selection as the shell empties it; the selection is
// read when asked, from the container that outlives the shell.
std::shared_ptr<ShellBatchSelection> homeBatchSelection(ProviderContainer& container);

} // namespace korvel
