/*
 * Builds a whole new list from the current picks and hands it to replace, so the shared list is
 * not edited in place.
 */
#include "features/download_list/presentation/download_list_selection.h"

#include <algorithm>

namespace korvel {

void DownloadListSelection::replaceWith(const QSet<qint64>& wanted) const {
    QList<qint64> next;
    next.reserve(wanted.size());
    QSet<qint64> kept;
    for (const qint64 id : ids())
        if (wanted.contains(id)) {
            next << id;
            kept.insert(id);
        }
    QList<qint64> added;
    for (const qint64 id : wanted)
        if (!kept.contains(id))
            added << id;
    // QSet iterates in no fixed order, so sorting makes the result repeatable: picks 7, 3, 9 with
    // 1, 2, 7, 9 wanted give 7, 9, 1, 2.
    std::sort(added.begin(), added.end());
    replace(next + added);
}

void DownloadListSelection::toggle(qint64 id) const {
    QList<qint64> next = ids();
    if (!next.removeOne(id))
        next << id;
    replace(next);
}

} // namespace korvel
