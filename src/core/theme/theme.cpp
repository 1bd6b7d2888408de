/*
 * Holds the theme state that QML reads and announces its changes. The constructor fills the role
 * and tone tables, so a change of brightness or contrast just flips a flag and getters pick
 * another entry. Setters return early on an equal value and otherwise store first and emit last,
 * because bindings read the getters again on the signal.
 */
#include "core/theme/theme.h"

namespace korvel {

Theme::Theme(QObject* parent)
    : Theme(BrandConfig::current().brand(), parent) {}

Theme::Theme(Brand brand, QObject* parent)
    : QObject(parent)
    , m_brand(brand)
    , m_radius(AppRadius::forBrand(brand)) {
    for (const bool highContrast : {false, true}) {
        // index() gives 0 for light, 1 for dark, and adds 2 for high contrast, so the four passes
        // fill slots 0 to 3.
        for (const bool dark : {false, true})
            m_roles[index(dark, highContrast)] = AppColors::rolesFor(brand, dark, highContrast);
    }
    // Light comes first, matching tone(), which reads slot 1 when dark.
    m_tone = {AppColors::toneColors(brand, false), AppColors::toneColors(brand, true)};
    m_styles = m_typography.styles();
}

void Theme::setDark(bool dark) {
    if (m_dark == dark)
        return;
    m_dark = dark;
    Q_EMIT appearanceChanged();
}

void Theme::setHighContrast(bool highContrast) {
    if (m_highContrast == highContrast)
        return;
    m_highContrast = highContrast;
    Q_EMIT appearanceChanged();
}

void Theme::setAnimationsDisabled(bool disabled) {
    if (m_animationsDisabled == disabled)
        return;
    m_animationsDisabled = disabled;
    Q_EMIT animationsDisabledChanged();
}

void Theme::setLanguage(const QString& code) {
    // The new code is lowered before the comparison, so "DE" changes nothing while the language is
    // "de".
    if (code.toLower() == m_typography.language())
        return;
    m_typography.useLanguage(code);
    m_typography.applyToApplication();
    // The styles are a cached copy, so they must be fetched after useLanguage and before the
    // signal that makes QML read them.
    m_styles = m_typography.styles();
    Q_EMIT languageChanged();
}

QString Theme::brandId() const {
    return korvel::brandName(m_brand);
}

ColorScheme Theme::scheme() const {
    // High contrast takes precedence and drops the brand from the choice.
    return m_highContrast ? highContrastColorScheme(m_dark) : colorScheme(m_brand, m_dark);
}

namespace {

// The scheme's on-surface colour at the given alpha over its surface, opaque.
QColor composited(const ColorScheme& scheme, double alpha) {
    const QColor& over = scheme.onSurface;
    const QColor& under = scheme.surface;
    // Blends one channel: black at 0.12 over a red of 250 gives 250 * 0.88 = 220.
    const auto mix = [alpha](float top, float bottom) { return float(top * alpha + bottom * (1 - alpha)); };
    return QColor::fromRgbF(mix(over.redF(), under.redF()), mix(over.greenF(), under.greenF()),
                            mix(over.blueF(), under.blueF()));
}

} // namespace

QColor Theme::shimmerBone() const {
    return composited(scheme(), m_dark ? 0.08 : 0.12);
}

QColor Theme::shimmerHighlight() const {
    // The highlight is weaker than the bone in light (0.06 against 0.12) but stronger in dark
    // (0.15 against 0.08), so with dark text on light and light text on dark it is the brighter of
    // the two.
    return composited(scheme(), m_dark ? 0.15 : 0.06);
}

AppSemanticColors Theme::rolesFor(bool dark, bool highContrast) const {
    return m_roles[index(dark, highContrast)];
}

QColor Theme::readableForeground(const QColor& background) const {
    return AppColors::readableForeground(background);
}

QColor Theme::withAlpha(const QColor& color, double alpha) const {
    QColor result = color;
    result.setAlphaF(float(alpha));
    return result;
}

QFont Theme::withWeight(const QFont& font, int weight) const {
    QFont result = font;
    result.setWeight(QFont::Weight(weight));
    return result;
}

} // namespace korvel
