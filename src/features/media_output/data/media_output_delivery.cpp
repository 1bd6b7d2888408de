#include "features/media_output/data/media_output_delivery.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/files/file_publication.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/required_port.h"
#include "features/media_output/data/checkpoint_fingerprints.h"
#include "features/media_output/data/damaged_media_check.h"
#include "features/media_output/data/media_checkpoint_outcome.h"
#include "features/media_output/data/media_output_checkpoint.h"
#include "features/download_model/domain/entities/domain_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace korvel {
namespace {

// Verification lets an output's length differ from its source's by 1 % and
// a second, so a source of 1.52 s or more cannot give a verified output under
// the integrity check's half-second floor; the rest leaves room for the
// source's start offset. A truncated transfer is short at the source.
constexpr double kSettledSourceSeconds = 1.6;

// Publishes through another publisher and keeps the first published path.
class FirstPublishedNoting final : public MediaOutputPublisher {
public:
    explicit FirstPublishedNoting(std::shared_ptr<MediaOutputPublisher> publisher)
        : m_publisher(std::move(publisher)) {}

    QCoro::Task<QString> publish(QString output, QString name) override {
        auto publisher = m_publisher;
        auto first = m_first;
        QString path = co_await publisher->publish(std::move(output), std::move(name));
        if (first->isEmpty())
            *first = path;
        co_return path;
    }

    // Shared, so that it outlives the delivery that published.
    std::shared_ptr<const QString> first() const { return m_first; }

private:
    std::shared_ptr<MediaOutputPublisher> m_publisher;
    std::shared_ptr<QString> m_first = std::make_shared<QString>();
};

// Where the frozen file sits when its own name cannot be frozen.
QString neutralName(const QString& workspace, const QString& suffix) {
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,16}$"));
    const QString extension = plain.match(suffix.toLower()).hasMatch() ? suffix.toLower() : QStringLiteral("media");
    QString name = QStringLiteral("source.") + extension;
    for (int n = 1; QFileInfo::exists(QDir(workspace).filePath(name)); ++n)
        name = QStringLiteral("source-%1.").arg(n) + extension;
    return name;
}

bool isFreezable(const QString& name, qint64 bytes) {
    try {
        (void)MediaSourceAsset(bytes, name, MediaAssetRole::media);
        return true;
    } catch (const FormatError&) {
        return false;
    }
}

// The outputs recorded beside the primary one: the sidecars the request keeps.
QStringList sidecarNames(const MediaSourceBundle& bundle) {
    const MediaOutputRequest& wanted = bundle.request();
    QStringList names;
    for (const MediaSourceAsset& asset : bundle.assets()) {
        if ((asset.role == MediaAssetRole::cover && wanted.coverSidecar) ||
            (asset.role == MediaAssetRole::subtitle && wanted.subtitleDelivery == MediaSubtitleDelivery::sidecar))
            names << asset.name;
    }
    return names;
}

// Throws std::invalid_argument naming a port the hand-off left unbound.
void checkPorts(const MediaOutputHandoff& handoff) {
    requiredPort(handoff.publisher, "media output delivery", "publisher");
    requiredPort(handoff.watcher, "media output delivery", "watcher");
}

std::shared_ptr<MediaOutputService> serviceOf(const MediaOutputHandoff& handoff,
                                              std::shared_ptr<MediaOutputCheckpoint> journal) {
    MediaOutputServiceOptions options;
    options.admissionGate = handoff.admissionGate;
    options.checkpoint = std::move(journal);
    options.ytdlp = handoff.ytdlpPath;
    options.downloadId = handoff.downloadId;
    auto service =
        MediaOutputService::create(handoff.ffmpegPath, handoff.ffprobePath, handoff.environment, std::move(options));
    handoff.watcher->serviceChanged(service);
    return service;
}

// Every use of a service ends with its cancel, which waits for its clean-up.
QCoro::Task<> release(const MediaOutputHandoff& handoff, std::shared_ptr<MediaOutputService> service) {
    co_await service->cancel();
    handoff.watcher->serviceChanged(nullptr);
}

// One merged bundle made into its verified output on a service of its own.
QCoro::Task<MediaCheckpointOutcome> makeOne(const MediaOutputHandoff& handoff,
                                            std::shared_ptr<MediaOutputCheckpoint> journal, MediaSourceBundle bundle) {
    const auto service = serviceOf(handoff, journal);
    // Named before the await: GCC 12 destroys a callable made inside a
    // co_await expression twice, and this one holds the watcher.
    const MediaOutputUpdateSink onUpdate = [watcher = handoff.watcher](const MediaOutputUpdate& update) {
        watcher->updated(update);
    };
    auto processing = service->processBundleWithProgress(bundle, handoff.workspace, onUpdate);
    const Caught<MediaOutputUpdate> processed = co_await caught(std::move(processing));
    co_await release(handoff, service);
    const MediaOutputUpdate& update = processed.dataOrThrow();
    if (!update.outputPath)
        throw StateError(QStringLiteral("Media processing has no output"));
    co_return update.toCheckpointOutcome(handoff.workspace);
}

QCoro::Task<> makeMerged(const MediaOutputHandoff& handoff, std::shared_ptr<MediaOutputCheckpoint> journal,
                         MediaSourceBundle bundle) {
    co_await journal->beginProcessing();
    const MediaCheckpointOutcome outcome = co_await makeOne(handoff, journal, bundle);
    // After an edit the sidecars are the edited ones.
    const MediaSourceBundle processed = co_await journal->processingBundle();
    QStringList names{outcome.primaryOutput};
    names << sidecarNames(processed);
    co_await journal->recordVerifiedOutputs(names, outcome);
}

// An edit split into chapters: the edited file and each chapter are items of
// an independent collection, one writer at a time; items already verified in
// an earlier run are kept.
QCoro::Task<> makeCollection(const MediaOutputHandoff& handoff, std::shared_ptr<MediaOutputCheckpoint> journal,
                             MediaSourceBundle bundle) {
    co_await journal->beginProcessing();
    MediaSourceBundle collection = bundle;
    if (bundle.layout() != MediaSourceLayout::independent) {
        const auto service = serviceOf(handoff, journal);
        const Caught<MediaSourceBundle> prepared =
            co_await caught(service->prepareEditedCollection(bundle, handoff.workspace));
        co_await release(handoff, service);
        collection = prepared.dataOrThrow();
        co_await journal->beginProcessing();
    }
    co_await journal->confirmWritersStopped();
    for (const MediaSourceAsset& asset : collection.assets()) {
        if (asset.role != MediaAssetRole::media)
            continue;
        if (co_await journal->independentOutcome(asset.name))
            continue;
        co_await journal->beginIndependentItem(asset.name);
        const MediaCheckpointOutcome outcome =
            co_await makeOne(handoff, journal, collection.independentItem(asset.name));
        QStringList names{outcome.primaryOutput};
        co_await journal->recordVerifiedOutputs(names, outcome);
        co_await journal->confirmWritersStopped();
    }
    co_await journal->finishIndependentOutputs();
}

// The delivered name of each recorded output: the primary one under the
// download's name, the others (chapters, sidecars) after it.
QStringList wantedNames(const QList<MediaCheckpointOutput>& outputs, const QString& baseName) {
    QStringList names;
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        const QFileInfo file(outputs[i].name);
        const QString extension = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
        names << (i == 0 ? baseName + extension : baseName + QStringLiteral(" - ") + file.fileName());
    }
    return names;
}

// Read while the outputs are verified and not yet announced; a journal that
// no longer tells the bundle it made them from settles nothing.
QCoro::Task<bool> settlesIntegrity(std::shared_ptr<MediaOutputCheckpoint> journal, QString primary) {
    const Caught<MediaSourceBundle> made = co_await caught(journal->processingBundle());
    co_return made.isSuccess() && verificationSettlesIntegrity(made.dataOrThrow(), primary);
}

// Announced before anything is published, so a crash in between is
// reconciled instead of delivered twice. A name the journal cannot hold (a
// title may carry anything) is delivered all the same, unjournaled.
QCoro::Task<MediaDelivery> deliver(const MediaOutputHandoff& handoff, std::shared_ptr<MediaOutputCheckpoint> journal,
                             QString baseName, QString saveFolder) {
    // A folder that cannot be made fails at publication with the publisher's own error.
    const bool folder = QDir().mkpath(saveFolder);
    const QList<MediaCheckpointOutput> outputs = co_await journal->outputs(saveFolder);
    const bool settled = co_await settlesIntegrity(journal, outputs.first().name);
    QStringList names;
    for (const QString& wanted : wantedNames(outputs, baseName))
        names << co_await FileUtils::getUniqueFilename(saveFolder, wanted);
    const bool journaled =
        folder && std::all_of(names.begin(), names.end(), CheckpointFingerprints::isSafeName);
    if (journaled)
        co_await journal->beginDelivery(saveFolder, names);
    QStringList published;
    for (qsizetype i = 0; i < outputs.size(); ++i)
        published << co_await handoff.publisher->publish(QDir(handoff.workspace).filePath(outputs[i].name), names[i]);
    QStringList delivered;
    for (const QString& path : published)
        delivered << QFileInfo(path).fileName();
    if (journaled) {
        // Another writer took a name meanwhile: the delivery says where the files went.
        if (delivered != names)
            co_await journal->beginDelivery(saveFolder, delivered);
        co_await journal->confirmDelivered(saveFolder);
    }
    MediaDelivery delivery;
    delivery.path = published.first();
    delivery.verifiedCheckpoint = journaled && settled;
    co_return delivery;
}

// A delivery that a crash cut short, at the destination it announced: an
// output whose announced name is still free goes out now, one already there
// stays, and the journal's fingerprints confirm every file (a stranger's file
// under the name fails the confirmation, it is never replaced).
// Answers the first output's path; what an earlier run verified is not
// taken for the files found now.
QCoro::Task<MediaDelivery> finishDelivery(const MediaOutputHandoff& handoff, std::shared_ptr<MediaOutputCheckpoint> journal,
                                    QString saveFolder, bool confirmed) {
    const QList<MediaCheckpointOutput> outputs = co_await journal->outputs(saveFolder);
    QStringList announced;
    for (const MediaCheckpointOutput& output : outputs) {
        if (!output.deliveredName)
            throw StateError(QStringLiteral("The media output journal names no delivered file"));
        announced << *output.deliveredName;
    }
    QStringList delivered;
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        const QString left = QDir(handoff.workspace).filePath(outputs[i].name);
        QString path = QDir(saveFolder).filePath(announced[i]);
        if (!confirmed && !QFileInfo::exists(path) && QFileInfo::exists(left)) {
            auto publishing = handoff.publisher->publish(left, announced[i]);
            path = co_await std::move(publishing);
        }
        delivered << QFileInfo(path).fileName();
    }
    if (!confirmed) {
        if (delivered != announced)
            co_await journal->beginDelivery(saveFolder, delivered);
        co_await journal->confirmDelivered(saveFolder);
    }
    MediaDelivery delivery;
    delivery.path = QDir(saveFolder).filePath(delivered.first());
    co_return delivery;
}

QCoro::Task<MediaDelivery> underLease(MediaOutputHandoff handoff, std::shared_ptr<MediaOutputCheckpoint> journal,
                                MediaFrozenOutput frozen, QString saveFolder) {
    const std::optional<Json> existing = co_await journal->read();
    MediaSourceBundle bundle = frozen.bundle;
    bool verified = false;
    if (existing) {
        // A kept workspace: what an earlier run left is used as far as it holds.
        const MediaRecovery answer = co_await journal->recover(saveFolder);
        if (answer == MediaRecovery::delivered || answer == MediaRecovery::reconcileDelivery)
            co_return co_await finishDelivery(handoff, journal, saveFolder, answer == MediaRecovery::delivered);
        if (answer == MediaRecovery::deliverVerifiedOutput) {
            // The writers of that run ended with it: this one holds the lease.
            co_await journal->confirmWritersStopped();
            verified = true;
        }
        else if (answer == MediaRecovery::processSources)
            bundle = co_await journal->processingBundle();
        else
            throw StateError(QStringLiteral("The media output journal of this workspace cannot be used (") +
                             toString(answer) + QLatin1Char(')'));
    } else {
        co_await journal->create(bundle);
    }
    if (!verified) {
        if (bundle.splitChaptersAfterEdit() || bundle.layout() == MediaSourceLayout::independent)
            co_await makeCollection(handoff, journal, bundle);
        else
            co_await makeMerged(handoff, journal, bundle);
    }
    co_return co_await deliver(handoff, journal, frozen.deliveredBaseName, saveFolder);
}

// Whether the file is still the one its transfer left (the kept link is
// the same entry: no step rewrote it), or no copy of the transfer was kept.
bool unchangedSinceTransfer(const QString& asTransferred, const QString& file) {
    struct stat kept {}, now {};
    if (::stat(QFile::encodeName(asTransferred).constData(), &kept) != 0)
        return true;
    return ::stat(QFile::encodeName(file).constData(), &now) == 0 && kept.st_dev == now.st_dev
           && kept.st_ino == now.st_ino;
}

} // namespace

bool verificationSettlesIntegrity(const MediaSourceBundle& bundle, const QString& output) {
    if (bundle.layout() != MediaSourceLayout::merged || bundle.splitChaptersAfterEdit())
        return false;
    const bool video = FileUtils::isVideoFile(output);
    if (bundle.request().audioOnly)
        return !video;
    if (!video)
        return !FileUtils::isAudioFile(output);
    bool pictures = false;
    bool sound = false;
    for (const MediaSelectedTrack& track : bundle.tracks()) {
        pictures = pictures || track.type == MediaTrackType::video;
        sound = sound || track.type == MediaTrackType::audio;
    }
    double longest = 0;
    for (const MediaSourceAsset& asset : bundle.assets()) {
        if (asset.role == MediaAssetRole::media && asset.durationSeconds && std::isfinite(*asset.durationSeconds))
            longest = std::max(longest, *asset.durationSeconds);
    }
    return pictures && sound && longest >= kSettledSourceSeconds;
}

QCoro::Task<MediaFrozenOutput> freezeFinishedOutput(std::shared_ptr<MediaOutputService> prober, QString file,
                                                 QString workspace, MediaOutputRequest request,
                                                 std::optional<double> expectedSeconds,
                                                 std::optional<QString> asTransferred) {
    const QString root = QFileInfo(workspace).canonicalFilePath();
    QString resolved = QFileInfo(file).canonicalFilePath();
    if (root.isEmpty() || resolved.isEmpty() || !resolved.startsWith(root + QLatin1Char('/')))
        throw StateError(QStringLiteral("The finished file is outside its workspace"));
    const QString baseName = QFileInfo(resolved).completeBaseName();
    const qint64 bytes = QFileInfo(resolved).size();
    QString name = QDir(root).relativeFilePath(resolved);
    if (!isFreezable(name, bytes)) {
        name = neutralName(root, QFileInfo(resolved).suffix());
        const QString moved = QDir(root).filePath(name);
        try {
            renameWithoutReplacement(resolved, moved);
        } catch (const FileSystemException&) {
            throw StateError(QStringLiteral("The finished file could not be frozen"));
        }
        resolved = moved;
    }
    if (asTransferred && !unchangedSinceTransfer(*asTransferred, resolved)) {
        const MediaOutputSource transferred = co_await prober->probe(*asTransferred);
        co_await refuseDamagedMedia(prober, transferred);
    }
    const MediaOutputSource source = co_await prober->probe(resolved);
    co_await refuseDamagedMedia(prober, source, expectedSeconds);
    QList<MediaSelectedTrack> tracks;
    bool pictures = false;
    for (const MediaOutputStream& stream : source.streams) {
        const bool video = stream.codecType == QLatin1String("video") && !stream.attachedPicture;
        if (!(video && !request.audioOnly) && stream.codecType != QLatin1String("audio"))
            continue;
        pictures = pictures || video;
        tracks << MediaSelectedTrack{name, stream.index, video ? MediaTrackType::video : MediaTrackType::audio,
                                     stream.codecType + QLatin1Char(':') + QString::number(stream.index),
                                     stream.language};
    }
    if (!pictures && !request.audioOnly) {
        request.audioOnly = true;
        request.playbackProfile = false;
        request.playbackTarget.reset();
        request.videoCodec.reset();
        request.videoCrf.reset();
        request.videoHeight.reset();
    }
    std::optional<double> duration;
    if (source.duration && std::isfinite(*source.duration) && *source.duration > 0)
        duration = source.duration;
    co_return MediaFrozenOutput{MediaSourceBundle({MediaSourceAsset(bytes, name, MediaAssetRole::media, duration)},
                                                  MediaSourceLayout::merged, request, {}, tracks),
                                baseName};
}

QCoro::Task<MediaDelivery> deliverFrozenOutput(MediaOutputHandoff handoff, MediaFrozenOutput frozen,
                                               QString saveFolder) {
    checkPorts(handoff);
    // Outputs are verified before they are published, so what goes wrong
    // once the first one is in the save folder (a cancel landing then, the
    // journal's own confirmation) still answers that file: the caller
    // completes the row, or finds it cancelled and removes the output under
    // its own checks, instead of leaving an orphan file behind an error.
    const auto noting = std::make_shared<FirstPublishedNoting>(handoff.publisher);
    const std::shared_ptr<const QString> firstPublished = noting->first();
    handoff.publisher = noting;
    auto published = std::make_shared<MediaDelivery>();
    MediaOutputCheckpoint::Action action = [handoff, frozen, saveFolder,
                                            published](std::shared_ptr<MediaOutputCheckpoint> journal) -> QCoro::Task<> {
        *published = co_await underLease(handoff, std::move(journal), frozen, saveFolder);
    };
    const Caught<void> delivered =
        co_await caught(MediaOutputCheckpoint::withLease(handoff.workspace, handoff.downloadId, std::move(action)));
    if (delivered.isFailure() && !firstPublished->isEmpty()) {
        appLogger().warning(QStringLiteral("[Media output] Delivery ended after publishing %1: %2")
                                .arg(*firstPublished, errorText(delivered.exceptionOrNull())));
        MediaDelivery delivery;
        delivery.path = *firstPublished;
        co_return delivery;
    }
    if (delivered.isFailure())
        std::rethrow_exception(delivered.exceptionOrNull());
    co_return *published;
}

QCoro::Task<MediaDelivery> deliverFinishedOutput(MediaOutputHandoff handoff, QString produced,
                                                 MediaOutputRequest request, QString saveFolder) {
    checkPorts(handoff);
    const auto prober = serviceOf(handoff, nullptr);
    const Caught<MediaFrozenOutput> frozen =
        co_await caught(freezeFinishedOutput(prober, produced, handoff.workspace, std::move(request),
                                             handoff.expectedSeconds, handoff.asTransferred));
    co_await release(handoff, prober);
    co_return co_await deliverFrozenOutput(std::move(handoff), frozen.dataOrThrow(), std::move(saveFolder));
}

} // namespace korvel
