#pragma once

#include <optional>

namespace korvel {

// An optional value in the room of the value alone, read as a
// std::optional<T> is read: one value of T, `None::value`, stands for none
// and is the one value it cannot hold. A download record carries several
// that most rows lack, and std::optional's flag doubles each of them.
template <class T, class None> class SentinelOptional {
public:
    constexpr SentinelOptional() noexcept = default;
    constexpr SentinelOptional(std::nullopt_t) noexcept {}
    constexpr SentinelOptional(T value) noexcept : m_value(value) {}
    constexpr SentinelOptional(const std::optional<T>& value) noexcept : m_value(value ? *value : None::value) {}

    constexpr bool has_value() const noexcept { return m_value != None::value; }
    constexpr explicit operator bool() const noexcept { return has_value(); }
    constexpr const T& operator*() const noexcept { return m_value; }
    constexpr const T* operator->() const noexcept { return &m_value; }
    constexpr const T& value() const {
        if (!has_value())
            throw std::bad_optional_access();
        return m_value;
    }
    constexpr T value_or(T fallback) const noexcept { return has_value() ? m_value : fallback; }
    constexpr void reset() noexcept { m_value = None::value; }
    constexpr T& emplace(T value) noexcept { return m_value = value; }

    constexpr operator std::optional<T>() const noexcept {
        return has_value() ? std::optional<T>(m_value) : std::nullopt;
    }

protected:
    T m_value = None::value;
};

} // namespace korvel
