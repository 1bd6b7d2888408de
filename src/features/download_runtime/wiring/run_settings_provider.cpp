#include "features/download_runtime/wiring/run_settings_provider.h"

#include "core/providers/provider_container.h"
#include "features/download_runtime/data/run_sources/stored_run_settings.h"
#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "features/settings/wiring/settings_store_providers.h"

namespace korvel {

const Provider<RunSettings> downloadRunSettingsProvider(QStringLiteral("downloadRunSettingsProvider"),
                                                        [](ProviderRef& ref) -> std::shared_ptr<RunSettings> {
                                                            return std::make_shared<StoredRunSettings>(
                                                                ref.readShared(settingsStoreProvider),
                                                                CurrentValue(ref.container(),
                                                                             qualityFallbackEnabledProvider));
                                                        });

} // namespace korvel
