/*
 * Runs a media output job while reporting it as a stream of updates, and turns a finished update
 * into the outcome a checkpoint stores. A source bundle is checked, edited when it asks for that,
 * and flattened into a process request, which then takes the same path as a plain list of inputs.
 * That path hooks callbacks into the request, gathers what they report in one shared update, and
 * sends that update last, once the run has succeeded and been released.
 */
#include "features/media_output/data/media_output_service.h"

#include "core/errors/result.h"
#include "core/utils/files/worker.h"
#include "features/media_output/data/media_checkpoint_outcome.h"
#include "features/media_output/data/media_output_checkpoint.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {
namespace {

const QString kOutsideWorkspace = QStringLiteral("Completed media output must be inside its workspace");

// The parameters are taken by value because the coroutine suspends on the journal and must own
// them. The outcome is built first, so an output outside the workspace throws before anything is
// recorded. The primary output leads the recorded names.
QCoro::Task<> recordVerifiedBase(std::shared_ptr<MediaOutputCheckpoint> journal, QString workspace,
                                 QStringList sidecars, QString path, MediaOutputPlan plan) {
    MediaOutputUpdate update;
    update.outputPath = path;
    update.container = plan.container;
    if (plan.playbackTuple)
        update.verifiedPlaybackTarget = plan.playbackTuple->target;
    const MediaCheckpointOutcome outcome = update.toCheckpointOutcome(workspace);
    QStringList names{outcome.primaryOutput};
    names << sidecars;
    co_await journal->recordVerifiedBase(names, outcome);
}

// Tells the listener of the progress stream that the output is being checked.
class VerifyingUpdate final : public MediaOutputVerification {
public:
    explicit VerifyingUpdate(MediaOutputUpdateSink onUpdate)
        : m_onUpdate(std::move(onUpdate)) {}
    void verifying() override {
        MediaOutputUpdate event;
        event.verifying = true;
        if (m_onUpdate)
            m_onUpdate(event);
    }

private:
    MediaOutputUpdateSink m_onUpdate;
};

} // namespace

MediaCheckpointOutcome MediaOutputUpdate::toCheckpointOutcome(const QString& workspace) const {
    if (!outputPath)
        throw StateError(kOutsideWorkspace);
    // Canonical paths have symbolic links resolved and are empty for a missing file, so a link
    // leading out of the workspace and an absent file are both refused. The added slash keeps
    // siblings apart: with root /w/job, /w/job2/a.mp4 does not pass.
    const QString root = QFileInfo(workspace).canonicalFilePath();
    const QString file = QFileInfo(*outputPath).canonicalFilePath();
    if (root.isEmpty() || file.isEmpty() || !file.startsWith(root + QLatin1Char('/')))
        throw StateError(kOutsideWorkspace);
    const QString suffix = QFileInfo(*outputPath).suffix().toLower();
    const QString fileName = QFileInfo(*outputPath).fileName();
    // A bare dotfile has no extension here: .mp4 has 4 characters, not more than 3 + 1, while
    // a.mp4 has 5 and passes. The container is compared as given with the lowered suffix, so it
    // has to be lower case.
    const bool hasExtension = !suffix.isEmpty() && fileName.size() > suffix.size() + 1;
    if (!hasExtension || (container && suffix != *container) || (verifiedPlaybackTarget && !container))
        throw StateError(QStringLiteral("Completed media container does not match its outcome"));
    MediaCheckpointOutcome outcome{QDir(root).relativeFilePath(file), suffix, sourceFallbackReason,
                                   verifiedPlaybackTarget};
    outcome.toJson();
    return outcome;
}

// Replaces the fallback flag, the plan and source callbacks and the verification a caller put in
// the request; onVerifiedOutput is kept.
QCoro::Task<MediaOutputUpdate> MediaOutputService::processWithProgress(QStringList inputs,
                                                                       MediaOutputProcessRequest request,
                                                                       MediaOutputUpdateSink onUpdate) {
    auto self = shared_from_this();
    auto last = std::make_shared<MediaOutputUpdate>();
    request.allowSourceFallback = true;
    request.onSourcePreserved = [last](MediaSourceFallbackReason reason) {
        last->sourceFallbackReason = reason;
    };
    request.onPlan = [last, onUpdate](const MediaOutputPlan& plan) {
        // Without a playback tuple the final update leaves container and target empty.
        if (plan.playbackTuple) {
            last->container = plan.playbackTuple->container;
            last->verifiedPlaybackTarget = plan.playbackTuple->target;
        }
        MediaOutputUpdate event;
        event.plan = plan;
        if (onUpdate)
            onUpdate(event);
    };
    request.verification = std::make_shared<VerifyingUpdate>(onUpdate);
    // The failure is held as a value because co_await is not allowed in a catch handler, and the
    // cancel below must be awaited on both paths.
    const Caught<QString> processed = co_await caught(process(inputs, request));
    // A consumer that stops listening ends the run; either way it has released everything here.
    co_await cancel();
    // Rethrows a held failure, so a failed run sends no final event.
    last->outputPath = processed.dataOrThrow();
    if (onUpdate)
        onUpdate(*last);
    co_return *last;
}

QCoro::Task<MediaOutputUpdate> MediaOutputService::processBundleWithProgress(MediaSourceBundle bundle,
                                                                             QString workspace,
                                                                             MediaOutputUpdateSink onUpdate) {
    auto self = shared_from_this();
    const MediaOutputRequest& wanted = bundle.request();
    if (bundle.layout() == MediaSourceLayout::independent)
        throw StateError(QStringLiteral("Independent files require per-item checkpoint processing"));
    // Refused before any edit, so a request that cannot be made never runs a long edit first.
    if (wanted.videoCrf || wanted.videoHeight)
        throw StateError(QStringLiteral("Video quality transformations are not implemented"));
    if (bundle.hasContentEdit()) {
        if (bundle.splitChaptersAfterEdit())
            throw StateError(QStringLiteral("Prepare edited chapters before per-item conversion"));
        bundle = co_await editContent(bundle, workspace);
    }
    // Validation follows the edit because the edit replaces the bundle. The worker gets its own
    // copies.
    auto validate = [bundle, workspace] { return bundle.validateFiles(workspace); };
    const QStringList resolved = co_await runOnWorker(std::move(validate));

    MediaOutputProcessRequest request;
    QStringList inputs;
    SelectedTracks selected;
    // Paths are matched to assets by index, so validateFiles has to return one path per asset, in
    // asset order.
    for (qsizetype i = 0; i < bundle.assets().size(); ++i) {
        const MediaSourceAsset& asset = bundle.assets()[i];
        const QString& path = resolved[i];
        if ((asset.role == MediaAssetRole::cover && wanted.cover) ||
            (asset.role == MediaAssetRole::subtitle &&
             wanted.subtitleDelivery == MediaSubtitleDelivery::embedded))
            request.packagingAssets.append({path, asset.role});
        if (asset.role == MediaAssetRole::media) {
            inputs << path;
            // Tracks name their asset, but the request keys them by resolved path. A media asset
            // without tracks still gets an entry, with an empty list.
            QList<MediaSelectedTrack> tracks;
            for (const MediaSelectedTrack& track : bundle.tracks()) {
                if (track.asset == asset.name)
                    tracks << track;
            }
            selected.insert(path, tracks);
        }
    }
    request.selectedTracks = selected;
    request.expectAudio = wanted.audioOnly || std::any_of(bundle.tracks().begin(), bundle.tracks().end(),
                                                          [](const MediaSelectedTrack& t) {
                                                              return t.type == MediaTrackType::audio;
                                                          });
    if (!bundle.subtitleWindows().empty())
        request.subtitleWindow = bundle.subtitleWindows().begin()->second;
    request.outputTags = bundle.tags();
    if (wanted.chapters)
        request.outputChapters = bundle.chapters();
    request.audioBitrateKbps = wanted.audioBitrateKbps;
    request.audioOnly = wanted.audioOnly;
    request.audioSampleRate = wanted.audioSampleRate;
    request.container = wanted.container;
    request.audioCodec = wanted.audioCodec;
    request.videoCodec = wanted.videoCodec;
    request.playbackProfile = wanted.playbackProfile;
    request.playbackTarget = wanted.playbackTarget;

    if (const std::shared_ptr<MediaOutputCheckpoint> journal = m_options.checkpoint) {
        QStringList sidecars;
        for (const MediaSourceAsset& asset : bundle.assets()) {
            // The two cover flags are independent, so one cover can be both embedded and a
            // sidecar, while a subtitle has a single delivery.
            if ((asset.role == MediaAssetRole::cover && wanted.coverSidecar) ||
                (asset.role == MediaAssetRole::subtitle &&
                 wanted.subtitleDelivery == MediaSubtitleDelivery::sidecar))
                sidecars << asset.name;
        }
        // The lambda is not a coroutine itself: it hands copies of its captures to one, so the
        // returned task does not need the lambda to stay alive.
        request.onVerifiedOutput = [journal, workspace, sidecars](QString path, MediaOutputPlan plan) {
            return recordVerifiedBase(journal, workspace, sidecars, std::move(path), std::move(plan));
        };
    }
    co_return co_await processWithProgress(inputs, std::move(request), std::move(onUpdate));
}

} // namespace korvel
