#pragma once

#include <QTest>

// Enumerations print through their stored names; QCOMPARE cannot print them
// because their toString returns a QString.
#define KORVEL_COMPARE_ENUM(actual, expected) QCOMPARE(::korvel::toString(actual), ::korvel::toString(expected))
