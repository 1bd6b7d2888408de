#pragma once

#include "core/providers/linked_part.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace korvel {

class ProviderRef;

// The port as the part linked into this process builds it; throws
// std::logic_error naming the role when no such part is linked.
template <class Port> std::shared_ptr<Port> requiredLinkedPart(ProviderRef& ref, const char* role) {
    if (const auto* part = LinkedPart<Port>::linked())
        return part->build(ref);
    throw std::logic_error(std::string("no ") + role + " is linked into this process");
}

} // namespace korvel
