#include "features/home/wiring/home_screen_prompter_provider.h"

#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "core/ui/main_window_host.h"
#include "features/home/presentation/home_screen_prompter.h"
#include "features/home/wiring/main_window_home_dialogs.h"
#include "features/url_intake/presentation/clipboard_text_reader.h"
#include "features/url_intake/wiring/url_intake_providers.h"

namespace korvel {
namespace {

// The home flows show and ask on the home screen's prompter.
class ScreenPrompterPart final : public LinkedPart<IntakePrompter> {
public:
    std::shared_ptr<IntakePrompter> build(ProviderRef& ref) const override {
        return ref.readShared(homeScreenPrompterProvider);
    }
};

// Here, beside the prompter the main window reads, so that every process
// showing the home screen links it.
const ScreenPrompterPart screenPrompterPart;

} // namespace

const Provider<HomeDialogs> homeDialogsProvider(QStringLiteral("homeDialogsProvider"), [](ProviderRef& ref) {
    return std::shared_ptr<HomeDialogs>(std::make_shared<MainWindowHomeDialogs>(ref.container()));
});

// The home flows' toasts go to the window's snack bar.
const Provider<HomeScreenPrompter>
    homeScreenPrompterProvider(QStringLiteral("homeScreenPrompterProvider"), [](ProviderRef& ref) {
        return std::make_shared<HomeScreenPrompter>(ref.readShared(mainWindowHostProvider),
                                                    ref.readShared(clipboardTextReaderProvider),
                                                    ref.readShared(homeDialogsProvider));
    });

} // namespace korvel
