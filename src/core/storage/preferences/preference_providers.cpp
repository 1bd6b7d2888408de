/*
 * Declares a provider whose builder just throws; the lambda spells out its return type because
 * there is no return statement to deduce it from.
 */
#include "core/storage/preferences/preference_providers.h"

#include "core/storage/preferences/preference_store.h"

#include <stdexcept>

namespace korvel {

const Provider<PreferenceStore> sharedPreferencesProvider(
    QStringLiteral("sharedPreferencesProvider"), [](ProviderRef&) -> std::shared_ptr<PreferenceStore> {
        throw std::logic_error("The preference store must be overridden at start-up");
    });

} // namespace korvel
