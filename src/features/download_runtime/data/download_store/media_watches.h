#pragma once

#include "core/database/app_database.h"

#include <map>

// Results over a download's durable media, delivered again after every committed change of their tables.
namespace korvel::MediaSql {

AppDatabase::WatchHandle watchMediaNote(AppDatabase& db, const QString& mediaItemId, std::function<void(const QString&)> onNote);
AppDatabase::WatchHandle watchMediaTags(AppDatabase& db, const QString& mediaItemId, std::function<void(const QStringList&)> onTags);
AppDatabase::WatchHandle watchAllTagsMap(AppDatabase& db, std::function<void(const std::map<qint64, QStringList>&)> onMap);

} // namespace korvel::MediaSql
