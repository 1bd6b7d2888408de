/*
 * Checks the shared services of a browser hand-over and reads the active preset anew from the
 * settings at each call.
 */
#include "features/download_submission/data/browser_handoff_services.h"

#include "features/settings/domain/settings_store.h"

#include <stdexcept>
#include <string>

namespace korvel {

// Only the five pointers are tested; an empty cookieFolder passes.
void BrowserHandoffServices::require(const char* owner) const {
    if (!submitter || !starter || !extraction || !referers || !settings)
        throw std::invalid_argument(std::string(owner) +
                                    " needs its submitter, starter, extraction, page contexts and preset");
}

FormatPresetExtended BrowserHandoffServices::activePreset() const {
    return settings->activePreset().activePreset;
}

} // namespace korvel
