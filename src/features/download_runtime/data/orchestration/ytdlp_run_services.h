#pragma once

#include "core/errors/app_exception.h"
#include "core/platform/clock.h"
#include "features/media_output/domain/media_output_progress.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_model/domain/services/runtime_log.h"

#include <QCoroTask>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class DownloadProgressRegistry;
class DownloadRefererHolder;
class ProgressWriteThrottle;
class RunSettings;
class DownloadRepository;
class DownloadSlotAdmissionService;
class FileIntegrityService;
class H264HardwareEncoder;
class LiveStartRecords;
class TimerSource;
class YtDlpRunEngine;

// Hands a failure to the maker's download-error report without waiting:
// the row, its code, the stored message, the phase and the metadata.
using DownloadErrorReporter =
    std::function<void(const DownloadEntity& download, DownloadErrorCode code, const QString& message,
                       const QString& phase, const QVariantMap& metadata)>;

// The collaborators that a yt-dlp launch and its attempt monitor share. The
// optional ones may be empty; each step that needs one is then skipped.
struct YtDlpRunServices {
    std::shared_ptr<DownloadRepository> repository;
    std::shared_ptr<YtDlpRunEngine> engine;
    std::shared_ptr<FileIntegrityService> fileIntegrity;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<TimerSource> timers;
    // The app's one throttle of progress writes, shared with every other writer of a row.
    std::shared_ptr<ProgressWriteThrottle> progressWrites;
    // The source executions' record of live starts and the return of a live
    // stream whose start was deferred. Every launch requires it.
    std::shared_ptr<LiveStartRecords> liveStarts;
    // Optional.
    DownloadErrorReporter reportError;
    std::shared_ptr<DownloadProgressRegistry> progressRegistry;
    std::shared_ptr<DownloadSlotAdmissionService> slotAdmission;
    std::shared_ptr<DownloadRefererHolder> refererHolder;
    // The user's settings at each start: the slot limit a new row is
    // admitted under, the post-processor arguments of a browser handoff.
    // Every launch requires it.
    std::shared_ptr<const RunSettings> settings;
    // The preference "quality_fallback_enabled"; true when unset.
    std::function<bool()> isQualityFallbackEnabled;
    // The media output's encode reports of the downloads, and the hardware
    // encoders, of which a run retires the one its stalled encode was using.
    std::shared_ptr<const MediaOutputProgress> encodeReports;
    std::shared_ptr<H264HardwareEncoder> hardwareEncoders;
    RuntimeLog log;
    TextLookup tr;

    void write(LogLevel level, const QString& line) const {
        if (log) {
            log(level, line);
        }
    }
};

} // namespace korvel
