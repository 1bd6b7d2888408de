#pragma once

#include "core/providers/provider_container.h"

namespace korvel {

// Drops values of the container on request, for an owner that makes others
// read afresh and reads nothing itself: it can neither read nor build a value.
class ProviderInvalidator final {
public:
    explicit ProviderInvalidator(ProviderContainer& container)
        : m_container(&container)
    {
    }

    void operator()(const ProviderBase& provider) const { m_container->invalidate(provider); }
    // Several values as one change.
    void operator()(std::initializer_list<const ProviderBase*> providers) const { m_container->invalidate(providers); }

private:
    ProviderContainer* m_container;
};

} // namespace korvel
