#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "features/download_runtime/domain/runtime/download_stall.h"
#include "features/downloads/presentation/downloads_state.h"

#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

namespace korvel {

class DownloadEvents;
class DownloadProgressRegistry;
class DownloadStallWatchdog;
class MediaOutputProgress;
class ProcessWorkAdmissionGate;

// Stall detection of running downloads: feeds the watchdog its samples from
// the listed rows, the live progress and the encode reports, keeps it in line
// with the table and reports its stalls as diagnostics events.
class StallTracking final : public QObject {
    Q_OBJECT

public:
    struct Deps {
        // Required: the watchdog, the live progress, the encode reports, the
        // work gate and where the stalls are reported.
        std::shared_ptr<DownloadStallWatchdog> watchdog;
        std::shared_ptr<DownloadProgressRegistry> progressRegistry;
        std::shared_ptr<MediaOutputProgress> mediaOutputProgress;
        std::shared_ptr<ProcessWorkAdmissionGate> gate;
        // The ids whose YouTube download recovers from a refused request;
        // none where no yt-dlp engine runs.
        std::function<QSet<qint64>()> youTubeRecoveryIds;
        std::shared_ptr<DownloadEvents> events;
    };

    // `state` is the published downloads state, read at each sample; it
    // outlives this object. Throws std::invalid_argument naming a missing
    // required part.
    StallTracking(Deps deps, const DownloadsState& state, QObject* parent = nullptr);

    // Follows the table; `counts` are the counts of `next`. A table whose
    // rows the watchdog tracks none of is not read.
    void sync(const DownloadRecords& next, const DownloadStatusCounts& counts);
    // The watchdog stops asking for samples and reporting.
    void stop();

private:
    std::vector<StallSample> samples() const;
    void report(const QString& eventName, const StallReport& report) const;

    Deps m_deps;
    const DownloadsState& m_state;
    int m_progressListener = 0;
};

} // namespace korvel
