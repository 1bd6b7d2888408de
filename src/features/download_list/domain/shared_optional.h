#pragma once

#include <memory>
#include <optional>

namespace korvel {

// An optional value held behind a shared pointer and copied on write: list
// items carry large values that most of them lack, and copying an item
// then costs one pointer instead of the whole value.
template <class T> class SharedOptional {
public:
    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(T value) : m_value(std::make_shared<T>(std::move(value))) {}
    SharedOptional(const std::optional<T>& value) {
        if (value)
            m_value = std::make_shared<T>(*value);
    }

    explicit operator bool() const { return bool(m_value); }
    bool has_value() const { return bool(m_value); }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return m_value.get(); }
    T* operator->() { return &detached(); }
    T& operator*() { return detached(); }
    void reset() { m_value.reset(); }

    bool operator==(const SharedOptional& other) const {
        if (m_value == other.m_value)
            return true;
        return m_value && other.m_value && *m_value == *other.m_value;
    }

private:
    T& detached() {
        if (m_value.use_count() > 1)
            m_value = std::make_shared<T>(*m_value);
        return *m_value;
    }

    std::shared_ptr<T> m_value;
};

} // namespace korvel
