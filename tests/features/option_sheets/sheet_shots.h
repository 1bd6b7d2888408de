#pragma once

#include "support/shot_rows.h"

#include <QTest>

namespace korvel::test {

// The rows of a dialog's screenshot set: English and Arabic, each light and
// dark, in a "language" column of locale names and a "dark" column.
inline void addShotThemeRows()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("dark");
    QTest::newRow("en") << QStringLiteral("en_US") << false;
    QTest::newRow("en_dark") << QStringLiteral("en_US") << true;
    QTest::newRow("ar") << QStringLiteral("ar") << false;
    QTest::newRow("ar_dark") << QStringLiteral("ar") << true;
}

} // namespace korvel::test
