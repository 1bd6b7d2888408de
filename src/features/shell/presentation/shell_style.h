#pragma once

#include "core/config/brand_config.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// A destination of the rail: its index, label and icon.
struct RailItem {
    Q_GADGET
    QML_VALUE_TYPE(railItem)
    QML_UNCREATABLE("Read from the app scaffold")
    Q_PROPERTY(int index MEMBER index)
    Q_PROPERTY(QString labelKey MEMBER labelKey)
    Q_PROPERTY(QString icon MEMBER icon)
public:
    int index = 0;
    QString labelKey;
    QString icon;
    bool operator==(const RailItem&) const = default;
};

// The rail's colours for one brand and theme.
struct NavRailPalette {
    Q_GADGET
    QML_VALUE_TYPE(navRailPalette)
    QML_UNCREATABLE("Read from ShellStyle")
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor rule MEMBER rule)
    Q_PROPERTY(QColor selectedFill MEMBER selectedFill)
    Q_PROPERTY(QColor hoverFill MEMBER hoverFill)
    Q_PROPERTY(QColor splashFill MEMBER splashFill)
    Q_PROPERTY(QColor indicator MEMBER indicator)
    Q_PROPERTY(QColor selectedForeground MEMBER selectedForeground)
    Q_PROPERTY(QColor foreground MEMBER foreground)
    Q_PROPERTY(bool fixedColors MEMBER fixedColors)
public:
    QColor background, rule, selectedFill, hoverFill, splashFill, indicator, selectedForeground, foreground;
    // The brand's own rail colours, whatever the theme.
    bool fixedColors = false;
};

// The rail's fixed metrics by brand, plain or compact.
struct RailMetrics {
    Q_GADGET
    QML_VALUE_TYPE(railMetrics)
    QML_UNCREATABLE("Read from ShellStyle")
    Q_PROPERTY(double indicatorHeight MEMBER indicatorHeight)
    Q_PROPERTY(double bottomSpacer MEMBER bottomSpacer)
    Q_PROPERTY(double iconSize MEMBER iconSize)
    Q_PROPERTY(double iconLabelGap MEMBER iconLabelGap)
    Q_PROPERTY(double itemMarginV MEMBER itemMarginV)
    Q_PROPERTY(double itemHeight MEMBER itemHeight)
    Q_PROPERTY(double contentInset MEMBER contentInset)
    Q_PROPERTY(double itemMarginH MEMBER itemMarginH)
    Q_PROPERTY(double itemRadius MEMBER itemRadius)
    Q_PROPERTY(double dividerInsetV MEMBER dividerInsetV)
public:
    double indicatorHeight = 22, bottomSpacer = 8, iconSize = 22, iconLabelGap = 12, itemMarginV = 2,
           itemHeight = 44, contentInset = 12, itemMarginH = 8, itemRadius = 3, dividerInsetV = 8;
};

RailMetrics railMetricsFor(Brand brand, bool compact);
NavRailPalette navRailPaletteFor(Brand brand, bool dark, bool highContrast);

// Brand data and colours of the shell chrome that QML reads.
class ShellStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool compactsInShortWindows READ compactsInShortWindows CONSTANT)
    Q_PROPERTY(bool imageRailBrand READ imageRailBrand CONSTANT)
public:
    explicit ShellStyle(QObject* parent = nullptr);

    // The rail folds into its compact form in short windows.
    bool compactsInShortWindows() const { return BrandConfig::resolve(m_brand).usesSpaciousRail(); }
    // The rail shows the brand's logo mark at its top.
    bool imageRailBrand() const { return BrandConfig::resolve(m_brand).showsLogoOnRail(); }

    Q_INVOKABLE korvel::NavRailPalette railPalette(bool dark, bool highContrast) const;
    Q_INVOKABLE korvel::RailMetrics railMetrics(bool compact) const;
    Q_INVOKABLE QColor ruleColorFor(bool dark) const;
    // The rail's layout in a window of this height: short windows shrink the spacer.
    Q_INVOKABLE bool shortWindow(double height) const { return height <= 800; }
    Q_INVOKABLE double railWidth(double windowWidth) const;
    Q_INVOKABLE double stripBrandBoxWidth(double windowWidth, bool rightToLeft) const;

private:
    Brand m_brand;
};

} // namespace korvel
