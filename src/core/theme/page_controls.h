#pragma once

#include "core/theme/app_colors.h"
#include "core/theme/app_radius.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The one look the settings pages give the controls on them, drawn from the
// colour roles and the brand's radii: buttons in the accent colours with the
// card radius; radio buttons in the accent when selected; switches with an
// accent thumb on the accent at 34 % when on, an on-surface-variant thumb on
// the third surface when off; filled fields with 12 px of inner space and a
// border that turns to the focus colour on focus.
struct PageControls {
    Q_GADGET
    QML_VALUE_TYPE(pageControls)
    QML_UNCREATABLE("Read from Theme.pageControls")
    Q_PROPERTY(double buttonRadius MEMBER buttonRadius)
    Q_PROPERTY(QColor accent MEMBER accent)
    Q_PROPERTY(QColor onAccent MEMBER onAccent)
    Q_PROPERTY(QColor radioSelected MEMBER radioSelected)
    Q_PROPERTY(QColor switchTrackOn MEMBER switchTrackOn)
    Q_PROPERTY(QColor switchThumbOn MEMBER switchThumbOn)
    Q_PROPERTY(QColor switchTrackOff MEMBER switchTrackOff)
    Q_PROPERTY(QColor switchThumbOff MEMBER switchThumbOff)
    Q_PROPERTY(QColor fieldFill MEMBER fieldFill)
    Q_PROPERTY(QColor fieldBorder MEMBER fieldBorder)
    Q_PROPERTY(QColor fieldFocusBorder MEMBER fieldFocusBorder)
    Q_PROPERTY(double fieldPadding MEMBER fieldPadding)
public:
    double buttonRadius = 0;
    QColor accent, onAccent, radioSelected;
    QColor switchTrackOn, switchThumbOn, switchTrackOff, switchThumbOff;
    QColor fieldFill, fieldBorder, fieldFocusBorder;
    double fieldPadding = 12;

    static PageControls of(const AppSemanticColors& roles, const AppRadius& radius);
};

} // namespace korvel
