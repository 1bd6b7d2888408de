/*
 * Maps colour roles and radii to the look of page controls; fieldPadding is not set here and keeps
 * its default of 12.
 */
#include "core/theme/page_controls.h"

namespace korvel {

PageControls PageControls::of(const AppSemanticColors& roles, const AppRadius& radius) {
    PageControls look;
    look.buttonRadius = radius.card;
    look.accent = roles.accent;
    look.onAccent = roles.onAccent;
    look.radioSelected = roles.accent;
    look.switchTrackOn = roles.accent;
    // Changes the copy just made, so accent and switchThumbOn keep the alpha of the role.
    look.switchTrackOn.setAlphaF(0.34f);
    look.switchThumbOn = roles.accent;
    look.switchTrackOff = roles.surface3;
    look.switchThumbOff = roles.textSecondary;
    look.fieldFill = roles.surface2;
    look.fieldBorder = roles.border;
    look.fieldFocusBorder = roles.focus;
    return look;
}

} // namespace korvel
