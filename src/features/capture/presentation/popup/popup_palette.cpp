/*
 * Fills a palette for one brand from two tables: the brand's popup colours are unpacked as they
 * are, and the accent comes from the application's dark roles, with its soft fill and border
 * derived by lowering the opacity.
 */
#include "features/capture/presentation/popup/popup_palette.h"

#include "core/theme/app_colors.h"
#include "core/theme/brand_popup_colors.h"

namespace korvel {

namespace {

// Sets the opacity rather than scaling it. The colour comes by value, so the role passed in keeps
// its own.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

PopupPalette PopupPalette::forBrand(Brand brand) {
    const BrandPopupColors& own = brandPopupColors(brand);
    const AppSemanticColors dark = AppColors::rolesFor(brand, true);
    PopupPalette palette;
    // fromRgba keeps the alpha held in the packed value, which the plain QColor constructor would
    // drop.
    palette.background = QColor::fromRgba(own.background);
    palette.surface = QColor::fromRgba(own.surface);
    palette.raised = QColor::fromRgba(own.raised);
    palette.border = QColor::fromRgba(own.border);
    palette.textPrimary = QColor::fromRgba(own.textPrimary);
    palette.textSecondary = QColor::fromRgba(own.textSecondary);
    palette.textMuted = QColor::fromRgba(own.textMuted);
    palette.placeholder = QColor::fromRgba(own.placeholder);
    palette.success = QColor::fromRgba(own.success);
    palette.warning = QColor::fromRgba(own.warning);
    palette.danger = QColor::fromRgba(own.danger);
    palette.utilityAction = dark.utilityAction;
    palette.onUtilityAction = dark.onUtilityAction;
    palette.utilitySoft = withAlpha(dark.utilityAction, 0.16);
    palette.utilityBorder = withAlpha(dark.utilityAction, 0.36);
    palette.downloadAction = QColor::fromRgba(own.downloadAction);
    palette.headerDot = QColor::fromRgba(own.headerDot);
    return palette;
}

} // namespace korvel
