#include "features/auto_launch/presentation/auto_launch_providers.h"

#include "core/binaries/tool_process_runner.h"
#include "core/config/brand_config.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/auto_launch/domain/auto_launch_service.h"
#include "features/auto_launch/domain/desktop_auto_launch.h"
#include "features/auto_launch/presentation/auto_launch_controller.h"

#include <QCoreApplication>

namespace korvel {

const Provider<DesktopAutoLaunchPlatform> desktopAutoLaunchPlatformProvider(
    QStringLiteral("desktopAutoLaunchPlatformProvider"), [](ProviderRef&) { return currentDesktopAutoLaunchPlatform(); });

const Provider<AutoLaunchService> autoLaunchServiceProvider(
    QStringLiteral("autoLaunchServiceProvider"), [](ProviderRef& ref) {
        DesktopAutoLaunchSystem system;
        system.environment = QProcessEnvironment::systemEnvironment();
        // No runner of this product answers the macOS attribution channel.
        system.toolRunner = std::make_shared<QProcessToolRunner>();
        return createDesktopAutoLaunchService(ref.watch(desktopAutoLaunchPlatformProvider), std::move(system));
    });

const Provider<AutoLaunchController> autoLaunchControllerProvider(
    QStringLiteral("autoLaunchControllerProvider"), [](ProviderRef& ref) {
        AutoLaunchController::Target target;
        target.isSupported = ref.watch(desktopAutoLaunchPlatformProvider) != DesktopAutoLaunchPlatform::unsupported;
        target.appName = AppLocalizations::appName();
        target.appPath = target.isSupported ? QCoreApplication::applicationFilePath() : QString();
        target.appIdentifier = BrandConfig::current().applicationId();
        auto controller = std::make_shared<AutoLaunchController>(ref.watchShared(autoLaunchServiceProvider),
                                                                 std::move(target));
        ref.onDispose([raw = controller.get()] { raw->dispose(); });
        return controller;
    });

} // namespace korvel
