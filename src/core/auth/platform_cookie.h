#pragma once

#include "core/platform/clock.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace korvel {

struct SiteDomains;

// A site's current sign-in as cookie-file text, with when it was read.
struct PlatformCookie {
    QString platform;
    QString cookieString;
    Instant savedAt;
    std::optional<Instant> expiresAt;

    // Names the platform and the times; the cookie text stays out.
    QString describe() const;
    bool operator==(const PlatformCookie&) const = default;
};

// The sites with a usable sign-in, in the order of the home-page table. The
// snapshot of each home page is asked for in parallel; a site without one
// is left out, and a snapshot's limit error fails the whole list.
QCoro::Task<QList<PlatformCookie>>
readAllPlatformCookies(std::function<QCoro::Task<std::optional<QString>>(QString url)> snapshotForUrl,
                       SiteDomains domains, Instant now);

} // namespace korvel
