#include "features/home/wiring/home_prompter_overrides.h"

#include "core/config/brand_config.h"
#include "core/ui/app_file_picker_provider.h"
#include "core/ui/app_snack_bar.h"
#include "core/ui/main_window_host.h"
#include "features/command_bar/presentation/library_root_prompter.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/home/presentation/download_history_handoff.h"
#include "features/home/presentation/download_history_providers.h"
#include "features/home/presentation/home_screen_prompter.h"
#include "features/home/wiring/home_screen_prompter_provider.h"
#include "features/library/presentation/library_providers.h"
#include "features/url_intake/wiring/url_intake_providers.h"

namespace korvel {
namespace {

QCoro::Task<> synchronizeDownloadHistoryWith(std::shared_ptr<DownloadHistoryHandoffService> handoff)
{
    auto syncing = handoff->synchronize();
    co_await std::move(syncing);
}

} // namespace

std::vector<ProviderOverride> homePrompterOverrides()
{
    std::vector<ProviderOverride> overrides;
    overrides.push_back(homeDownloadPrompterProvider.overrideWith([](ProviderRef& ref) {
        return std::shared_ptr<HomeDownloadPrompter>(ref.readShared(homeScreenPrompterProvider));
    }));
    overrides.push_back(downloadHistoryHandoffProvider.overrideWith([](ProviderRef& ref) {
        ProviderContainer& container = ref.container();
        auto handoff = std::make_shared<DownloadHistoryHandoffService>(
            ref.readShared(filterProvider), [&container] { return container.readShared(downloadHistoryControllerProvider); },
            BrandConfig::current().brand());
        return std::make_shared<DownloadHistoryHandoff>([handoff] { return synchronizeDownloadHistoryWith(handoff); });
    }));
    // The Library Root questions are asked over the main window.
    overrides.push_back(libraryRootPrompterProvider.overrideWith([](ProviderRef& ref) {
        const std::shared_ptr<MainWindowHost> window = ref.readShared(mainWindowHostProvider);
        QmlLibraryRootPrompter::Deps deps;
        deps.view = [window]() -> QPointer<QObject> { return window->window(); };
        deps.files = ref.readShared(appFilePickerProvider);
        deps.showMessage = [window](const QString& text) {
            if (AppSnackBar* bar = window->snackBar())
                bar->show(AppSnackBar::Warning, text);
        };
        return std::shared_ptr<LibraryRootPrompter>(std::make_shared<QmlLibraryRootPrompter>(std::move(deps)));
    }));
    return overrides;
}

} // namespace korvel
