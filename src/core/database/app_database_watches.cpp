/*
 * Binds three queries to the generic watch, each with one table name, so the caller's callback
 * gets a result at once and again after each committed write announcing that table. The database
 * keeps only a weak reference, so the watch ends when the caller drops the returned handle.
 */
#include "core/database/app_database.h"

namespace korvel {

AppDatabase::WatchHandle AppDatabase::watchMediaNote(const QString& mediaItemId, std::function<void(const QString&)> onNote)
{
    // The id is captured by value because the query runs again after this call has returned.
    return watch<QString>({QStringLiteral("media_annotations")}, [mediaItemId](DatabaseSession& s) { return s.mediaNote(mediaItemId); },
                          std::move(onNote));
}

AppDatabase::WatchHandle AppDatabase::watchMediaTags(const QString& mediaItemId, std::function<void(const QStringList&)> onTags)
{
    return watch<QStringList>({QStringLiteral("media_tags")}, [mediaItemId](DatabaseSession& s) { return s.mediaTags(mediaItemId); },
                              std::move(onTags));
}

AppDatabase::WatchHandle AppDatabase::watchAllTagsMap(std::function<void(const std::map<qint64, QStringList>&)> onMap)
{
    return watch<std::map<qint64, QStringList>>({QStringLiteral("download_tags")}, [](DatabaseSession& s) { return s.allTagsMap(); },
                                                std::move(onMap));
}

} // namespace korvel
