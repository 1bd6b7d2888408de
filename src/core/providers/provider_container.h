#pragma once

#include "core/providers/provider.h"

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace korvel {

class Lifetime;

// Told when a provider's creation throws.
class ProviderObserver {
public:
    virtual ~ProviderObserver() = default;
    virtual void providerDidFail(const ProviderBase& provider, std::exception_ptr error,
                                 ProviderContainer& container) = 0;
};

// What a factory sees while it builds a value.
class ProviderRef {
public:
    // Reads another provider and rebuilds this one whenever that one is rebuilt.
    template <class T>
    T& watch(const Provider<T>& provider);
    // Reads another provider once.
    template <class T>
    T& read(const Provider<T>& provider);
    // As watch and read, for a value kept beyond the factory call: the owner
    // holds the container's own shared_ptr, so a later invalidation never
    // leaves it dangling.
    template <class T>
    std::shared_ptr<T> watchShared(const Provider<T>& provider);
    template <class T>
    std::shared_ptr<T> readShared(const Provider<T>& provider);
    // Runs when this provider's value is disposed.
    void onDispose(std::function<void()> action);
    // Ends when this provider's value is disposed, even while a holder keeps
    // the value: what the factory hands out follows the value's life.
    Lifetime lifetime();
    // Drops this provider's value; the next read builds it again.
    void invalidateSelf();

    const ProviderBase& self() const { return m_self; }
    ProviderContainer& container() { return m_container; }

private:
    friend class ProviderContainer;
    ProviderRef(ProviderContainer& container, const ProviderBase& self)
        : m_container(container)
        , m_self(self)
    {
    }
    ProviderContainer& m_container;
    const ProviderBase& m_self;
};

// Hands `value` back, with `end` (a member such as `&Runner::stop`) to run on
// it when this provider's value is disposed: a value that ends its own work
// then, even while a holder keeps it.
template <class T, class End>
std::shared_ptr<T> endedAtDispose(ProviderRef& ref, std::shared_ptr<T> value, End end)
{
    T* raw = value.get();
    ref.onDispose([raw, end] { std::invoke(end, raw); });
    return value;
}

// Owns the values of providers: created on first read, disposed in reverse
// order of creation. One container lives for the whole process; it is
// created in main and passed down, and it is used from the thread that
// created it only (every call checks this).
//
// `read` hands out a reference for use within the current call. Whatever
// keeps a value longer (a notifier, a coroutine, a QML object) takes
// `readShared`: a provider can be invalidated and rebuilt at any time, and
// the holder then keeps the old value alive until it lets go.
//
// Process-wide singletons outside the container are only those that code
// running before the container exists, or on any thread, must reach: the
// logger (`appLogger`) and the QML type registrations. Every service with
// one instance per process is still a provider value, so tests replace it.
class ProviderContainer final {
public:
    explicit ProviderContainer(std::vector<ProviderOverride> overrides = {}, ProviderObserver* observer = nullptr);
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    template <class T>
    T& read(const Provider<T>& provider)
    {
        return *static_cast<T*>(readErased(provider).get());
    }
    template <class T>
    std::shared_ptr<T> readShared(const Provider<T>& provider)
    {
        return std::static_pointer_cast<T>(readErased(provider));
    }

    bool exists(const ProviderBase& provider) const { return m_entries.contains(&provider); }
    // Reads the provider and tells whether its value leaves the role empty.
    bool leavesHole(const ProviderBase& provider) { return provider.leavesHole(readErased(provider)); }

    // Disposes the value and everything that watches it; listeners are told.
    void invalidate(const ProviderBase& provider);
    // The same for several values as one change: every value and its
    // watchers are disposed first, and only then are the listeners told, so
    // that none sees a value of the change half made, and a listener that a
    // disposal removed (its owner gone with the change) is not told at all.
    void invalidate(std::initializer_list<const ProviderBase*> providers);

    // Called after the provider's value is dropped (invalidated or rebuilt
    // upstream). Returns an id for unlisten.
    int listen(const ProviderBase& provider, std::function<void()> onInvalidated);
    void unlisten(int id);

    // Disposes every value, newest first.
    void dispose();

    // Expires when the container is destroyed. A holder that may outlive
    // the container (a value kept by a task still running, a later test's
    // loop) asks it before each call, and finds what a disposed container
    // answers instead of freed memory.
    std::weak_ptr<const bool> life() const { return m_life; }

private:
    friend class ProviderRef;
    struct Entry {
        std::shared_ptr<void> value;
        std::vector<std::function<void()>> disposers;
        std::unordered_set<const ProviderBase*> dependents;
    };

    std::shared_ptr<void> readErased(const ProviderBase& provider);
    void checkThread() const;
    void addDependency(const ProviderBase& dependent, const ProviderBase& dependency);
    void disposeEntry(const ProviderBase& provider);
    // Disposes the value after its watchers, adding each disposed provider to `dropped`.
    void drop(const ProviderBase& provider, std::vector<const ProviderBase*>& dropped);
    ErasedFactory factoryFor(const ProviderBase& provider) const;

    std::unordered_map<const void*, ErasedFactory> m_overrides;
    ProviderObserver* m_observer;
    std::unordered_map<const ProviderBase*, Entry> m_entries;
    std::vector<const ProviderBase*> m_creationOrder;
    std::unordered_set<const ProviderBase*> m_building;
    std::map<int, std::pair<const ProviderBase*, std::function<void()>>> m_listeners;
    // Disposers registered while a value is being built.
    std::vector<std::function<void()>> m_pendingDisposers;
    int m_nextListenerId = 1;
    std::thread::id m_owner;
    // Only makes dispose run once and refuses reads after it.
    bool m_disposed = false;
    std::shared_ptr<const bool> m_life = std::make_shared<const bool>(true);
};

template <class T>
T& ProviderRef::watch(const Provider<T>& provider)
{
    T& value = m_container.read(provider);
    m_container.addDependency(m_self, provider);
    return value;
}

template <class T>
T& ProviderRef::read(const Provider<T>& provider)
{
    return m_container.read(provider);
}

template <class T>
std::shared_ptr<T> ProviderRef::watchShared(const Provider<T>& provider)
{
    std::shared_ptr<T> value = m_container.readShared(provider);
    m_container.addDependency(m_self, provider);
    return value;
}

template <class T>
std::shared_ptr<T> ProviderRef::readShared(const Provider<T>& provider)
{
    return m_container.readShared(provider);
}

template <class T, class Arg>
const ProviderBase& ProviderFamily<T, Arg>::currentMember(ProviderRef& ref)
{
    return ref.self();
}

} // namespace korvel
