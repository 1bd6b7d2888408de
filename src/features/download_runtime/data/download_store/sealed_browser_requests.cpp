/*
 * Adapts the browser feature's request vault to the vault interface the downloads use. Reading and
 * one-shot consuming both start the underlying vault's task and pass it to one shared coroutine,
 * which copies the stored context and adds the headers and cookie header worked out for the
 * requested URL. Removal is forwarded unchanged.
 */
#include "features/download_runtime/data/download_store/sealed_browser_requests.h"

#include "core/platform/clock.h"
#include "features/browser/data/browser_direct_request_vault.h"

#include <QUrl>

namespace korvel {

namespace {

// Two classes share the name BrowserDirectRequestVault: the unqualified one is the interface
// implemented here, the one in the browser namespace is the vault being wrapped.
class DownloadBrowserRequests final : public BrowserDirectRequestVault {
public:
    DownloadBrowserRequests(std::shared_ptr<browser::BrowserDirectRequestVault> vault,
                            std::shared_ptr<const Clock> clock)
        : m_vault(std::move(vault))
        , m_clock(std::move(clock))
    {
    }

    QCoro::Task<std::optional<BrowserDirectRequestContext>> read(qint64 downloadId, QString url) override
    {
        return resolved(m_vault->read(downloadId, url), url, m_clock);
    }
    QCoro::Task<std::optional<BrowserDirectRequestContext>> consumeOneShotPost(qint64 downloadId,
                                                                               QString url) override
    {
        return resolved(m_vault->consumeOneShotPost(downloadId, url), url, m_clock);
    }
    QCoro::Task<> remove(qint64 downloadId) override { return m_vault->remove(downloadId); }

private:
    // Static, with its arguments held by value, so the suspended coroutine owns its URL and clock
    // and does not depend on this object still existing.
    static QCoro::Task<std::optional<BrowserDirectRequestContext>>
    resolved(QCoro::Task<std::optional<browser::BrowserDirectRequestContext>> reading, QString url,
             std::shared_ptr<const Clock> clock)
    {
        const auto context = co_await std::move(reading);
        // No stored context stays an empty optional, so callers can tell it from a context with
        // empty fields.
        if (!context)
            co_return std::nullopt;
        // Only the URL used for matching is trimmed; the vault was given the caller's text as it
        // came.
        const QUrl target(url.trimmed());
        BrowserDirectRequestContext request;
        request.method = context->method;
        request.bodyBase64 = context->bodyBase64;
        request.headers = context->headers;
        request.headerScopes = context->requestHeaderScopes;
        request.originScopedHeaders = context->originScopedHeaders;
        request.cookieHeader = context->cookies;
        request.netscapeCookies = context->netscapeCookies;
        request.headersForUrl = context->headersForUrl(target);
        // The clock is read after the await, so cookies are judged at the time the answer is
        // built, not when it was asked for.
        request.cookieListHeader =
            browser::BrowserDirectRequestVault::cookieHeaderForUrl(context->netscapeCookies, target, clock->now());
        co_return request;
    }

    std::shared_ptr<browser::BrowserDirectRequestVault> m_vault;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace

std::shared_ptr<BrowserDirectRequestVault> downloadBrowserRequests(std::shared_ptr<browser::BrowserDirectRequestVault> vault,
                                                                   std::shared_ptr<const Clock> clock)
{
    return std::make_shared<DownloadBrowserRequests>(std::move(vault), std::move(clock));
}

} // namespace korvel
