#pragma once

#include "core/database/app_database.h"

#include <QObject>
#include <optional>

namespace korvel {

class FollowingWatchSignal : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    // After every delivery of the watched query.
    void changed();
};

// The latest result of one database watch; none until the first delivery.
template <class T>
class FollowingWatch final : public FollowingWatchSignal {
public:
    const std::optional<T>& value() const { return m_value; }
    void deliver(const T& value)
    {
        m_value = value;
        Q_EMIT changed();
    }
    void hold(AppDatabase::WatchHandle handle) { m_handle = std::move(handle); }

private:
    std::optional<T> m_value;
    AppDatabase::WatchHandle m_handle;
};

} // namespace korvel
