/*
 * Wraps one media output run in its start, cancellation and failure handling, and supplies the
 * probing that the run builds on. process hands the work to processSteps; when that fails, it
 * cleans up what the Run still holds, then opens the latch that cancel waits on and rethrows the
 * original error. Probing covers the inputs side by side, repeats a poor or failed probe once, and
 * narrows the result to the selected tracks. The cancel signal and the latch are what ties these
 * parts together.
 */
#include "features/media_output/data/media_output_service.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/services/disk_space/disk_space_reservation_ledger.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/process/latch.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/required_port.h"
#include "features/media_output/data/media_output_checkpoint.h"
#include "features/media_output/data/media_output_run.h"
#include "features/media_output/data/work_folders.h"
#include "features/media_output/domain/playback_output_policy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

namespace korvel {
namespace {

const QString kScratchPrefix = QStringLiteral(".media-output-");

} // namespace

void releaseHeld(const std::shared_ptr<ProcessAdmissionLease>& lease,
                 const std::shared_ptr<DiskSpaceReservation>& reservation) {
    if (lease)
        lease->release();
    if (reservation)
        reservation->release();
}

// Without a reservation the result is an empty function, so test it before calling it. Otherwise
// the closure shares ownership, and the reservation can outlive the run that took it.
std::function<void()> reservationRelease(const std::shared_ptr<DiskSpaceReservation>& reservation) {
    if (!reservation)
        return {};
    return [reservation] { reservation->release(); };
}

MediaOutputService::MediaOutputService(QString ffmpegPath, QString ffprobePath,
                                       MediaOutputEnvironment environment, MediaOutputServiceOptions options)
    : m_ffmpegPath(std::move(ffmpegPath))
    , m_ffprobePath(std::move(ffprobePath))
    , m_environment(std::move(environment))
    , m_options(std::move(options))
    , m_cancelSignal(ProcessCancellation::create()) {}

MediaOutputService::~MediaOutputService() = default;

// The service must be owned by a shared_ptr, because its coroutines call shared_from_this to stay
// alive across awaits.
std::shared_ptr<MediaOutputService> MediaOutputService::create(QString ffmpegPath, QString ffprobePath,
                                                               MediaOutputEnvironment environment,
                                                               MediaOutputServiceOptions options) {
    return std::shared_ptr<MediaOutputService>(new MediaOutputService(
        std::move(ffmpegPath), std::move(ffprobePath), std::move(environment), std::move(options)));
}

// Signals first, then waits until the run and its clean-up are over. Without a run it returns at
// once, but the signal stays set, so a run started later stops at its first cancellation check.
QCoro::Task<> MediaOutputService::cancel() {
    auto self = shared_from_this();
    m_cancelSignal->cancel();
    if (const std::shared_ptr<Latch> running = m_activeRun)
        co_await running->wait();
}

void MediaOutputService::checkCancellation() const {
    if (m_cancelSignal->isCompleted())
        throw ProcessCancelledException();
}

void MediaOutputService::warn(const QString& message) const {
    if (m_environment.warn)
        m_environment.warn(message);
    else
        appLogger().warning(message);
}

// The checkpoint's id takes precedence over the one in the options, which counts only for runs
// without a checkpoint.
std::optional<qint64> MediaOutputService::downloadId() const {
    if (m_options.checkpoint)
        return m_options.checkpoint->downloadId();
    return m_options.downloadId;
}

QCoro::Task<> MediaOutputService::registerScratch(QString folder) {
    if (m_options.checkpoint)
        co_await m_options.checkpoint->registerScratch(folder);
}

// Inputs and request are taken by value, so that they live in this frame while the steps and
// probes refer to them.
QCoro::Task<QString> MediaOutputService::process(QStringList inputs, MediaOutputProcessRequest request) {
    auto self = shared_from_this();
    // The latch is not cleared when a run ends, so a second call is refused even after the first
    // is done.
    if (m_activeRun)
        throw StateError(QStringLiteral("Operation already started"));
    // Checked before the latch is set: a request without this port fails without marking the
    // service as started.
    requiredPort(request.verification, "MediaOutputProcessRequest", "verification");
    const auto done = std::make_shared<Latch>();
    m_activeRun = done;
    Run run;
    // The failure is kept as a value because C++ does not allow co_await inside a catch handler,
    // and the clean-up has to await.
    const Caught<QString> processed = co_await caught(processSteps(inputs, request, run));
    if (processed.isSuccess()) {
        done->open();
        co_return processed.dataOrThrow();
    }
    const std::exception_ptr failure = processed.exceptionOrNull();
    // A failing clean-up is only logged, so the caller gets the error that ended the run and not a
    // later one.
    try {
        co_await cleanUpAfterFailure(run, failure, inputs);
    } catch (const std::exception& error) {
        warn(QStringLiteral("[MediaOutput] clean-up after a failed run failed: ") +
                            QString::fromLocal8Bit(error.what()));
    }
    // Must come before the rethrow, or a waiting cancel would never return; it comes after the
    // clean-up, so that cancel returns to a settled state.
    done->open();
    std::rethrow_exception(failure);
}

// Takes one of two ways. If a writer may still be running, files stay and the lease is kept until
// it settles; otherwise the scratch folder goes and everything is released. The error is a copy,
// so replacing it here steers the clean-up but not what process rethrows.
QCoro::Task<> MediaOutputService::cleanUpAfterFailure(Run& run, std::exception_ptr error,
                                                      const QStringList& inputs) {
    auto self = shared_from_this();
    if (run.early) {
        // Its writer settles before its folder goes; one that will not stop is a writer still running.
        std::unique_ptr<PendingProbe> unused;
        const Caught<std::optional<ProcessResult>> stopped =
            co_await caught(settleEarlyCopy(std::move(run.early), {}, unused));
        // An early copy that will not stop outranks the original error, because it decides whether
        // files may be removed.
        if (errorIs<ProcessTerminationException>(stopped.exceptionOrNull()))
            error = stopped.exceptionOrNull();
    }
    if (errorIs<ProcessTerminationException>(error)) {
        // A writer that would not stop may still write: its scratch stays and
        // its lease stays taken until it settles.
        if (run.lease && m_options.admissionGate) {
            const std::function<void()> releaseReservation = reservationRelease(run.reservation);
            // Without a journal the run keys its lease by its own scratch (or
            // first input), so another run's writer never collides with it.
            const QString key = m_options.checkpoint
                                    ? m_options.checkpoint->workspace()
                                    : QStringLiteral("media-output:") +
                                          run.scratch.value_or(QFileInfo(inputs.value(0)).absoluteFilePath());
            m_options.admissionGate->retainUnsettledOutput(key, run.lease, releaseReservation);
        } else {
            releaseHeld(run.lease, run.reservation);
        }
        co_return;
    }
    // Once an output is recorded the folder stays, because the path given to onVerifiedOutput was
    // made from it.
    if (run.scratch && !run.outputRecorded)
        removeWorkFolder(*run.scratch);
    // The outcome is held back so that the lease and the reservation are released even when the
    // confirmation fails; only then is the failure passed on.
    Caught<void> confirmed = Caught<void>::success({});
    if (m_options.checkpoint)
        confirmed = co_await caught(m_options.checkpoint->confirmWritersStopped());
    releaseHeld(run.lease, run.reservation);
    if (confirmed.isFailure())
        std::rethrow_exception(confirmed.exceptionOrNull());
}

QCoro::Task<std::pair<QList<MediaOutputSource>, bool>>
MediaOutputService::probeInputs(const QStringList& inputs, const MediaOutputProcessRequest& request) {
    // The probes run side by side: most of a probe is ffprobe starting up.
    // Their results are taken in input order, so the first input's failure
    // is the one reported, and none is left running when this returns.
    std::vector<QCoro::Task<MediaOutputSource>> probes;
    probes.reserve(size_t(inputs.size()));
    // A QCoro task starts running when it is called, so this loop sets the probes going and the
    // next one only collects them.
    for (const QString& path : inputs)
        probes.push_back(probeInput(path, request));
    QList<MediaOutputSource> probed;
    std::exception_ptr failure;
    for (QCoro::Task<MediaOutputSource>& probing : probes) {
        const Caught<MediaOutputSource> source = co_await caught(std::move(probing));
        if (source.isSuccess())
            probed << source.dataOrThrow();
        else if (!failure)
            failure = source.exceptionOrNull();
    }
    if (failure)
        std::rethrow_exception(failure);
    checkCancellation();

    co_return narrowedToSelected(inputs, probed, request);
}

// Reads both lists by one index, so probed must follow the order of inputs. The flag in the result
// turns true if any input lost a primary stream. Without a track selection the sources pass
// through unchanged and the flag stays false.
std::pair<QList<MediaOutputSource>, bool>
MediaOutputService::narrowedToSelected(const QStringList& inputs, const QList<MediaOutputSource>& probed,
                                       const MediaOutputProcessRequest& request) {
    QList<MediaOutputSource> sources;
    bool remux = false;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const QString& path = inputs[i];
        MediaOutputSource source = probed[i];
        if (request.selectedTracks) {
            // An input that the selection does not name yields an empty list and is refused like a
            // changed stream.
            const QList<MediaSelectedTrack> tracks = request.selectedTracks->value(path);
            const StateError changed(QStringLiteral("Frozen selected streams are missing or changed"));
            if (tracks.isEmpty())
                throw changed;
            std::set<int> selected;
            for (const MediaSelectedTrack& track : tracks) {
                // The index alone proves little if the source changed after the selection: a track
                // chosen as audio at index 1 is refused when index 1 now has another type or is an
                // attached picture.
                const bool found =
                    std::any_of(source.streams.begin(), source.streams.end(), [&](const auto& s) {
                        return s.index == track.index && s.codecType == toString(track.type) &&
                               !s.attachedPicture;
                    });
                if (!found)
                    throw changed;
                selected.insert(track.index);
            }
            QList<MediaOutputStream> kept;
            // Only primary media can be dropped. With primary streams 0, 1 and 2 and another kind
            // of stream at 3, a selection of 0 and 1 keeps 0, 1 and 3 and sets remux.
            for (const MediaOutputStream& s : source.streams) {
                if (!s.isPrimaryMedia() || selected.count(s.index))
                    kept << s;
                else
                    remux = true;
            }
            // The overall bit rate included the dropped streams, so it no longer describes what is
            // left.
            if (kept.size() != source.streams.size())
                source.bitRate.reset();
            source.streams = kept;
        }
        sources << source;
    }
    return std::make_pair(sources, remux);
}

// Probes at most twice. The second result is final: it is returned without a further look at its
// codecs or playback detail.
QCoro::Task<MediaOutputSource> MediaOutputService::probeInput(QString path,
                                                              const MediaOutputProcessRequest& request) {
    checkCancellation();
    auto probing = probe(path);
    const Caught<MediaOutputSource> probed = co_await caught(std::move(probing));
    // A stopped probe ends the run; any other failure is probed once more.
    const std::exception_ptr failure = probed.exceptionOrNull();
    if (errorIs<ProcessCancelledException>(failure) || errorIs<ProcessTerminationException>(failure))
        std::rethrow_exception(failure);
    const std::optional<MediaOutputSource> first = probed.dataOrNull();
    // Comes before either second probe, so a cancelled run does not start another child.
    checkCancellation();
    if (!first)
        co_return co_await probeAgain(path);
    // An unknown codec in optional content is not worth a second probe; only the remaining streams
    // count.
    const bool unknownCodec = std::any_of(first->streams.begin(), first->streams.end(), [](const auto& s) {
        return !s.isOptionalContent() && s.hasUnknownCodec();
    });
    const bool lacksPlaybackDetail =
        request.playbackTarget && PlaybackOutputPolicy::needsProbe(*first, *request.playbackTarget);
    if (unknownCodec || lacksPlaybackDetail) {
        MediaOutputSource again = co_await probeAgain(path);
        co_return again;
    }
    co_return *first;
}

} // namespace korvel
