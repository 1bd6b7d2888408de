#pragma once

#include "core/providers/async_value.h"

#include <QHash>
#include <QString>
#include <memory>

namespace korvel {

// One running operation per key: a caller with the key of an operation still
// running joins it and gets the same outcome; the key is free again once that
// operation has ended, however it ended.
template <class T>
class SharedFlights final {
public:
    // `start` is called only when no operation runs under the key.
    template <class Start>
    QCoro::Task<T> join(const QString& key, Start&& start)
    {
        if (const auto running = m_flights->constFind(key); running != m_flights->cend())
            return (*running)->future();
        auto flight = std::make_shared<AsyncValue<T>>(start());
        if (!flight->isLoading())
            return flight->future();
        m_flights->insert(key, flight);
        QObject::connect(&flight->settled(), &FlightSignal::done, &flight->settled(),
                         [weak = std::weak_ptr<Map>(m_flights), key, entry = flight.get()] {
                             const auto flights = weak.lock();
                             if (!flights)
                                 return;
                             const auto it = flights->find(key);
                             if (it != flights->end() && it->get() == entry)
                                 flights->erase(it);
                         });
        return flight->future();
    }

    bool isRunning(const QString& key) const { return m_flights->contains(key); }
    // Ends once no operation runs, also those that started while it waited;
    // their outcomes are not looked at.
    QCoro::Task<> drain()
    {
        const auto flights = m_flights;
        for (;;) {
            std::shared_ptr<AsyncValue<T>> running;
            for (const auto& flight : *flights) {
                if (flight->isLoading()) {
                    running = flight;
                    break;
                }
            }
            if (!running)
                co_return;
            try {
                co_await running->future();
            } catch (...) {
                // The operation's own callers see how it ended.
            }
        }
    }
    qsizetype size() const { return m_flights->size(); }

private:
    using Map = QHash<QString, std::shared_ptr<AsyncValue<T>>>;
    std::shared_ptr<Map> m_flights = std::make_shared<Map>();
};

} // namespace korvel
