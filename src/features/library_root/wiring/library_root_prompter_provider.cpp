/*
 * Builds the Library Root prompter from the main window host and the file picker, with callbacks
 * that go through the host.
 */
#include "features/library_root/wiring/library_root_prompter_provider.h"

#include "core/logging/app_logger.h"
#include "core/providers/provider_container.h"
#include "core/ui/app_file_picker_provider.h"
#include "core/ui/app_snack_bar.h"
#include "core/ui/main_window_host.h"
#include "features/command_bar/presentation/library_root_prompter.h"

namespace korvel {

const Provider<LibraryRootPrompter> libraryRootPrompterProvider(
    QStringLiteral("libraryRootPrompterProvider"), [](ProviderRef& ref) -> std::shared_ptr<LibraryRootPrompter> {
        const std::shared_ptr<MainWindowHost> window = ref.readShared(mainWindowHostProvider);
        QmlLibraryRootPrompter::Deps deps;
        // The host is asked at each call instead of once here, so a window that appears after the
        // prompter was built is still found.
        deps.view = [window]() -> QPointer<QObject> { return window->window(); };
        deps.files = ref.readShared(appFilePickerProvider);
        deps.showMessage = [window](const QString& text) {
            // The snack bar too is looked up for each message, so messages move from the log to
            // the bar once there is one.
            if (AppSnackBar* bar = window->snackBar())
                bar->show(AppSnackBar::Warning, text);
            else
                appLogger().warning(QStringLiteral("[Library] ") + text);
        };
        return std::make_shared<QmlLibraryRootPrompter>(std::move(deps));
    });

} // namespace korvel
