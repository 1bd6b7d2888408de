#pragma once

#include "core/utils/process/process_helper.h"
#include "features/media_output/data/media_output_service.h"
#include "features/media_output/data/pending_probe.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class ProcessAdmissionLease;
class DiskSpaceReservation;

struct MediaOutputService::EarlyCopy {
    QStringList arguments;
    QString outputPath;
    // Stops this ffmpeg alone; the service's cancellation stops it too.
    std::shared_ptr<ProcessCancellation> stop;
    std::unique_ptr<PendingProbe> pending;
    std::optional<QCoro::Task<ProcessResult>> run;
    // The sources as their headers told them, narrowed to the selected
    // streams, and whether that left primary media out; kept when the
    // headers tell all the copy's check reads, so that they stand for the
    // inputs' probes.
    std::optional<std::pair<QList<MediaOutputSource>, bool>> checkedSources;
};

// What one `process` run holds and has created, for its clean-up.
struct MediaOutputService::Run {
    std::shared_ptr<ProcessAdmissionLease> lease;
    std::shared_ptr<DiskSpaceReservation> reservation;
    // The folder of the first input, where the work folders are made.
    QString workParent;
    std::optional<QString> scratch;
    std::optional<QString> assetFolder;
    bool outputRecorded = false;
    // Names the re-timed subtitles and converted covers of the run.
    int assetCounter = 0;
    QStringList extractedCovers;
    std::unique_ptr<EarlyCopy> early;
};

// Releases what a run holds, each when held.
void releaseHeld(const std::shared_ptr<ProcessAdmissionLease>& lease,
                 const std::shared_ptr<DiskSpaceReservation>& reservation);
// The release of a reservation, for a lease kept until its writer settles.
std::function<void()> reservationRelease(const std::shared_ptr<DiskSpaceReservation>& reservation);

} // namespace korvel
