#pragma once

#include <QFont>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace korvel {

// One text style: the font (family "Inter" with the fallback list, size,
// weight, letter spacing when set) and the line height as a multiple of the size.
struct TextStyle {
    Q_GADGET
    QML_VALUE_TYPE(textStyle)
    QML_UNCREATABLE("Read from Theme.type")
    Q_PROPERTY(QFont font MEMBER font)
    Q_PROPERTY(double lineHeight MEMBER lineHeight)
    Q_PROPERTY(double fontLineHeight MEMBER fontLineHeight)
public:
    QFont font;
    double lineHeight = 1.5;
    // One line of the font in pixels (ascent and descent), before the
    // style's line height adds its room.
    double fontLineHeight = 0;
    bool operator==(const TextStyle&) const = default;
};

// The text theme's roles and the named styles that screens use directly.
struct AppTextStyles {
    Q_GADGET
    QML_VALUE_TYPE(textStyles)
    QML_UNCREATABLE("Read from Theme.type")
    Q_PROPERTY(korvel::TextStyle displayLarge MEMBER displayLarge)
    Q_PROPERTY(korvel::TextStyle displayMedium MEMBER displayMedium)
    Q_PROPERTY(korvel::TextStyle displaySmall MEMBER displaySmall)
    Q_PROPERTY(korvel::TextStyle headlineLarge MEMBER headlineLarge)
    Q_PROPERTY(korvel::TextStyle headlineMedium MEMBER headlineMedium)
    Q_PROPERTY(korvel::TextStyle headlineSmall MEMBER headlineSmall)
    Q_PROPERTY(korvel::TextStyle titleLarge MEMBER titleLarge)
    Q_PROPERTY(korvel::TextStyle titleMedium MEMBER titleMedium)
    Q_PROPERTY(korvel::TextStyle titleSmall MEMBER titleSmall)
    Q_PROPERTY(korvel::TextStyle bodyLarge MEMBER bodyLarge)
    Q_PROPERTY(korvel::TextStyle bodyMedium MEMBER bodyMedium)
    Q_PROPERTY(korvel::TextStyle bodySmall MEMBER bodySmall)
    Q_PROPERTY(korvel::TextStyle labelLarge MEMBER labelLarge)
    Q_PROPERTY(korvel::TextStyle labelMedium MEMBER labelMedium)
    Q_PROPERTY(korvel::TextStyle labelSmall MEMBER labelSmall)
    Q_PROPERTY(korvel::TextStyle metadata MEMBER metadata)
    Q_PROPERTY(korvel::TextStyle compact MEMBER metadata)
    Q_PROPERTY(korvel::TextStyle briefingCardSubtitle MEMBER metadata)
    Q_PROPERTY(korvel::TextStyle platformName MEMBER platformName)
    Q_PROPERTY(korvel::TextStyle input MEMBER input)
    Q_PROPERTY(korvel::TextStyle inputHint MEMBER input)
    Q_PROPERTY(korvel::TextStyle buttonSecondary MEMBER buttonSecondary)
    Q_PROPERTY(korvel::TextStyle fileName MEMBER navItem)
    Q_PROPERTY(korvel::TextStyle navItem MEMBER navItem)
    Q_PROPERTY(korvel::TextStyle buttonPrimary MEMBER buttonPrimary)
    Q_PROPERTY(korvel::TextStyle navItemSelected MEMBER navItemSelected)
    Q_PROPERTY(korvel::TextStyle sectionHeader MEMBER sectionHeader)
    Q_PROPERTY(korvel::TextStyle appBarTitle MEMBER appBarTitle)
    Q_PROPERTY(korvel::TextStyle statusBadge MEMBER statusBadge)
    Q_PROPERTY(korvel::TextStyle mini MEMBER statusBadge)
    Q_PROPERTY(korvel::TextStyle briefingMicroBadge MEMBER briefingMicroBadge)
public:
    TextStyle displayLarge, displayMedium, displaySmall, headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall, bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;
    TextStyle metadata, platformName, input, buttonSecondary, navItem, buttonPrimary, navItemSelected;
    TextStyle sectionHeader, appBarTitle, statusBadge, briefingMicroBadge;
};

// The application's type: one family for every brand and a fallback list
// chosen by the interface language. Each UI engine keeps its own instance.
class AppTypography {
public:
    static QString fontFamily() { return QStringLiteral("Inter"); }

    // Stores the code lower-cased and returns it; "zh" and "ko" pick their own
    // list, every other code (zh-Hant included) the general one.
    QString useLanguage(const QString& code);
    QString language() const { return m_language; }
    QStringList fallbackFontFamilies() const;
    // Makes the family and its fallbacks the application's default font, at
    // the default's own size: a text that sets only its size (a label's
    // `font.pixelSize`) then still draws in the application's typeface, not
    // in whatever the desktop's sans-serif is.
    void applyToApplication() const;

    // A style built now: a language set later does not change it.
    TextStyle font(int weight, double size, double lineHeight,
                   std::optional<double> letterSpacing = 0.0) const;
    AppTextStyles styles() const;

private:
    QString m_language;
};

// The page transition (fade with a slight upward slide) and the standard
// animation duration; both give way when the platform disables animations.
namespace AppTransitions {
constexpr int StandardDurationMs = 200;
constexpr int PageForwardMs = 250;
constexpr int PageReverseMs = 200;
// The page starts this fraction of its own height below its place.
constexpr double SlideFraction = 0.03;
constexpr int durationMs(bool animationsDisabled) {
    return animationsDisabled ? 0 : StandardDurationMs;
}
} // namespace AppTransitions

} // namespace korvel
