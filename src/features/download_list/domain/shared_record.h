#pragma once

#include <memory>

namespace korvel {

// A value held behind a shared pointer and replaced whole, never changed in
// place: list items carry large download records, and copying or freeing
// an item then costs one pointer, comparing two items that share a record
// one pointer comparison.
template <class T> class SharedRecord {
public:
    SharedRecord() : m_value(empty()) {}
    SharedRecord(T value) : m_value(std::make_shared<const T>(std::move(value))) {}
    // Holds a record another list holds too.
    explicit SharedRecord(std::shared_ptr<const T> record) : m_value(std::move(record)) {}

    const T& operator*() const { return *m_value; }
    const T* operator->() const { return m_value.get(); }
    operator const T&() const { return *m_value; }

    // Whether both hold the one record, not merely equal ones.
    bool isSameRecord(const SharedRecord& other) const { return m_value == other.m_value; }
    bool isSameRecord(const std::shared_ptr<const T>& record) const { return m_value == record; }

    bool operator==(const SharedRecord& other) const {
        return m_value == other.m_value || *m_value == *other.m_value;
    }

private:
    static const std::shared_ptr<const T>& empty() {
        static const std::shared_ptr<const T> value = std::make_shared<const T>();
        return value;
    }

    std::shared_ptr<const T> m_value;
};

} // namespace korvel
