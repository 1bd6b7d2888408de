/*
 * Finds and deletes leftover working files and folders below a root folder. sweep walks the whole
 * tree once, sorts what it finds into part files, judged by isPartFile, and move folders with no
 * live operation, and starts to delete only when the walk has ended.
 */
#include "features/library/data/library_leftovers.h"

#include "features/library/data/library_disk.h"
#include "features/library/data/library_media_move.h"
#include "features/library/data/library_root_copy.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace korvel {

bool LibraryLeftovers::isPartFile(const QString& name)
{
    // An import's transfer file: the target's name, the mark, a UUID, ".part".
    static const QRegularExpression transfer(QStringLiteral("\\.dunvale-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.part$"));
    return LibraryRootCopy::isPartName(name) || transfer.match(name).hasMatch();
}

int LibraryLeftovers::sweep(const QString& root, const QSet<QString>& liveOperationIds)
{
    if (!LibraryDisk::isFolder(root))
        return 0;
    QStringList files;
    QStringList moveFolders;
    // Links are listed, never entered.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        // A plain name test comes first, so that the disk is asked only about entries with the
        // mark.
        if (!name.contains(QLatin1String(".dunvale-")))
            continue;
        const LibraryDisk::Entry entry = LibraryDisk::entryAt(path);
        // What follows the prefix in a folder's name is the operation id, as
        // LibraryMediaMove::moveFolder builds it.
        if (entry == LibraryDisk::Entry::file && isPartFile(name))
            files << path;
        else if (entry == LibraryDisk::Entry::folder && name.startsWith(LibraryMediaMove::moveFolderPrefix) &&
                 !liveOperationIds.contains(name.mid(LibraryMediaMove::moveFolderPrefix.size())))
            moveFolders << path;
    }
    int removed = 0;
    // A part file directly inside a listed move folder is skipped, since it goes with its folder;
    // the two then count as one.
    for (const QString& file : files)
        if (!moveFolders.contains(QFileInfo(file).absolutePath()) && QFile::remove(file))
            ++removed;
    for (const QString& folder : moveFolders)
        if (QDir(folder).removeRecursively())
            ++removed;
    return removed;
}

} // namespace korvel
