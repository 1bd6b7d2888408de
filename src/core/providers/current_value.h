#pragma once

#include "core/providers/container_link.h"

#include <functional>
#include <memory>

namespace korvel {

// One provider's value as it is when asked, for an owner that lives longer
// than one read and must see the value rebuilt since (a repository rebuilt
// with a newly installed tool, say). It reaches that one provider only, so
// the owner depends on the type it reads, not on the whole container.
template <class T>
class CurrentValue final {
public:
    CurrentValue(ProviderContainer& container, const Provider<T>& provider)
        : m_container(container)
        , m_provider(&provider)
    {
    }

    std::shared_ptr<T> operator()() const { return m_container.forRead().readShared(*m_provider); }
    // True when the value is built now; asking builds nothing.
    bool built() const
    {
        const ProviderContainer* container = m_container.alive();
        return container && container->exists(*m_provider);
    }
    // `dropped` runs each time the value is dropped (the next read builds it
    // again) until the returned id is handed to unlisten. A container that
    // is gone drops nothing more: its id (0) is ignored.
    int listen(std::function<void()> dropped) const
    {
        ProviderContainer* container = m_container.alive();
        return container ? container->listen(*m_provider, std::move(dropped)) : 0;
    }
    void unlisten(int id) const
    {
        if (ProviderContainer* container = m_container.alive())
            container->unlisten(id);
    }
    // Drops the value, so the next read builds it again.
    void invalidate() const
    {
        if (ProviderContainer* container = m_container.alive())
            container->invalidate(*m_provider);
    }

private:
    ContainerLink m_container;
    const Provider<T>* m_provider;
};

// The same for a family: each argument's value as it is when asked.
template <class T, class Arg> class CurrentFamilyValue final {
public:
    CurrentFamilyValue(ProviderContainer& container, const ProviderFamily<T, Arg>& family)
        : m_container(container)
        , m_family(&family) {}

    CurrentValue<T> operator()(const Arg& argument) const {
        return CurrentValue<T>(m_container.forRead(), (*m_family)(argument));
    }

private:
    ContainerLink m_container;
    const ProviderFamily<T, Arg>* m_family;
};

} // namespace korvel
