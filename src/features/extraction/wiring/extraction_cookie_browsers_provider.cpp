/*
 * Creates the record of cookie browsers over the shared clock, which is read and not watched, so
 * the record does not depend on rebuilds of the clock.
 */
#include "features/extraction/wiring/extraction_cookie_browsers_provider.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/extraction/domain/extraction/extraction_cookie_browsers.h"

namespace korvel {

const Provider<ExtractionCookieBrowsers> extractionCookieBrowsersProvider(
    QStringLiteral("extractionCookieBrowsersProvider"), [](ProviderRef& ref) {
        return std::make_shared<ExtractionCookieBrowsers>(ref.readShared(clockProvider));
    });

} // namespace korvel
