/*
 * Compares two download lists by id and reports new rows, changed statuses and removed rows. Equal
 * ids in equal order are compared place by place, an empty old list makes every row new, and the
 * remaining cases use a hash of the old ids. A row that only moved, or changed in fields other
 * than its status, yields no transition.
 */
#include "features/downloads/domain/state/status_transitions.h"

#include "features/download_model/domain/entities/status_families.h"

#include <QHash>

namespace korvel {

// A new row that is already in post-processing counts as entering, since it has no earlier status.
bool StatusTransition::enteredPostProcessing() const {
    return DownloadStatusFamily::isPostProcessing(after) &&
           !(before && DownloadStatusFamily::isPostProcessing(*before));
}

bool StatusTransition::leftPostProcessing() const {
    return before && DownloadStatusFamily::isPostProcessing(*before) &&
           !DownloadStatusFamily::isPostProcessing(after);
}

// A new row does not count here, so downloads that are already finished when the first list
// arrives are not taken for fresh completions.
bool StatusTransition::reachedTerminal() const {
    return DownloadStatusFamily::isTerminal(after) && before && !DownloadStatusFamily::isTerminal(*before);
}

namespace {

bool sameIdsInOrder(const DownloadRecords& previous, const DownloadRecords& next) {
    if (previous.size() != next.size())
        return false;
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (previous[i].id != next[i].id)
            return false;
    }
    return true;
}

} // namespace

DownloadListDiff diffDownloadLists(const DownloadRecords& previous, const DownloadRecords& next) {
    DownloadListDiff diff;
    // Most emissions keep every row in place; that case needs no index.
    if (sameIdsInOrder(previous, next)) {
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (previous[i].status != next[i].status)
                diff.transitions.push_back({i, previous[i].status, next[i].status});
        }
        return diff;
    }
    // The first list (or one after the last row went) is all new rows.
    if (previous.isEmpty()) {
        diff.transitions.reserve(size_t(next.size()));
        for (qsizetype i = 0; i < next.size(); ++i)
            diff.transitions.push_back({i, std::nullopt, next[i].status});
        return diff;
    }
    // Inserting overwrites, so an id repeated in the old list maps to its last place, and that
    // row's status is the one compared.
    QHash<qint64, qsizetype> previousById;
    previousById.reserve(previous.size());
    for (qsizetype i = 0; i < previous.size(); ++i)
        previousById.insert(previous[i].id, i);
    // Marked by the place the index gives an id, so a repeated id counts as kept wherever it stands.
    std::vector<bool> kept(size_t(previous.size()), false);
    for (qsizetype i = 0; i < next.size(); ++i) {
        const DownloadEntity& row = next[i];
        const auto found = previousById.constFind(row.id);
        if (found == previousById.cend()) {
            diff.transitions.push_back({i, std::nullopt, row.status});
            continue;
        }
        kept[size_t(*found)] = true;
        if (previous[*found].status != row.status)
            diff.transitions.push_back({i, previous[*found].status, row.status});
    }
    for (const DownloadEntity& row : previous) {
        if (!kept[size_t(previousById.value(row.id))])
            diff.removed.append(row);
    }
    return diff;
}

} // namespace korvel
