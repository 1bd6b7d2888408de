#pragma once

#include "features/library/domain/library_collection.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace korvel {

// One line of the collections pane or one folder row of the content.
struct LibraryTreeRow {
    // The Library Root's line has the id `rootId`.
    QString id;
    QString name;
    int depth = 0;
    qint64 total = 0;
    bool hasChildren = false;
    bool expanded = false;
    bool operator==(const LibraryTreeRow&) const = default;
};

namespace LibraryTreeRows {
inline const QString rootId = QStringLiteral("__library_root__");
// The root line, then every collection whose parents are all expanded. A
// filter text shows the collections whose name holds it (any case) with
// their ancestors, all open. A cycle in the parent links is cut.
QList<LibraryTreeRow> tree(const QList<LibraryCollection>& collections, const QHash<QString, qint64>& totals,
                           const QSet<QString>& expanded, const QString& rootName, const QString& filter);
// The collections directly inside the parent (none: the root), in order.
QList<LibraryTreeRow> folders(const QList<LibraryCollection>& collections, const QHash<QString, qint64>& totals,
                              const std::optional<QString>& parentId);
// The ancestors of the collection, outermost first, the collection last;
// a parent link that comes back is cut.
QList<LibraryCollection> path(const QList<LibraryCollection>& collections, const QString& collectionId);
} // namespace LibraryTreeRows

} // namespace korvel
