/*
 * Hashes a key's UTF-16 units into a bucket from 0 to 30, which puts its startup retry 30 to 60
 * seconds after now.
 */
#include "features/source_execution/domain/live_watch_cadence.h"

namespace korvel::LiveWatchCadence {

int stableBucket(const QString& key)
{
    quint64 h = 2166136261u;
    for (const QChar unit : key)
        h = ((h ^ unit.unicode()) * 16777619u) & 2147483647u;
    return int(h % 31u);
}

QDateTime startupGraceRetryAt(const QString& key, const QDateTime& now)
{
    return now.addSecs(30 + stableBucket(key));
}

} // namespace korvel::LiveWatchCadence
