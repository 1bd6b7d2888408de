#include "features/download_runtime/data/download_store/media_watches.h"

#include "features/download_runtime/data/download_store/media_queries.h"

namespace korvel::MediaSql {

AppDatabase::WatchHandle watchMediaNote(AppDatabase& db, const QString& mediaItemId, std::function<void(const QString&)> onNote)
{
    return db.watch<QString>({QStringLiteral("media_annotations")}, [mediaItemId](DatabaseSession& s) { return mediaNote(s, mediaItemId); },
                             std::move(onNote));
}

AppDatabase::WatchHandle watchMediaTags(AppDatabase& db, const QString& mediaItemId, std::function<void(const QStringList&)> onTags)
{
    return db.watch<QStringList>({QStringLiteral("media_tags")}, [mediaItemId](DatabaseSession& s) { return mediaTags(s, mediaItemId); },
                                 std::move(onTags));
}

AppDatabase::WatchHandle watchAllTagsMap(AppDatabase& db, std::function<void(const std::map<qint64, QStringList>&)> onMap)
{
    return db.watch<std::map<qint64, QStringList>>({QStringLiteral("download_tags")}, [](DatabaseSession& s) { return allTagsMap(s); },
                                                   std::move(onMap));
}

} // namespace korvel::MediaSql
