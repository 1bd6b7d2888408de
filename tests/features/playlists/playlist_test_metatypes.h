#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

// Declared once for every playlist test: two declarations of one metatype
// cannot share a unit.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)
