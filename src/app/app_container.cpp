#include "app/app_container.h"

#include "app/app_provider_observer.h"
#include "app/app_startup_service.h"
#include "core/binaries/tool_providers.h"
#include "core/l10n/translation_service_provider.h"
#include "core/network/backend_providers.h"
#include "core/network/shared_http_client.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/backend/telemetry_policy.h"
#include "core/services/providers/application_service_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/home/wiring/home_prompter_overrides.h"
#include "features/settings/data/settings_local_datasource.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/presentation/settings_providers.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace korvel {
namespace {

// Where the tools go when there is no support folder: a folder made for this
// run inside this user's private temporary folder, else the session's runtime
// folder (0700). The shared temporary folder is never used: another user could
// take a name there first and choose the programs we run.
QString privateToolsFallbackFolder(const PathService& paths)
{
    QString parent;
    try {
        parent = paths.temporaryDirectory();
    } catch (...) {
        parent = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    QTemporaryDir folder(QDir(parent).filePath(QStringLiteral("korvel-tools-XXXXXX")));
    folder.setAutoRemove(false);
    return folder.path();
}

} // namespace

std::unique_ptr<ProviderContainer> createAppContainer(const AppContainerInputs& inputs, ProviderObserver* observer)
{
    std::vector<ProviderOverride> overrides;
    overrides.push_back(nativeBridgeFailureProvider.overrideWithValue(
        inputs.bridgeFailure ? std::optional<NativeBridgeFailure>(NativeBridgeFailure{*inputs.bridgeFailure}) : std::nullopt));
    overrides.push_back(pathServiceProvider.overrideWithShared(inputs.paths));
    overrides.push_back(clockProvider.overrideWithShared(std::const_pointer_cast<Clock>(inputs.clock)));
    overrides.push_back(timerSourceProvider.overrideWithShared(inputs.timers));
    overrides.push_back(sharedPreferencesProvider.overrideWithShared(inputs.preferences));
    overrides.push_back(telemetryPolicyProvider.overrideWithShared(inputs.telemetryPolicy));
    for (ProviderOverride& backend : appBackendOverrides(inputs.backend))
        overrides.push_back(std::move(backend));
    overrides.push_back(subtitlesSkippedReporterOverride());
    const QString toolsFolder = inputs.supportFolder ? *inputs.supportFolder : privateToolsFallbackFolder(*inputs.paths);
    auto clock = inputs.clock;
    auto timers = inputs.timers;
    std::weak_ptr<PreferenceStore> preferences = inputs.preferences;
    overrides.push_back(toolsEnvironmentProvider.overrideWith([toolsFolder, clock, timers, preferences](ProviderRef&) {
        ToolsEnvironment environment = ToolsEnvironment::standard(toolsFolder);
        environment.clock = clock;
        environment.timers = timers;
        environment.autoUpdateYtdlp = [preferences] {
            const auto store = preferences.lock();
            if (!store)
                throw std::runtime_error("the preference store is closed");
            return store->getBool(Settings::autoUpdateYtdlp).value_or(true);
        };
        return environment;
    }));
    overrides.push_back(translationServiceProvider.overrideWithShared(inputs.translations));
    for (ProviderOverride& prompter : homePrompterOverrides())
        overrides.push_back(std::move(prompter));
    return std::make_unique<ProviderContainer>(std::move(overrides), observer);
}

} // namespace korvel
