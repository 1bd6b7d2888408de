/*
 * Carries one media output run from its inputs to the path of the finished file: it gathers facts
 * about the inputs, settles on a plan, packages the media and adds optional content. A copy may
 * start early on header facts alone, and it survives only if the plan would have run the same
 * command. Whatever is acquired on the way is parked in the Run, so that the caller's clean-up
 * finds it after a throw. Successful paths end in finish, which gives the lease and the
 * reservation back. Cancellation is polled between steps, mostly after an await or a callback.
 */
#include "features/media_output/data/media_output_service.h"

#include "core/media/device_playback.h"
#include "core/platform/timer_source.h"
#include "core/services/disk_space/disk_space_reservation_ledger.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/async/detach.h"
#include "core/utils/process/latch.h"
#include "core/utils/process/process_cancellation.h"
#include "features/media_output/data/media_output_checkpoint.h"
#include "features/media_output/data/media_output_run.h"
#include "features/media_output/data/media_probe_cache.h"
#include "features/media_output/data/packaging_metadata.h"
#include "features/media_output/data/work_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvel {
namespace {

// Runs detached from its caller, so it takes its arguments by value: the device and the latch then
// live in the coroutine's own frame, however long the measurement takes.
QCoro::Task<> measureThenOpen(std::shared_ptr<DevicePlayback> device, QString ffmpeg,
                              std::shared_ptr<Latch> done) {
    co_await device->refresh(ffmpeg);
    done->open();
}

// The closure shares ownership of the latch, so a timer that fires after the waiter has gone still
// opens a live object.
std::function<void()> opening(std::shared_ptr<Latch> latch) {
    return [latch] { latch->open(); };
}

// Without a device the switches keep their defaults, so planning works before or without any
// measurement.
MediaPlanSwitches planSwitches(const std::shared_ptr<DevicePlayback>& device) {
    MediaPlanSwitches switches;
    if (device) {
        switches.device.vp9Player = device->current().vp9Player;
        switches.device.vp9GpuUhd = device->current().vp9GpuUhd;
    }
    return switches;
}

MediaPlanRequest planRequest(const MediaOutputProcessRequest& request) {
    MediaPlanRequest r;
    r.audioBitrateKbps = request.audioBitrateKbps;
    r.audioOnly = request.audioOnly;
    r.audioSampleRate = request.audioSampleRate;
    r.playbackProfile = request.playbackProfile;
    r.playbackTarget = request.playbackTarget;
    r.requestedAudioCodec = request.audioCodec;
    r.requestedVideoCodec = request.videoCodec;
    return r;
}

// Second attempt for audio-only requests. It drops the requested codec and leaves the playback
// fields at their defaults, but keeps bit rate and sample rate. A failure becomes nullopt rather
// than an exception, so that planOrFallback can go on to preserving the source.
std::optional<MediaOutputPlan> planAudioWithoutCodecRequest(const QList<MediaOutputSource>& sources,
                                                            const MediaOutputProcessRequest& request) {
    // With no codec named, or with "auto", there is no codec wish to give up, so no second plan is
    // tried.
    if (!request.audioCodec || *request.audioCodec == QStringLiteral("auto"))
        return std::nullopt;
    MediaPlanRequest r;
    r.audioOnly = true;
    r.audioBitrateKbps = request.audioBitrateKbps;
    r.audioSampleRate = request.audioSampleRate;
    try {
        return MediaOutputPlan::build(sources, request.container, request.expectAudio, r);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Returns a plan or throws StateError. The retry switches the profile off and leaves the playback
// target at its default, while the codec requests stay. If the retry is unfulfillable too, its
// message replaces the first one, so the user reads about the last attempt.
MediaOutputPlan planWithoutPlaybackProfile(const QList<MediaOutputSource>& sources,
                                           const UnfulfillableMediaOutputException& first,
                                           const MediaOutputProcessRequest& request, bool retry) {
    QString message = first.message();
    if (retry) {
        MediaPlanRequest r;
        r.playbackProfile = false;
        r.requestedAudioCodec = request.audioCodec;
        r.requestedVideoCodec = request.videoCodec;
        try {
            return MediaOutputPlan::build(sources, request.container, request.expectAudio, r);
        } catch (const UnfulfillableMediaOutputException& again) {
            message = again.message();
        }
    }
    // For the container "mp4" the text begins "The chosen MP4 output cannot be produced from this
    // source: ".
    throw StateError(QStringLiteral("The chosen ") + request.container.toUpper() +
                     QStringLiteral(" output cannot be produced from this source: ") + message);
}

} // namespace

// Has three outcomes: a plan, an exception, or nullopt with preserve set, which means that the
// source is to be kept as it is. The caller dereferences preserve after a nullopt, so the two must
// go together on any new path.
std::optional<MediaOutputPlan>
MediaOutputService::planOrFallback(const QList<MediaOutputSource>& sources,
                                   const MediaOutputProcessRequest& request, bool remux,
                                   std::optional<MediaSourceFallbackReason>& preserve) const {
    // The flag says that stream selection left primary media out, so the input file holds more
    // than was asked for. Each plan returned from here has to carry it, the fallback plans
    // included.
    const auto remuxed = [remux](MediaOutputPlan plan) { return remux ? plan.withRemuxRequired() : plan; };
    try {
        return remuxed(MediaOutputPlan::build(sources, request.container, request.expectAudio,
                                              planRequest(request),
                                              planSwitches(m_environment.devicePlayback)));
    } catch (const UnfulfillableMediaOutputException& unfulfillable) {
        // The fallbacks look at one source only; with several inputs there is no single file that
        // could be kept in place of the output.
        if (!request.allowSourceFallback || sources.size() != 1)
            throw;
        const QString& container = request.container;
        const bool inContainer = container == QStringLiteral("auto") || container == QStringLiteral("best") ||
                                 MediaOutputPlan::isInRequestedContainer(sources.first(), container);
        if (request.audioOnly && !inContainer) {
            if (std::optional<MediaOutputPlan> audio = planAudioWithoutCodecRequest(sources, request))
                return remuxed(*audio);
        }
        // Audio-only requests also arrive here when the second audio plan failed, so they never
        // reach the retry below.
        if (request.audioOnly || inContainer) {
            preserve = unfulfillable.reason();
            return std::nullopt;
        }
        // A playback target is reason enough to retry even when the profile is off, because the
        // retry drops both. With neither set, the first message goes out at once.
        const bool retry = request.playbackTarget ? true : request.playbackProfile;
        return remuxed(planWithoutPlaybackProfile(sources, unfulfillable, request, retry));
    }
}

// The references stay valid across the awaits because process holds inputs, request and run in its
// own frame until this coroutine is done.
QCoro::Task<QString> MediaOutputService::processSteps(const QStringList& inputs,
                                                      const MediaOutputProcessRequest& request, Run& run) {
    auto self = shared_from_this();
    // Taken before it is known whether video will be encoded; a plan that does encode swaps it for
    // an output permit further down.
    if (m_options.admissionGate)
        run.lease = m_options.admissionGate->acquireLightOutput();
    checkCancellation();
    if (inputs.isEmpty())
        throw ArgumentError(QStringLiteral("Media output needs at least one input"));

    // A copy the inputs' headers already plan starts before their probes:
    // starting a child holds this thread for milliseconds, and the copy is
    // what the run waits for. Probes kept from before answer at once: the
    // copy then starts on them. Headers that tell all the copy's check reads
    // stand for the probes.
    const std::shared_ptr<MediaProbeCache>& kept = m_environment.probes;
    // One input without a kept probe is enough to try the early copy: with two inputs of which one
    // is kept, the run would still have to wait for the other.
    if (!kept || !std::all_of(inputs.begin(), inputs.end(),
                              [&kept](const QString& input) { return kept->keeps(input); }))
        co_await startEarlyCopy(inputs, request, run);
    std::pair<QList<MediaOutputSource>, bool> facts;
    // The sources are copied out, because the early copy may be stopped or handed on below while
    // they are still in use.
    if (run.early && run.early->checkedSources)
        facts = *run.early->checkedSources;
    else
        facts = co_await probeInputs(inputs, request);
    const auto& [sources, remux] = facts;
    // Has to come before planning, since planSwitches reads whatever the device reports at that
    // moment. Runs for another target do not wait.
    if (request.playbackTarget == PlaybackPlatformTarget::windows && m_environment.devicePlayback &&
        !m_environment.devicePlayback->measured()) {
        co_await awaitDeviceFacts();
        checkCancellation();
    }

    std::optional<MediaSourceFallbackReason> preserve;
    const std::optional<MediaOutputPlan> planned = planOrFallback(sources, request, remux, preserve);
    if (!planned) {
        // The source itself becomes the result, so the early copy is ended before the source is
        // checked and announced.
        co_await discardEarlyCopy(run);
        validatePreservedSource(sources.first(), request.audioOnly, request.expectAudio);
        checkCancellation();
        if (request.onSourcePreserved)
            request.onSourcePreserved(*preserve);
        // Checked again because the callback may itself have cancelled the service.
        checkCancellation();
        co_return co_await finish(run, inputs.first());
    }
    const MediaOutputPlan plan = *planned;
    // An early copy the probed plan would not run stops before anything waits on a permit.
    if (run.early && run.early->arguments !=
                         copyArguments(plan, copyCarriesMetadata(plan, request),
                                       packagedOutputPath(*run.scratch, inputs.first(), plan.container))) {
        // Any difference in the argument list, output path included, leads here, so a copy that is
        // kept is exactly the command the plan calls for. The comparison reads run.scratch without
        // a test: whoever sets run.early must have made the scratch folder first.
        std::unique_ptr<PendingProbe> unused;
        co_await settleEarlyCopy(std::move(run.early), {}, unused);
    }

    // The light lease is given back before the wait for the permit, so a queued encode does not
    // occupy a place that it is not using.
    if (plan.encodesVideo() && m_options.admissionGate) {
        if (run.lease)
            run.lease->release();
        // Emptied before the await: if the wait is cancelled, the failure clean-up finds no lease
        // and does not release the old one twice.
        run.lease.reset();
        run.lease = co_await m_options.admissionGate->acquireOutputPermit(m_cancelSignal, true, downloadId());
        checkCancellation();
    }

    run.workParent = QFileInfo(inputs.first()).absolutePath();
    const QList<MediaOutputSource> staged = co_await stageAssets(request, run);
    // From here on two plans are in use: plan describes the media alone, packagingPlan adds the
    // staged assets, tags and chapters.
    const MediaOutputPlan packagingPlan =
        plan.withPackagingInputs(staged, request.outputTags, request.outputChapters);
    // Added content means that a new file must be written even if the media could stay untouched.
    // For example, one planned input plus one staged asset gives 2 > 1.
    const bool needsPackaging = packagingPlan.inputs.size() > plan.inputs.size() ||
                                !request.outputTags.isEmpty() || !packagingPlan.chapters.isEmpty();

    // A plan that keeps its source would understate the space needed once content is added, so the
    // reservation is then asked for the remuxed form.
    if (m_options.reserveOutputSpace) {
        const MediaOutputPlan reserved = needsPackaging ? packagingPlan.withRemuxRequired() : plan;
        run.reservation = co_await m_options.reserveOutputSpace(reserved);
    }

    // Announced after the reservation, so a run that fails to get its space has not reported a
    // plan.
    if (request.onPlan)
        request.onPlan(plan);
    recordPlan(plan);
    checkCancellation();

    if (plan.keepsSource && !needsPackaging) {
        co_await discardEarlyCopy(run);
        plan.verify(sources.first());
        co_return co_await finish(run, inputs.first());
    }

    // An early copy has already made the folder, and its output path was compared against this
    // same one.
    if (!run.scratch)
        co_await makeScratch(run, inputs.first());
    const QString outputPath = packagedOutputPath(*run.scratch, inputs.first(), plan.container);

    // Metadata alone rides the packaging copy; other optional content is
    // added by a second run, so that it can never fail the download.
    const bool carriesMetadata = carriesMetadataInPackaging(plan, packagingPlan);
    const MediaOutputSource packaged = co_await packageOutput(plan, outputPath, request.verification, inputs,
                                                              std::move(run.early), carriesMetadata);
    // Set before the callback: if that records the path and a later step fails,
    // cleanUpAfterFailure must leave the scratch folder in place.
    run.outputRecorded = m_options.checkpoint && request.onVerifiedOutput;
    if (request.onVerifiedOutput)
        co_await request.onVerifiedOutput(outputPath, plan);
    checkCancellation();

    QString result = outputPath;
    if (packagingPlan.hasOptionalContent() && !carriesMetadata)
        result = co_await embed(packagingPlan, plan, packaged, outputPath, *run.scratch, request, run);
    // Waits until embed is done, which may still need the covers as inputs.
    for (const QString& cover : std::as_const(run.extractedCovers))
        QFile::remove(cover);
    co_return co_await finish(run, result);
}

// The folder is noted in the run before it is registered, so a failing registration still leaves
// it for the clean-up to remove.
QCoro::Task<> MediaOutputService::makeScratch(Run& run, QString firstInput) {
    run.scratch = createWorkFolder(QFileInfo(firstInput).absolutePath(), QStringLiteral(".media-output-"));
    co_await registerScratch(*run.scratch);
}

// Ends when the measurement finishes or the time limit passes, whichever comes first, as both open
// the same latch. The limit does not stop the measurement: it stays detached and can still serve
// later runs, while this one plans with the facts at hand.
QCoro::Task<> MediaOutputService::awaitDeviceFacts() {
    auto self = shared_from_this();
    const auto done = std::make_shared<Latch>();
    detach(measureThenOpen(m_environment.devicePlayback, m_ffmpegPath, done), QCoreApplication::instance());
    std::unique_ptr<TimerSource::Handle> limit;
    if (m_environment.timers)
        limit = m_environment.timers->singleShot(kDeviceFactsTimeout, opening(done));
    co_await done->wait();
}

// The order matters: the writers are confirmed stopped before the lease and the reservation are
// released. If that confirmation throws, both are still in the run, and the failure clean-up takes
// care of them. The scratch folder stays, since the result may lie inside it.
QCoro::Task<QString> MediaOutputService::finish(Run& run, QString result) {
    if (run.assetFolder)
        removeWorkFolder(*run.assetFolder);
    if (m_options.checkpoint)
        co_await m_options.checkpoint->confirmWritersStopped();
    if (run.lease)
        run.lease->release();
    if (run.reservation)
        run.reservation->release();
    run.lease.reset();
    run.reservation.reset();
    co_return result;
}

} // namespace korvel
