#pragma once

#include "core/platform/clock.h"
#include "core/utils/json.h"
#include "features/media_output/domain/media_output_errors.h"
#include "features/media_output/domain/media_output_plan.h"
#include "features/media_output/domain/media_source_bundle.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>

class QProcess;

namespace korvel {

class MediaProbeCache;

class DevicePlayback;
class DiskSpaceReservation;
class EngineStepStats;
class H264HardwareEncoder;
class Latch;
class MediaOutputCheckpoint;
class MediaOutputProgress;
class PendingProbe;
class ProcessCancellation;
class ProcessWorkAdmissionGate;
class TimerSource;
struct MediaCheckpointOutcome;
struct ProcessResult;

// The process-wide parts every media output job shares.
struct MediaOutputEnvironment {
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<TimerSource> timers;
    std::shared_ptr<MediaOutputProgress> progress;
    std::shared_ptr<H264HardwareEncoder> h264Encoder;
    std::shared_ptr<EngineStepStats> stepStats;
    // What this machine plays; a windows playback target is planned with it.
    std::shared_ptr<DevicePlayback> devicePlayback;
    // Where the warnings of dropped optional content go; the application log when unset.
    std::function<void(const QString&)> warn;
    // Probes of unchanged files shared by the services of the process; none probes every time.
    std::shared_ptr<MediaProbeCache> probes;
};

struct FfmpegRunOptions {
    bool lowerPriority = false;
    // Its presence also switches on ffmpeg's progress pipe.
    std::function<void(const QString&)> onStdoutLine;
    std::function<void(QProcess&)> onStarted;
};

using ReserveOutputSpace =
    std::function<QCoro::Task<std::shared_ptr<DiskSpaceReservation>>(const MediaOutputPlan& plan)>;

struct MediaOutputServiceOptions {
    std::shared_ptr<ProcessWorkAdmissionGate> admissionGate;
    std::shared_ptr<MediaOutputCheckpoint> checkpoint;
    std::chrono::milliseconds processTimeout = std::chrono::hours(4);
    ReserveOutputSpace reserveEditSpace;
    ReserveOutputSpace reserveOutputSpace;
    std::optional<QString> ytdlp;
    // The download the output belongs to when no checkpoint names it: its
    // permit request, progress and step counters are kept under this id.
    std::optional<qint64> downloadId;
};

// Told when a finished output starts being checked against its plan.
class MediaOutputVerification {
public:
    virtual ~MediaOutputVerification() = default;
    virtual void verifying() = 0;
};

// A check nobody follows.
class UnwatchedVerification final : public MediaOutputVerification {
public:
    void verifying() override {}
};

using PackagingAssets = QList<std::pair<QString, MediaAssetRole>>;
using SelectedTracks = QMap<QString, QList<MediaSelectedTrack>>;

// What `process` is asked to make, with its callbacks.
struct MediaOutputProcessRequest {
    std::optional<qint64> audioBitrateKbps;
    bool audioOnly = false;
    QString container = QStringLiteral("auto");
    std::optional<QString> audioCodec;
    std::optional<QString> videoCodec;
    bool playbackProfile = false;
    std::optional<PlaybackPlatformTarget> playbackTarget;
    bool expectAudio = false;
    bool allowSourceFallback = false;
    std::optional<qint64> audioSampleRate;
    std::function<void(const MediaOutputPlan&)> onPlan;
    std::function<void(MediaSourceFallbackReason)> onSourcePreserved;
    std::function<QCoro::Task<>(QString path, MediaOutputPlan plan)> onVerifiedOutput;
    // Required: a request nobody follows keeps the unwatched one.
    std::shared_ptr<MediaOutputVerification> verification = std::make_shared<UnwatchedVerification>();
    QList<MediaOutputChapter> outputChapters;
    QMap<QString, QString> outputTags;
    PackagingAssets packagingAssets;
    std::optional<SelectedTracks> selectedTracks;
    std::optional<MediaSubtitleWindow> subtitleWindow;
};

// One event of the progress stream over a source bundle.
struct MediaOutputUpdate {
    std::optional<QString> outputPath;
    std::optional<MediaOutputPlan> plan;
    bool verifying = false;
    std::optional<MediaSourceFallbackReason> sourceFallbackReason;
    std::optional<QString> container;
    std::optional<PlaybackPlatformTarget> verifiedPlaybackTarget;

    // Throws StateError when the output is outside the workspace or its
    // extension does not match the container.
    MediaCheckpointOutcome toCheckpointOutcome(const QString& workspace) const;
};

using MediaOutputUpdateSink = std::function<void(const MediaOutputUpdate&)>;

// One media output job: turns the frozen sources of one download into one
// verified output file. Owned through shared_ptr; a running job keeps it alive.
class MediaOutputService final : public std::enable_shared_from_this<MediaOutputService> {
public:
    static constexpr std::chrono::seconds kProbeTimeout{30};
    static constexpr std::chrono::seconds kFrameCountTimeout{300};
    static constexpr std::chrono::seconds kStallTimeout{90};
    static constexpr std::chrono::seconds kDeviceFactsTimeout{30};

    static std::shared_ptr<MediaOutputService> create(QString ffmpegPath, QString ffprobePath,
                                                      MediaOutputEnvironment environment,
                                                      MediaOutputServiceOptions options = {});
    ~MediaOutputService();

    const QString& ffmpegPath() const { return m_ffmpegPath; }
    const QString& ffprobePath() const { return m_ffprobePath; }
    const std::shared_ptr<MediaOutputCheckpoint>& checkpoint() const { return m_options.checkpoint; }

    // Stops the running job and returns once it has released everything.
    QCoro::Task<> cancel();

    // The path of the finished file: inside a new scratch folder beside the
    // first input, or the single input itself when it is delivered unchanged.
    QCoro::Task<QString> process(QStringList inputs, MediaOutputProcessRequest request);

    // Processes a frozen bundle of the checkpoint's workspace; every progress
    // event goes to `onUpdate`, the final one is also the result. A failure
    // cancels the job and waits for its clean-up before it propagates.
    QCoro::Task<MediaOutputUpdate> processBundleWithProgress(MediaSourceBundle bundle, QString workspace,
                                                             MediaOutputUpdateSink onUpdate);
    QCoro::Task<MediaOutputUpdate> processWithProgress(QStringList inputs, MediaOutputProcessRequest request,
                                                       MediaOutputUpdateSink onUpdate);

    // Probing and verification.
    QCoro::Task<MediaOutputSource> probe(QString path);
    QCoro::Task<ProcessResult> runFfprobe(QStringList arguments);
    QCoro::Task<> verifyOutput(MediaOutputPlan plan, MediaOutputSource output);
    QCoro::Task<std::optional<qint64>> decodedFrameCount(QString path, int streamIndex);
    QCoro::Task<std::optional<qint64>> audioBitrateKbps(QString path);
    static Json encodeFacts(bool fallback, const std::optional<QString>& encoder, const QStringList& sources,
                            const QString& output, const MediaOutputPlan& plan,
                            std::chrono::milliseconds elapsed);
    // Throws StateError "Source structure is insufficient for preservation".
    static void validatePreservedSource(const MediaOutputSource& source, bool audioOnly, bool audioRequired);

    // ffmpeg runs; a non-zero exit code is a result, not a failure.
    QCoro::Task<ProcessResult> runFfmpeg(QStringList arguments, FfmpegRunOptions options = {});

    // Content edits. Edits a bundle that asks for a chapter split after its
    // edit and returns the independent collection of the edited file and its
    // chapters, recorded in the checkpoint.
    QCoro::Task<MediaSourceBundle> prepareEditedCollection(MediaSourceBundle bundle, QString workspace);
    // The keyframe lookup runs with the process time limit, not the probe's.
    QCoro::Task<ProcessResult> runBoundaryProbe(QStringList arguments);
    QCoro::Task<ProcessResult> runChapterSplitter(QStringList arguments);

private:
    struct Run;

    MediaOutputService(QString ffmpegPath, QString ffprobePath, MediaOutputEnvironment environment,
                       MediaOutputServiceOptions options);

    void checkCancellation() const;
    // A run of `program` bounded by `limit` that the service's cancel stops.
    QCoro::Task<ProcessResult> runStoppable(QString program, QStringList arguments, std::chrono::milliseconds limit,
                                            bool lowerPriority = false);
    // The same run, none when it overran its time or its output; a cancel
    // meanwhile throws once it has ended.
    QCoro::Task<std::optional<ProcessResult>> runUnlessOverrun(QString program, QStringList arguments,
                                                               std::chrono::milliseconds limit);
    void warn(const QString& message) const;
    std::optional<qint64> downloadId() const;
    QCoro::Task<QString> processSteps(const QStringList& inputs, const MediaOutputProcessRequest& request,
                                      Run& run);
    QCoro::Task<QString> finish(Run& run, QString result);
    // The probed sources, narrowed to the selected streams, and whether that
    // left out primary media (the output then has to be remuxed).
    QCoro::Task<std::pair<QList<MediaOutputSource>, bool>>
    probeInputs(const QStringList& inputs, const MediaOutputProcessRequest& request);
    static std::pair<QList<MediaOutputSource>, bool>
    narrowedToSelected(const QStringList& inputs, const QList<MediaOutputSource>& probed,
                       const MediaOutputProcessRequest& request);
    QCoro::Task<MediaOutputSource> probeInput(QString path, const MediaOutputProcessRequest& request);
    // A stream copy started from what the inputs' headers say while ffprobe
    // still reads them: most of a probe is ffprobe starting up, and the
    // copy is kept only when the probed plan gives ffmpeg the same arguments.
    // Headers that tell all the copy's check reads stand for the probes,
    // which then do not run.
    struct EarlyCopy;
    QCoro::Task<> startEarlyCopy(const QStringList& inputs, const MediaOutputProcessRequest& request,
                                 Run& run);
    // The early copy's result when it runs with `arguments` (its output's
    // probe goes to `pending`); otherwise it is stopped and its output removed.
    QCoro::Task<std::optional<ProcessResult>> settleEarlyCopy(std::unique_ptr<EarlyCopy> early,
                                                              QStringList arguments,
                                                              std::unique_ptr<PendingProbe>& pending);
    // Stops an early copy the run will not use and removes the scratch folder
    // made for it, for a run that ends without ffmpeg.
    QCoro::Task<> discardEarlyCopy(Run& run);
    // Always runs ffprobe; what it finds replaces what was kept for the file.
    QCoro::Task<MediaOutputSource> probeAgain(QString path);
    // The probe of a file just made, by the ffprobe started while it was
    // written when there is one.
    QCoro::Task<MediaOutputSource> probeFinished(QString path, std::unique_ptr<PendingProbe> pending);
    // The finished output as probed, once it passes the plan's checks.
    QCoro::Task<MediaOutputSource> probeAndVerify(MediaOutputPlan plan, QString outputPath,
                                                  std::unique_ptr<PendingProbe> pending);
    // The options of a probe, before its input.
    static QStringList probeArguments();
    // The options of the probe that checks a copy's output under `plan`.
    static QStringList outputProbeArguments(const MediaOutputPlan& plan);
    // The source an ffprobe run answered; throws what `probe` throws.
    MediaOutputSource readProbe(const QString& path, const ProcessResult& result);
    // The plan of the run; none when the single source is to be delivered
    // unchanged, with the reason in `preserve`.
    std::optional<MediaOutputPlan> planOrFallback(const QList<MediaOutputSource>& sources,
                                                  const MediaOutputProcessRequest& request, bool remux,
                                                  std::optional<MediaSourceFallbackReason>& preserve) const;
    QCoro::Task<> cleanUpAfterFailure(Run& run, std::exception_ptr error, const QStringList& inputs);
    QCoro::Task<> registerScratch(QString folder);
    // The scratch folder beside the first input, registered with the checkpoint.
    QCoro::Task<> makeScratch(Run& run, QString firstInput);
    // Measures the device once per process before a windows target is planned;
    // gives up waiting after 30 s and plans with what is known.
    QCoro::Task<> awaitDeviceFacts();

    // Packaging.
    QCoro::Task<std::pair<ProcessResult, bool>> runOutput(QStringList arguments, MediaOutputPlan plan,
                                                          std::optional<QString> encoder);
    // With `withMetadata` (a stream copy) the run carries the optional
    // metadata; when it fails or its output does not verify, the metadata is
    // dropped with a warning and the copy runs again without it.
    QCoro::Task<MediaOutputSource> packageOutput(MediaOutputPlan plan, QString outputPath,
                                                 std::shared_ptr<MediaOutputVerification> verification,
                                                 QStringList inputs, std::unique_ptr<EarlyCopy> early,
                                                 bool withMetadata);
    // The probe that checks a copy's output, handed the file when ffmpeg closes it.
    std::unique_ptr<PendingProbe> startOutputProbe(const MediaOutputPlan& plan, const QString& outputPath);
    void recordPlan(const MediaOutputPlan& plan);

    // Optional embeds.
    QCoro::Task<QList<MediaOutputSource>> stageAssets(const MediaOutputProcessRequest& request, Run& run);
    QCoro::Task<std::optional<MediaOutputSource>>
    stageAsset(QString path, MediaAssetRole role, const MediaOutputProcessRequest& request, Run& run);
    QCoro::Task<QString> assetFolder(Run& run);
    // The warning of optional embeds dropped because their output did not
    // verify; none for errors that end the run.
    static std::optional<QString> unverifiedReason(const std::exception_ptr& error);
    QCoro::Task<QString> embed(MediaOutputPlan packagingPlan, MediaOutputPlan plan,
                               MediaOutputSource packaged, QString outputPath, QString scratch,
                               const MediaOutputProcessRequest& request, Run& run);

    void logProbeWarnings(const QString& path, const QStringList& lines);

    // Content edits: the file of the bundle cut down to its retained spans by
    // stream copy, with subtitles and chapters moved onto the edited timeline.
    struct Edit;
    struct EditedTimelines;
    QCoro::Task<MediaSourceBundle> editContent(MediaSourceBundle bundle, QString workspace);
    QCoro::Task<MediaSourceBundle> editSteps(const MediaSourceBundle& bundle, const QString& workspace,
                                             Edit& edit);
    QCoro::Task<> settleEdit(Edit& edit, std::exception_ptr failure);
    QCoro::Task<QList<qint64>> editBoundaries(MediaOutputSource source, MediaOutputStream stream);
    QCoro::Task<QList<MediaSourceAsset>> clipSubtitles(const Edit& edit, const EditedTimelines& timelines);
    QCoro::Task<MediaSourceBundle> splitEditedCollection(MediaSourceBundle edited, QString workspace,
                                                         QString scratch, MediaSubtitleWindow contentWindow,
                                                         QList<MediaOutputStream> editedStreams,
                                                         double origin);

    QString m_ffmpegPath;
    QString m_ffprobePath;
    MediaOutputEnvironment m_environment;
    MediaOutputServiceOptions m_options;
    std::shared_ptr<ProcessCancellation> m_cancelSignal;
    std::shared_ptr<Latch> m_activeRun;
    QSet<QString> m_warnedProbePaths;
    // While a copy started early runs, the probes beside it yield the
    // processor to it: the copy is what the run waits for, and their
    // start-ups would otherwise slow its own.
    bool m_probesYieldToCopy = false;
};

} // namespace korvel
