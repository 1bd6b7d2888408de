#pragma once

#include <QQuickWindow>
#include <QString>
#include <QTest>

namespace korvel::test {

// The rows of a screenshot set: English, and Arabic for the mirrored layout,
// in a "language" column of locale names.
inline void addShotLanguageRows()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << QStringLiteral("en_US");
    QTest::newRow("ar") << QStringLiteral("ar");
}

// The current row's name, with the scale when the window is scaled
// (QT_SCALE_FACTOR=1.5 gives "ar_x1.5").
inline QString shotSuffix(const QQuickWindow& window)
{
    const qreal scale = window.devicePixelRatio();
    return QString::fromLatin1(QTest::currentDataTag()) +
           (scale == 1.0 ? QString() : QStringLiteral("_x") + QString::number(scale));
}

} // namespace korvel::test
