#pragma once

#include "core/database/app_database.h"

#include <QObject>
#include <exception>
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

// The latest result of one database watch: none until the first delivery,
// and the failure of the latest query until one succeeds again (the last
// value stays).
template <class T>
class FollowingWatch final : public FollowingWatchSignal {
public:
    const std::optional<T>& value() const { return m_value; }
    const std::exception_ptr& error() const { return m_error; }
    void deliver(const T& value)
    {
        m_value = value;
        m_error = nullptr;
        Q_EMIT changed();
    }
    void fail(std::exception_ptr error)
    {
        m_error = std::move(error);
        Q_EMIT changed();
    }
    void hold(AppDatabase::WatchHandle handle) { m_handle = std::move(handle); }

private:
    std::optional<T> m_value;
    std::exception_ptr m_error;
    AppDatabase::WatchHandle m_handle;
};

} // namespace korvel
