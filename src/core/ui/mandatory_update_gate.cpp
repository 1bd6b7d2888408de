/*
 * Decides whether an update offer blocks the application; the shorter overload supplies whether
 * the installed version is known, without which even a mandatory update does not block.
 */
#include "core/ui/mandatory_update_gate.h"

#include "core/config/app_constants.h"

namespace korvel::MandatoryUpdateGate {

bool blocks(bool installedVersionKnown, const std::optional<UpdateCheckResponse>& offer) {
    return installedVersionKnown && offer && offer->updateAvailable && offer->isMandatory;
}

bool blocks(const std::optional<UpdateCheckResponse>& offer) {
    return blocks(AppConstants::installedVersionKnown(), offer);
}

} // namespace korvel::MandatoryUpdateGate
