/*
 * Turns a brand, the theme and a window size into the numbers and colours of the shell chrome. The
 * two free functions hold the brand cases, and ShellStyle picks its brand once at construction and
 * passes it to them. Nothing is cached: a call works its result out again from its arguments and
 * that brand.
 */
#include "features/shell/presentation/shell_style.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_radius.h"
#include "features/shell/domain/shell_layout.h"

namespace korvel {

RailMetrics railMetricsFor(Brand brand, bool compact)
{
    RailMetrics m;
    m.itemRadius = AppRadius::forBrand(brand).button;
    // Other brands keep the defaults of RailMetrics, where compact changes the divider inset
    // alone. Here compact takes itemHeight from 48 to 40 and bottomSpacer from 48 to 8.
    if (BrandConfig::resolve(brand).usesSpaciousRail()) {
        m.indicatorHeight = 26;
        m.bottomSpacer = compact ? 8 : 48;
        m.iconSize = 24;
        m.iconLabelGap = 22;
        m.itemMarginV = compact ? 2 : 4;
        m.itemHeight = compact ? 40 : 48;
        m.contentInset = 22;
        m.itemMarginH = 14;
    }
    m.dividerInsetV = compact ? 2 : 8;
    return m;
}

NavRailPalette navRailPaletteFor(Brand brand, bool dark, bool highContrast)
{
    const BrandColors& colors = brandColors(brand);
    NavRailPalette p;
    // A valid background marks a brand with its own rail; it returns before dark and highContrast
    // are read.
    if (colors.railBackground.isValid()) {
        p.fixedColors = true;
        p.background = colors.railBackground;
        p.rule = argb(0xFF42618F);
        p.rule.setAlphaF(0.72);
        p.selectedFill = argb(0xFF0756D9);
        p.hoverFill = QColor(255, 255, 255, 20);
        p.splashFill = QColor(255, 255, 255, 26);
        p.indicator = argb(0xFF18A0FB);
        p.selectedForeground = argb(0xFFF8FAFF);
        p.foreground = argb(0xFFDCE6F7);
        return p;
    }
    const AppSemanticColors roles = AppColors::rolesFor(brand, dark, highContrast);
    p.background = dark ? colors.darkBg : colorScheme(brand, dark).surface;
    p.rule = dark ? colors.homeDarkBorderSubtle : AppColors::lightBorder(brand);
    p.selectedFill = roles.selectedBackground;
    p.hoverFill = roles.surface3;
    p.splashFill = roles.surface3;
    p.indicator = roles.accent;
    p.selectedForeground = roles.accent;
    p.foreground = roles.textSecondary;
    return p;
}

ShellStyle::ShellStyle(QObject* parent)
    : QObject(parent)
    , m_brand(BrandConfig::current().brand())
{
}

NavRailPalette ShellStyle::railPalette(bool dark, bool highContrast) const
{
    return navRailPaletteFor(m_brand, dark, highContrast);
}

RailMetrics ShellStyle::railMetrics(bool compact) const { return railMetricsFor(m_brand, compact); }

QColor ShellStyle::ruleColorFor(bool dark) const
{
    // The same choice as the themed palette's rule; a brand with fixed rail colours gets it too.
    return dark ? brandColors(m_brand).homeDarkBorderSubtle : AppColors::lightBorder(m_brand);
}

// Without the qualifier the name would find this member, which would then call itself without end.
double ShellStyle::railWidth(double windowWidth) const { return korvel::railWidth(windowWidth); }

double ShellStyle::stripBrandBoxWidth(double windowWidth, bool rightToLeft) const
{
    return korvel::stripBrandBoxWidth(windowWidth, rightToLeft);
}

} // namespace korvel
