#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace korvel {

// A collaborator a class cannot work without, checked where it is built:
// an unbound one fails there, naming both, instead of doing nothing later.
template <typename Port>
std::shared_ptr<Port> requiredPort(std::shared_ptr<Port> port, const char* owner, const char* name) {
    if (!port) {
        throw std::invalid_argument(std::string(owner) + ": the " + name + " is required");
    }
    return port;
}

} // namespace korvel
