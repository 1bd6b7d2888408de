#pragma once

#include <QHash>
#include <QString>
#include <any>
#include <optional>
#include <vector>

namespace korvel {

// The shown writes of each setting that the store has not answered yet, so
// that a refused one gives the view back what the store will keep: the
// newest write still waiting for its answer, else the value the last
// accepted write left (the one from before the first write when none was).
class SettingWritesInFlight final {
public:
    // Notes a write of `value` about to replace `before` in the view; answers its ticket.
    template <class T> quint64 begin(const QString& key, const T& before, const T& value) {
        auto writes = m_writes.find(key);
        if (writes == m_writes.end())
            writes = m_writes.insert(key, Writes{.lastAccepted = before});
        const quint64 ticket = ++m_lastTicket;
        writes->open.emplace_back(ticket, value);
        writes->shown = ticket;
        return ticket;
    }

    void accepted(const QString& key, quint64 ticket);

    // The value to show again after the refusal of a write, or none when the
    // view (holding `current`) already shows a newer change.
    template <class T> std::optional<T> refused(const QString& key, quint64 ticket, const T& current) {
        auto writes = m_writes.find(key);
        if (writes == m_writes.end())
            return std::nullopt;
        const std::any value = take(*writes, ticket);
        std::optional<T> back;
        if (value.has_value() && writes->shown == ticket && std::any_cast<const T&>(value) == current) {
            if (writes->open.empty()) {
                back = std::any_cast<const T&>(writes->lastAccepted);
            } else {
                writes->shown = writes->open.back().first;
                back = std::any_cast<const T&>(writes->open.back().second);
            }
        }
        if (writes->open.empty())
            m_writes.erase(writes);
        return back;
    }

private:
    struct Writes {
        std::any lastAccepted;
        // Started and unanswered, oldest first.
        std::vector<std::pair<quint64, std::any>> open;
        // The write whose value the view shows.
        quint64 shown = 0;
    };
    static std::any take(Writes& writes, quint64 ticket);

    QHash<QString, Writes> m_writes;
    quint64 m_lastTicket = 0;
};

} // namespace korvel
