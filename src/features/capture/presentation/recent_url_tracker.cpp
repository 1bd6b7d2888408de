/*
 * Keeps URLs with their times in a list, dropping expired ones at each mark or query instead of by
 * a timer.
 */
#include "features/capture/presentation/recent_url_tracker.h"

namespace korvel {

RecentUrlTracker::RecentUrlTracker(std::shared_ptr<const Clock> clock) : m_clock(std::move(clock)) {}

void RecentUrlTracker::evictExpired() {
    const Instant now = m_clock->now();
    // An entry exactly 120 seconds old is already out.
    m_entries.remove_if([now](const auto& entry) { return now - entry.second >= kWindow; });
}

void RecentUrlTracker::markActioned(const QString& url) {
    evictExpired();
    // Removed first, so a repeated URL gets a new time at the end and costs no other URL its
    // place.
    remove(url);
    if (int(m_entries.size()) > kCapacity - 1)
        m_entries.pop_front();
    m_entries.emplace_back(url, m_clock->now());
}

bool RecentUrlTracker::isRecentlyActioned(const QString& url) {
    evictExpired();
    for (const auto& entry : m_entries) {
        if (entry.first == url)
            return true;
    }
    return false;
}

void RecentUrlTracker::remove(const QString& url) {
    m_entries.remove_if([&url](const auto& entry) { return entry.first == url; });
}

} // namespace korvel
