/*
 * Builds a brand's corner radii: input, card and dialog come from its configuration, button and
 * chip from the switch.
 */
#include "core/theme/app_radius.h"

namespace korvel {

AppRadius AppRadius::forBrand(Brand brand) {
    const CornerRadii corners = BrandConfig::resolve(brand).cornerRadii();
    AppRadius r;
    r.input = corners.input;
    r.card = corners.card;
    r.dialog = corners.dialog;
    switch (brand) {
    case Brand::korvel:
        r.button = r.chip = 3;
        break;
    case Brand::murello:
        r.button = r.chip = 999;
        break;
    // Any brand not named above gets these values; checkbox keeps its default of 2.
    default:
        r.button = 10;
        r.chip = 8;
        break;
    }
    return r;
}

} // namespace korvel
