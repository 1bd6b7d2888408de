/*
 * Starts an ffmpeg stream copy planned from the inputs' headers alone, so that writing can begin
 * before the probes have settled the real plan. The running process, its arguments and the pending
 * probe of its output are kept in the run's early copy. Settling compares those arguments with the
 * final ones, and either hands over the running copy or stops it and deletes what it wrote.
 * Discarding takes the stopping path and then removes the scratch folder.
 */
#include "features/media_output/data/media_output_service.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"
#include "features/media_output/data/linked_cancellation.h"
#include "features/media_output/data/media_header_reader.h"
#include "features/media_output/data/media_output_run.h"
#include "features/media_output/data/packaging_metadata.h"
#include "features/media_output/data/work_folders.h"

#include <QCoroFuture>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

namespace korvel {
namespace {

// Plain copies only: a playback target or profile, embedded assets and a
// space reservation each have their own step before ffmpeg may write.
bool mayCopyEarly(const MediaOutputProcessRequest& request, const MediaOutputServiceOptions& options) {
    return request.packagingAssets.isEmpty() && !request.playbackTarget && !request.playbackProfile &&
           !options.reserveOutputSpace;
}

// All or nothing: one header that can't be read gives null for the whole list, since a plan made
// from some of the inputs would map the wrong streams. The order follows `inputs`.
std::optional<QList<MediaOutputSource>> readHeaders(const QStringList& inputs) {
    QList<MediaOutputSource> sources;
    for (const QString& input : inputs) {
        std::optional<MediaOutputSource> source = readMediaHeader(input);
        if (!source)
            return std::nullopt;
        sources << *source;
    }
    return sources;
}

} // namespace

// Each early return leaves `run.early` unset, which is how later steps see that no copy is
// running.
QCoro::Task<> MediaOutputService::startEarlyCopy(const QStringList& inputs,
                                                 const MediaOutputProcessRequest& request, Run& run) {
    auto self = shared_from_this();
    if (!mayCopyEarly(request, m_options))
        co_return;
    // Reads the files on the thread pool, so slow storage doesn't block the calling thread.
    QFuture<std::optional<QList<MediaOutputSource>>> reading = QtConcurrent::run(readHeaders, inputs);
    const std::optional<QList<MediaOutputSource>> headers = co_await std::move(reading);
    checkCancellation();
    if (!headers)
        co_return;
    std::optional<MediaOutputPlan> plan;
    std::pair<QList<MediaOutputSource>, bool> narrowed;
    try {
        narrowed = narrowedToSelected(inputs, *headers, request);
        std::optional<MediaSourceFallbackReason> preserve;
        plan = planOrFallback(narrowed.first, request, narrowed.second, preserve);
    } catch (const std::exception&) {
        // What the probes say decides; the copy just waits for them.
        co_return;
    }
    // Only a plan that copies streams into a new file is worth starting on headers alone.
    if (!plan || plan->encodes() || plan->keepsSource)
        co_return;
    co_await makeScratch(run, inputs.first());
    checkCancellation();
    auto early = std::make_unique<EarlyCopy>();
    early->outputPath = packagedOutputPath(*run.scratch, inputs.first(), plan->container);
    early->arguments = copyArguments(*plan, copyCarriesMetadata(*plan, request), early->outputPath);
    // A signal of its own, linked to the service's: a cancelled service stops this copy too, while
    // settling can stop the copy and let the service go on.
    early->stop = linkedCancellation(m_cancelSignal);
    // `narrowed` may be moved from here because the plan was already made from it.
    if (std::all_of(headers->begin(), headers->end(), headerTellsCopyCheck))
        early->checkedSources = std::move(narrowed);
    ProcessTimeoutRunOptions options;
    options.cancellation = early->stop;
    early->run = ProcessHelper::runDirectWithTimeout(m_ffmpegPath, early->arguments, m_options.processTimeout,
                                                     std::move(options));
    m_probesYieldToCopy = true;
    early->pending = startOutputProbe(*plan, early->outputPath);
    // Handed to the run last, once the process and the probe of its output are both in place.
    run.early = std::move(early);
}

QCoro::Task<std::optional<ProcessResult>>
MediaOutputService::settleEarlyCopy(std::unique_ptr<EarlyCopy> early, QStringList arguments,
                                    std::unique_ptr<PendingProbe>& pending) {
    auto self = shared_from_this();
    // Cleared before the first suspension and on both paths, as the copy is about to be either
    // adopted or stopped.
    m_probesYieldToCopy = false;
    QCoro::Task<ProcessResult> running = std::move(*early->run);
    early->run.reset();
    // Equal lists include the same output path, so the running process is already doing exactly
    // the work asked for. A single differing argument, such as another mapped stream, means the
    // copy can't be used.
    if (early->arguments == arguments) {
        pending = std::move(early->pending);
        co_return co_await std::move(running);
    }
    early->pending.reset();
    early->stop->cancel();
    // Waits for the process to end before its file is deleted. The result and other errors are
    // ignored, because a stopped copy is expected to fail.
    const Caught<ProcessResult> stopped = co_await caught(std::move(running));
    // A writer that would not stop still owns its output.
    if (errorIs<ProcessTerminationException>(stopped.exceptionOrNull()))
        std::rethrow_exception(stopped.exceptionOrNull());
    QFile::remove(early->outputPath);
    // Null tells the caller to run its own arguments; `pending` is left as it was.
    co_return std::nullopt;
}

QCoro::Task<> MediaOutputService::discardEarlyCopy(Run& run) {
    auto self = shared_from_this();
    if (run.early) {
        std::unique_ptr<PendingProbe> unused;
        // The empty argument list never equals the copy's, so this always stops it. If the writer
        // won't stop, the exception leaves before the scratch folder is removed under it.
        co_await settleEarlyCopy(std::move(run.early), {}, unused);
    }
    if (run.scratch)
        removeWorkFolder(*run.scratch);
    run.scratch.reset();
}

} // namespace korvel
