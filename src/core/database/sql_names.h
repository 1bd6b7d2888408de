#pragma once

#include <QString>

namespace korvel {

// Tables that several query files of the database read and write.
inline const QString kDownloadsTable = QStringLiteral("downloads");
inline const QString kSubscribedChannelsTable = QStringLiteral("subscribed_channels");
inline const QString kDiscoveredItemsTable = QStringLiteral("subscription_discovered_items");

// The current time in SQLite's own clock, as whole Unix seconds.
inline const QString kNowSql = QStringLiteral("CAST(strftime('%s', 'now') AS INTEGER)");

} // namespace korvel
