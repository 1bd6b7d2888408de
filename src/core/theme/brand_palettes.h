/*
 * Declares the two colour tables that the interface reads, a brand palette and a Material colour
 * scheme, and the functions that look them up. Both are plain value structs whose members are
 * exposed to QML as properties, and QML can read them but not create them. A caller picks a Brand,
 * and for a scheme also a brightness, and receives a const reference to a shared table. To vary a
 * colour it has to change a copy. The argb helper turns the hexadecimal literals of the tables
 * into QColor values.
 */
#pragma once

#include "core/config/brand_config.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The brand's palette. The last fourteen fields are set only by the Dunvale
// palette; elsewhere they stay invalid colours, which readers take as absent
// (neither black nor transparent) and replace with defaults of their own.
struct BrandColors {
    // Q_GADGET ends with private access, so the public label before the fields is needed. A new
    // field takes a member and a Q_PROPERTY line: without the property C++ still sees it, but QML
    // does not.
    Q_GADGET
    QML_VALUE_TYPE(brandColors)
    QML_UNCREATABLE("Read from Theme.palette")
    Q_PROPERTY(QColor brand MEMBER brand)
    Q_PROPERTY(QColor brandLight MEMBER brandLight)
    Q_PROPERTY(QColor brandDark MEMBER brandDark)
    Q_PROPERTY(QColor downloadAction MEMBER downloadAction)
    Q_PROPERTY(QColor brandGlow MEMBER brandGlow)
    Q_PROPERTY(QColor lightMetaText MEMBER lightMetaText)
    Q_PROPERTY(QColor lightBase MEMBER lightBase)
    Q_PROPERTY(QColor darkLightText MEMBER darkLightText)
    Q_PROPERTY(QColor darkMetaText MEMBER darkMetaText)
    Q_PROPERTY(QColor darkBase MEMBER darkBase)
    Q_PROPERTY(QColor darkElevated MEMBER darkElevated)
    Q_PROPERTY(QColor darkSurfaceLowest MEMBER darkSurfaceLowest)
    Q_PROPERTY(QColor lightSurfaceLowest MEMBER lightSurfaceLowest)
    Q_PROPERTY(QColor darkBg MEMBER darkBg)
    Q_PROPERTY(QColor homeDarkCardBg MEMBER homeDarkCardBg)
    Q_PROPERTY(QColor homeDarkCardHover MEMBER homeDarkCardHover)
    Q_PROPERTY(QColor homeDarkCardSelected MEMBER homeDarkCardSelected)
    Q_PROPERTY(QColor homeDarkBorderSubtle MEMBER homeDarkBorderSubtle)
    Q_PROPERTY(QColor homeDarkBorderStrong MEMBER homeDarkBorderStrong)
    Q_PROPERTY(QColor homeDarkTextSecondary MEMBER homeDarkTextSecondary)
    Q_PROPERTY(QColor homeDarkTextMuted MEMBER homeDarkTextMuted)
    Q_PROPERTY(QColor homeDarkInputBorder MEMBER homeDarkInputBorder)
    Q_PROPERTY(QColor homeDarkAccentSoft MEMBER homeDarkAccentSoft)
    Q_PROPERTY(QColor homeDarkControlBg MEMBER homeDarkControlBg)
    Q_PROPERTY(QColor homeDarkControlBorder MEMBER homeDarkControlBorder)
    Q_PROPERTY(QColor homeDarkControlText MEMBER homeDarkControlText)
    Q_PROPERTY(QColor homeDarkControlTextMuted MEMBER homeDarkControlTextMuted)
    Q_PROPERTY(QColor ctaFill MEMBER ctaFill)
    Q_PROPERTY(QColor ctaFillStrong MEMBER ctaFillStrong)
    Q_PROPERTY(QColor ctaHoverOverlayLight MEMBER ctaHoverOverlayLight)
    Q_PROPERTY(QColor ctaHoverOverlayDark MEMBER ctaHoverOverlayDark)
    Q_PROPERTY(QColor lightTopStrip MEMBER lightTopStrip)
    Q_PROPERTY(QColor darkTopStrip MEMBER darkTopStrip)
    Q_PROPERTY(QColor darkHover MEMBER darkHover)
    Q_PROPERTY(QColor darkFieldBg MEMBER darkFieldBg)
    Q_PROPERTY(QColor darkMenuBg MEMBER darkMenuBg)
    Q_PROPERTY(QColor darkFieldBorder MEMBER darkFieldBorder)
    Q_PROPERTY(QColor ctaHighlight MEMBER ctaHighlight)
    Q_PROPERTY(QColor lightInputHint MEMBER lightInputHint)
    Q_PROPERTY(QColor darkCommandIcon MEMBER darkCommandIcon)
    Q_PROPERTY(QColor lightHeaderBg MEMBER lightHeaderBg)
    Q_PROPERTY(QColor lightHeaderBorder MEMBER lightHeaderBorder)
    Q_PROPERTY(QColor railBackground MEMBER railBackground)
    Q_PROPERTY(QColor switchActive MEMBER switchActive)
    Q_PROPERTY(QColor lightItemHover MEMBER lightItemHover)
public:
    // A default-constructed QColor is invalid, so a field that a palette forgets looks just like
    // one left out on purpose.
    QColor brand;
    QColor brandLight;
    QColor brandDark;
    QColor downloadAction;
    QColor brandGlow;
    QColor lightMetaText;
    QColor lightBase;
    QColor darkLightText;
    QColor darkMetaText;
    QColor darkBase;
    QColor darkElevated;
    QColor darkSurfaceLowest;
    QColor lightSurfaceLowest;
    QColor darkBg;
    // The home fields have dark values only; there is no light counterpart in this struct.
    QColor homeDarkCardBg;
    QColor homeDarkCardHover;
    QColor homeDarkCardSelected;
    QColor homeDarkBorderSubtle;
    QColor homeDarkBorderStrong;
    QColor homeDarkTextSecondary;
    QColor homeDarkTextMuted;
    QColor homeDarkInputBorder;
    QColor homeDarkAccentSoft;
    QColor homeDarkControlBg;
    // Translucent in three of the palettes and opaque in Dunvale's, so a reader has to keep the
    // alpha and not just the RGB part.
    QColor homeDarkControlBorder;
    QColor homeDarkControlText;
    QColor homeDarkControlTextMuted;
    // The two fills may be equal, as they are for Dunvale, so the contrast between them cannot be
    // relied on to mark a state.
    QColor ctaFill;
    QColor ctaFillStrong;
    // Low-alpha colours meant to lie over a fill. Used alone they would be almost invisible.
    QColor ctaHoverOverlayLight;
    QColor ctaHoverOverlayDark;
    // Optional from here down: check isValid() before use, because an invalid QColor still reports
    // black when asked for its RGB value.
    QColor lightTopStrip;
    QColor darkTopStrip;
    QColor darkHover;
    QColor darkFieldBg;
    QColor darkMenuBg;
    QColor darkFieldBorder;
    QColor ctaHighlight;
    QColor lightInputHint;
    QColor darkCommandIcon;
    QColor lightHeaderBg;
    QColor lightHeaderBorder;
    QColor railBackground;
    QColor switchActive;
    QColor lightItemHover;
};

// One brand's Material colour roles for one brightness.
struct ColorScheme {
    // The same pairing of member and property as above: a role added to only one of the two lists
    // is missing on the other side.
    Q_GADGET
    QML_VALUE_TYPE(colorScheme)
    QML_UNCREATABLE("Read from Theme.scheme")
    Q_PROPERTY(bool dark MEMBER dark)
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer)
    Q_PROPERTY(QColor tertiary MEMBER tertiary)
    Q_PROPERTY(QColor onTertiary MEMBER onTertiary)
    Q_PROPERTY(QColor tertiaryContainer MEMBER tertiaryContainer)
    Q_PROPERTY(QColor onTertiaryContainer MEMBER onTertiaryContainer)
    Q_PROPERTY(QColor error MEMBER error)
    Q_PROPERTY(QColor onError MEMBER onError)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor surfaceContainerLowest MEMBER surfaceContainerLowest)
    Q_PROPERTY(QColor surfaceContainerLow MEMBER surfaceContainerLow)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant)
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant)
    Q_PROPERTY(QColor shadow MEMBER shadow)
    Q_PROPERTY(QColor scrim MEMBER scrim)
    Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface)
    Q_PROPERTY(QColor onInverseSurface MEMBER onInverseSurface)
    Q_PROPERTY(QColor inversePrimary MEMBER inversePrimary)
    Q_PROPERTY(QColor surfaceTint MEMBER surfaceTint)
public:
    // Tells which brightness the table was made for, so code that holds only a scheme can still
    // branch on it. The make functions set it explicitly in both cases.
    bool dark = false;
    // Roles come in pairs: a colour whose name starts with "on" is for text and icons drawn over
    // its partner. Change them together, or the contrast between them may be lost.
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    // In a light scheme the containers grow darker from lowest to highest, in a dark one lighter,
    // with surface between the lowest and the low one.
    QColor surface;
    QColor onSurface;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    // Shadow and scrim are opaque black in all the brand schemes, so a see-through dimming needs
    // its alpha lowered by the reader.
    QColor shadow;
    QColor scrim;
    // For areas that stand out by reversing the theme: light on dark in a light scheme, dark on
    // light in a dark one.
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;
    QColor surfaceTint;
};

// An opaque or translucent colour from its ARGB value, alpha byte first.
inline QColor argb(QRgb value) {
    // fromRgba keeps the alpha byte, where QColor's constructor from a QRgb ignores it and gives
    // an opaque colour. Write all eight digits: 0xFF8D021F is opaque, but 0x8D021F has alpha 0 and
    // is fully transparent, though still valid.
    return QColor::fromRgba(value);
}

// The references point to tables shared by all callers, built on first use.
const BrandColors& brandColors(Brand brand);
const ColorScheme& lightColorScheme(Brand brand);
const ColorScheme& darkColorScheme(Brand brand);
inline const ColorScheme& colorScheme(Brand brand, bool dark) {
    // Picks between whole tables, so no role is ever mixed from both brightnesses.
    return dark ? darkColorScheme(brand) : lightColorScheme(brand);
}
// The seeded high-contrast scheme: the same for every brand.
const ColorScheme& highContrastColorScheme(bool dark);

} // namespace korvel
