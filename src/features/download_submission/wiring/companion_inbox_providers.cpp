#include "features/download_submission/wiring/companion_inbox_providers.h"

#include "core/config/brand_config.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/browser/data/companion_inbox_routes.h"
#include "features/browser/data/direct_file_materializer.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/sealed_browser_requests.h"
#include "features/download_runtime/data/orchestration_control/download_start_now.h"
#include "features/download_runtime/domain/runtime/download_removals.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/download_runtime/wiring/download_removal_providers.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/download_submission/data/direct_file_submission.h"
#include "features/download_submission/domain/download_submitter.h"
#include "features/download_submission/wiring/download_submitter_providers.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_providers.h"

namespace korvel {

const Provider<browser::DownloadInboxRoutes>
    companionInboxRoutesProvider(QStringLiteral("companionInboxRoutesProvider"),
                                 [](ProviderRef& ref) -> std::shared_ptr<browser::DownloadInboxRoutes> {
        DirectFileSubmission::Deps deps;
        deps.submitter = ref.watchShared(downloadSubmitterProvider);
        deps.repository = ref.watchShared(downloadRepositoryProvider);
        deps.removals = ref.watchShared(downloadRemovalsProvider);
        deps.startNow = ref.watchShared(downloadStartNowProvider);
        deps.presetSaveLocation = [presets = ref.watchShared(activePresetProvider)] {
            return presets->state().activePreset.saveLocation;
        };
        const Brand brand = BrandConfig::current().brand();
        auto downloads = std::make_shared<DirectFileSubmission>(std::move(deps), DownloadPathSuggestionService(brand));
        auto directFiles = std::make_shared<browser::DirectFileMaterializer>(
            std::move(downloads), ref.watchShared(sealedBrowserRequestsProvider), ref.watchShared(clockProvider),
            browser::DownloadInboxClaimStore::logPrefixFor(BrandConfig::current().id()));
        return std::make_shared<browser::CompanionInboxRoutes>(std::move(directFiles));
    });

} // namespace korvel
