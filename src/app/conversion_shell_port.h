#pragma once

#include <memory>

namespace korvel {

class ProviderContainer;
class ShellConversions;

// The conversion queue and its stored jobs, read from the container as each
// question comes; the container outlives the shell.
std::shared_ptr<ShellConversions> conversionsFromContainer(ProviderContainer& container);

} // namespace korvel
