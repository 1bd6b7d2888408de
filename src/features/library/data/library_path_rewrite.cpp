#include "features/library/data/library_path_rewrite.h"

#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "features/library/data/library_file_usage_policy.h"
#include "features/library/domain/library_path_policy.h"

#include <QDir>

namespace korvel {

std::optional<QString> LibraryPathRewrite::moved(const QString& folder, const QString& oldFolder,
                                                 const QString& newFolder)
{
    const QString canonicalFolder = LibraryPathPolicy::canonical(folder);
    const QString from = LibraryPathPolicy::canonical(oldFolder);
    if (canonicalFolder == from)
        return LibraryPathPolicy::canonical(newFolder);
    if (!LibraryPathPolicy::isStrictlyInside(from, canonicalFolder))
        return std::nullopt;
    return LibraryPathPolicy::canonical(newFolder + canonicalFolder.mid(from.size()));
}

void LibraryPathRewrite::rewriteSubtree(DatabaseSession& s, const QString& collectionId, const QString& oldFolder,
                                        const QString& newFolder)
{
    const QDateTime now = s.now();
    const SqlRows downloads = s.connection().select(
        QStringLiteral("WITH RECURSIVE subtree(id) AS (SELECT ?1 UNION SELECT c.id FROM library_collections c "
                       "JOIN subtree ON c.parent_id = subtree.id) "
                       "SELECT d.id, d.save_path, d.filename FROM downloads d "
                       "JOIN library_collection_assignments a ON a.download_id = d.id "
                       "WHERE a.collection_id IN (SELECT id FROM subtree) AND d.is_vaulted = 0"),
        {collectionId});
    for (const SqlRow& row : downloads) {
        const qint64 id = row.at(0).toInt();
        const QString savePath = row.at(1).toText();
        const QString filename = row.at(2).toText();
        const std::optional<QString> target = moved(savePath, oldFolder, newFolder);
        if (!target)
            continue;
        LibraryFileUsagePolicy::rewriteInactiveConversionInputs(s, id, QDir(*target).filePath(filename),
                                                                QDir(savePath).filePath(filename));
        Companion change(AppSchema::table(QStringLiteral("downloads")));
        change.set(QStringLiteral("save_path"), *target).set(QStringLiteral("updated_at"), now);
        s.update(change, QStringLiteral("id = ?1"), {id});
    }
    // One statement by path prefix: a large folder keeps the commit short.
    const QString from = LibraryPathPolicy::canonical(oldFolder);
    const QString to = LibraryPathPolicy::canonical(newFolder);
    const QString prefix = from.endsWith(QLatin1Char('/')) ? from : from + QLatin1Char('/');
    s.connection().write(TableChange::update, QStringLiteral("physical_assets"),
                         QStringLiteral("UPDATE physical_assets SET path = ?1 || substr(path, ?2), updated_at = ?3 "
                                        "WHERE path = ?4 OR substr(path, 1, ?5) = ?6"),
                         {to, qint64(from.size() + 1), now, from, qint64(prefix.size()), prefix});
}

} // namespace korvel
