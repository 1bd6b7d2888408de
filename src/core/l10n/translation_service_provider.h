#pragma once

#include "core/l10n/translation_service.h"
#include "core/providers/provider.h"

namespace korvel {

// The one translation service of the process. The process entry overrides it
// with a service over the opened preference store, awaits its initialise
// before the first view and installs it in AppLocalizations.
extern const Provider<l10n::TranslationService> translationServiceProvider;

} // namespace korvel
