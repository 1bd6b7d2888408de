#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

// Declared once: the tests of this area are compiled together in batches.
Q_DECLARE_METATYPE(std::optional<QString>)
