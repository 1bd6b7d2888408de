/*
 * Wires the cookie leases together. The writer gets its folder, the clock and the web view's
 * cookie snapshots, and both the per-URL entries and the launcher's plan cookies draw their leases
 * from that writer's provider.
 */
#include "features/download_runtime/wiring/cookie_lease_providers.h"

#include "core/auth/web_view_cookie_snapshot_service.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "core/services/web_view/web_view_providers.h"
#include "features/download_runtime/data/run_sources/leased_plan_cookies.h"
#include "features/download_runtime/data/run_sources/cookie_lease_writer.h"

namespace korvel {

namespace {

// How the download launcher's restarted rows sign in, over the leases here.
class LeasedPlanCookiesPart final : public LinkedPart<DownloadPlanCookies> {
public:
    // Goes through the same provider as the per-URL entries, so a change to how leases are written
    // reaches the restarted rows as well.
    std::shared_ptr<DownloadPlanCookies> build(ProviderRef& ref) const override {
        return std::make_shared<LeasedPlanCookies>(ref.watchShared(freshCookieLeasesProvider));
    }
};

const LeasedPlanCookiesPart leasedPlanCookiesPart;

} // namespace

const Provider<QString>
    cookieLeaseDirectoryProvider(QStringLiteral("cookieLeaseDirectoryProvider"), [](ProviderRef& ref) {
        return std::make_shared<QString>(
            cookieFolderUnder(ref.read(pathServiceProvider).applicationSupportDirectory()));
    });

// The return type is spelled out because make_shared yields a pointer to the derived class, while
// the provider holds the interface.
const Provider<CookieSnapshots>
    cookieSnapshotForUrlProvider(QStringLiteral("cookieSnapshotForUrlProvider"), [](ProviderRef& ref) -> std::shared_ptr<CookieSnapshots> {
        return std::make_shared<WebViewCookieSnapshots>(ref.watchShared(webViewCookieSnapshotServiceProvider));
    });

const Provider<FreshCookieLeases>
    freshCookieLeasesProvider(QStringLiteral("freshCookieLeasesProvider"), [](ProviderRef& ref) -> std::shared_ptr<FreshCookieLeases> {
        return std::make_shared<CookieLeaseWriter>(ref.read(cookieLeaseDirectoryProvider), ref.readShared(clockProvider),
                                                   ref.watchShared(cookieSnapshotForUrlProvider));
    });

// The URL text itself is the key, so two addresses that differ in one character get separate
// entries and separate leases. lease() is called when an entry is built, and its AsyncValue is
// what the readers share.
const ProviderFamily<AsyncValue<CookieLease>, QString> cookiesFileForUrlProvider(
    QStringLiteral("cookiesFileForUrlProvider"), [](ProviderRef& ref, const QString& url) {
        return std::make_shared<AsyncValue<CookieLease>>(ref.watchShared(freshCookieLeasesProvider)->lease(url));
    });

} // namespace korvel
