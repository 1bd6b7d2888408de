#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include <QList>
#include <QSet>
#include <optional>
#include <vector>

namespace korvel {

// One row of the new list whose status moved (a new row counts as moved).
struct StatusTransition {
    qsizetype index = 0; // in the new list
    std::optional<DownloadStatus> before;
    DownloadStatus after = DownloadStatus::pending;

    bool isNew() const { return !before.has_value(); }
    bool entered(DownloadStatus status) const { return after == status && before != status; }
    bool enteredPostProcessing() const;
    bool leftPostProcessing() const;
    bool reachedTerminal() const;
};

// What one structural change of the downloads table did to statuses.
struct DownloadListDiff {
    std::vector<StatusTransition> transitions; // in the order of the new list
    QList<DownloadEntity> removed;             // rows of the old list gone from the new one
};

DownloadListDiff diffDownloadLists(const DownloadRecords& previous, const DownloadRecords& next);

} // namespace korvel
