#pragma once

#include "core/providers/provider_container.h"

#include <memory>
#include <stdexcept>

namespace korvel {

// The container as seen by a holder that may outlive it: a value kept by a
// task that is still running, or a test's later loop. Once the container is
// destroyed, the holder gets what a disposed container gives, never freed
// memory.
class ContainerLink final {
public:
    explicit ContainerLink(ProviderContainer& container)
        : m_container(&container)
        , m_life(container.life())
    {
    }

    // None once the container is destroyed.
    ProviderContainer* alive() const { return m_life.expired() ? nullptr : m_container; }
    // For reads, which a disposed container refuses the same way.
    ProviderContainer& forRead() const
    {
        if (m_life.expired())
            throw std::logic_error("The provider container was disposed");
        return *m_container;
    }

private:
    ProviderContainer* m_container;
    std::weak_ptr<const bool> m_life;
};

} // namespace korvel
