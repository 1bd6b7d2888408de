/*
 * Supplies the two high-contrast colour schemes, light and dark, as tables of 32 precomputed
 * values. On the first call highContrastColorScheme passes both tables through fromValues, which
 * assigns them by position to the fields of a ColorScheme. Later calls return a reference to one
 * of the two stored results. The order of the values is therefore a contract between the tables
 * and fromValues: the role names beside the numbers are plain comments that the compiler does not
 * check. The brand is not an input, so brands share these colours.
 */
#include "core/theme/brand_palettes.h"

#include <array>

namespace korvel {

namespace {

// Computed once with the Material 3 dynamic colour algorithm (fidelity
// variant, contrast level 1.0) from the seeds FF1D4ED8 (light) and FF93C5FD
// (dark); scripts/high-contrast-schemes.mjs recomputes and checks them.
constexpr int RoleCount = 32;

// Copies value i to the role with position i, so a new role needs a larger RoleCount, an
// assignment here and a value at the same place in both tables. A table with more than 32 values
// does not compile, but a shorter one does: std::array fills the rest with zeros, and the last
// roles would silently get the value 0.
ColorScheme fromValues(bool dark, const std::array<QRgb, RoleCount>& v) {
    ColorScheme s;
    s.dark = dark;
    // The first sixteen values form four groups of four: primary from 0, secondary from 4,
    // tertiary from 8 and error from 12. Within a group the order is the colour, the colour on it,
    // its container and the colour on the container. In the light table, for example, v[6] is
    // 0xFF37467D and becomes secondaryContainer.
    s.primary = argb(v[0]);
    s.onPrimary = argb(v[1]);
    s.primaryContainer = argb(v[2]);
    s.onPrimaryContainer = argb(v[3]);
    s.secondary = argb(v[4]);
    s.onSecondary = argb(v[5]);
    s.secondaryContainer = argb(v[6]);
    s.onSecondaryContainer = argb(v[7]);
    s.tertiary = argb(v[8]);
    s.onTertiary = argb(v[9]);
    s.tertiaryContainer = argb(v[10]);
    s.onTertiaryContainer = argb(v[11]);
    s.error = argb(v[12]);
    s.onError = argb(v[13]);
    s.errorContainer = argb(v[14]);
    s.onErrorContainer = argb(v[15]);
    // From here the groups of four end. The surface and its text colour come first, then the five
    // containers from lowest to highest at 18 to 22.
    s.surface = argb(v[16]);
    s.onSurface = argb(v[17]);
    s.surfaceContainerLowest = argb(v[18]);
    s.surfaceContainerLow = argb(v[19]);
    s.surfaceContainer = argb(v[20]);
    s.surfaceContainerHigh = argb(v[21]);
    s.surfaceContainerHighest = argb(v[22]);
    // This text colour stands after the containers, six places behind onSurface at 17; moving it
    // next to onSurface in a table would shift the containers by one.
    s.onSurfaceVariant = argb(v[23]);
    s.outline = argb(v[24]);
    s.outlineVariant = argb(v[25]);
    s.shadow = argb(v[26]);
    s.scrim = argb(v[27]);
    // The inverse roles hold tones close to the opposite brightness: 0xFF2E3039 in the light table
    // and 0xFFE1E2E7 in the dark one.
    s.inverseSurface = argb(v[28]);
    s.onInverseSurface = argb(v[29]);
    s.inversePrimary = argb(v[30]);
    s.surfaceTint = argb(v[31]);
    return s;
}

} // namespace

// Returns a reference to a function-local static, which stays valid until the program's static
// objects are destroyed. Initialisation of such statics is thread-safe, so a first call from two
// threads still builds each scheme once. A caller that keeps the scheme by value, as Theme::scheme
// does, holds its own copy.
const ColorScheme& highContrastColorScheme(bool dark) {
    // Containers get darker as they rise, from 0xFFFFFFFF for the lowest to 0xFFC6C5D1 for the
    // highest, and text on surfaces is pure black. The first argument must match the table,
    // because it is stored as the scheme's own dark flag.
    static const ColorScheme light = fromValues(false, {
                                                           // light
                                                           0xFF002378, // primary
                                                           0xFFFFFFFF, // onPrimary
                                                           0xFF003BBB, // primaryContainer
                                                           0xFFFFFFFF, // onPrimaryContainer
                                                           0xFF18285E, // secondary
                                                           0xFFFFFFFF, // onSecondary
                                                           0xFF37467D, // secondaryContainer
                                                           0xFFFFFFFF, // onSecondaryContainer
                                                           0xFF551600, // tertiary
                                                           0xFFFFFFFF, // onTertiary
                                                           0xFF872800, // tertiaryContainer
                                                           0xFFFFFFFF, // onTertiaryContainer
                                                           0xFF600004, // error
                                                           0xFFFFFFFF, // onError
                                                           0xFF98000A, // errorContainer
                                                           0xFFFFFFFF, // onErrorContainer
                                                           0xFFFAF8FF, // surface
                                                           0xFF000000, // onSurface
                                                           0xFFFFFFFF, // surfaceContainerLowest
                                                           0xFFF0F0FB, // surfaceContainerLow
                                                           0xFFE2E1ED, // surfaceContainer
                                                           0xFFD4D3DF, // surfaceContainerHigh
                                                           0xFFC6C5D1, // surfaceContainerHighest
                                                           0xFF000000, // onSurfaceVariant
                                                           0xFF292B39, // outline
                                                           0xFF464857, // outlineVariant
                                                           0xFF000000, // shadow
                                                           0xFF000000, // scrim
                                                           0xFF2E3039, // inverseSurface
                                                           0xFFFFFFFF, // onInverseSurface
                                                           0xFFB7C4FF, // inversePrimary
                                                           0xFF2151DA, // surfaceTint
                                                       });
    // The direction turns round here: containers get lighter as they rise, from 0xFF000000 to
    // 0xFF45474B, and text on surfaces is pure white. This static is built on the first call too,
    // even when that call asks for the light scheme.
    static const ColorScheme darkScheme = fromValues(true, {
                                                               // dark
                                                               0xFFE8F1FF, // primary
                                                               0xFF000000, // onPrimary
                                                               0xFF95C7FF, // primaryContainer
                                                               0xFF000C1B, // onPrimaryContainer
                                                               0xFFE8F1FF, // secondary
                                                               0xFF000000, // onSecondary
                                                               0xFFB2C4DD, // secondaryContainer
                                                               0xFF000C1B, // onSecondaryContainer
                                                               0xFFFFEDDA, // tertiary
                                                               0xFF000000, // onTertiary
                                                               0xFFF3B862, // tertiaryContainer
                                                               0xFF130900, // onTertiaryContainer
                                                               0xFFFFECE9, // error
                                                               0xFF000000, // onError
                                                               0xFFFFAEA4, // errorContainer
                                                               0xFF220001, // onErrorContainer
                                                               0xFF111417, // surface
                                                               0xFFFFFFFF, // onSurface
                                                               0xFF000000, // surfaceContainerLowest
                                                               0xFF1D2023, // surfaceContainerLow
                                                               0xFF2E3034, // surfaceContainer
                                                               0xFF393B3F, // surfaceContainerHigh
                                                               0xFF45474B, // surfaceContainerHighest
                                                               0xFFFFFFFF, // onSurfaceVariant
                                                               0xFFEBF0FA, // outline
                                                               0xFFBEC3CC, // outlineVariant
                                                               0xFF000000, // shadow
                                                               0xFF000000, // scrim
                                                               0xFFE1E2E7, // inverseSurface
                                                               0xFF000000, // onInverseSurface
                                                               0xFF054B7B, // inversePrimary
                                                               0xFF9CCAFF, // surfaceTint
                                                           });
    return dark ? darkScheme : light;
}

} // namespace korvel
