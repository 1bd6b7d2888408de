/*
 * Assembles the three roads that claimed companion downloads can take: direct files, V2 envelopes
 * and legacy inbox entries. The provider at the end builds the direct-file road itself and leaves
 * the other two to helpers, which share one BrowserHandoffServices bundle. All three get their
 * submitter from the same provider, so their downloads enter the app at one place. The brand is
 * read once and handed down, so folder suggestions follow the same brand on every road.
 */
#include "features/download_submission/wiring/companion_inbox_providers.h"

#include "core/config/brand_config.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/database/database_provider.h"
#include "features/browser/data/browser_intent_journal.h"
#include "features/browser/data/browser_session_cookie_vault.h"
#include "features/browser/data/companion_inbox_routes.h"
#include "features/browser/data/direct_file_materializer.h"
#include "features/browser/data/envelope_inbox_route.h"
#include "features/browser/data/legacy_inbox_route.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/download_runtime/data/orchestration/start_download_use_case.h"
#include "features/download_runtime/wiring/cookie_lease_providers.h"
#include "features/download_runtime/wiring/download_use_case_providers.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/sealed_browser_requests.h"
#include "features/download_runtime/data/orchestration_control/download_start_now.h"
#include "features/download_runtime/domain/runtime/download_removals.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/download_runtime/wiring/download_removal_providers.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/download_submission/data/browser_download_intent_materializer.h"
#include "features/download_submission/data/direct_file_submission.h"
#include "features/download_submission/data/legacy_inbox_submission.h"
#include "features/download_submission/domain/download_submitter.h"
#include "features/download_submission/wiring/download_submitter_providers.h"
#include "features/extraction/wiring/extraction_service_provider.h"
#include "features/settings/wiring/settings_store_providers.h"

namespace korvel {

namespace {

// Gathers what the envelope and legacy roads both need to start a download. The submitter, starter
// and extraction are watched, while the referers, settings and cookie folder are read; keep a
// member in its group unless its tie to the routes is meant to change.
BrowserHandoffServices handoffServices(ProviderRef& ref) {
    BrowserHandoffServices services;
    services.submitter = ref.watchShared(downloadSubmitterProvider);
    services.starter = ref.watchShared(startDownloadUseCaseProvider);
    services.extraction = ref.watchShared(extractionServiceProvider);
    services.referers = ref.readShared(downloadRefererHolderProvider);
    services.settings = ref.readShared(settingsStoreProvider);
    services.cookieFolder = ref.read(cookieLeaseDirectoryProvider);
    return services;
}

// A V2 envelope's road: the intent journal on the app's database, the
// session cookie vault, and the materializer over the one start of new
// downloads.
std::shared_ptr<browser::EnvelopeInboxRoute> envelopeRoute(ProviderRef& ref, const BrowserHandoffServices& services,
                                                           Brand brand) {
    auto downloads = std::make_shared<BrowserDownloadIntentMaterializer>(services, DownloadPathSuggestionService(brand));
    // The journal takes its time from the same clock provider as the direct-file road, so the two
    // do not run on different clocks.
    auto journal =
        std::make_shared<browser::BrowserIntentJournal>(ref.readShared(databaseProvider), ref.readShared(clockProvider));
    return std::make_shared<browser::EnvelopeInboxRoute>(
        std::move(journal), *ref.readShared(browserSessionCookieVaultProvider), std::move(downloads));
}

std::shared_ptr<browser::LegacyInboxRoute> legacyRoute(ProviderRef& ref, const BrowserHandoffServices& services,
                                                       Brand brand, QString logPrefix) {
    // The values go in by position, so they must follow the order Deps expects: services, sealed
    // requests, rows, log prefix. The rows object combines the repository with the removals.
    LegacyInboxSubmission::Deps deps{services, ref.watchShared(sealedBrowserRequestsProvider),
                                     std::make_shared<StoreLegacyRows>(ref.watchShared(downloadRepositoryProvider),
                                                                       ref.watchShared(downloadRemovalsProvider)),
                                     std::move(logPrefix)};
    return std::make_shared<browser::LegacyInboxRoute>(
        std::make_shared<LegacyInboxSubmission>(std::move(deps), DownloadPathSuggestionService(brand)));
}

} // namespace

const Provider<browser::DownloadInboxRoutes>
    companionInboxRoutesProvider(QStringLiteral("companionInboxRoutesProvider"),
                                 [](ProviderRef& ref) -> std::shared_ptr<browser::DownloadInboxRoutes> {
        // The direct-file road has its own dependency set. It is given the repository, the
        // removals and startNow directly, and neither extraction nor referers, which the handoff
        // bundle carries for the other two.
        DirectFileSubmission::Deps deps;
        deps.submitter = ref.watchShared(downloadSubmitterProvider);
        deps.repository = ref.watchShared(downloadRepositoryProvider);
        deps.removals = ref.watchShared(downloadRemovalsProvider);
        deps.startNow = ref.watchShared(downloadStartNowProvider);
        deps.settings = ref.readShared(settingsStoreProvider);
        const Brand brand = BrandConfig::current().brand();
        auto downloads = std::make_shared<DirectFileSubmission>(std::move(deps), DownloadPathSuggestionService(brand));
        // Derived from the brand id and used by both the direct-file and the legacy road, so it is
        // copied into the first and not moved.
        const QString logPrefix = browser::DownloadInboxClaimStore::logPrefixFor(BrandConfig::current().id());
        auto directFiles = std::make_shared<browser::DirectFileMaterializer>(
            std::move(downloads), ref.watchShared(sealedBrowserRequestsProvider), ref.watchShared(clockProvider),
            logPrefix);
        // Built once and passed by const reference to both helpers. They do not change it, so the
        // unspecified order in which the arguments below are evaluated makes no difference to it.
        const BrowserHandoffServices services = handoffServices(ref);
        return std::make_shared<browser::CompanionInboxRoutes>(std::move(directFiles),
                                                               envelopeRoute(ref, services, brand),
                                                               legacyRoute(ref, services, brand, logPrefix));
    });

} // namespace korvel
