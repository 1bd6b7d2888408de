#pragma once

#include "core/providers/container_link.h"

namespace korvel {

// Drops values of the container on request, for an owner that makes others
// read afresh and reads nothing itself: it can neither read nor build a value.
class ProviderInvalidator final {
public:
    explicit ProviderInvalidator(ProviderContainer& container)
        : m_container(container)
    {
    }

    // A container that is gone holds nothing to drop.
    void operator()(const ProviderBase& provider) const
    {
        if (ProviderContainer* container = m_container.alive())
            container->invalidate(provider);
    }
    // Several values as one change.
    void operator()(std::initializer_list<const ProviderBase*> providers) const
    {
        if (ProviderContainer* container = m_container.alive())
            container->invalidate(providers);
    }

private:
    ContainerLink m_container;
};

} // namespace korvel
