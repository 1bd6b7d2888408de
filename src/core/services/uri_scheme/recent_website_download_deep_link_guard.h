#pragma once

#include "core/platform/clock.h"

#include <QString>
#include <chrono>
#include <memory>
#include <vector>

namespace korvel {

// Lets one delivery of a website link through within its window: a second
// delivery of the same link inside 3 s is dropped.
class RecentWebsiteDownloadDeepLinkGuard final {
public:
    static constexpr std::chrono::seconds kWindow{3};
    static constexpr int kCapacity = 32;

    explicit RecentWebsiteDownloadDeepLinkGuard(std::shared_ptr<const Clock> clock);

    // True when the fingerprint was not accepted within the window; the
    // test and the insertion are one step.
    bool accept(const QString& fingerprint);

private:
    struct Entry {
        QString fingerprint;
        Instant acceptedAt;
    };

    std::shared_ptr<const Clock> m_clock;
    // Insertion order, oldest first.
    std::vector<Entry> m_seen;
};

} // namespace korvel
