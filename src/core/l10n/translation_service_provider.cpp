#include "core/l10n/translation_service_provider.h"

#include <stdexcept>

namespace korvel {

const Provider<l10n::TranslationService> translationServiceProvider(
    QStringLiteral("translationServiceProvider"), [](ProviderRef&) -> std::shared_ptr<l10n::TranslationService> {
        // The saved language lives in the preference store that only the
        // process entry opens; a service without it would forget every choice.
        throw std::logic_error("the translation service is created by the process entry");
    });

} // namespace korvel
