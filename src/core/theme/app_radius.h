/*
 * Declares the corner radii as a value type that QML can read but not create, filled by forBrand.
 */
#pragma once

#include "core/config/brand_config.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The brand's corner radii in logical pixels; 999 draws a pill end.
struct AppRadius {
    Q_GADGET
    QML_VALUE_TYPE(appRadius)
    QML_UNCREATABLE("Read from Theme.radius")
    Q_PROPERTY(double input MEMBER input)
    Q_PROPERTY(double card MEMBER card)
    Q_PROPERTY(double button MEMBER button)
    Q_PROPERTY(double dialog MEMBER dialog)
    Q_PROPERTY(double chip MEMBER chip)
    Q_PROPERTY(double checkbox MEMBER checkbox)
public:
    // Zero, a square corner, until forBrand sets it.
    double input = 0;
    double card = 0;
    double button = 0;
    double dialog = 0;
    double chip = 0;
    // The one radius that forBrand leaves alone, so it is 2 for every brand.
    double checkbox = 2;

    static AppRadius forBrand(Brand brand);
};

} // namespace korvel
