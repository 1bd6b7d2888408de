#include "app/browser_request_binding.h"

#include "core/network/backend_providers.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/browser/data/browser_direct_request_vault.h"
#include "features/browser/data/browser_session_cookie_vault.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"

namespace korvel {

namespace {

// The browser's context as it applies to the one URL it was read for.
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
    static QCoro::Task<std::optional<BrowserDirectRequestContext>>
    resolved(QCoro::Task<std::optional<browser::BrowserDirectRequestContext>> reading, QString url,
             std::shared_ptr<const Clock> clock)
    {
        const auto context = co_await std::move(reading);
        if (!context)
            co_return std::nullopt;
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
        request.cookieListHeader =
            browser::BrowserDirectRequestVault::cookieHeaderForUrl(context->netscapeCookies, target, clock->now());
        co_return request;
    }

    std::shared_ptr<browser::BrowserDirectRequestVault> m_vault;
    std::shared_ptr<const Clock> m_clock;
};

// One sealed vault for the process, so the start-up purge and the downloads'
// reads and writes go through the same mutation chain.
const Provider<browser::BrowserDirectRequestVault> sealedBrowserRequestsProvider(
    QStringLiteral("sealedBrowserRequestsProvider"), [](ProviderRef& ref) {
        return std::make_shared<browser::BrowserDirectRequestVault>(ref.readShared(secureCredentialStoreProvider),
                                                                    ref.readShared(clockProvider));
    });

} // namespace

std::vector<ProviderOverride> browserVaultOverrides()
{
    std::vector<ProviderOverride> overrides;
    overrides.push_back(browserDirectRequestVaultProvider.overrideWith([](ProviderRef& ref) {
        return std::shared_ptr<BrowserDirectRequestVault>(std::make_shared<DownloadBrowserRequests>(
            ref.readShared(sealedBrowserRequestsProvider), ref.readShared(clockProvider)));
    }));
    overrides.push_back(browserSessionCookieVaultProvider.overrideWith([](ProviderRef& ref) {
        return std::make_shared<browser::BrowserSessionCookieVault>(ref.readShared(secureCredentialStoreProvider),
                                                                    ref.readShared(clockProvider));
    }));
    return overrides;
}

QCoro::Task<> purgeExpiredBrowserSecrets(ProviderContainer& container)
{
    // Both vaults are taken before the first wait: the container may be gone after it.
    const auto requests = container.readShared(sealedBrowserRequestsProvider);
    const auto sessions = container.read(browserSessionCookieVaultProvider);
    auto purgingRequests = requests->purgeExpired();
    co_await std::move(purgingRequests);
    auto purgingSessions = sessions->purgeExpired();
    co_await std::move(purgingSessions);
}

} // namespace korvel
