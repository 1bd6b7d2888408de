/*
 * Turns the interface language into an ordered list of font families and builds fonts and text
 * styles from it. useLanguage stores the code, fallbackFontFamilies reads it on each call, and
 * both the application's default font and every style take their families from that list. Nothing
 * is cached, so after a language change applyToApplication and styles have to be called again.
 */
#include "core/theme/app_typography.h"

#include <QFontMetricsF>
#include <QGuiApplication>

namespace korvel {

namespace {

// The families Debian ships (fonts-noto-core, fonts-noto-cjk, fonts-roboto,
// fonts-dejavu, fonts-liberation); the renderer skips the ones not installed.
QStringList latinAndScripts() {
    return {QStringLiteral("Noto Sans"),        QStringLiteral("Roboto"),
            QStringLiteral("DejaVu Sans"),      QStringLiteral("Liberation Sans"),
            QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Sans Devanagari"),
            QStringLiteral("Noto Sans Thai")};
}

} // namespace

QString AppTypography::useLanguage(const QString& code) {
    // The comparisons below match the whole lower-case string, so "ZH" works as "zh" does. Until
    // the first call the code is empty and gives the general list.
    m_language = code.toLower();
    return m_language;
}

QStringList AppTypography::fallbackFontFamilies() const {
    QStringList families = latinAndScripts();
    // Chinese and Korean put their own CJK face ahead of the Japanese one.
    if (m_language == QLatin1String("zh"))
        families << QStringLiteral("Noto Sans CJK SC");
    else if (m_language == QLatin1String("ko"))
        families << QStringLiteral("Noto Sans CJK KR");
    // Appended for every language: with "ko" the CJK order is KR, then JP, and the generic family
    // stays last.
    families << QStringLiteral("Noto Sans CJK JP") << QStringLiteral("sans-serif");
    return families;
}

void AppTypography::applyToApplication() const {
    QFont font = QGuiApplication::font();
    font.setFamilies(QStringList{fontFamily()} + fallbackFontFamilies());
    QGuiApplication::setFont(font);
}

TextStyle AppTypography::font(int weight, double size, double lineHeight,
                              std::optional<double> letterSpacing) const {
    TextStyle style;
    QStringList families{fontFamily()};
    families << fallbackFontFamilies();
    style.font.setFamilies(families);
    // QFont takes whole pixels, so 14.5 becomes 15.
    style.font.setPixelSize(qRound(size));
    style.font.setWeight(QFont::Weight(weight));
    // An omitted argument arrives as 0.0 and sets an explicit zero spacing; only an empty optional
    // leaves the spacing untouched.
    if (letterSpacing)
        style.font.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    style.lineHeight = lineHeight;
    // Measured last, because the metrics depend on the families, size and weight set above.
    style.fontLineHeight = QFontMetricsF(style.font).height();
    return style;
}

AppTextStyles AppTypography::styles() const {
    // Opts a style out of the explicit zero spacing that the shorter calls get.
    const std::optional<double> unset;
    AppTextStyles s;
    s.displayLarge = font(700, 48, 1.2);
    s.displayMedium = font(700, 40, 1.2);
    s.displaySmall = font(600, 32, 1.2, unset);
    s.headlineLarge = font(600, 32, 1.2, unset);
    s.headlineMedium = font(600, 28, 1.2, unset);
    s.headlineSmall = font(600, 24, 1.2, unset);
    s.titleLarge = font(600, 20, 1.2, unset);
    s.titleMedium = font(500, 16, 1.2);
    s.titleSmall = font(500, 16, 1.2);
    s.bodyLarge = font(400, 16, 1.5);
    s.bodyMedium = font(400, 16, 1.5);
    s.bodySmall = font(400, 14, 1.5);
    s.labelLarge = font(500, 16, 1.5);
    s.labelMedium = font(500, 14, 1.5);
    s.labelSmall = font(500, 14, 1.5);
    s.metadata = font(500, 14, 1.5);
    s.platformName = font(500, 14, 1.5, unset);
    s.input = font(400, 16, 1.5);
    s.buttonSecondary = font(500, 16, 1.5);
    s.navItem = font(500, 16, 1.5, unset);
    s.buttonPrimary = font(600, 16, 1.5);
    s.navItemSelected = font(600, 16, 1.5, unset);
    s.sectionHeader = font(600, 16, 1.2);
    s.appBarTitle = font(600, 20, 1.2, unset);
    s.statusBadge = font(600, 12, 1.5);
    s.briefingMicroBadge = font(900, 12, 1.4);
    return s;
}

} // namespace korvel
