/*
 * Builds the assistant's screen model from the container's services. Toast keys go from the model
 * to an adapter that looks up both the snack bar and the translation at the moment of the toast,
 * while the clock, timers and clipboard are read once, when the screen is made.
 */
#include "app/assistant_screen_binding.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_lookups.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/clipboard/clipboard_service.h"
#include "core/ui/app_snack_bar.h"
#include "core/ui/snack_bar_host.h"
#include "core/utils/required_port.h"
#include "features/assistant/wiring/assistant_providers.h"
#include "features/assistant/domain/assistant_toasts.h"
#include "features/assistant/presentation/assistant_screen_model.h"

#include <QLocale>

namespace korvel {

namespace {

// The assistant's toasts, translated when they show.
class SnackBarAssistantToasts final : public AssistantToasts {
public:
    // The host is kept, not its bar: the bar is asked for at each toast, since it can be null
    // while the host lives.
    explicit SnackBarAssistantToasts(std::shared_ptr<const SnackBarHost> snackBars)
        : m_snackBars(requiredPort(std::move(snackBars), "SnackBarAssistantToasts", "SnackBarHost"))
    {
    }
    void success(const QString& key) override
    {
        // With no bar at this moment the toast is dropped, not queued for later.
        if (AppSnackBar* bar = m_snackBars->snackBar())
            bar->success(AppLocalizations::tr(key));
    }
    void warning(const QString& key) override
    {
        if (AppSnackBar* bar = m_snackBars->snackBar())
            bar->warning(AppLocalizations::tr(key));
    }
    void error(const QString& key) override
    {
        if (AppSnackBar* bar = m_snackBars->snackBar())
            bar->error(AppLocalizations::tr(key));
    }

private:
    std::shared_ptr<const SnackBarHost> m_snackBars;
};

} // namespace

AssistantScreenModel* createAssistantScreen(ProviderContainer& container,
                                            std::shared_ptr<const SnackBarHost> snackBars, QObject* parent)
{
    // One clock is read and shared, so the model and its formatters tell the same time.
    const std::shared_ptr<const Clock> clock = container.readShared(clockProvider);
    // The parts are given by position, so their order here must follow AssistantParts.
    AssistantParts parts{container.readShared(assistantDeskProvider),
                         std::make_shared<SnackBarAssistantToasts>(std::move(snackBars)),
                         container.readShared(clipboardServiceProvider),
                         container.readShared(timerSourceProvider),
                         clock,
                         std::make_shared<Formatters>(QLocale(), l10n::namedTranslationLookup(), clock,
                                                      l10n::countedTranslationLookup()),
                         l10n::countedTranslationLookup()};
    // With a parent, Qt deletes the model along with it; with null the caller has to.
    return new AssistantScreenModel(std::move(parts), parent);
}

} // namespace korvel
