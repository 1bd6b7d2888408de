/*
 * Builds provider values on demand, caches them and tears them down in dependency order. A read
 * runs the factory, which may read further providers through its ProviderRef, and stores the entry
 * once the factory returns. Watching records the reader as a dependent, so invalidating a value
 * first drops those built on it. Disposers gathered during a build move into the finished entry
 * and run when it goes.
 */
#include "core/providers/provider_container.h"

#include "core/utils/async/lifetime.h"

#include <QtGlobal>
#include <algorithm>
#include <stdexcept>

namespace korvel {

// While the factory runs its provider has no entry yet, so the action waits in the pending list
// until readErased moves it into the entry.
void ProviderRef::onDispose(std::function<void()> action)
{
    auto it = m_container.m_entries.find(&m_self);
    if (it != m_container.m_entries.end())
        it->second.disposers.push_back(std::move(action));
    else
        m_container.m_pendingDisposers.push_back(std::move(action));
}

Lifetime ProviderRef::lifetime()
{
    auto scope = std::make_shared<LifetimeScope>();
    // The disposer shares ownership of the scope, which keeps it alive until it is ended.
    onDispose([scope] { scope->end(); });
    return Lifetime(*scope);
}

void ProviderRef::invalidateSelf() { m_container.invalidate(m_self); }

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides, ProviderObserver* observer)
    : m_observer(observer)
    , m_owner(std::this_thread::get_id())
{
    // When two overrides name the same target, the later one wins.
    for (auto& o : overrides)
        m_overrides[o.target] = std::move(o.factory);
}

ProviderContainer::~ProviderContainer() { dispose(); }

ErasedFactory ProviderContainer::factoryFor(const ProviderBase& provider) const
{
    // An override of one family member takes precedence over one of its whole family.
    if (auto it = m_overrides.find(&provider); it != m_overrides.end())
        return it->second;
    if (provider.family())
        if (auto it = m_overrides.find(provider.family()); it != m_overrides.end())
            return it->second;
    return provider.factory();
}

void ProviderContainer::checkThread() const
{
    if (std::this_thread::get_id() != m_owner)
        qFatal("The provider container is used from a thread other than the one that created it");
}

std::shared_ptr<void> ProviderContainer::readErased(const ProviderBase& provider)
{
    checkThread();
    if (m_disposed)
        throw std::logic_error("The provider container was disposed");
    if (auto it = m_entries.find(&provider); it != m_entries.end())
        return it->second.value;
    // If A reads B and B reads A, the second read of A finds it here and throws instead of
    // recursing without end.
    if (m_building.contains(&provider))
        throw std::logic_error("Provider " + provider.name().toStdString() + " depends on itself");

    m_building.insert(&provider);
    std::vector<std::function<void()>> outerPending;
    // Nested builds share the pending list, so the outer one is set aside. If A registers a
    // disposer and then reads B, B starts with an empty list and A's comes back when B is done.
    std::swap(outerPending, m_pendingDisposers);
    std::shared_ptr<void> value;
    try {
        ProviderRef ref(*this, provider);
        value = factoryFor(provider)(ref);
    } catch (...) {
        // Without this, a later retry would be mistaken for a cycle.
        m_building.erase(&provider);
        // Disposers registered by the failed build still run: it may have acquired something.
        auto failedDisposers = std::exchange(m_pendingDisposers, std::move(outerPending));
        for (auto& d : failedDisposers)
            d();
        // A watch made before the throw already recorded this provider as a dependent, though it
        // has no value.
        for (auto& [_, entry] : m_entries)
            entry.dependents.erase(&provider);
        if (m_observer)
            m_observer->providerDidFail(provider, std::current_exception(), *this);
        throw;
    }
    m_building.erase(&provider);
    Entry& entry = m_entries[&provider];
    entry.value = std::move(value);
    entry.disposers = std::exchange(m_pendingDisposers, std::move(outerPending));
    // Appended after the factory returns, so whatever it read during the build stands earlier in
    // the list and is disposed later.
    m_creationOrder.push_back(&provider);
    return entry.value;
}

void ProviderContainer::addDependency(const ProviderBase& dependent, const ProviderBase& dependency)
{
    if (auto it = m_entries.find(&dependency); it != m_entries.end())
        it->second.dependents.insert(&dependent);
}

void ProviderContainer::disposeEntry(const ProviderBase& provider)
{
    auto it = m_entries.find(&provider);
    if (it == m_entries.end())
        return;
    // The entry leaves the maps before its disposers run, so they no longer find the old value
    // through the container.
    Entry entry = std::move(it->second);
    m_entries.erase(it);
    m_creationOrder.erase(std::remove(m_creationOrder.begin(), m_creationOrder.end(), &provider),
                          m_creationOrder.end());
    // Newest first, and before the value is released, because a disposer may hold a raw pointer to
    // it, as endedAtDispose does.
    for (auto d = entry.disposers.rbegin(); d != entry.disposers.rend(); ++d)
        (*d)();
    entry.value.reset();
}

void ProviderContainer::invalidate(const ProviderBase& provider) { invalidate({&provider}); }

void ProviderContainer::invalidate(std::initializer_list<const ProviderBase*> providers)
{
    checkThread();
    std::vector<const ProviderBase*> dropped;
    for (const ProviderBase* provider : providers)
        drop(*provider, dropped);
    // Watchers' listeners first, as the values went.
    std::vector<int> toTell;
    // Ids are collected rather than iterators, since a listener may add or remove listeners while
    // it runs.
    for (const ProviderBase* provider : dropped)
        for (const auto& [id, listener] : m_listeners)
            if (listener.first == provider)
                toTell.push_back(id);
    for (const int id : toTell) {
        const auto it = m_listeners.find(id);
        if (it == m_listeners.end())
            continue;
        // A copy: the listener may stop listening while it runs.
        const std::function<void()> tell = it->second.second;
        tell();
    }
}

void ProviderContainer::drop(const ProviderBase& provider, std::vector<const ProviderBase*>& dropped)
{
    auto it = m_entries.find(&provider);
    if (it == m_entries.end())
        return;
    // A copy, because the disposers run below can change the container's entries.
    const auto dependents = it->second.dependents;
    // If C watches B and B watches A, dropping A disposes C, B, then A. A provider reached by two
    // paths has no entry the second time, so it is listed once.
    for (const ProviderBase* dependent : dependents)
        drop(*dependent, dropped);
    disposeEntry(provider);
    dropped.push_back(&provider);
}

int ProviderContainer::listen(const ProviderBase& provider, std::function<void()> onInvalidated)
{
    checkThread();
    const int id = m_nextListenerId++;
    m_listeners.emplace(id, std::make_pair(&provider, std::move(onInvalidated)));
    return id;
}

void ProviderContainer::unlisten(int id) { m_listeners.erase(id); }

void ProviderContainer::dispose()
{
    if (m_disposed)
        return;
    // Takes the last element afresh each round, as disposeEntry removes it. Reads still work here
    // because m_disposed is set at the end; a value a disposer builds joins the list and is
    // disposed by this loop.
    while (!m_creationOrder.empty())
        disposeEntry(*m_creationOrder.back());
    m_listeners.clear();
    m_disposed = true;
}

} // namespace korvel
