#pragma once

#include "core/platform/clock.h"

#include <QString>
#include <list>
#include <memory>
#include <utility>

namespace korvel {

// The URLs the user acted on in the last two minutes, ten at most.
class RecentUrlTracker final {
public:
    static constexpr auto kWindow = std::chrono::seconds(120);
    static constexpr int kCapacity = 10;

    explicit RecentUrlTracker(std::shared_ptr<const Clock> clock);

    void markActioned(const QString& url);
    bool isRecentlyActioned(const QString& url);
    void remove(const QString& url);
    void clear() { m_entries.clear(); }

private:
    void evictExpired();

    std::shared_ptr<const Clock> m_clock;
    // Oldest first.
    std::list<std::pair<QString, Instant>> m_entries;
};

} // namespace korvel
