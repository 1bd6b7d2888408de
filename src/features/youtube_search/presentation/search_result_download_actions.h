#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

namespace korvel {

// What a result row's controls do with the download it shows. These are the
// download list's own operations: they report their success and failure.
struct SearchResultDownloadActions {
    using Run = std::function<void(QPointer<QObject> view, const DownloadEntity& download)>;
    Run play;
    Run retry;
    Run openFolder;
    Run copyUrl;
    Run remove;
    // The downloads whose deletion is staged; the rows leave them out.
    std::function<QSet<qint64>()> stagedDeletions;
    // Calls `changed` on `receiver`'s thread whenever that set changes, for as long as `receiver` lives.
    std::function<void(QObject* receiver, std::function<void()> changed)> watchStagedDeletions;
};

} // namespace korvel
