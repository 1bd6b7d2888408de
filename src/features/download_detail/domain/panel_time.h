#pragma once

#include <QString>

namespace korvel {

// A time as the panel's timeline shows it: "01:05" under an hour,
// "01:02:05" from one hour.
QString formatPanelDuration(qint64 milliseconds);

} // namespace korvel
