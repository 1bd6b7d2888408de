/*
 * Answers cookie lease requests from a callable the test may bind, and browser questions from
 * plain fields.
 */
#pragma once

#include "features/extraction/domain/usecases/cookie_leases.h"

#include <functional>

namespace korvel::test {

// Cookies as a test binds them: no lease and no browser unless told.
struct FakeCookieLeases final : CookieLeases {
    std::function<QCoro::Task<std::shared_ptr<const CookieLeaseFile>>(QString url)> lease;
    std::optional<QString> browser;
    QStringList fallbackChain;

    // Unbound, it yields a null pointer rather than an error. The callable runs from this object's
    // own member, so the fake has to outlive a lease still in progress.
    QCoro::Task<std::shared_ptr<const CookieLeaseFile>> leaseFor(QString url) override {
        if (lease) {
            auto leasing = lease(std::move(url));
            co_return co_await std::move(leasing);
        }
        co_return std::shared_ptr<const CookieLeaseFile>();
    }
    std::optional<QString> fromBrowser() const override { return browser; }
    QStringList fromBrowserFallbackChain() const override { return fallbackChain; }
};

} // namespace korvel::test
