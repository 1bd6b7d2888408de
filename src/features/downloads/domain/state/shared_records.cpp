#include "features/downloads/domain/state/shared_records.h"

#include <QHash>

namespace korvel {

std::vector<qsizetype> shareUnchangedRecords(const DownloadRecords& previous, DownloadRecords& next) {
    std::vector<qsizetype> changed;
    // The first list is all new.
    if (previous.isEmpty()) {
        changed.resize(size_t(next.size()));
        for (qsizetype i = 0; i < next.size(); ++i)
            changed[size_t(i)] = i;
        return changed;
    }
    // Rows mostly keep their order, shifted by what was added or removed
    // above them: a row is looked up by id only where the row at its shifted
    // place is another download.
    QHash<qint64, qsizetype> placeOf;
    qsizetype shift = 0;
    const auto before = [&](qsizetype at, qint64 id) -> qsizetype {
        if (const qsizetype guess = at + shift;
            guess >= 0 && guess < previous.size() && previous[guess].id == id)
            return guess;
        if (placeOf.isEmpty()) {
            placeOf.reserve(previous.size());
            for (qsizetype i = 0; i < previous.size(); ++i)
                placeOf.insert(previous[i].id, i);
        }
        const qsizetype found = placeOf.value(id, -1);
        if (found >= 0)
            shift = found - at;
        return found;
    };
    for (qsizetype i = 0; i < next.size(); ++i) {
        const qsizetype old = before(i, next[i].id);
        if (old < 0) {
            changed.push_back(i);
        } else if (const DownloadRecord& kept = previous.record(old); kept != next.record(i)) {
            if (*kept == next[i])
                next.replace(i, kept);
            else
                changed.push_back(i);
        }
    }
    return changed;
}

} // namespace korvel
