#include "features/settings/wiring/settings_store_providers.h"

#include "core/providers/provider_container.h"
#include "features/settings/domain/settings_store.h"

namespace korvel {

const Provider<SettingsStore> settingsStoreProvider(QStringLiteral("settingsStoreProvider"),
                                                    [](ProviderRef&) {
                                                        return std::make_shared<SettingsStore>();
                                                    });

} // namespace korvel
