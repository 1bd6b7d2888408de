/*
 * Builds the runtime policies over the watched referer holder, so a replaced holder leads to new
 * policies and these do not go on using the former one.
 */
#include "features/extraction/wiring/extraction_runtime_policies_provider.h"

#include "core/providers/provider_container.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/extraction/data/runtime_policies/app_extraction_runtime_policies.h"

namespace korvel {

const Provider<ports::ExtractionRuntimePolicies> extractionRuntimePoliciesProvider(
    QStringLiteral("extractionRuntimePoliciesProvider"),
    [](ProviderRef& ref) -> std::shared_ptr<ports::ExtractionRuntimePolicies> {
        return std::make_shared<AppExtractionRuntimePolicies>(ref.watchShared(downloadRefererHolderProvider));
    });

} // namespace korvel
