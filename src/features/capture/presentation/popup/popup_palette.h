/*
 * Carries the popup's colours to QML as one value. The properties expose the members directly, and
 * the static factories fill them in C++, since QML may read a palette but not create one.
 */
#pragma once

#include "core/config/brand_config.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The popup's colour roles: the brand's own popup colours, the accent of the
// application's dark roles and the brand's download colour.
struct PopupPalette {
    // A gadget has no signals, so a binding sees other colours only when its owner hands out a new
    // palette.
    Q_GADGET
    QML_VALUE_TYPE(popupPalette)
    QML_UNCREATABLE("Read from the popup")
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor raised MEMBER raised)
    Q_PROPERTY(QColor border MEMBER border)
    Q_PROPERTY(QColor textPrimary MEMBER textPrimary)
    Q_PROPERTY(QColor textSecondary MEMBER textSecondary)
    Q_PROPERTY(QColor textMuted MEMBER textMuted)
    Q_PROPERTY(QColor placeholder MEMBER placeholder)
    Q_PROPERTY(QColor success MEMBER success)
    Q_PROPERTY(QColor warning MEMBER warning)
    Q_PROPERTY(QColor danger MEMBER danger)
    Q_PROPERTY(QColor utilityAction MEMBER utilityAction)
    Q_PROPERTY(QColor onUtilityAction MEMBER onUtilityAction)
    Q_PROPERTY(QColor utilitySoft MEMBER utilitySoft)
    Q_PROPERTY(QColor utilityBorder MEMBER utilityBorder)
    Q_PROPERTY(QColor downloadAction MEMBER downloadAction)
    Q_PROPERTY(QColor headerDot MEMBER headerDot)
public:
    // A new role needs a member, a property and a line in forBrand; without that line the colour
    // stays invalid, as a default QColor is.
    QColor background, surface, raised, border, textPrimary, textSecondary, textMuted, placeholder;
    QColor success, warning, danger;
    QColor utilityAction, onUtilityAction, utilitySoft, utilityBorder, downloadAction, headerDot;

    static PopupPalette forBrand(Brand brand);
    // Worked out again at each call.
    static PopupPalette current() { return forBrand(BrandConfig::current().brand()); }
};

} // namespace korvel
