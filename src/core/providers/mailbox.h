#pragma once

#include "core/providers/state_notifier.h"

#include <optional>

namespace korvel {

// Holds one pending value or nothing. A writer puts a value in; the reader
// takes it out before handling it, so each value is handled once and one
// written again meanwhile counts as new.
template <class T>
class Mailbox final : public StateNotifierBase {
public:
    using StateNotifierBase::StateNotifierBase;

    void put(T value)
    {
        m_value = std::move(value);
        Q_EMIT stateChanged();
    }
    std::optional<T> take()
    {
        std::optional<T> value = std::exchange(m_value, std::nullopt);
        if (value)
            Q_EMIT stateChanged();
        return value;
    }
    const std::optional<T>& value() const { return m_value; }

private:
    std::optional<T> m_value;
};

} // namespace korvel
