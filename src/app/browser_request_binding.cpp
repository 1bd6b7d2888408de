#include "app/browser_request_binding.h"

#include "core/providers/provider_container.h"
#include "features/browser/data/browser_direct_request_vault.h"
#include "features/browser/data/browser_session_cookie_vault.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/sealed_browser_requests.h"

namespace korvel {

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
