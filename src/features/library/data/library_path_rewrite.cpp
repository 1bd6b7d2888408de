/*
 * Carries a collection folder's new place on disk into the stored paths of downloads, conversion
 * inputs and assets. It first handles, row by row, what a prefix update can't do: conversion
 * inputs, and save paths stored in a form other than the canonical one. Two bulk updates then
 * replace the old prefix in the remaining rows. It opens no transaction itself, so the caller must
 * hold one for the paths to change together.
 */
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
    // The folder itself is handled apart because the inside test below is strict.
    if (canonicalFolder == from)
        return LibraryPathPolicy::canonical(newFolder);
    if (!LibraryPathPolicy::isStrictlyInside(from, canonicalFolder))
        return std::nullopt;
    // The tail keeps its leading slash: with "/lib/A" moved to "/lib/B", "/lib/A/x" leaves "/x"
    // and becomes "/lib/B/x".
    return LibraryPathPolicy::canonical(newFolder + canonicalFolder.mid(from.size()));
}

void LibraryPathRewrite::rewriteSubtree(DatabaseSession& s, const QString& collectionId, const QString& oldFolder,
                                        const QString& newFolder)
{
    const QDateTime now = s.now();
    const QString from = LibraryPathPolicy::canonical(oldFolder);
    const QString to = LibraryPathPolicy::canonical(newFolder);
    // The closing slash keeps a sibling out: "/lib/A/" is no prefix of "/lib/AB/x". The folder
    // itself lacks that slash, so each statement compares it separately.
    const QString prefix = from.endsWith(QLatin1Char('/')) ? from : from + QLatin1Char('/');
    // UNION drops ids already found, so the recursion ends even if the parent links form a loop.
    const QString subtree = QStringLiteral(
        "WITH RECURSIVE subtree(id) AS (SELECT ?1 UNION SELECT c.id FROM library_collections c "
        "JOIN subtree ON c.parent_id = subtree.id) ");
    const QString members = QStringLiteral(
        "FROM downloads d JOIN library_collection_assignments a ON a.download_id = d.id "
        "WHERE a.collection_id IN (SELECT id FROM subtree) AND d.is_vaulted = 0");
    // Conversion inputs follow file by file, and only when there are jobs;
    // a save path not stored in the canonical form is rewritten alone.
    const bool jobs = LibraryFileUsagePolicy::anyConversionJob(s);
    // With conversion jobs, every non-vaulted download of the subtree is read; without them, only
    // those the bulk update's prefix test would miss.
    const SqlRows downloads =
        s.connection().select(subtree + QStringLiteral("SELECT d.id, d.save_path, d.filename ") + members +
                                  (jobs ? QString() : QStringLiteral(" AND NOT (d.save_path = ?2 OR substr(d.save_path, 1, ?3) = ?4)")),
                              jobs ? SqlArgs{collectionId} : SqlArgs{collectionId, from, qint64(prefix.size()), prefix});
    for (const SqlRow& row : downloads) {
        const qint64 id = row.at(0).toInt();
        const QString savePath = row.at(1).toText();
        const QString filename = row.at(2).toText();
        const std::optional<QString> target = moved(savePath, oldFolder, newFolder);
        if (!target)
            continue;
        // This needs the old save path, so it has to run before the bulk update replaces it.
        if (jobs)
            LibraryFileUsagePolicy::rewriteInactiveConversionInputs(s, id, QDir(*target).filePath(filename),
                                                                    QDir(savePath).filePath(filename));
        // Rows stored with the canonical prefix are left to the bulk update; writing them here too
        // would only repeat the work.
        if (savePath == from || savePath.startsWith(prefix))
            continue;
        Companion change(AppSchema::table(QStringLiteral("downloads")));
        change.set(QStringLiteral("save_path"), *target).set(QStringLiteral("updated_at"), now);
        s.update(change, QStringLiteral("id = ?1"), {id});
    }
    // The rest by path prefix in one statement each: a large folder keeps
    // the commit short.
    s.connection().write(TableChange::update, QStringLiteral("downloads"),
                         subtree + QStringLiteral("UPDATE downloads SET save_path = ?2 || substr(save_path, ?3), "
                                                  "updated_at = ?4 WHERE id IN (SELECT d.id ") +
                             members + QStringLiteral(") AND (save_path = ?5 OR substr(save_path, 1, ?6) = ?7)"),
                         {collectionId, to, qint64(from.size() + 1), now, from, qint64(prefix.size()), prefix});
    // Assets are matched by path alone, not by collection, so files under the folder that belong
    // to no download follow too.
    s.connection().write(TableChange::update, QStringLiteral("physical_assets"),
                         QStringLiteral("UPDATE physical_assets SET path = ?1 || substr(path, ?2), updated_at = ?3 "
                                        "WHERE path = ?4 OR substr(path, 1, ?5) = ?6"),
                         {to, qint64(from.size() + 1), now, from, qint64(prefix.size()), prefix});
}

} // namespace korvel
