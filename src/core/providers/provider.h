#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace korvel {

class ProviderContainer;
class ProviderRef;

// Creates a provider's value as a type-erased owner.
using ErasedFactory = std::function<std::shared_ptr<void>(ProviderRef&)>;

// Implemented beside a port by a part that does nothing, so a container can
// tell a port left without its real part from one that works.
class InertPort {
public:
    virtual ~InertPort() = default;
};

// A process-wide constant naming one value of the container.
class ProviderBase {
public:
    explicit ProviderBase(QString name, const void* family = nullptr);
    virtual ~ProviderBase();
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const QString& name() const { return m_name; }
    // The family this provider was made by, or null.
    const void* family() const { return m_family; }
    virtual ErasedFactory factory() const = 0;
    // True when `value`, built by this provider, leaves its role empty:
    // nothing, an empty callable or pointer, or an inert port.
    virtual bool leavesHole(const std::shared_ptr<void>& value) const = 0;

    // Every provider constant linked into the process (family members aside).
    static std::vector<const ProviderBase*> constants();

private:
    QString m_name;
    const void* m_family;
};

// Replaces how a provider (or every member of a family) is created.
struct ProviderOverride {
    const void* target;
    ErasedFactory factory;
};

namespace detail {
template <class T>
struct IsNullable : std::false_type {};
template <class U>
struct IsNullable<std::shared_ptr<U>> : std::true_type {};
template <class U>
struct IsNullable<std::function<U>> : std::true_type {};

template <class T>
bool isInert(const T& value)
{
    if constexpr (std::is_polymorphic_v<T>)
        return dynamic_cast<const InertPort*>(&value) != nullptr;
    else
        return false;
}

template <class T>
bool leavesHole(const T& value)
{
    if constexpr (IsNullable<T>::value) {
        if (!value)
            return true;
        if constexpr (requires { *value; })
            return isInert(*value);
        return false;
    } else {
        return isInert(value);
    }
}

template <class T, class F, class... Args>
std::shared_ptr<void> createErased(F& f, Args&&... args)
{
    using R = std::invoke_result_t<F&, Args...>;
    if constexpr (std::is_same_v<R, std::shared_ptr<T>> || std::is_same_v<R, std::unique_ptr<T>>)
        return std::shared_ptr<T>(f(std::forward<Args>(args)...));
    else
        return std::make_shared<T>(f(std::forward<Args>(args)...));
}
} // namespace detail

// A provider of T. The factory returns a T, a unique_ptr<T> or a shared_ptr<T>.
template <class T>
class Provider final : public ProviderBase {
public:
    using Factory = std::function<std::shared_ptr<T>(ProviderRef&)>;

    template <class F>
    Provider(QString name, F factory, const void* family = nullptr)
        : ProviderBase(std::move(name), family)
        , m_factory([f = std::move(factory)](ProviderRef& ref) mutable { return detail::createErased<T>(f, ref); })
    {
    }

    ErasedFactory factory() const override { return m_factory; }
    bool leavesHole(const std::shared_ptr<void>& value) const override
    {
        return !value || detail::leavesHole(*static_cast<const T*>(value.get()));
    }

    template <class F>
    ProviderOverride overrideWith(F factory) const
    {
        return {this, [f = std::move(factory)](ProviderRef& ref) mutable { return detail::createErased<T>(f, ref); }};
    }
    ProviderOverride overrideWithValue(T value) const
        requires std::is_copy_constructible_v<T>
    {
        return {this, [v = std::move(value)](ProviderRef&) { return std::shared_ptr<void>(std::make_shared<T>(v)); }};
    }
    ProviderOverride overrideWithShared(std::shared_ptr<T> value) const
    {
        return {this, [v = std::move(value)](ProviderRef&) { return std::shared_ptr<void>(v); }};
    }

private:
    ErasedFactory m_factory;
};

// Providers of T keyed by an argument; each argument gets its own provider,
// created on first use and kept for the life of the family.
template <class T, class Arg>
class ProviderFamily final {
public:
    template <class F>
    ProviderFamily(QString name, F factory)
        : m_name(std::move(name))
        , m_factory([f = std::move(factory)](ProviderRef& ref, const Arg& arg) mutable {
            return detail::createErased<T>(f, ref, arg);
        })
    {
    }

    const Provider<T>& operator()(const Arg& arg) const
    {
        std::lock_guard lock(m_mutex);
        auto it = m_members.find(arg);
        if (it == m_members.end()) {
            auto member = std::make_unique<Provider<T>>(
                m_name,
                [f = m_factory, arg](ProviderRef& ref) { return std::static_pointer_cast<T>(f(ref, arg)); }, this);
            it = m_members.emplace(arg, std::move(member)).first;
            m_arguments.emplace(it->second.get(), arg);
        }
        return *it->second;
    }

    // The argument a member provider was made for.
    const Arg& argumentOf(const ProviderBase& member) const
    {
        std::lock_guard lock(m_mutex);
        return m_arguments.at(&member);
    }

    template <class F>
    ProviderOverride overrideWith(F factory) const
    {
        return {this, [this, f = std::move(factory)](ProviderRef& ref) mutable -> std::shared_ptr<void> {
                    return detail::createErased<T>(f, ref, argumentOf(currentMember(ref)));
                }};
    }

    const QString& name() const { return m_name; }

private:
    static const ProviderBase& currentMember(ProviderRef& ref);

    QString m_name;
    std::function<std::shared_ptr<void>(ProviderRef&, const Arg&)> m_factory;
    mutable std::mutex m_mutex;
    mutable std::map<Arg, std::unique_ptr<Provider<T>>> m_members;
    mutable std::map<const ProviderBase*, Arg> m_arguments;
};

} // namespace korvel
