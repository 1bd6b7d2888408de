#pragma once

#include <QObject>
#include <QPointer>
#include <concepts>
#include <memory>
#include <variant>

namespace korvel {

// The life of an object that is neither a QObject nor shared, or that is
// disposed before it is destroyed: it ends at end() or with its holder,
// whichever comes first. Held as a member; coroutines check it through a
// Lifetime.
class LifetimeScope final {
public:
    LifetimeScope()
        : m_alive(std::make_shared<bool>(true))
    {
    }
    ~LifetimeScope() { end(); }
    LifetimeScope(const LifetimeScope&) = delete;
    LifetimeScope& operator=(const LifetimeScope&) = delete;

    void end() { *m_alive = false; }
    bool ended() const { return !*m_alive; }

private:
    friend class Lifetime;
    std::shared_ptr<bool> m_alive;
};

// Whether the object a coroutine works for is still there, asked after each
// await: `if (!life) co_return;`. Built from `this` before the first await:
// a QObject is followed until it is destroyed, a shared object until its
// last owner lets go, and an object with a LifetimeScope until the scope ends.
class Lifetime final {
public:
    template <class T>
        requires std::derived_from<T, QObject>
    explicit Lifetime(const T* self)
        : m_watch(QPointer<const QObject>(self))
    {
    }

    // A shared object that no shared_ptr owns yet would read as gone at once.
    template <class T>
        requires(!std::derived_from<T, QObject>) && requires(const T* self) { self->weak_from_this(); }
    explicit Lifetime(const T* self)
        : m_watch(std::weak_ptr<const void>(self->weak_from_this()))
    {
        Q_ASSERT_X(!std::get<std::weak_ptr<const void>>(m_watch).expired(), "Lifetime",
                   "the object is not owned by a shared_ptr");
    }

    explicit Lifetime(const LifetimeScope& scope)
        : m_watch(std::shared_ptr<const bool>(scope.m_alive))
    {
    }

    explicit operator bool() const
    {
        struct Alive {
            bool operator()(const QPointer<const QObject>& object) const { return !object.isNull(); }
            bool operator()(const std::weak_ptr<const void>& shared) const { return !shared.expired(); }
            bool operator()(const std::shared_ptr<const bool>& flag) const { return *flag; }
        };
        return std::visit(Alive{}, m_watch);
    }

private:
    std::variant<QPointer<const QObject>, std::weak_ptr<const void>, std::shared_ptr<const bool>> m_watch;
};

} // namespace korvel
