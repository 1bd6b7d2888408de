#pragma once

#include "core/theme/app_colors.h"
#include "core/theme/app_radius.h"
#include "core/theme/app_typography.h"
#include "core/theme/page_controls.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <array>

namespace korvel {

// What QML reads of the theme: the brand's palette and radii, the colour
// roles and scheme of the current brightness and contrast, the text styles
// of the current language and the animation timings. The role sets of the
// four brightness and contrast combinations are built once, at construction.
class Theme final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY appearanceChanged)
    Q_PROPERTY(bool highContrast READ highContrast WRITE setHighContrast NOTIFY appearanceChanged)
    Q_PROPERTY(bool animationsDisabled READ animationsDisabled WRITE setAnimationsDisabled NOTIFY
                   animationsDisabledChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString brandId READ brandId CONSTANT)
    // The brand's product name, for texts that name the product.
    Q_PROPERTY(QString brandName READ brandName CONSTANT)
    Q_PROPERTY(korvel::AppSemanticColors roles READ roles NOTIFY appearanceChanged)
    Q_PROPERTY(korvel::ColorScheme scheme READ scheme NOTIFY appearanceChanged)
    Q_PROPERTY(korvel::ToneColors tone READ tone NOTIFY appearanceChanged)
    Q_PROPERTY(korvel::BrandColors palette READ palette CONSTANT)
    Q_PROPERTY(korvel::AppRadius radius READ radius CONSTANT)
    Q_PROPERTY(korvel::PageControls pageControls READ pageControls NOTIFY appearanceChanged)
    Q_PROPERTY(korvel::AppTextStyles type READ type NOTIFY languageChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QStringList fallbackFontFamilies READ fallbackFontFamilies NOTIFY languageChanged)
    // Focus rings drawn on surfaces that are dark in either theme.
    Q_PROPERTY(QColor onDarkFocusColor READ onDarkFocusColor NOTIFY appearanceChanged)
    // Placeholder shapes and their shimmer highlight.
    Q_PROPERTY(QColor shimmerBone READ shimmerBone NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shimmerHighlight READ shimmerHighlight NOTIFY appearanceChanged)
    Q_PROPERTY(int duration READ duration NOTIFY animationsDisabledChanged)
    Q_PROPERTY(int pageForwardDuration READ pageForwardDuration CONSTANT)
    Q_PROPERTY(int pageReverseDuration READ pageReverseDuration CONSTANT)
    Q_PROPERTY(double slideFraction READ slideFraction CONSTANT)
    // The clearance every menu and popup keeps from the window's edges: the
    // toolkit pushes a popup with margins back inside the window, and one
    // without may open past its edge.
    Q_PROPERTY(int popupMargin READ popupMargin CONSTANT)
public:
    explicit Theme(QObject* parent = nullptr);
    Theme(Brand brand, QObject* parent = nullptr);

    bool dark() const { return m_dark; }
    void setDark(bool dark);
    bool highContrast() const { return m_highContrast; }
    void setHighContrast(bool highContrast);
    bool animationsDisabled() const { return m_animationsDisabled; }
    void setAnimationsDisabled(bool disabled);
    QString language() const { return m_typography.language(); }
    void setLanguage(const QString& code);

    QString brandId() const;
    QString brandName() const { return BrandConfig::resolve(m_brand).displayName(); }
    AppSemanticColors roles() const { return m_roles[index(m_dark, m_highContrast)]; }
    ColorScheme scheme() const;
    ToneColors tone() const { return m_tone[m_dark ? 1 : 0]; }
    BrandColors palette() const { return brandColors(m_brand); }
    AppRadius radius() const { return m_radius; }
    PageControls pageControls() const { return PageControls::of(roles(), m_radius); }
    AppTextStyles type() const { return m_styles; }
    QString fontFamily() const { return AppTypography::fontFamily(); }
    QStringList fallbackFontFamilies() const { return m_typography.fallbackFontFamilies(); }
    QColor onDarkFocusColor() const { return m_roles[index(true, m_highContrast)].focus; }
    QColor shimmerBone() const;
    QColor shimmerHighlight() const;
    int duration() const { return AppTransitions::durationMs(m_animationsDisabled); }
    int pageForwardDuration() const { return AppTransitions::PageForwardMs; }
    int pageReverseDuration() const { return AppTransitions::PageReverseMs; }
    double slideFraction() const { return AppTransitions::SlideFraction; }
    static constexpr int popupMargin() { return 8; }

    Q_INVOKABLE korvel::AppSemanticColors rolesFor(bool dark, bool highContrast) const;
    Q_INVOKABLE QColor readableForeground(const QColor& background) const;
    // The colour with its alpha replaced, as the themes write "focus at 0.12".
    Q_INVOKABLE QColor withAlpha(const QColor& color, double alpha) const;
    // A text style's font at another weight, keeping its fallback families
    // (QML's font type cannot set those itself).
    Q_INVOKABLE QFont withWeight(const QFont& font, int weight) const;

Q_SIGNALS:
    void appearanceChanged();
    void animationsDisabledChanged();
    void languageChanged();

private:
    static int index(bool dark, bool highContrast) { return (dark ? 1 : 0) + (highContrast ? 2 : 0); }

    Brand m_brand;
    AppRadius m_radius;
    std::array<AppSemanticColors, 4> m_roles;
    std::array<ToneColors, 2> m_tone;
    AppTypography m_typography;
    AppTextStyles m_styles;
    bool m_dark = false;
    bool m_highContrast = false;
    bool m_animationsDisabled = false;
};

} // namespace korvel
