/*
 * Keeps each list under its key in a map that lives as long as the object.
 */
#pragma once

#include "core/errors/app_exception.h"
#include "core/utils/format/string_list_store.h"

#include <map>

namespace korvel::test {

// Lists of texts in memory; a write can be made to fail.
class MemoryListStore final : public StringListStore {
public:
    bool refuseWrites = false;
    // A key never written gives no value, while a stored empty list comes back as an empty list.
    std::optional<QStringList> getStringList(const QString& key) const override {
        const auto found = m_lists.find(key);
        return found == m_lists.end() ? std::nullopt : std::optional<QStringList>(found->second);
    }
    QCoro::Task<> setStringList(const QString& key, QStringList value) override {
        // Thrown before the map is touched, so the old list survives. Only writes look at the
        // flag; remove() still works.
        if (refuseWrites)
            throw PlainException(QStringLiteral("disk full"));
        m_lists[key] = std::move(value);
        co_return;
    }
    QCoro::Task<> remove(const QString& key) override {
        m_lists.erase(key);
        co_return;
    }

private:
    std::map<QString, QStringList> m_lists;
};

} // namespace korvel::test
