#pragma once

#include "core/platform/clock.h"

#include <QDateTime>
#include <QString>

namespace korvel::test {

// An instant as the incident feed writes it.
inline QString iso(Instant at)
{
    return toUtcDateTime(at).toString(Qt::ISODateWithMs);
}

} // namespace korvel::test
