/*
 * Checks whether a collection and its descendants can move to another folder, and throws at the
 * first obstacle. ids turns the flat list of collections into the subtree, which
 * ensureFolderBudget walks itself and ensureIdle receives from its caller. Database state, planned
 * folder paths and the entries really on disk are checked separately, and nothing is changed here.
 */
#include "features/library/data/library_subtree.h"

#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/database/sql_lists.h"
#include "core/errors/app_exception.h"
#include "features/library/data/library_file_usage_policy.h"
#include "features/library/domain/library_path_policy.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>

namespace korvel {


QStringList LibrarySubtree::ids(const QString& collectionId, const QList<LibraryCollection>& collections)
{
    // Passes over the list repeat until one adds nothing, so a child may stand before its parent.
    // For A with the list C (parent B), B (parent A), the first pass adds B, the second C and the
    // third ends the loop. Skipping known ids also ends it when parents form a circle.
    QStringList out{collectionId};
    for (bool added = true; added;) {
        added = false;
        for (const LibraryCollection& c : collections)
            if (c.parentId && out.contains(*c.parentId) && !out.contains(c.id)) {
                out.append(c.id);
                added = true;
            }
    }
    return out;
}

void LibrarySubtree::ensureIdle(DatabaseSession& s, const QStringList& ids, const PlaybackFileUseNow& playback)
{
    // Both statements use this one list, numbered from ?1, so each takes just the ids as its
    // arguments.
    const QString in = placeholders(1, int(ids.size()));
    const SqlRows running = s.connection().select(
        QStringLiteral("SELECT 1 FROM downloads d JOIN library_collection_assignments a ON a.download_id = d.id "
                       "WHERE a.collection_id IN (") +
            in +
            QStringLiteral(") AND d.is_vaulted = 0 AND d.status IN ('pending','queued','downloading','paused',"
                           "'waitingForNetwork','postProcessing','merging','remuxing','converting') LIMIT 1"),
        toArgs(ids));
    if (!running.empty())
        throw AppException::validation(QStringLiteral("Wait for downloads in this Collection to become idle"));
    // Only what the checks read, with the jobs read once for every file.
    const LibraryMoveChecks checks(s, playback);
    s.connection().selectEach(
        QStringLiteral("SELECT id, save_path, filename FROM downloads WHERE is_vaulted = 0 AND status = 'completed' "
                       "AND id IN (SELECT download_id FROM library_collection_assignments WHERE collection_id IN (") +
            in + QStringLiteral("))"),
        toArgs(ids), [&checks](SqlRow&& row) {
            checks.ensureAllowed(row.at(0).toInt(), QDir(row.at(1).toText()).filePath(row.at(2).toText()));
        });
}

void LibrarySubtree::ensureFolderBudget(const LibraryCollection& collection,
                                        const QList<LibraryCollection>& collections, const QString& newFolder)
{
    LibraryPathPolicy::ensureCollectionDirectory(newFolder);
    QHash<QString, const LibraryCollection*> byId;
    for (const LibraryCollection& c : collections)
        byId.insert(c.id, &c);
    for (const QString& id : ids(collection.id, collections)) {
        QStringList names;
        const LibraryCollection* current = byId.value(id);
        // Climbs from the descendant to the moved collection, putting each name in front: Rock
        // under Music gives Music/Rock below newFolder. The moved collection itself yields no
        // names, and its folder was checked first.
        while (current && current->id != collection.id) {
            names.prepend(current->name);
            current = current->parentId ? byId.value(*current->parentId) : nullptr;
        }
        // Reached when an id on the way up, or the moved collection itself, is not in the list.
        if (!current)
            throw AppException::validation(QStringLiteral("Collection hierarchy is incomplete"));
        if (!names.isEmpty())
            LibraryPathPolicy::ensureCollectionDirectory(newFolder + QLatin1Char('/') + names.join(QLatin1Char('/')));
    }
}

void LibrarySubtree::ensureEntryBudget(const QString& oldFolder, const QString& newFolder)
{
    // The listing does not follow links: a link out of the folder moves as a link.
    QDirIterator entries(oldFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    const QDir from(oldFolder);
    while (entries.hasNext()) {
        const QString relative = from.relativeFilePath(entries.next());
        // Exactly 260 passes: a newFolder of 200 characters, the slash and a relative path of 59
        // fit, and one character more is refused.
        if (QDir::cleanPath(newFolder + QLatin1Char('/') + relative).size() > 260)
            throw AppException::validation(
                QStringLiteral("An item in this Collection would exceed the Windows path limit."));
    }
}

} // namespace korvel
