/*
 * Computes the theme's colours from a brand, a brightness and, for the semantic roles, a contrast
 * level. toneColors and rolesFor each fill a plain struct from three sources: the brand's colour
 * scheme, its palette, and fixed light and dark pairs chosen by pick. The text colour on download
 * buttons is not stored but derived from the fill through the contrast functions at the end.
 */
#include "core/theme/app_colors.h"

#include <cmath>

namespace korvel::AppColors {

namespace {

const QColor NearBlack = argb(0xFF07111F);

// The light value comes first and the dark one second, although the flag asks for dark; swapped
// arguments would still compile.
QColor pick(bool dark, QRgb light, QRgb darkValue) {
    return argb(dark ? darkValue : light);
}

// WCAG relative luminance: each sRGB channel is made linear, then weighted. The weights add up to
// 1, so black gives 0 and white gives 1.
double relativeLuminance(const QColor& c) {
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

} // namespace

QColor lightSurface1(Brand brand) {
    return lightColorScheme(brand).surfaceContainerLowest;
}
QColor lightSurface2(Brand brand) {
    return lightColorScheme(brand).surfaceContainerLow;
}
QColor lightSurface3(Brand brand) {
    return lightColorScheme(brand).surfaceContainer;
}
QColor darkSurface1(Brand brand) {
    return darkColorScheme(brand).surfaceContainer;
}
QColor darkSurface2(Brand brand) {
    return darkColorScheme(brand).surfaceContainerHigh;
}
QColor darkSurface3(Brand brand) {
    return darkColorScheme(brand).surfaceContainerHighest;
}
QColor lightBorder(Brand brand) {
    return lightColorScheme(brand).outlineVariant;
}
QColor darkBorder(Brand brand) {
    return darkColorScheme(brand).outlineVariant;
}
// White for every brand, unlike the dark counterpart, which toneColors takes from the palette.
QColor lightElevated() {
    return argb(0xFFFFFFFF);
}

// Has no high-contrast input, so these colours depend on brand and brightness alone.
ToneColors toneColors(Brand brand, bool dark) {
    const BrandColors& palette = brandColors(brand);
    ToneColors t;
    t.surface1 = dark ? darkSurface1(brand) : lightSurface1(brand);
    t.surface2 = dark ? darkSurface2(brand) : lightSurface2(brand);
    t.surface3 = dark ? darkSurface3(brand) : lightSurface3(brand);
    t.surfaceLowest = dark ? palette.darkSurfaceLowest : palette.lightSurfaceLowest;
    t.border = dark ? darkBorder(brand) : lightBorder(brand);
    t.muted = dark ? palette.darkMetaText : palette.lightMetaText;
    t.elevated = dark ? palette.darkElevated : lightElevated();
    // Success, warning and info repeat the pairs used in rolesFor; a change here needs the same
    // change there to keep the two structs in step.
    t.success = pick(dark, 0xFF166534, 0xFF4ADE80);
    t.warning = pick(dark, 0xFF92400E, 0xFFFCD34D);
    t.warningText = pick(dark, 0xFF6D5D00, 0xFFE0D8A8);
    t.warningBg = pick(dark, 0xFFFFF8E1, 0xFF1A1A0E);
    t.dangerText = pick(dark, 0xFF991B1B, 0xFFE0A8A8);
    t.info = pick(dark, 0xFF1D4ED8, 0xFF93C5FD);
    t.statusActive = pick(dark, 0xFF1D4ED8, 0xFF60A5FA);
    t.statusActiveContainer = pick(dark, 0xFFDBEAFE, 0xFF1E3A5F);
    t.statusPaused = pick(dark, 0xFF92400E, 0xFFFBBF24);
    t.statusFailed = pick(dark, 0xFFB91C1C, 0xFFFCA5A5);
    t.statusCancelled = pick(dark, 0xFF475569, 0xFFCBD5E1);
    t.statusWaitingForNetworkContainer = pick(dark, 0xFFFEF3C7, 0xFF78350F);
    return t;
}

AppSemanticColors rolesFor(Brand brand, bool dark, bool highContrast) {
    const ColorScheme& scheme = highContrast ? highContrastColorScheme(dark) : colorScheme(brand, dark);
    const BrandColors& palette = brandColors(brand);
    // High contrast takes its accents from the scheme whatever the brand. Otherwise only
    // Brand::korvel does, and the other brands share the fixed blue set below.
    const bool brandAccent = highContrast || brand == Brand::korvel;

    AppSemanticColors r;
    // In high contrast the surfaces, border and secondary text come from the high-contrast scheme
    // instead of the brand's palette.
    if (highContrast) {
        r.background = scheme.surface;
        r.surface1 = scheme.surfaceContainerLowest;
        r.surface2 = scheme.surfaceContainerLow;
        r.surface3 = scheme.surfaceContainerHighest;
        r.border = scheme.outlineVariant;
        r.textSecondary = scheme.onSurfaceVariant;
    } else {
        r.background = dark ? palette.darkBg : palette.lightBase;
        r.surface1 = dark ? darkSurface1(brand) : lightSurface1(brand);
        r.surface2 = dark ? darkSurface2(brand) : lightSurface2(brand);
        r.surface3 = dark ? darkSurface3(brand) : lightSurface3(brand);
        r.border = dark ? darkBorder(brand) : lightBorder(brand);
        r.textSecondary = dark ? palette.darkMetaText : palette.lightMetaText;
    }
    r.outline = scheme.outline;
    r.text = scheme.onSurface;
    r.textMuted = r.textSecondary;

    if (brandAccent) {
        r.utilityAction = scheme.primary;
        r.onUtilityAction = scheme.onPrimary;
        r.accent = scheme.primary;
        r.onAccent = scheme.onPrimary;
        r.selectedBackground = scheme.primaryContainer;
        r.selectedForeground = scheme.onPrimaryContainer;
    } else {
        r.utilityAction = pick(dark, 0xFF1D4ED8, 0xFF93C5FD);
        r.onUtilityAction = pick(dark, 0xFFFFFFFF, 0xFF07111F);
        r.accent = pick(dark, 0xFF1D4ED8, 0xFF1A73E8);
        r.onAccent = argb(0xFFFFFFFF);
        r.selectedBackground = pick(dark, 0xFFE8F0FE, 0xFF17345A);
        r.selectedForeground = pick(dark, 0xFF1D2128, 0xFFF2F4F7);
    }
    // Copies utilityAction, so it has to follow the branch that sets it.
    r.focus = r.utilityAction;

    // These still come from the brand's palette in high contrast, except brandStrong in dark mode,
    // which is the primary colour of the scheme in use.
    r.brandStrong = dark ? scheme.primary : palette.brandDark;
    r.downloadAction = palette.ctaFill;
    r.onDownloadAction = readableForeground(palette.ctaFill);
    r.success = pick(dark, 0xFF166534, 0xFF4ADE80);
    r.warning = pick(dark, 0xFF92400E, 0xFFFCD34D);
    r.info = pick(dark, 0xFF1D4ED8, 0xFF93C5FD);
    r.danger = scheme.error;
    return r;
}

// The lighter colour goes on top, so the order of the arguments doesn't matter. The 0.05 terms
// keep the divisor above zero: black on white gives 1.05 / 0.05 = 21, equal colours give 1.
double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableForeground(const QColor& background) {
    const QColor white = argb(0xFFFFFFFF);
    // White wins on backgrounds with a luminance up to about 0.19. On white itself the near-black
    // reaches about 18.9 against 1 and is chosen.
    return contrastRatio(white, background) >= contrastRatio(NearBlack, background) ? white : NearBlack;
}

// Measures against the palette's downloadAction, whereas rolesFor passes ctaFill.
QColor onDownloadAction(Brand brand) {
    return readableForeground(brandColors(brand).downloadAction);
}

} // namespace korvel::AppColors
