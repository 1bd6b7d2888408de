/*
 * Cuts the single media file of a source bundle down to its retained ranges by stream copy,
 * carries captions and chapters onto the new timeline, and journals the result as an edited
 * bundle. editContent admits one run at a time and pairs editSteps, which does the work, with
 * settleEdit, which gives back what was held. Both share one Edit, so the permit and disk space
 * taken halfway through are still known after a failure. Within editSteps the order matters:
 * permit, validation, cut points, space, scratch folder, cuts, join, verification, captions, and
 * last the checkpoint records.
 */
#include "features/media_output/data/media_output_service.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/services/disk_space/disk_space_reservation_ledger.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/worker.h"
#include "core/utils/process/latch.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/process/process_helper.h"
#include "features/media_output/data/media_output_checkpoint.h"
#include "features/media_output/data/media_output_run.h"
#include "features/media_output/data/subtitle_retiming.h"
#include "features/media_output/data/tool_run_failure.h"
#include "features/media_output/data/work_folders.h"
#include "features/media_output/domain/edited_timeline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace korvel {
namespace {

// Upper bound for mapping captions and chapters piece by piece: 32 retained spans still pass, 33
// do not.
constexpr qsizetype kMaxTimelineSegments = 32;

// Rejects a missing value, NaN, infinity, zero and negatives, so callers may dereference the
// optional once this returned true.
bool finitePositive(const std::optional<double>& value) {
    return value && std::isfinite(*value) && *value > 0;
}

// Keeps the streams in file order, which editSteps relies on when it pairs the edited streams with
// the selected ones by position.
QList<MediaOutputStream> primaryStreams(const MediaOutputSource& source) {
    QList<MediaOutputStream> primary;
    for (const MediaOutputStream& stream : source.streams) {
        if (stream.isPrimaryMedia())
            primary << stream;
    }
    return primary;
}

// The stream index is left out on purpose: copying only some streams renumbers them, while codec,
// picture size and audio layout must survive a stream copy unchanged.
bool sameStreamShape(const MediaOutputStream& a, const MediaOutputStream& b) {
    return a.codecType == b.codecType && a.codecName == b.codecName && a.width == b.width &&
           a.height == b.height && a.channels == b.channels && a.sampleRate == b.sampleRate;
}

// The workspace must exist, because canonicalFilePath gives an empty string for a missing path.
QString relativeName(const QString& workspace, const QString& path) {
    return QDir(QFileInfo(workspace).canonicalFilePath())
        .relativeFilePath(QFileInfo(path).absoluteFilePath());
}

// Names are written without their folder, so the list must lie beside the parts. When durations is
// set, probes needs one entry per part in the same order, each with a played duration; otherwise
// probes is not read and may be empty.
QByteArray concatList(const QStringList& parts, const QList<MediaOutputSource>& probes, bool durations) {
    QByteArray text = "ffconcat version 1.0\n";
    for (qsizetype i = 0; i < parts.size(); ++i) {
        text += "file '" + QFileInfo(parts[i]).fileName().toUtf8() + "'\n";
        if (durations)
            text += "duration " +
                    secondsText(toMicroseconds(*probes[i].playedDuration())).toUtf8() + "\n";
    }
    return text;
}

// Joins by stream copy and drops global metadata and chapters. The -safe 1 setting accepts only
// plain relative names, which is what concatList writes, and -n makes ffmpeg refuse to overwrite
// an existing output.
QStringList concatArguments(const QString& list, const QString& output, bool keepTimestamps) {
    QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                          QStringLiteral("-n")};
    // With kept timestamps, both this option and the disabled negative-timestamp shift are needed;
    // otherwise ffmpeg would move the start and the measured segment times would no longer fit the
    // joined file.
    if (keepTimestamps)
        arguments << QStringLiteral("-copyts");
    arguments << QStringLiteral("-f") << QStringLiteral("concat") << QStringLiteral("-safe")
              << QStringLiteral("1") << QStringLiteral("-i") << list << QStringLiteral("-map")
              << QStringLiteral("0") << QStringLiteral("-map_metadata") << QStringLiteral("-1")
              << QStringLiteral("-map_chapters") << QStringLiteral("-1") << QStringLiteral("-c")
              << QStringLiteral("copy") << QStringLiteral("-avoid_negative_ts")
              << (keepTimestamps ? QStringLiteral("disabled") : QStringLiteral("make_zero")) << output;
    return arguments;
}

void writeNewline(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write("\n");
        // QFile buffers writes itself, so the byte has to reach the system before fsync can push
        // it to disk.
        file.flush();
        ::fsync(file.handle());
    }
}

// Index, type and primary status must all agree. A match whose codec is empty or unknown ends the
// search and throws, since the edited copy could not be compared with it later.
MediaOutputStream selectedStream(const MediaOutputSource& source, const MediaSelectedTrack& track) {
    for (const MediaOutputStream& stream : source.streams) {
        if (stream.index != track.index || stream.codecType != toString(track.type) ||
            !stream.isPrimaryMedia())
            continue;
        if (stream.codecName.isEmpty() || stream.codecName == QStringLiteral("unknown"))
            break;
        return stream;
    }
    throw StateError(QStringLiteral("Cannot verify selected content-edit streams"));
}

// Gives no value for a missing path or a folder, which keeps those apart from an existing file of
// zero bytes.
std::optional<qint64> regularFileSize(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return info.size();
}

} // namespace

// What one content edit holds and has fixed, for its steps and settlement.
struct MediaOutputService::Edit {
    // Stays here rather than in a local of editSteps, so settleEdit can release it or hand it to
    // the gate after any outcome.
    std::shared_ptr<ProcessAdmissionLease> lease;
    std::shared_ptr<DiskSpaceReservation> reservation;
    QString workspace;
    QString scratch;
    MediaSubtitleDelivery delivery = MediaSubtitleDelivery::embedded;
    // Emptied when there are too many segments to map, which makes every later caption step a
    // no-op.
    QList<MediaSourceAsset> subtitles;
    // Set when ranges are excluded and captions, chapters or a split depend on the timing. It is
    // never true together with trimTimeline.
    bool segmentTimeline = false;
    // Set when nothing is excluded, so that one window describes the edit, and captions, chapters
    // or a split depend on the timing.
    bool trimTimeline = false;
};

// The piecewise timeline is filled only for segment edits, while the window can also serve plain
// trims. Either may be empty, so users check before relying on one.
struct MediaOutputService::EditedTimelines {
    QList<SubtitleTimelineEntry> subtitleTimeline;
    std::optional<MediaSubtitleWindow> contentWindow;
};

// Entry for bundles that are split into chapters after the edit; any other bundle is refused
// before work starts.
QCoro::Task<MediaSourceBundle> MediaOutputService::prepareEditedCollection(MediaSourceBundle bundle,
                                                                           QString workspace) {
    if (!bundle.splitChaptersAfterEdit())
        throw StateError(QStringLiteral("No post-edit chapter split was requested"));
    co_return co_await editContent(std::move(bundle), std::move(workspace));
}

QCoro::Task<ProcessResult> MediaOutputService::runBoundaryProbe(QStringList arguments) {
    return runStoppable(m_ffprobePath, arguments, m_options.processTimeout);
}

// The latch in m_activeRun marks the service as busy until settlement is over, not merely until
// the last cut ended. A second call during that time throws, as does a call without a checkpoint.
QCoro::Task<MediaSourceBundle> MediaOutputService::editContent(MediaSourceBundle bundle, QString workspace) {
    // Keeps the service alive while the coroutine is suspended, even if the caller drops its own
    // reference.
    auto self = shared_from_this();
    if (!m_options.checkpoint || m_activeRun)
        throw StateError(QStringLiteral("Content editing requires an active checkpoint"));
    const auto done = std::make_shared<Latch>();
    m_activeRun = done;
    Edit edit;
    // The error is caught instead of passed on, because settlement must run after success and
    // failure alike.
    const Caught<MediaSourceBundle> edited = co_await caught(editSteps(bundle, workspace, edit));
    std::exception_ptr failure = edited.exceptionOrNull();
    const Caught<void> settled = co_await caught(settleEdit(edit, failure));
    // An error from settlement takes the place of the edit's own error, and it also turns a
    // successful edit into a failed one.
    if (settled.isFailure())
        failure = settled.exceptionOrNull();
    // The marker is cleared before the latch opens, so whoever wakes on the latch no longer finds
    // this run registered.
    m_activeRun.reset();
    done->open();
    if (failure)
        std::rethrow_exception(failure);
    co_return edited.dataOrThrow();
}

// Receives a null failure after a successful edit. In the termination case it returns normally,
// and editContent then rethrows the original error.
QCoro::Task<> MediaOutputService::settleEdit(Edit& edit, std::exception_ptr failure) {
    if (errorIs<ProcessTerminationException>(failure)) {
        // A cut that would not stop may still write: its permit and space stay
        // taken until the gate learns that it settled.
        if (edit.lease && m_options.admissionGate)
            m_options.admissionGate->retainUnsettledOutput(m_options.checkpoint->workspace(), edit.lease,
                                                           reservationRelease(edit.reservation));
        co_return;
    }
    // A failed confirmation is held back until the permit and the space are released, then
    // rethrown; throwing at once would leave both taken.
    const Caught<void> confirmed = co_await caught(m_options.checkpoint->confirmWritersStopped());
    releaseHeld(edit.lease, edit.reservation);
    edit.lease.reset();
    edit.reservation.reset();
    if (confirmed.isFailure())
        std::rethrow_exception(confirmed.exceptionOrNull());
}

// The reference parameters live in the frame of editContent, which awaits this coroutine to its
// end. Anything acquired goes into edit at once, so a throw at a later step loses nothing.
QCoro::Task<MediaSourceBundle> MediaOutputService::editSteps(const MediaSourceBundle& bundle,
                                                             const QString& workspace, Edit& edit) {
    auto self = shared_from_this();
    const std::shared_ptr<MediaOutputCheckpoint> checkpoint = m_options.checkpoint;
    if (m_options.admissionGate) {
        edit.lease = co_await m_options.admissionGate->acquireOutputPermit(m_cancelSignal, true,
                                                                           checkpoint->downloadId());
    }
    checkCancellation();
    // Captures copies because the check runs on a worker thread, apart from this coroutine.
    auto validate = [bundle, workspace] { return bundle.validateFiles(workspace); };
    // Paths come back in asset order, so an asset's index also finds its resolved path.
    const QStringList resolved = co_await runOnWorker(std::move(validate));

    const MediaOutputRequest& request = bundle.request();
    const bool split = bundle.splitChaptersAfterEdit();
    std::optional<qsizetype> mediaIndex;
    int mediaCount = 0;
    QList<MediaSourceAsset> covers;
    for (qsizetype i = 0; i < bundle.assets().size(); ++i) {
        const MediaSourceAsset& asset = bundle.assets()[i];
        if (asset.role == MediaAssetRole::media) {
            ++mediaCount;
            mediaIndex = i;
        } else if (asset.role == MediaAssetRole::cover) {
            covers << asset;
        } else {
            // Takes every asset that is neither media nor cover.
            edit.subtitles << asset;
        }
    }
    // Exactly one media asset is required; past this check mediaIndex is known to hold a value.
    if (mediaCount != 1)
        throw StateError(QStringLiteral("Content edit layout or subtitle timeline is not supported"));
    const MediaSourceAsset& media = bundle.assets()[*mediaIndex];
    QList<MediaSelectedTrack> tracks;
    for (const MediaSelectedTrack& track : bundle.tracks()) {
        if (track.asset == media.name)
            tracks << track;
    }
    // Timestamps matter only if something is placed by them. Captions with one excluded range give
    // a segment timeline, chapters without exclusions give a trim timeline, and an edit with no
    // captions, chapters or split gives neither.
    const bool keepsTimeline = !edit.subtitles.isEmpty() || request.chapters || split;
    const bool trim = bundle.excludedRanges().isEmpty();
    edit.trimTimeline = trim && keepsTimeline;
    edit.segmentTimeline = !trim && keepsTimeline;
    edit.delivery = request.subtitleDelivery;
    edit.workspace = workspace;

    const QString mediaPath = resolved[*mediaIndex];
    const MediaOutputSource source = co_await probe(mediaPath);
    if (!finitePositive(source.duration))
        throw StateError(QStringLiteral("Content range has no readable source media"));
    const qint64 duration = toMicroseconds(*source.duration);
    // Final for a plain trim. With excluded ranges these spans are replaced below, once the cuts
    // have been moved to real stream boundaries.
    QList<MediaContentRange> spans =
        MediaContentRange::retained(duration, bundle.excludedRanges(), bundle.contentRange());

    QList<MediaOutputStream> selected;
    for (const MediaSelectedTrack& track : tracks)
        selected << selectedStream(source, track);

    // A stream copy cannot start cleanly at an arbitrary point, so cuts are snapped to boundaries
    // of one stream. Two videos would each have their own boundaries, hence the refusal.
    if (!trim) {
        const qsizetype videos = std::count_if(selected.begin(), selected.end(), [](const auto& s) {
            return s.codecType == QStringLiteral("video");
        });
        if (videos > 1)
            throw StateError(QStringLiteral("Multiple video edit timelines are unsupported"));
        const auto video = std::find_if(selected.begin(), selected.end(),
                                        [](const auto& s) { return s.codecType == QStringLiteral("video"); });
        // Video decides the cut points when present; otherwise the first selected stream does.
        const MediaOutputStream boundary = video != selected.end() ? *video : selected.first();
        const QList<qint64> boundaries = co_await editBoundaries(source, boundary);
        const EditBoundaries::Snapped snapped =
            EditBoundaries::snap(boundaries, duration, bundle.excludedRanges(), bundle.contentRange());
        spans = MediaContentRange::retained(duration, snapped.cuts, snapped.selection);
    }

    if (edit.segmentTimeline && spans.size() > kMaxTimelineSegments) {
        // Chapters and a chapter split were asked for and cannot be left out, so the edit fails.
        // Captions alone are given up with a warning and the media is still cut.
        if (request.chapters || split)
            throw StateError(QStringLiteral("Content timeline exceeds the supported segment limit"));
        warn(QStringLiteral("Subtitles dropped: ") + QString::number(spans.size()) +
                            QStringLiteral(" retained segments exceed the caption mapping limit"));
        // Also switches the join back to timestamps that start at zero, as nothing depends on the
        // segment times any more.
        edit.segmentTimeline = false;
        edit.subtitles.clear();
    }
    const bool keepTimestamps = edit.trimTimeline || edit.segmentTimeline;

    const QFileInfo mediaFile(mediaPath);
    MediaPlanRequest planRequest;
    planRequest.playbackProfile = false;
    planRequest.audioOnly = request.audioOnly;
    const bool expectAudio = std::any_of(tracks.begin(), tracks.end(),
                                         [](const auto& t) { return t.type == MediaTrackType::audio; });
    const QString container = request.audioOnly ? request.container : mediaFile.suffix().toLower();
    // The plan serves only to size the space reservation; the cuts below do not use it.
    const MediaOutputPlan plan =
        MediaOutputPlan::build({source}, container, expectAudio, planRequest).withRemuxRequired();
    // The edit-specific reservation wins over the general one. With neither set, the edit runs
    // without reserving space.
    const ReserveOutputSpace& reserve =
        m_options.reserveEditSpace ? m_options.reserveEditSpace : m_options.reserveOutputSpace;
    if (reserve)
        edit.reservation = co_await reserve(plan);
    checkCancellation();

    edit.scratch = createWorkFolder(workspace, QStringLiteral(".media-output-edit-"));
    // Registered before the first cut is written, so that after a crash the journal already names
    // the folder to clean up.
    co_await checkpoint->registerScratch(edit.scratch);
    // Audio that needs a split or a segment timeline goes into Matroska: talk.m4a becomes
    // talk.mka. In other cases the source file name is kept.
    const bool matroskaAudio = request.audioOnly && (split || edit.segmentTimeline);
    const QString editedName =
        matroskaAudio ? mediaFile.completeBaseName() + QStringLiteral(".mka") : mediaFile.fileName();
    const QString editedPath = QDir(edit.scratch).filePath(editedName);
    const QString extension = QLatin1Char('.') + QFileInfo(editedName).suffix();

    QList<int> indexes;
    for (const MediaSelectedTrack& track : tracks)
        indexes << track.index;
    QStringList parts;
    QList<MediaOutputSource> partProbes;
    // A single span is written straight to the final path and needs no join. Three spans give
    // part-0000, part-0001 and part-0002, joined afterwards.
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const QString target =
            spans.size() == 1
                ? editedPath
                : QDir(edit.scratch)
                      .filePath(QStringLiteral("part-%1").arg(i, 4, 10, QLatin1Char('0')) + extension);
        const QStringList arguments = spans[i].arguments(mediaPath, target, indexes, keepTimestamps);
        const ProcessResult cut = co_await runFfmpeg(arguments);
        checkCancellation();
        if (cut.exitCode != 0)
            throw ToolRunFailure::of(QStringLiteral("Content editing failed"), cut);
        parts << target;
        if (edit.segmentTimeline) {
            // Each part is measured, because its real start and played length, not the requested
            // span, decide where captions and chapters land.
            const MediaOutputSource part = co_await probe(target);
            if (!part.startTime || !std::isfinite(*part.startTime) ||
                !finitePositive(part.playedDuration()))
                throw StateError(QStringLiteral("Retained segment timeline is unreadable"));
            partProbes << part;
        }
    }
    if (parts.size() > 1) {
        const QString list = QDir(edit.scratch).filePath(QStringLiteral("retained.ffconcat"));
        DurableWriteOptions once;
        once.replaceExisting = false;
        writeFileDurably(list, concatList(parts, partProbes, edit.segmentTimeline), once);
        const ProcessResult joined =
            co_await runFfmpeg(concatArguments(list, editedPath, edit.segmentTimeline));
        checkCancellation();
        if (joined.exitCode != 0)
            throw ToolRunFailure::of(QStringLiteral("Content concatenation failed"), joined);
    }

    const MediaOutputSource edited = co_await probe(editedPath);
    const QList<MediaOutputStream> editedStreams = primaryStreams(edited);
    // The exit code alone is not trusted: the result must have a usable duration and as many
    // primary streams as were selected.
    if (!finitePositive(edited.duration) || editedStreams.size() != selected.size())
        throw StateError(QStringLiteral("Invalid stream-copy edit output"));
    for (qsizetype i = 0; i < selected.size(); ++i) {
        if (!sameStreamShape(editedStreams[i], selected[i]))
            throw StateError(QStringLiteral("Content edit changed selected media"));
    }
    const QString editedAsset = relativeName(workspace, editedPath);

    EditedTimelines timelines;
    if (edit.segmentTimeline)
        timelines.subtitleTimeline = EditedTimeline::subtitleTimeline(spans, source, edited, partProbes);
    timelines.contentWindow = EditedTimeline::contentWindow(edit.trimTimeline, edit.segmentTimeline, split,
                                                            editedPath, spans, source, edited);
    // The split below dereferences the window, so a missing one has to stop the edit here.
    if (split && !timelines.contentWindow)
        throw StateError(QStringLiteral("Edited chapter timeline could not be resolved"));
    const QList<MediaSourceAsset> clipped = co_await clipSubtitles(edit, timelines);
    const std::optional<MediaSubtitleWindow> trimWindow =
        edit.trimTimeline ? timelines.contentWindow : std::nullopt;
    const QList<MediaOutputChapter> chapters =
        EditedTimeline::chapters(bundle.chapters(), timelines.subtitleTimeline, trimWindow, spans);

    const bool embedded = edit.delivery == MediaSubtitleDelivery::embedded;
    QList<MediaSourceAsset> subtitles;
    // Sidecar files and segment edits use the captions already clipped. An embedded plain trim
    // passes the original files on, with the window telling the later step what to cut; without a
    // window they are left out.
    if (edit.delivery == MediaSubtitleDelivery::sidecar || edit.segmentTimeline)
        subtitles = clipped;
    else if (timelines.contentWindow)
        subtitles = edit.subtitles;
    MediaSourceBundle::Options options;
    options.chapters = chapters;
    const bool windowed =
        edit.segmentTimeline ? !clipped.isEmpty() : edit.trimTimeline && !edit.subtitles.isEmpty();
    if (timelines.contentWindow && embedded && windowed)
        options.subtitleWindows.emplace(editedAsset, *timelines.contentWindow);

    const std::optional<qint64> editedBytes = regularFileSize(editedPath);
    QList<MediaSourceAsset> assets{
        MediaSourceAsset(editedBytes.value_or(0), editedAsset, MediaAssetRole::media, edited.duration)};
    assets << covers << subtitles;
    // Tracks are pointed at the new file and its numbering. If source streams 0 and 3 were
    // selected, they are typically 0 and 1 in the edited file.
    QList<MediaSelectedTrack> editedTracks;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        MediaSelectedTrack track = tracks[i];
        track.asset = editedAsset;
        track.index = editedStreams[i].index;
        editedTracks << track;
    }
    MediaSourceBundle result(assets, MediaSourceLayout::merged, request, bundle.tags(), editedTracks,
                             options);
    if (split) {
        // A split always has one of the two timelines here. A joined file has its own start,
        // whereas a trim keeps the source's timestamps and so counts from the source's start.
        const double origin = edit.segmentTimeline ? *edited.startTime : *source.startTime;
        result = co_await splitEditedCollection(result, workspace, edit.scratch, *timelines.contentWindow,
                                                editedStreams, origin);
    }

    // The ffmpeg runs have all been awaited by now. The journal takes this confirmation first,
    // then the edited bundle, and only then the start of processing; a cancellation in between
    // leaves the edit recorded.
    co_await checkpoint->confirmWritersStopped();
    co_await checkpoint->recordEditedBundle(result);
    checkCancellation();
    co_await checkpoint->beginProcessing();
    co_return result;
}

// Returns the points where the given stream can be cut. The caller must have checked that the
// source has a duration, since it is dereferenced here.
QCoro::Task<QList<qint64>> MediaOutputService::editBoundaries(MediaOutputSource source,
                                                              MediaOutputStream stream) {
    auto self = shared_from_this();
    const ProcessResult result =
        co_await runBoundaryProbe(EditBoundaries::probeArguments(stream, source.path));
    checkCancellation();
    if (result.exitCode != 0)
        throw ToolRunFailure::of(QStringLiteral("Content boundary lookup failed"), result);
    QStringList warnings;
    // Messages on stderr do not fail a lookup that exited with 0; they are only logged.
    for (const QString& line : result.stderrText.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            warnings << line.trimmed();
    }
    if (!warnings.isEmpty())
        logProbeWarnings(source.path, warnings);
    const Json output = parseJsonLenient(result.stdoutText.toUtf8(), kToolOutputJsonLimits);
    if (output.is_discarded())
        throw JsonFieldTypeError(QStringLiteral("Boundary lookup answered no JSON"));
    co_return EditBoundaries::fromProbe(output, stream.codecType == QStringLiteral("video"),
                                        toMicroseconds(*source.duration));
}

// Works file by file: a caption that cannot be clipped is left out and the edit goes on, while
// cancellation still ends everything. An embedded plain trim gets an empty list, because its
// captions are windowed later.
QCoro::Task<QList<MediaSourceAsset>> MediaOutputService::clipSubtitles(const Edit& edit,
                                                                       const EditedTimelines& timelines) {
    QList<MediaSourceAsset> clipped;
    const bool sidecar = edit.delivery == MediaSubtitleDelivery::sidecar;
    if (edit.subtitles.isEmpty() || (!sidecar && !edit.segmentTimeline))
        co_return clipped;
    if (!timelines.contentWindow && timelines.subtitleTimeline.isEmpty()) {
        warn(QStringLiteral("Subtitles dropped: no edited timeline for ") +
                            QString::number(edit.subtitles.size()) + QStringLiteral(" caption file(s)"));
        co_return clipped;
    }
    const QString folder = QDir(edit.scratch).filePath(QStringLiteral("subtitles"));
    QDir().mkpath(folder);
    for (const MediaSourceAsset& asset : edit.subtitles) {
        const QString input = QDir(edit.workspace).filePath(asset.name);
        const QString kind = QFileInfo(input).suffix().toLower();
        // Sidecar captions keep their format. For embedding, en.ttml is first converted to
        // en.ttml.srt.source.srt and then re-timed into en.ttml.srt; keeping the old suffix in the
        // name avoids a clash with an existing en.srt.
        const bool convert = !sidecar && kind != QStringLiteral("srt") && kind != QStringLiteral("vtt") &&
                             kind != QStringLiteral("ass");
        const QString format = convert ? QStringLiteral("srt") : kind;
        const QString output = QDir(folder).filePath(QFileInfo(input).fileName() +
                                                     (convert ? QStringLiteral(".srt") : QString()));
        // Converted first on its own: re-timing only keeps its cues on a copy.
        const QString retimed = convert ? output + QStringLiteral(".source.srt") : input;
        QStringList arguments;
        // Only the argument error is caught, meaning that this caption cannot be expressed for the
        // edit; other errors end the whole edit.
        try {
            arguments = edit.segmentTimeline ? MediaSubtitleWindow::piecewiseArguments(
                                                   retimed, output, timelines.subtitleTimeline, format)
                                             : timelines.contentWindow->arguments(retimed, output, format);
        } catch (const ArgumentError& error) {
            const QString message =
                error.message().isEmpty() ? QStringLiteral("unsupported subtitle") : error.message();
            warn(QStringLiteral("Subtitle dropped: it cannot be clipped to the edit (") +
                                message + QLatin1Char(')'));
            continue;
        }
        // Starts at 0 so that files needing no conversion go straight to re-timing, while a failed
        // conversion skips it.
        int exitCode = 0;
        if (convert) {
            const ProcessResult conversion = co_await runFfmpeg(SubtitleRetiming::toSrt(input, retimed));
            checkCancellation();
            exitCode = conversion.exitCode;
        }
        if (exitCode == 0) {
            const ProcessResult result = co_await runFfmpeg(SubtitleRetiming::copying(arguments));
            checkCancellation();
            exitCode = result.exitCode;
        }
        if (convert)
            QFile::remove(retimed);
        if (exitCode != 0) {
            if (sidecar)
                warn(
                    QStringLiteral("Subtitle dropped: clipping it to the edit failed (exit ") +
                    QString::number(exitCode) + QLatin1Char(')'));
            continue;
        }
        // A clip without cues can leave an empty or absent file. It becomes a file with one
        // newline, so the caption stays in the bundle with a size of 1 byte.
        if (regularFileSize(output).value_or(0) == 0)
            writeNewline(output);
        clipped << MediaSourceAsset(regularFileSize(output).value_or(0), relativeName(edit.workspace, output),
                                    MediaAssetRole::subtitle);
    }
    co_return clipped;
}

} // namespace korvel
