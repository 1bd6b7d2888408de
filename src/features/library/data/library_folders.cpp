/*
 * Turns the chosen root and a collection's chain of parents into a folder path, with each path
 * built from collection names passing the containment check before it is returned.
 */
#include "features/library/data/library_folders.h"

#include "core/errors/app_exception.h"
#include "features/library/domain/library_path_policy.h"

#include <QDir>
#include <QHash>
#include <QSet>

namespace korvel {

QString LibraryFolders::validatedRoot(const QString& root)
{
    const QString trimmed = root.trimmed();
    // "~/Downloads" is the download folder setting while the user has chosen none.
    if (trimmed.isEmpty() || trimmed == QLatin1String("~/Downloads"))
        throw AppException::validation(QStringLiteral("Choose a Library Root first"));
    const QString canonical = LibraryPathPolicy::canonical(trimmed);
    // Checked before `mkpath`, so a root the policy throws on is not created.
    LibraryPathPolicy::ensureCollectionDirectory(canonical);
    QDir().mkpath(canonical);
    return canonical;
}

QString LibraryFolders::resolvePath(const QString& root, const std::optional<QString>& collectionId,
                                    const QList<LibraryCollection>& collections)
{
    // Points into `collections`, which must stay unchanged during the walk.
    QHash<QString, const LibraryCollection*> byId;
    for (const LibraryCollection& c : collections)
        byId.insert(c.id, &c);
    QStringList names;
    QSet<QString> seen;
    // Walks from the collection up to the ancestor without a parent. For Jazz inside Music,
    // `names` becomes [Jazz], then [Music, Jazz], giving root/Music/Jazz; no collection leaves it
    // empty and yields the root.
    for (std::optional<QString> current = collectionId; current;) {
        // Without this, two collections naming each other as parent would loop forever.
        if (seen.contains(*current))
            throw AppException::validation(QStringLiteral("Collection hierarchy contains a cycle"));
        const LibraryCollection* collection = byId.value(*current);
        if (!collection)
            throw AppException::validation(QStringLiteral("Collection no longer exists"));
        seen.insert(*current);
        names.prepend(collection->name);
        current = collection->parentId;
    }
    QString path = root;
    for (const QString& name : names)
        path = QDir(path).filePath(name);
    // `filePath` keeps an absolute name or a `..` as given, so the joined path is checked as a
    // whole.
    return containedPath(root, path);
}

QString LibraryFolders::containedPath(const QString& root, const QString& candidate)
{
    if (!LibraryPathPolicy::isSameOrInside(root, candidate))
        throw AppException::validation(QStringLiteral("Collection path escapes Library Root"));
    return LibraryPathPolicy::canonical(candidate);
}

} // namespace korvel
