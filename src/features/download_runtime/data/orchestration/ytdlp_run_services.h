#pragma once

#include "core/errors/app_exception.h"
#include "core/platform/clock.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/download_runtime/domain/runtime/download_run_log.h"
#include "features/download_model/domain/services/download_texts.h"
#include "features/media_output/domain/media_output_progress.h"

#include <memory>

namespace korvel {

class DownloadErrorReports;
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

// The collaborators that a yt-dlp launch and its attempt monitor share.
// Each is required where a run uses it: requireRunServices, and the launch
// for the ones only a new row needs.
struct YtDlpRunServices {
    std::shared_ptr<DownloadRepository> repository;
    std::shared_ptr<YtDlpRunEngine> engine;
    std::shared_ptr<FileIntegrityService> fileIntegrity;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<TimerSource> timers;
    // The app's one throttle of progress writes, shared with every other writer of a row.
    std::shared_ptr<ProgressWriteThrottle> progressWrites;
    // The source executions' record of live starts and the return of a live
    // stream whose start was deferred.
    std::shared_ptr<LiveStartRecords> liveStarts;
    // The live transfer counts the download list shows between row writes.
    std::shared_ptr<DownloadProgressRegistry> progressRegistry;
    // The user's settings at each start: the slot limit a new row is
    // admitted under, the post-processor arguments of a browser handoff, the
    // quality fallback switch of a YouTube HLS retry.
    std::shared_ptr<const RunSettings> settings;
    std::shared_ptr<const DownloadRunLog> log;
    std::shared_ptr<const DownloadTexts> texts;
    // Where a new row's failure is reported to the maker, where it waits for
    // a free slot and where its page is remembered as the referer of its media.
    std::shared_ptr<DownloadErrorReports> errorReports;
    std::shared_ptr<DownloadSlotAdmissionService> slotAdmission;
    std::shared_ptr<DownloadRefererHolder> refererHolder;
    // The media output's encode reports of the downloads, and the hardware
    // encoders, of which a run retires the one its stalled encode was using.
    std::shared_ptr<const MediaOutputProgress> encodeReports;
    std::shared_ptr<H264HardwareEncoder> hardwareEncoders;

    void write(LogLevel level, const QString& line) const { log->write(level, line); }
    // The texts and the log as the helpers that take a lookup or a line sink call them.
    TextLookup tr() const {
        return [texts = texts](const QString& key) { return texts->text(key); };
    }
    RuntimeLog runtimeLog() const {
        return [log = log](LogLevel level, const QString& line) { log->write(level, line); };
    }
};

// Fails, naming it, on the first collaborator every yt-dlp run needs that
// `services` leaves out.
void requireRunServices(const YtDlpRunServices& services, const char* owner);

} // namespace korvel
