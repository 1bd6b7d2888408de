#pragma once

#include <memory>
#include <optional>

namespace korvel {

// An optional value held behind a shared pointer and replaced whole, never
// changed in place: list items carry large values that many of them lack,
// and copying an item then costs one pointer instead of the whole value,
// comparing two items that share it one pointer comparison. Reading it
// never copies it, whether or not the item is const.
template <class T> class SharedOptional {
public:
    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(T value) : m_value(std::make_shared<const T>(std::move(value))) {}
    SharedOptional(const std::optional<T>& value) {
        if (value)
            m_value = std::make_shared<const T>(*value);
    }

    explicit operator bool() const { return bool(m_value); }
    bool has_value() const { return bool(m_value); }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return m_value.get(); }
    void reset() { m_value.reset(); }
    // A copy of the value, for what takes the value itself.
    std::optional<T> toOptional() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }

    bool operator==(const SharedOptional& other) const {
        if (m_value == other.m_value)
            return true;
        return m_value && other.m_value && *m_value == *other.m_value;
    }

private:
    std::shared_ptr<const T> m_value;
};

} // namespace korvel
