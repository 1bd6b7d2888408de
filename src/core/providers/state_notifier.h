#pragma once

#include <QObject>

namespace korvel {

// Base of every notifier: QML and C++ subscribe to stateChanged.
class StateNotifierBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void stateChanged();
};

// Holds an immutable state value and publishes each change. A subclass
// exposes the state to QML with
//   Q_PROPERTY(FooState state READ state NOTIFY stateChanged)
template <class S>
class StateNotifier : public StateNotifierBase {
public:
    explicit StateNotifier(S initial, QObject* parent = nullptr)
        : StateNotifierBase(parent)
        , m_state(std::move(initial))
    {
    }

    const S& state() const { return m_state; }

protected:
    // Replaces the state; listeners hear of it only when it differs.
    void setState(S next)
    {
        if (next == m_state)
            return;
        m_state = std::move(next);
        Q_EMIT stateChanged();
    }

private:
    S m_state;
};

} // namespace korvel
