/*
 * Adds the optional extras of an output, such as subtitles, covers and chapters, without letting a
 * bad one cost the output itself. Staging turns each asset into a probed source holding just the
 * streams of its role, converting it first where needed, and skips those that can't be used.
 * Embedding then writes a second file beside the packaged one and verifies it. If that fails, the
 * packaged file is returned untouched. Cancellation, a full disk and unexpected errors still end
 * the run.
 */
#include "features/media_output/data/media_output_service.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/utils/async/copied.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/process/process_helper.h"
#include "features/media_output/data/chapter_metadata.h"
#include "core/errors/conversion_disk_full.h"
#include "features/media_output/data/media_output_run.h"
#include "features/media_output/data/subtitle_retiming.h"
#include "features/media_output/data/tool_run_failure.h"
#include "features/media_output/data/work_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvel {
namespace {

using namespace std::chrono_literals;

// A cover that takes longer is dropped with a warning instead of holding up the packaging.
constexpr auto kCoverExtractionLimit = 30s;
const QString kOptionalFolder = QStringLiteral(".media-output-optional");

// Checked besides the exit code, since ffmpeg can exit with 0 and still leave an empty file, as
// when no subtitle falls inside the window.
bool nonEmptyFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// Keeps only the streams that fit the asset's role, and nothing else of its probe.
MediaOutputSource stagedSource(const MediaOutputSource& probed, MediaAssetRole role) {
    MediaOutputSource staged;
    staged.path = probed.path;
    staged.formatName = probed.formatName;
    for (const MediaOutputStream& s : probed.streams) {
        if (role == MediaAssetRole::subtitle && s.codecType == QStringLiteral("subtitle")) {
            staged.streams << s;
        } else if (role == MediaAssetRole::cover && s.codecType == QStringLiteral("video")) {
            // Built afresh so that only these fields carry over. It is marked as an attached
            // picture whatever the probe said, because a plain image file probes as an ordinary
            // video stream.
            MediaOutputStream picture;
            picture.index = s.index;
            picture.codecType = QStringLiteral("video");
            picture.codecName = s.codecName;
            picture.width = s.width;
            picture.height = s.height;
            picture.attachedPicture = true;
            staged.streams << picture;
        }
    }
    return staged;
}

// An asset that can't be read or converted is left out; a full disk ends the packaging.
bool skipsUnusableAsset(const std::exception_ptr& error) {
    // StateError is the one type that needs its message read: it stands both for an unusable asset
    // and for a full disk. Types not named here are not skipped, so the caller rethrows them.
    if (const std::optional<StateError> state = errorAs<StateError>(error))
        return !ConversionDiskFull::matches(state->message());
    return errorIs<FormatError>(error) || errorIs<JsonFieldTypeError>(error);
}

} // namespace

// Gives a reason only for the error types that count as a failed verification. Null means the
// error is something else and must be passed on, not turned into a warning.
std::optional<QString> MediaOutputService::unverifiedReason(const std::exception_ptr& error) {
    const QString prefix = QStringLiteral("the packaged output did not verify: ");
    if (const std::optional<StateError> state = errorAs<StateError>(error))
        return prefix + state->message();
    if (const std::optional<FormatError> format = errorAs<FormatError>(error))
        return prefix + format->message();
    if (const std::optional<JsonFieldTypeError> field = errorAs<JsonFieldTypeError>(error))
        return prefix + field->message();
    return std::nullopt;
}

// Made on first use and shared by the later assets of the run, so a run whose assets need no
// conversion creates no folder.
QCoro::Task<QString> MediaOutputService::assetFolder(Run& run) {
    if (run.assetFolder)
        co_return copied(*run.assetFolder);
    // The work folders sit beside the first input; the scratch folder is not made yet.
    QString created = createWorkFolder(run.workParent, QStringLiteral(".media-output-assets-"));
    // Recorded before the registration suspends, so the run already knows the folder if that step
    // fails.
    run.assetFolder = created;
    co_await registerScratch(created);
    co_return created;
}

// Keeps the request's order, but the list may be shorter than the request's, so positions in the
// two don't correspond.
QCoro::Task<QList<MediaOutputSource>>
MediaOutputService::stageAssets(const MediaOutputProcessRequest& request, Run& run) {
    QList<MediaOutputSource> staged;
    for (const auto& [path, role] : request.packagingAssets) {
        checkCancellation();
        auto staging = stageAsset(path, role, request, run);
        const Caught<std::optional<MediaOutputSource>> source = co_await caught(std::move(staging));
        if (source.isFailure() && !skipsUnusableAsset(source.exceptionOrNull()))
            std::rethrow_exception(source.exceptionOrNull());
        // Two cases become one here: a failed staging has no data, and a successful one may hold
        // null for an asset left out on purpose.
        if (const std::optional<MediaOutputSource> asset = source.dataOrNull().value_or(std::nullopt))
            staged << *asset;
    }
    co_return staged;
}

QCoro::Task<std::optional<MediaOutputSource>>
MediaOutputService::stageAsset(QString path, MediaAssetRole role, const MediaOutputProcessRequest& request,
                               Run& run) {
    // Two passes: the whole subtitle becomes SRT first, then the window is applied to that file.
    // With the counter at 2 they write `2.source.srt` and `2.srt`, and the next asset takes 3, so
    // names in the shared folder don't collide.
    if (role == MediaAssetRole::subtitle && request.subtitleWindow) {
        const QString folder = co_await assetFolder(run);
        const QString number = QString::number(run.assetCounter++);
        const QString converted = QDir(folder).filePath(number + QStringLiteral(".source.srt"));
        const QString target = QDir(folder).filePath(number + QStringLiteral(".srt"));
        const ProcessResult conversion = co_await runFfmpeg(SubtitleRetiming::toSrt(path, converted));
        checkCancellation();
        if (conversion.exitCode != 0 || !nonEmptyFile(converted))
            co_return std::nullopt;
        const ProcessResult result = co_await runFfmpeg(
            SubtitleRetiming::copying(request.subtitleWindow->arguments(converted, target)));
        checkCancellation();
        if (result.exitCode != 0 || !nonEmptyFile(target))
            co_return std::nullopt;
        // From here on the retimed file stands in for the asset, so the probe and the staged
        // source describe it and not the original.
        path = target;
    }
    MediaOutputSource probed = co_await probe(path);
    const QString roleName = toString(role);
    if (!probed.decoderMessages.isEmpty()) {
        warn(QStringLiteral("Optional ") + roleName +
                            QStringLiteral(" dropped: its probe printed decoder messages"));
        co_return std::nullopt;
    }
    if (role == MediaAssetRole::cover) {
        const auto video =
            std::find_if(probed.streams.begin(), probed.streams.end(),
                         [](const MediaOutputStream& s) { return s.codecType == QStringLiteral("video"); });
        // A cover that is already JPEG is used as it is; any other picture codec is converted
        // below.
        if (video != probed.streams.end() && video->codecName != QStringLiteral("mjpeg")) {
            const QString folder = co_await assetFolder(run);
            const QString target = QDir(folder).filePath(
                QStringLiteral("cover-") + QString::number(run.assetCounter++) + QStringLiteral(".jpg"));
            // Fits the picture into 1280 by 1280 with its proportions kept and even sides, and
            // never enlarges it: 2560x1440 becomes 1280x720, while 640x480 keeps its size. The
            // commas inside `min` are escaped because ffmpeg would otherwise read them as the end
            // of the filter.
            QStringList arguments{
                QStringLiteral("-nostdin"),
                QStringLiteral("-v"),
                QStringLiteral("error"),
                QStringLiteral("-n"),
                QStringLiteral("-i"),
                path,
                QStringLiteral("-map"),
                QStringLiteral("0:") + QString::number(video->index),
                QStringLiteral("-frames:v"),
                QStringLiteral("1"),
                QStringLiteral("-vf"),
                QStringLiteral("scale=w=min(1280\\,iw):h=min(1280\\,ih):force_original_aspect_ratio="
                               "decrease:force_divisible_by=2"),
                QStringLiteral("-q:v"),
                QStringLiteral("3"),
                QStringLiteral("-update"),
                QStringLiteral("1"),
                target};
            const ProcessResult result = co_await runFfmpeg(arguments);
            checkCancellation();
            if (result.exitCode != 0)
                co_return std::nullopt;
            // Probed again because the path, stream index, codec and size must now be those of the
            // JPEG.
            MediaOutputSource converted = co_await probe(target);
            if (!converted.decoderMessages.isEmpty()) {
                warn(
                    QStringLiteral("Optional cover dropped: its JPEG probe printed decoder messages"));
                co_return std::nullopt;
            }
            probed = converted;
        }
    }
    co_return stagedSource(probed, role);
}

// Answers the path of the file to go on with: the one with embeds when it was written and
// verified, otherwise `outputPath`, which is never modified here. `packagingPlan` shapes the
// ffmpeg arguments, while `plan` is what the result is verified against.
QCoro::Task<QString> MediaOutputService::embed(MediaOutputPlan packagingPlan, MediaOutputPlan plan,
                                               MediaOutputSource packaged, QString outputPath,
                                               QString scratch, const MediaOutputProcessRequest& request,
                                               Run& run) {
    // Keyed by the picture's position in the plan's mappings. A picture without an entry is one
    // whose extraction failed.
    QMap<int, QString> covers;
    if (const auto pictures = packagingPlan.matroskaPictures()) {
        int extracted = 0;
        for (const MediaOutputMapping& mapping : *pictures) {
            const int mappingIndex = int(packagingPlan.mappings.indexOf(mapping));
            // The number goes up only after a success. If `cover-0.jpg` fails, it is deleted and
            // the next picture may take that name, which `-n` would refuse were the file still
            // there. The extension follows the codec because the picture is copied, not encoded
            // again.
            const QString target = QDir(scratch).filePath(
                QStringLiteral("cover-") + QString::number(extracted) +
                (mapping.stream.codecName == QStringLiteral("png") ? QStringLiteral(".png")
                                                                   : QStringLiteral(".jpg")));
            QStringList arguments{QStringLiteral("-nostdin"),
                                  QStringLiteral("-n"),
                                  QStringLiteral("-hide_banner"),
                                  QStringLiteral("-loglevel"),
                                  QStringLiteral("error"),
                                  QStringLiteral("-i"),
                                  packagingPlan.inputs.value(mapping.input).path,
                                  QStringLiteral("-map"),
                                  QStringLiteral("0:") + QString::number(mapping.stream.index),
                                  QStringLiteral("-c"),
                                  QStringLiteral("copy"),
                                  QStringLiteral("-frames:v"),
                                  QStringLiteral("1"),
                                  target};
            // Null means the time limit was hit, which the warning below reports apart from a
            // failing exit code.
            const std::optional<ProcessResult> result =
                co_await runUnlessOverrun(m_ffmpegPath, arguments, kCoverExtractionLimit);
            if (result && result->exitCode == 0 && nonEmptyFile(target)) {
                covers.insert(mappingIndex, target);
                run.extractedCovers << target;
                ++extracted;
                continue;
            }
            QFile::remove(target);
            warn(
                QStringLiteral("Optional cover dropped: the MKV cover could not be extracted (") +
                (result ? QStringLiteral("exit ") + QString::number(result->exitCode)
                        : QStringLiteral("timed out")) +
                QLatin1Char(')'));
        }
    }
    // A folder of its own lets the embedded file keep the output's name while the packaged one
    // stays in place as the fallback.
    const QDir optional(QDir(scratch).filePath(kOptionalFolder));
    if (!optional.exists() && !QDir().mkdir(optional.path()))
        throw StateError(QStringLiteral("Could not create the folder for optional embeds"));
    const QString embeddedPath = optional.filePath(QFileInfo(outputPath).fileName());
    std::optional<QString> chapterFile;
    if (!packagingPlan.chapters.isEmpty()) {
        chapterFile = optional.filePath(QStringLiteral("chapters.ffmeta"));
        // The write below refuses to replace a file, so leftovers of an earlier attempt must go
        // first.
        QFile::remove(*chapterFile);
        QFile::remove(*chapterFile + QStringLiteral(".write"));
        writeFileDurably(
            *chapterFile, chapterMetadata(packagingPlan.chapters),
            {.mode = 0600, .replaceExisting = false, .stagingPath = *chapterFile + QStringLiteral(".write")});
    }
    const ProcessResult result =
        co_await runFfmpeg(packagingPlan.embeddingArguments(packaged, embeddedPath, chapterFile, covers));
    // Comes before the exit code is read, so a cancelled ffmpeg isn't taken for embeds that
    // failed.
    checkCancellation();
    std::optional<QString> reason;
    bool failed = result.exitCode != 0;
    if (failed) {
        // A full disk is thrown, as dropping the embeds wouldn't help. A failure caused by the
        // embeds alone leaves `reason` empty: the fallback is still taken through `failed`, but no
        // warning is given here.
        const StateError error = ToolRunFailure::of(QStringLiteral("Media packaging failed"), result);
        if (ToolRunFailure::isDiskFull(error))
            throw error;
        if (!packagingPlan.isEmbeddingOnlyFailure(result.stderrText))
            reason = error.message();
    } else {
        auto verifying = probeAndVerify(plan, embeddedPath, nullptr);
        const Caught<MediaOutputSource> verified = co_await caught(std::move(verifying));
        if (verified.isFailure()) {
            // An error without a reason, such as a cancellation, is rethrown so that it isn't
            // mistaken for a bad embed.
            reason = unverifiedReason(verified.exceptionOrNull());
            if (!reason)
                std::rethrow_exception(verified.exceptionOrNull());
        }
    }
    if (!failed && !reason) {
        // Called only for a file that passed verification, and before its path is returned.
        if (request.onVerifiedOutput)
            co_await request.onVerifiedOutput(embeddedPath, plan);
        checkCancellation();
        co_return embeddedPath;
    }
    if (reason)
        warn(QStringLiteral("Optional embeds dropped: ") + *reason);
    // Also clears a partly written file after a failed run, so that only the packaged output
    // remains.
    QFile::remove(embeddedPath);
    co_return outputPath;
}

} // namespace korvel
