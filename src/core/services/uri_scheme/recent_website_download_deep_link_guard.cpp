/*
 * Keeps accepted fingerprints with their times: each call drops aged entries, looks for a match,
 * then records the newcomer.
 */
#include "core/services/uri_scheme/recent_website_download_deep_link_guard.h"

#include <algorithm>

namespace korvel {

RecentWebsiteDownloadDeepLinkGuard::RecentWebsiteDownloadDeepLinkGuard(std::shared_ptr<const Clock> clock)
    : m_clock(std::move(clock))
{
}

bool RecentWebsiteDownloadDeepLinkGuard::accept(const QString& fingerprint)
{
    const Instant now = m_clock->now();
    std::erase_if(m_seen, [now](const Entry& entry) {
        const auto age = now - entry.acceptedAt;
        // A negative age means the clock was set back; kept, such an entry could block its link
        // far longer than 3 s.
        return age < Microseconds::zero() || age >= kWindow;
    });
    if (std::any_of(m_seen.begin(), m_seen.end(), [&](const Entry& entry) { return entry.fingerprint == fingerprint; }))
        return false;
    while (m_seen.size() >= static_cast<size_t>(kCapacity))
        m_seen.erase(m_seen.begin());
    m_seen.push_back({fingerprint, now});
    return true;
}

} // namespace korvel
