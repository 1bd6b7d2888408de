#pragma once

#include "core/auth/cookie_lease_file.h"

#include <QCoroTask>
#include <QStringList>
#include <memory>
#include <optional>

namespace korvel {

// The cookies an extraction or a download of a URL runs with.
class CookieLeases {
public:
    virtual ~CookieLeases() = default;

    // A fresh lease of the web view's cookies for the URL, none without
    // cookies; the file lives while the lease is held, so a start or an
    // extraction hands it on to the run that reads it. Throws when the
    // cookies could not be written.
    virtual QCoro::Task<std::shared_ptr<const CookieLeaseFile>> leaseFor(QString url) = 0;
    // The browser whose cookies the tools read instead; none until one is chosen.
    virtual std::optional<QString> fromBrowser() const = 0;
    // The other installed browsers, tried after the chosen one.
    virtual QStringList fromBrowserFallbackChain() const = 0;
};

} // namespace korvel
