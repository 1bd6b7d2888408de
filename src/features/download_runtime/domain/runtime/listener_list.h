#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace korvel {

// Listeners called synchronously in the order they were added; one may add
// or remove listeners while it runs.
template <class... Args>
class ListenerList final {
public:
    using Listener = std::function<void(Args...)>;

    int add(Listener listener)
    {
        m_listeners.emplace_back(m_nextToken, std::move(listener));
        return m_nextToken++;
    }
    void remove(int token)
    {
        std::erase_if(m_listeners, [token](const auto& entry) { return entry.first == token; });
    }
    void notify(Args... args) const
    {
        const auto listeners = m_listeners;
        for (const auto& entry : listeners)
            entry.second(args...);
    }
    void clear() { m_listeners.clear(); }

private:
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextToken = 1;
};

} // namespace korvel
