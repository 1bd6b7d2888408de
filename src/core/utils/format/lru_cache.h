#pragma once

#include <QByteArray>
#include <QString>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>

namespace korvel {

// A least-recently-used map of at most Capacity entries. Reads and writes
// make an entry the most recent; a write into a full map drops the least
// recent one. Every operation is constant time.
template <class Key, class Value, size_t Capacity = 32>
class LruCache final {
public:
    std::optional<Value> get(const Key& key)
    {
        const auto it = m_index.find(key);
        if (it == m_index.end())
            return std::nullopt;
        m_order.splice(m_order.end(), m_order, it->second);
        return it->second->second;
    }

    void put(const Key& key, Value value)
    {
        remove(key);
        if (m_order.size() >= Capacity) {
            m_index.erase(m_order.front().first);
            m_order.pop_front();
        }
        m_order.emplace_back(key, std::move(value));
        m_index.emplace(key, std::prev(m_order.end()));
    }

    void clear()
    {
        m_index.clear();
        m_order.clear();
    }

    size_t size() const { return m_order.size(); }

private:
    void remove(const Key& key)
    {
        const auto it = m_index.find(key);
        if (it == m_index.end())
            return;
        m_order.erase(it->second);
        m_index.erase(it);
    }

    std::list<std::pair<Key, Value>> m_order; // least recent first
    std::unordered_map<Key, typename std::list<std::pair<Key, Value>>::iterator> m_index;
};

// Preview frames keyed by file path, "@" and the whole second of the position.
using PreviewFrameCache = LruCache<QString, QByteArray, 60>;

} // namespace korvel
