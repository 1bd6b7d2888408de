/*
 * Holds the colour tables of the four brands and hands them out by reference. Each make function
 * fills a default-constructed struct field by field, so a field left out stays an invalid QColor
 * and no compile error tells of it. The three public accessors build all four variants of their
 * table on the first call, keep them as function-local statics and let byBrand choose one.
 * Palettes and schemes are separate literals that repeat many of the same values, so changing a
 * colour in one place leaves its twin as it was.
 */
#include "core/theme/brand_palettes.h"

namespace korvel {

namespace {

// Much of this palette repeats the Korvel schemes: darkBase, darkElevated and darkSurfaceLowest
// equal surface, surfaceContainer and surfaceContainerLowest of the dark scheme, and lightBase
// equals the light scheme's surface. Change both together, or areas painted from the palette stop
// matching those painted from the scheme.
BrandColors makeKorvelPalette() {
    BrandColors p;
    p.brand = argb(0xFF8D021F);
    p.brandLight = argb(0xFFD73555);
    p.brandDark = argb(0xFF5E0115);
    p.downloadAction = argb(0xFFD73555);
    p.brandGlow = argb(0xFFF4A7B5);
    p.lightMetaText = argb(0xFF4B5159);
    p.lightBase = argb(0xFFF7F8FA);
    p.darkLightText = argb(0xFFF7F4F5);
    p.darkMetaText = argb(0xFFC0BBC0);
    p.darkBase = argb(0xFF111216);
    p.darkElevated = argb(0xFF202127);
    p.darkSurfaceLowest = argb(0xFF07080A);
    // Not the light scheme's surfaceContainerLowest, which is pure white: this one is a shade
    // darker than lightBase.
    p.lightSurfaceLowest = argb(0xFFEEF1F4);
    p.darkBg = argb(0xFF07080A);
    p.homeDarkCardBg = argb(0xFF18191E);
    p.homeDarkCardHover = argb(0xFF24252C);
    p.homeDarkCardSelected = argb(0xFF2A1620);
    p.homeDarkBorderSubtle = argb(0xFF2D2E36);
    p.homeDarkBorderStrong = argb(0xFF464650);
    // Secondary and muted text both repeat darkMetaText, here and in the other three palettes, so
    // the two levels look alike until one of them is changed.
    p.homeDarkTextSecondary = argb(0xFFC0BBC0);
    p.homeDarkTextMuted = argb(0xFFC0BBC0);
    p.homeDarkInputBorder = argb(0xFF5A5360);
    p.homeDarkAccentSoft = argb(0xFF260B15);
    p.homeDarkControlBg = argb(0xFF18191E);
    // The leading byte is alpha: 0x24 is 36 of 255, about 14 percent. The white therefore lets the
    // background through, and over homeDarkControlBg (24, 25, 30) it blends to about (57, 57, 62).
    p.homeDarkControlBorder = argb(0x24FFFFFF);
    p.homeDarkControlText = argb(0xFFF7F4F5);
    p.homeDarkControlTextMuted = argb(0xFFC0BBC0);
    // ctaFill repeats downloadAction and ctaFillStrong repeats brand. The Murello and Ostrane
    // palettes keep the same pairing, the Dunvale one does not.
    p.ctaFill = argb(0xFFD73555);
    p.ctaFillStrong = argb(0xFF8D021F);
    // Black at 8 percent darkens what it covers: over ctaFill (215, 53, 85) the result is about
    // (198, 49, 78). The light and dark overlays are equal here, but they stay separate fields
    // because Dunvale gives them different strengths.
    p.ctaHoverOverlayLight = QColor::fromRgbF(0, 0, 0, 0.08f);
    p.ctaHoverOverlayDark = QColor::fromRgbF(0, 0, 0, 0.08f);
    return p;
}

// Sets the same fields as the Korvel palette and leaves the optional ones invalid. brandLight,
// downloadAction and ctaFill share one cyan, so a new accent takes three edits here.
BrandColors makeMurelloPalette() {
    BrandColors p;
    p.brand = argb(0xFF0066CC);
    p.brandLight = argb(0xFF03BEFE);
    p.brandDark = argb(0xFF0041CC);
    p.downloadAction = argb(0xFF03BEFE);
    p.brandGlow = argb(0xFF7DB1FF);
    p.lightMetaText = argb(0xFF2F3640);
    p.lightBase = argb(0xFFF5F6F8);
    p.darkLightText = argb(0xFFF2F4F7);
    p.darkMetaText = argb(0xFFBCC8D1);
    p.darkBase = argb(0xFF141618);
    p.darkElevated = argb(0xFF282A2E);
    p.darkSurfaceLowest = argb(0xFF0D0E10);
    p.lightSurfaceLowest = argb(0xFFEBEEF1);
    // One step away from darkSurfaceLowest in green and blue (0D0F11 against 0D0E10), while in the
    // Korvel palette the two are equal. Code must not treat them as interchangeable.
    p.darkBg = argb(0xFF0D0F11);
    // The home cards are bluer than the dark scheme's containers: 1C2026 here against 1E2023 for
    // surfaceContainerLow.
    p.homeDarkCardBg = argb(0xFF1C2026);
    p.homeDarkCardHover = argb(0xFF252B32);
    p.homeDarkCardSelected = argb(0xFF1B2D42);
    p.homeDarkBorderSubtle = argb(0xFF1E2328);
    p.homeDarkBorderStrong = argb(0xFF2E3640);
    p.homeDarkTextSecondary = argb(0xFFBCC8D1);
    p.homeDarkTextMuted = argb(0xFFBCC8D1);
    p.homeDarkInputBorder = argb(0xFF2A3038);
    p.homeDarkAccentSoft = argb(0xFF0A2438);
    p.homeDarkControlBg = argb(0xFF1C2026);
    p.homeDarkControlBorder = argb(0x24FFFFFF);
    p.homeDarkControlText = argb(0xFFF2F4F7);
    p.homeDarkControlTextMuted = argb(0xFFBCC8D1);
    p.ctaFill = argb(0xFF03BEFE);
    p.ctaFillStrong = argb(0xFF0066CC);
    p.ctaHoverOverlayLight = QColor::fromRgbF(0, 0, 0, 0.08f);
    p.ctaHoverOverlayDark = QColor::fromRgbF(0, 0, 0, 0.08f);
    return p;
}

// Neutral greys with blue accents. Unlike in the two palettes above, brandLight and downloadAction
// are different blues, 6AB2FF and 4EA1FF, and ctaFill follows downloadAction.
BrandColors makeOstranePalette() {
    BrandColors p;
    p.brand = argb(0xFF0055B9);
    p.brandLight = argb(0xFF6AB2FF);
    p.brandDark = argb(0xFF004199);
    p.downloadAction = argb(0xFF4EA1FF);
    p.brandGlow = argb(0xFF8FC5FF);
    p.lightMetaText = argb(0xFF385261);
    p.lightBase = argb(0xFFF6F6F6);
    p.darkLightText = argb(0xFFEBEBEB);
    p.darkMetaText = argb(0xFFB8B8BA);
    p.darkBase = argb(0xFF141414);
    p.darkElevated = argb(0xFF1B1B1C);
    p.darkSurfaceLowest = argb(0xFF0F0F10);
    p.lightSurfaceLowest = argb(0xFFF1F5F9);
    // Equal to darkBase in this palette, not to darkSurfaceLowest as in the Korvel one.
    p.darkBg = argb(0xFF141414);
    p.homeDarkCardBg = argb(0xFF1B1B1C);
    // The hover fill, the strong border and the input border repeat surfaceContainerHighest,
    // outlineVariant and outline of this brand's dark scheme, so they are best retuned together.
    p.homeDarkCardHover = argb(0xFF2A2A2C);
    p.homeDarkCardSelected = argb(0xFF18283B);
    p.homeDarkBorderSubtle = argb(0xFF2D2D2E);
    p.homeDarkBorderStrong = argb(0xFF3A3A3C);
    p.homeDarkTextSecondary = argb(0xFFB8B8BA);
    p.homeDarkTextMuted = argb(0xFFB8B8BA);
    p.homeDarkInputBorder = argb(0xFF4A4A4C);
    p.homeDarkAccentSoft = argb(0xFF172A40);
    p.homeDarkControlBg = argb(0xFF1B1B1C);
    p.homeDarkControlBorder = argb(0x24FFFFFF);
    p.homeDarkControlText = argb(0xFFEBEBEB);
    p.homeDarkControlTextMuted = argb(0xFFB8B8BA);
    p.ctaFill = argb(0xFF4EA1FF);
    p.ctaFillStrong = argb(0xFF0055B9);
    p.ctaHoverOverlayLight = QColor::fromRgbF(0, 0, 0, 0.08f);
    p.ctaHoverOverlayDark = QColor::fromRgbF(0, 0, 0, 0.08f);
    return p;
}

// The only palette that fills every field. Its five leading colours are the Ostrane ones, but its
// dark backgrounds are navy where Ostrane's are neutral grey. Readers that test the optional
// fields for validity find them present for this brand alone.
BrandColors makeDunvalePalette() {
    BrandColors p;
    p.brand = argb(0xFF0055B9);
    p.brandLight = argb(0xFF6AB2FF);
    p.brandDark = argb(0xFF004199);
    p.downloadAction = argb(0xFF4EA1FF);
    p.brandGlow = argb(0xFF8FC5FF);
    p.lightMetaText = argb(0xFF5E6D88);
    p.lightBase = argb(0xFFFBFCFE);
    p.darkLightText = argb(0xFFF4F6F8);
    p.darkMetaText = argb(0xFF93A4BC);
    p.darkBase = argb(0xFF06111F);
    p.darkElevated = argb(0xFF0D1B2E);
    p.darkSurfaceLowest = argb(0xFF050D1B);
    p.lightSurfaceLowest = argb(0xFFF1F5FB);
    p.darkBg = argb(0xFF06111F);
    p.homeDarkCardBg = argb(0xFF0D1B2E);
    p.homeDarkCardHover = argb(0xFF132844);
    p.homeDarkCardSelected = argb(0xFF18283B);
    // One navy serves the subtle, strong, input, control and field borders, so the border levels
    // differ in name only until one of them is changed.
    p.homeDarkBorderSubtle = argb(0xFF243A56);
    p.homeDarkBorderStrong = argb(0xFF243A56);
    p.homeDarkTextSecondary = argb(0xFF93A4BC);
    p.homeDarkTextMuted = argb(0xFF93A4BC);
    p.homeDarkInputBorder = argb(0xFF243A56);
    p.homeDarkAccentSoft = argb(0xFF172A40);
    p.homeDarkControlBg = argb(0xFF050D1B);
    // Opaque, where the other three palettes use a translucent white: this border keeps its colour
    // on any background.
    p.homeDarkControlBorder = argb(0xFF243A56);
    p.homeDarkControlText = argb(0xFFFFFFFF);
    p.homeDarkControlTextMuted = argb(0xFFFFFFFF);
    // Both fills are the same blue, so a blend from one to the other is flat. The value differs
    // from both brand and downloadAction.
    p.ctaFill = argb(0xFF0865F2);
    p.ctaFillStrong = argb(0xFF0865F2);
    // White lightens the fill where the other brands' black darkens it: 6 percent over (8, 101,
    // 242) gives about (23, 110, 243). The dark variant is slightly stronger at 8 percent.
    p.ctaHoverOverlayLight = QColor::fromRgbF(1, 1, 1, 0.06f);
    p.ctaHoverOverlayDark = QColor::fromRgbF(1, 1, 1, 0.08f);
    // The optional fields start here. Many repeat a colour set above: the two strips equal
    // lightBase and darkBase, darkHover equals homeDarkCardHover and darkMenuBg equals
    // darkElevated. Each still has to be written out, since an unset field reads as absent and not
    // as a copy of its neighbour.
    p.lightTopStrip = argb(0xFFFBFCFE);
    p.darkTopStrip = argb(0xFF06111F);
    p.darkHover = argb(0xFF132844);
    p.darkFieldBg = argb(0xFF050D1B);
    p.darkMenuBg = argb(0xFF0D1B2E);
    p.darkFieldBorder = argb(0xFF243A56);
    // An alpha of about 56 of 255, so the fill beneath still shows through.
    p.ctaHighlight = QColor::fromRgbF(1, 1, 1, 0.22f);
    p.lightInputHint = argb(0xFF5E6D88);
    p.darkCommandIcon = argb(0xFFFFFFFF);
    // The two header colours and the rail background occur nowhere else in these tables, so they
    // have no twin to keep in step.
    p.lightHeaderBg = argb(0xFFF4F8FF);
    p.lightHeaderBorder = argb(0xFFB7D0F8);
    p.railBackground = argb(0xFF061A47);
    // Tied to ctaFill by value only: a new fill colour has to be entered here as well.
    p.switchActive = argb(0xFF0865F2);
    p.lightItemHover = argb(0xFFF1F5FB);
    return p;
}

// The secondary, tertiary and error groups are the same in all four light schemes, apart from
// Murello's secondary container and its text colour. A new error red for light themes therefore
// takes four edits.
ColorScheme makeKorvelLightScheme() {
    ColorScheme s;
    s.dark = false;
    s.primary = argb(0xFF8D021F);
    s.onPrimary = argb(0xFFFFFFFF);
    s.primaryContainer = argb(0xFFFCDDE3);
    s.onPrimaryContainer = argb(0xFF3B0010);
    s.secondary = argb(0xFF546E7A);
    s.onSecondary = argb(0xFFFFFFFF);
    s.secondaryContainer = argb(0xFFE0E7EC);
    s.onSecondaryContainer = argb(0xFF1E2D35);
    s.tertiary = argb(0xFF7C3AED);
    s.onTertiary = argb(0xFFFFFFFF);
    s.tertiaryContainer = argb(0xFFEDE9FE);
    s.onTertiaryContainer = argb(0xFF4C1D95);
    s.error = argb(0xFFB91C1C);
    s.onError = argb(0xFFFFFFFF);
    s.errorContainer = argb(0xFFFEE2E2);
    s.onErrorContainer = argb(0xFF7F1D1D);
    s.surface = argb(0xFFF7F8FA);
    s.onSurface = argb(0xFF1B1C1F);
    // Light surfaces run from bright to dark: white, then surface, then F2F4F6, ECEFF2, E5E9ED and
    // DDE3E8. Keep each step darker than the one before, or a raised area no longer stands out
    // from the one under it.
    s.surfaceContainerLowest = argb(0xFFFFFFFF);
    s.surfaceContainerLow = argb(0xFFF2F4F6);
    s.surfaceContainer = argb(0xFFECEFF2);
    s.surfaceContainerHigh = argb(0xFFE5E9ED);
    s.surfaceContainerHighest = argb(0xFFDDE3E8);
    s.onSurfaceVariant = argb(0xFF4B5159);
    s.outline = argb(0xFFAEB7C2);
    s.outlineVariant = argb(0xFFD8DEE5);
    s.shadow = argb(0xFF000000);
    s.scrim = argb(0xFF000000);
    // The inverse pair equals surfaceContainer and onSurface of the Korvel dark scheme, so an
    // inverted area in the light theme looks like a piece of the dark one.
    s.inverseSurface = argb(0xFF202127);
    s.onInverseSurface = argb(0xFFF7F4F5);
    s.inversePrimary = argb(0xFFF48B9B);
    // Repeats primary, as in every other scheme here; the two change together.
    s.surfaceTint = argb(0xFF8D021F);
    return s;
}

// Has its own surface steps, slightly different from the greys that the other three light schemes
// share.
ColorScheme makeMurelloLightScheme() {
    ColorScheme s;
    s.dark = false;
    s.primary = argb(0xFF0066CC);
    s.onPrimary = argb(0xFFFFFFFF);
    s.primaryContainer = argb(0xFFD6E8FF);
    s.onPrimaryContainer = argb(0xFF001D3A);
    s.secondary = argb(0xFF546E7A);
    s.onSecondary = argb(0xFFFFFFFF);
    // A bright cyan where the other light schemes have the pale E0E7EC. The text colour below
    // departs with it and repeats onPrimaryContainer.
    s.secondaryContainer = argb(0xFF00BDFD);
    s.onSecondaryContainer = argb(0xFF001D3A);
    s.tertiary = argb(0xFF7C3AED);
    s.onTertiary = argb(0xFFFFFFFF);
    s.tertiaryContainer = argb(0xFFEDE9FE);
    s.onTertiaryContainer = argb(0xFF4C1D95);
    s.error = argb(0xFFB91C1C);
    s.onError = argb(0xFFFFFFFF);
    s.errorContainer = argb(0xFFFEE2E2);
    s.onErrorContainer = argb(0xFF7F1D1D);
    s.surface = argb(0xFFF5F6F8);
    s.onSurface = argb(0xFF181C1E);
    s.surfaceContainerLowest = argb(0xFFFFFFFF);
    s.surfaceContainerLow = argb(0xFFF1F4F7);
    s.surfaceContainer = argb(0xFFEBEEF1);
    s.surfaceContainerHigh = argb(0xFFE5E8EB);
    s.surfaceContainerHighest = argb(0xFFE0E3E6);
    s.onSurfaceVariant = argb(0xFF2F3640);
    s.outline = argb(0xFF8E97A1);
    s.outlineVariant = argb(0xFFC1C6D5);
    s.shadow = argb(0xFF000000);
    s.scrim = argb(0xFF000000);
    s.inverseSurface = argb(0xFF282A2E);
    s.onInverseSurface = argb(0xFFF2F4F7);
    // Exactly the primary of this brand's dark scheme. Korvel's counterpart, F48B9B, is only close
    // to its dark primary F08EA0.
    s.inversePrimary = argb(0xFF8DD6FF);
    s.surfaceTint = argb(0xFF0066CC);
    return s;
}

// The container steps, outlines and inverse pair are those of the Korvel light scheme; surface,
// the text colours on it and the primary group are this brand's own. onSurface shares its dark
// blue with onPrimaryContainer.
ColorScheme makeOstraneLightScheme() {
    ColorScheme s;
    s.dark = false;
    s.primary = argb(0xFF0055B9);
    s.onPrimary = argb(0xFFFFFFFF);
    s.primaryContainer = argb(0xFFDBEAFE);
    s.onPrimaryContainer = argb(0xFF002438);
    s.secondary = argb(0xFF546E7A);
    s.onSecondary = argb(0xFFFFFFFF);
    s.secondaryContainer = argb(0xFFE0E7EC);
    s.onSecondaryContainer = argb(0xFF1E2D35);
    s.tertiary = argb(0xFF7C3AED);
    s.onTertiary = argb(0xFFFFFFFF);
    s.tertiaryContainer = argb(0xFFEDE9FE);
    s.onTertiaryContainer = argb(0xFF4C1D95);
    s.error = argb(0xFFB91C1C);
    s.onError = argb(0xFFFFFFFF);
    s.errorContainer = argb(0xFFFEE2E2);
    s.onErrorContainer = argb(0xFF7F1D1D);
    s.surface = argb(0xFFF6F6F6);
    s.onSurface = argb(0xFF002438);
    s.surfaceContainerLowest = argb(0xFFFFFFFF);
    s.surfaceContainerLow = argb(0xFFF2F4F6);
    s.surfaceContainer = argb(0xFFECEFF2);
    s.surfaceContainerHigh = argb(0xFFE5E9ED);
    s.surfaceContainerHighest = argb(0xFFDDE3E8);
    s.onSurfaceVariant = argb(0xFF385261);
    s.outline = argb(0xFFAEB7C2);
    s.outlineVariant = argb(0xFFD8DEE5);
    s.shadow = argb(0xFF000000);
    s.scrim = argb(0xFF000000);
    s.inverseSurface = argb(0xFF202127);
    s.onInverseSurface = argb(0xFFF7F4F5);
    s.inversePrimary = argb(0xFF8FC5FF);
    s.surfaceTint = argb(0xFF0055B9);
    return s;
}

// Differs from the Ostrane light scheme in one value, onSurface. It is a full table and not a copy
// with an override, so a change meant for both brands has to be made twice.
ColorScheme makeDunvaleLightScheme() {
    ColorScheme s;
    s.dark = false;
    s.primary = argb(0xFF0055B9);
    s.onPrimary = argb(0xFFFFFFFF);
    s.primaryContainer = argb(0xFFDBEAFE);
    s.onPrimaryContainer = argb(0xFF002438);
    s.secondary = argb(0xFF546E7A);
    s.onSecondary = argb(0xFFFFFFFF);
    s.secondaryContainer = argb(0xFFE0E7EC);
    s.onSecondaryContainer = argb(0xFF1E2D35);
    s.tertiary = argb(0xFF7C3AED);
    s.onTertiary = argb(0xFFFFFFFF);
    s.tertiaryContainer = argb(0xFFEDE9FE);
    s.onTertiaryContainer = argb(0xFF4C1D95);
    s.error = argb(0xFFB91C1C);
    s.onError = argb(0xFFFFFFFF);
    s.errorContainer = argb(0xFFFEE2E2);
    s.onErrorContainer = argb(0xFF7F1D1D);
    s.surface = argb(0xFFF6F6F6);
    s.onSurface = argb(0xFF08111F);
    s.surfaceContainerLowest = argb(0xFFFFFFFF);
    s.surfaceContainerLow = argb(0xFFF2F4F6);
    s.surfaceContainer = argb(0xFFECEFF2);
    s.surfaceContainerHigh = argb(0xFFE5E9ED);
    s.surfaceContainerHighest = argb(0xFFDDE3E8);
    s.onSurfaceVariant = argb(0xFF385261);
    s.outline = argb(0xFFAEB7C2);
    s.outlineVariant = argb(0xFFD8DEE5);
    s.shadow = argb(0xFF000000);
    s.scrim = argb(0xFF000000);
    s.inverseSurface = argb(0xFF202127);
    s.onInverseSurface = argb(0xFFF7F4F5);
    s.inversePrimary = argb(0xFF8FC5FF);
    s.surfaceTint = argb(0xFF0055B9);
    return s;
}

// Here the tones turn round: primary is a pale tint and onPrimary a deep shade, so text on a
// primary fill is dark. The secondary, tertiary and error groups are the same in all four dark
// schemes.
ColorScheme makeKorvelDarkScheme() {
    ColorScheme s;
    s.dark = true;
    s.primary = argb(0xFFF08EA0);
    s.onPrimary = argb(0xFF3F0010);
    s.primaryContainer = argb(0xFF7A071F);
    s.onPrimaryContainer = argb(0xFFFFD9DF);
    s.secondary = argb(0xFF90A4AE);
    s.onSecondary = argb(0xFF1E2D35);
    s.secondaryContainer = argb(0xFF37474F);
    s.onSecondaryContainer = argb(0xFFCFD8DC);
    s.tertiary = argb(0xFFA78BFA);
    s.onTertiary = argb(0xFF4C1D95);
    s.tertiaryContainer = argb(0xFF5B21B6);
    s.onTertiaryContainer = argb(0xFFEDE9FE);
    s.error = argb(0xFFFF8A8C);
    s.onError = argb(0xFF07111F);
    s.errorContainer = argb(0xFF991B1B);
    s.onErrorContainer = argb(0xFFFEE2E2);
    s.surface = argb(0xFF111216);
    s.onSurface = argb(0xFFF7F4F5);
    // Dark surfaces run the other way from the light ones: the lowest container is darker than
    // surface, and each higher one is lighter, from 18191E up to 33333D.
    s.surfaceContainerLowest = argb(0xFF07080A);
    s.surfaceContainerLow = argb(0xFF18191E);
    s.surfaceContainer = argb(0xFF202127);
    s.surfaceContainerHigh = argb(0xFF292A31);
    s.surfaceContainerHighest = argb(0xFF33333D);
    s.onSurfaceVariant = argb(0xFFC0BBC0);
    s.outline = argb(0xFF6B626D);
    s.outlineVariant = argb(0xFF464650);
    s.shadow = argb(0xFF000000);
    s.scrim = argb(0xFF000000);
    // The inverse pair swaps this scheme's own onSurface and surface, and inversePrimary is the
    // light scheme's primary.
    s.inverseSurface = argb(0xFFF7F4F5);
    s.onInverseSurface = argb(0xFF111216);
    s.inversePrimary = argb(0xFF8D021F);
    s.surfaceTint = argb(0xFFF08EA0);
    return s;
}

// primary is a paler blue than the 03BEFE that the palette uses for its accents, so items coloured
// from the scheme and from the palette differ in the dark theme.
ColorScheme makeMurelloDarkScheme() {
    ColorScheme s;
    s.dark = true;
    s.primary = argb(0xFF8DD6FF);
    s.onPrimary = argb(0xFF003549);
    s.primaryContainer = argb(0xFF004A99);
    s.onPrimaryContainer = argb(0xFFD6E8FF);
    s.secondary = argb(0xFF90A4AE);
    s.onSecondary = argb(0xFF1E2D35);
    s.secondaryContainer = argb(0xFF37474F);
    s.onSecondaryContainer = argb(0xFFCFD8DC);
    s.tertiary = argb(0xFFA78BFA);
    s.onTertiary = argb(0xFF4C1D95);
    s.tertiaryContainer = argb(0xFF5B21B6);
    s.onTertiaryContainer = argb(0xFFEDE9FE);
    s.error = argb(0xFFFF8A8C);
    s.onError = argb(0xFF07111F);
    s.errorContainer = argb(0xFF991B1B);
    s.onErrorContainer = argb(0xFFFEE2E2);
    s.surface = argb(0xFF141618);
    s.onSurface = argb(0xFFF2F4F7);
    s.surfaceContainerLowest = argb(0xFF0D0E10);
    s.surfaceContainerLow = argb(0xFF1E2023);
    s.surfaceContainer = argb(0xFF282A2E);
    s.surfaceContainerHigh = argb(0xFF32353A);
    s.surfaceContainerHighest = argb(0xFF3D4045);
    s.onSurfaceVariant = argb(0xFFBCC8D1);
    s.outline = argb(0xFF5A6169);
    s.outlineVariant = argb(0xFF3D4850);
    s.shadow = argb(0xFF000000);
    s.scrim = argb(0xFF000000);
    s.inverseSurface = argb(0xFFF2F4F7);
    s.onInverseSurface = argb(0xFF141618);
    s.inversePrimary = argb(0xFF0066CC);
    s.surfaceTint = argb(0xFF8DD6FF);
    return s;
}

// primary equals the palette's downloadAction, and onPrimary reuses the dark blue that is
// onSurface in the light scheme.
ColorScheme makeOstraneDarkScheme() {
    ColorScheme s;
    s.dark = true;
    s.primary = argb(0xFF4EA1FF);
    s.onPrimary = argb(0xFF002438);
    s.primaryContainer = argb(0xFF173A62);
    s.onPrimaryContainer = argb(0xFFCCE8FE);
    s.secondary = argb(0xFF90A4AE);
    s.onSecondary = argb(0xFF1E2D35);
    s.secondaryContainer = argb(0xFF37474F);
    s.onSecondaryContainer = argb(0xFFCFD8DC);
    s.tertiary = argb(0xFFA78BFA);
    s.onTertiary = argb(0xFF4C1D95);
    s.tertiaryContainer = argb(0xFF5B21B6);
    s.onTertiaryContainer = argb(0xFFEDE9FE);
    s.error = argb(0xFFFF8A8C);
    s.onError = argb(0xFF07111F);
    s.errorContainer = argb(0xFF991B1B);
    s.onErrorContainer = argb(0xFFFEE2E2);
    s.surface = argb(0xFF141414);
    s.onSurface = argb(0xFFEBEBEB);
    s.surfaceContainerLowest = argb(0xFF0F0F10);
    // Only one or two levels per channel above surface (141414 to 151516), so the two are hardly
    // told apart by eye.
    s.surfaceContainerLow = argb(0xFF151516);
    s.surfaceContainer = argb(0xFF1B1B1C);
    s.surfaceContainerHigh = argb(0xFF222224);
    s.surfaceContainerHighest = argb(0xFF2A2A2C);
    s.onSurfaceVariant = argb(0xFFB8B8BA);
    s.outline = argb(0xFF4A4A4C);
    s.outlineVariant = argb(0xFF3A3A3C);
    s.shadow = argb(0xFF000000);
    s.scrim = argb(0xFF000000);
    s.inverseSurface = argb(0xFFEBEBEB);
    s.onInverseSurface = argb(0xFF141414);
    s.inversePrimary = argb(0xFF0055B9);
    s.surfaceTint = argb(0xFF4EA1FF);
    return s;
}

// Matches the Ostrane dark scheme except for onSurface, which equals this brand's darkLightText.
// The navy is in the palette only: darkBase is 06111F while surface here is the neutral 141414, so
// the table an item reads decides whether it turns out navy or grey.
ColorScheme makeDunvaleDarkScheme() {
    ColorScheme s;
    s.dark = true;
    s.primary = argb(0xFF4EA1FF);
    s.onPrimary = argb(0xFF002438);
    s.primaryContainer = argb(0xFF173A62);
    s.onPrimaryContainer = argb(0xFFCCE8FE);
    s.secondary = argb(0xFF90A4AE);
    s.onSecondary = argb(0xFF1E2D35);
    s.secondaryContainer = argb(0xFF37474F);
    s.onSecondaryContainer = argb(0xFFCFD8DC);
    s.tertiary = argb(0xFFA78BFA);
    s.onTertiary = argb(0xFF4C1D95);
    s.tertiaryContainer = argb(0xFF5B21B6);
    s.onTertiaryContainer = argb(0xFFEDE9FE);
    s.error = argb(0xFFFF8A8C);
    s.onError = argb(0xFF07111F);
    s.errorContainer = argb(0xFF991B1B);
    s.onErrorContainer = argb(0xFFFEE2E2);
    s.surface = argb(0xFF141414);
    s.onSurface = argb(0xFFF4F6F8);
    s.surfaceContainerLowest = argb(0xFF0F0F10);
    s.surfaceContainerLow = argb(0xFF151516);
    s.surfaceContainer = argb(0xFF1B1B1C);
    s.surfaceContainerHigh = argb(0xFF222224);
    s.surfaceContainerHighest = argb(0xFF2A2A2C);
    s.onSurfaceVariant = argb(0xFFB8B8BA);
    s.outline = argb(0xFF4A4A4C);
    s.outlineVariant = argb(0xFF3A3A3C);
    s.shadow = argb(0xFF000000);
    s.scrim = argb(0xFF000000);
    s.inverseSurface = argb(0xFFEBEBEB);
    s.onInverseSurface = argb(0xFF141414);
    s.inversePrimary = argb(0xFF0055B9);
    s.surfaceTint = argb(0xFF4EA1FF);
    return s;
}

} // namespace

const BrandColors& brandColors(Brand brand) {
    // All four are built on the first call, whichever brand is asked for. C++ runs this
    // initialisation once even with several threads, and doing it on first use lets other static
    // initialisers call the function.
    static const BrandColors korvel = makeKorvelPalette(), murello = makeMurelloPalette(),
                             ostrane = makeOstranePalette(), dunvale = makeDunvalePalette();
    // The order of the arguments decides which brand gets which table. They share one type, so two
    // swapped names would still compile.
    return byBrand(brand, korvel, murello, ostrane, dunvale);
}

const ColorScheme& lightColorScheme(Brand brand) {
    // Statics and not locals, because the function returns a reference.
    static const ColorScheme korvel = makeKorvelLightScheme(), murello = makeMurelloLightScheme(),
                             ostrane = makeOstraneLightScheme(), dunvale = makeDunvaleLightScheme();
    return byBrand(brand, korvel, murello, ostrane, dunvale);
}

const ColorScheme& darkColorScheme(Brand brand) {
    static const ColorScheme korvel = makeKorvelDarkScheme(), murello = makeMurelloDarkScheme(),
                             ostrane = makeOstraneDarkScheme(), dunvale = makeDunvaleDarkScheme();
    // Keep the same brand order as in the two accessors above; a new brand needs an entry in all
    // three.
    return byBrand(brand, korvel, murello, ostrane, dunvale);
}

} // namespace korvel
