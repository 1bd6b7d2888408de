#pragma once

#include <QDateTime>
#include <QString>

namespace korvel::LiveWatchCadence {

// A per-item spread of 0 to 30 seconds that stays the same across restarts,
// so that many watched items never probe in the same second.
int stableBucket(const QString& key);
// The next probe of an item whose start is due now: 30 s plus its spread.
QDateTime startupGraceRetryAt(const QString& key, const QDateTime& now);

} // namespace korvel::LiveWatchCadence
