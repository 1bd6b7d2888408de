/*
 * Builds the vaults that keep what the browser hands to downloads: one for sealed direct requests
 * and one for session cookies. Both sit on the same secure credential store and clock. Direct
 * requests pass through a second provider, which wraps the sealed vault in the type the download
 * store works with.
 */
#include "core/network/backend_providers.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/browser/data/browser_direct_request_vault.h"
#include "features/browser/data/browser_session_cookie_vault.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/sealed_browser_requests.h"

namespace korvel {

const Provider<browser::BrowserDirectRequestVault> sealedBrowserRequestsProvider(
    QStringLiteral("sealedBrowserRequestsProvider"), [](ProviderRef& ref) {
        return std::make_shared<browser::BrowserDirectRequestVault>(ref.readShared(secureCredentialStoreProvider),
                                                                    ref.readShared(clockProvider));
    });

const Provider<std::shared_ptr<BrowserDirectRequestVault>>
    browserDirectRequestVaultProvider(QStringLiteral("browserDirectRequestVaultProvider"), [](ProviderRef& ref) {
        // The wrapper holds no credentials store of its own here: it is given the sealed vault and
        // the same clock that vault was built with, so the two judge time alike.
        return downloadBrowserRequests(ref.readShared(sealedBrowserRequestsProvider), ref.readShared(clockProvider));
    });

const Provider<std::shared_ptr<browser::BrowserSessionCookieVault>>
    browserSessionCookieVaultProvider(QStringLiteral("browserSessionCookieVaultProvider"), [](ProviderRef& ref) {
        return std::make_shared<browser::BrowserSessionCookieVault>(ref.readShared(secureCredentialStoreProvider),
                                                                    ref.readShared(clockProvider));
    });

} // namespace korvel
