/*
 * Reads media files through ffprobe, turns the answers into MediaOutputSource values and checks
 * outputs against their plan. probe answers from the cache while the file's identity matches and
 * otherwise calls probeAgain; probeFinished first tries a probe that was started ahead and falls
 * back to probe. Fresh answers pass through readProbe, which rejects failed runs, malformed JSON
 * and empty media. verifyOutput repeats the plan's check and lets decodedFrameCount settle
 * suspected frame losses. The remaining methods measure audio bitrate, collect facts about an
 * encode and check the structure of a source that is to be preserved.
 */
#include "features/media_output/data/media_output_service.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/process/process_helper.h"
#include "features/media_output/data/engine_step_stats.h"
#include "features/media_output/data/ffprobe_document.h"
#include "features/media_output/data/media_output_checkpoint.h"
#include "features/media_output/data/media_probe_cache.h"
#include "features/media_output/data/pending_probe.h"
#include "features/media_output/data/tool_run_failure.h"

#include <QFileInfo>
#include <cmath>

namespace korvel {
namespace {

constexpr int kShownWarnings = 3;
constexpr int kWarningLength = 200;

// Lines split at line feeds (a carriage return before one goes with it), trimmed, empty ones dropped.
QStringList nonEmptyLines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines;
}

// A missing path or a directory gives nullopt, while an empty file gives 0, which callers have to
// test for themselves.
std::optional<qint64> fileSize(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return info.size();
}

// Expects the extension in lower case with its dot. An unknown or empty one never agrees.
bool containerAgrees(const MediaOutputSource& source, const QString& extension) {
    const QStringList formats = source.formats();
    // Brands are four characters padded with spaces, so "qt  " has to be trimmed before it is
    // compared.
    const QString brand = source.majorBrand.value_or(QString()).trimmed();
    if (extension == QStringLiteral(".mp4") || extension == QStringLiteral(".m4v") ||
        extension == QStringLiteral(".m4a"))
        return source.isMp4();
    // ffprobe gives the same list of format names for MOV and MP4, so only the brand tells them
    // apart.
    if (extension == QStringLiteral(".mov"))
        return formats.contains(QStringLiteral("mov")) && brand == QStringLiteral("qt");
    if (extension == QStringLiteral(".mkv") || extension == QStringLiteral(".mka"))
        return formats.contains(QStringLiteral("matroska"));
    if (extension == QStringLiteral(".ogg") || extension == QStringLiteral(".opus"))
        return formats.contains(QStringLiteral("ogg"));
    if (extension == QStringLiteral(".ts"))
        return formats.contains(QStringLiteral("mpegts"));
    static const QStringList same{QStringLiteral("webm"), QStringLiteral("mp3"), QStringLiteral("wav"),
                                  QStringLiteral("flac"), QStringLiteral("aac"), QStringLiteral("avi"),
                                  QStringLiteral("flv")};
    // For these the extension without its dot is also ffprobe's format name: ".flac" looks for
    // "flac".
    const QString bare = extension.mid(1);
    return same.contains(bare) && formats.contains(bare);
}

// What a probe found, kept for the file only when it did not change while
// ffprobe read it.
void keepProbe(const std::shared_ptr<MediaProbeCache>& cache, const QString& path,
               const std::optional<MediaProbeCache::Identity>& before, const MediaOutputSource& source) {
    // Without a cache identityBefore returns nothing, so the cache pointer is not touched here
    // when it is null.
    if (before && MediaProbeCache::identityOf(path) == before)
        cache->store(path, *before, source);
}

std::optional<MediaProbeCache::Identity> identityBefore(const std::shared_ptr<MediaProbeCache>& cache,
                                                        const QString& path) {
    return cache ? MediaProbeCache::identityOf(path) : std::nullopt;
}

} // namespace

QCoro::Task<ProcessResult> MediaOutputService::runStoppable(QString program, QStringList arguments,
                                                            std::chrono::milliseconds limit, bool lowerPriority) {
    auto self = shared_from_this();
    ProcessTimeoutRunOptions options;
    options.cancellation = m_cancelSignal;
    options.lowerPriority = lowerPriority;
    co_return co_await ProcessHelper::runDirectWithTimeout(program, arguments, limit, std::move(options));
}

// Turns a timeout or too much output into nullopt, for measurements the caller can do without.
// Other exceptions pass through.
QCoro::Task<std::optional<ProcessResult>> MediaOutputService::runUnlessOverrun(QString program, QStringList arguments,
                                                                              std::chrono::milliseconds limit) {
    auto self = shared_from_this();
    std::optional<ProcessResult> result;
    try {
        result = co_await runStoppable(program, arguments, limit);
    } catch (const ProcessTimeoutException&) {
    } catch (const ProcessOutputLimitException&) {
    }
    // An overrun and a cancellation can fall together; the cancellation has to win over an empty
    // result.
    checkCancellation();
    co_return result;
}

// Not a coroutine itself: runStoppable takes its parameters by value and holds the service, so
// nothing here has to outlive the return.
QCoro::Task<ProcessResult> MediaOutputService::runFfprobe(QStringList arguments) {
    return runStoppable(m_ffprobePath, arguments, kProbeTimeout, m_probesYieldToCopy);
}

QCoro::Task<MediaOutputSource> MediaOutputService::probe(QString path) {
    auto self = shared_from_this();
    checkCancellation();
    if (const auto cache = m_environment.probes) {
        // A file without an identity cannot be matched to a cached answer and is probed afresh.
        if (const auto identity = MediaProbeCache::identityOf(path)) {
            if (std::optional<MediaOutputSource> kept = cache->find(path, *identity)) {
                // A cached answer still brings its warnings to the log; logProbeWarnings sees to
                // it that each path is logged once.
                if (!kept->decoderMessages.isEmpty())
                    logProbeWarnings(path, kept->decoderMessages);
                co_return std::move(*kept);
            }
        }
    }
    co_return co_await probeAgain(path);
}

// With -v error, stderr carries only error messages, which readProbe keeps as decoder messages.
// probeFinished compares against this exact list to recognise a full probe, so the two have to
// stay in step.
QStringList MediaOutputService::probeArguments() {
    return {QStringLiteral("-v"),           QStringLiteral("error"),          QStringLiteral("-show_streams"),
            QStringLiteral("-show_format"), QStringLiteral("-show_chapters"), QStringLiteral("-of"),
            QStringLiteral("json")};
}

// Everything the check of a copy into MP4 reads is in the index the copy
// writes at the front of the file: each stream's codec, size, rotation,
// audio layout, sample count and timing. Its probe stops there, where a
// full probe goes on to decode the first frames. A plan with a playback
// profile or tuple also checks what only decoding tells (pixel format,
// profile, level); Matroska tells start times by its first packets; and an
// encoded output is probed as a source is.
QStringList MediaOutputService::outputProbeArguments(const MediaOutputPlan& plan) {
    // All four conditions are needed: one that fails brings back the full probe.
    const bool indexTellsAll =
        (plan.container == QStringLiteral("mp4") || plan.container == QStringLiteral("m4a")) &&
        !plan.encodes() && !plan.playbackProfile && !plan.playbackTuple;
    if (!indexTellsAll)
        return probeArguments();
    return {QStringLiteral("-v"),
            QStringLiteral("error"),
            QStringLiteral("-probesize"),
            QStringLiteral("32"),
            QStringLiteral("-show_streams"),
            QStringLiteral("-show_format"),
            QStringLiteral("-show_chapters"),
            QStringLiteral("-of"),
            QStringLiteral("json")};
}

// Runs ffprobe even when the cache has an answer, and puts the new one in its place.
QCoro::Task<MediaOutputSource> MediaOutputService::probeAgain(QString path) {
    auto self = shared_from_this();
    checkCancellation();
    // Taken before ffprobe starts, so that a file changed during the read is noticed by keepProbe.
    const auto before = identityBefore(m_environment.probes, path);
    const ProcessResult result = co_await runFfprobe(probeArguments() << path);
    MediaOutputSource source = readProbe(path, result);
    keepProbe(m_environment.probes, path, before, source);
    co_return source;
}

// Uses the answer of a probe started ahead if it ended well. With no pending probe, no result or a
// failing exit code, the file is probed in the usual way.
QCoro::Task<MediaOutputSource> MediaOutputService::probeFinished(QString path,
                                                                 std::unique_ptr<PendingProbe> pending) {
    auto self = shared_from_this();
    if (pending) {
        const auto before = identityBefore(m_environment.probes, path);
        std::optional<ProcessResult> result = co_await pending->read(path);
        checkCancellation();
        // A run that could not read the file leaves its failure to the usual probe.
        if (result && result->exitCode == 0) {
            // The early probe read its data under another input name. Its messages get the real
            // path, which logProbeWarnings can then mask.
            result->stderrText.replace(pending->input(), path);
            // An answer that ffprobe gave with exit code 0 but that readProbe rejects is thrown
            // from here, without a second probe.
            MediaOutputSource source = readProbe(path, *result);
            // A probe that stopped at the index knows less than a full one.
            if (pending->arguments() == probeArguments())
                keepProbe(m_environment.probes, path, before, source);
            co_return source;
        }
    }
    co_return co_await probe(path);
}

MediaOutputSource MediaOutputService::readProbe(const QString& path, const ProcessResult& result) {
    // Has to come before the exit code is judged, or a cancelled run would be reported as a probe
    // failure.
    checkCancellation();
    if (result.exitCode != 0)
        throw ToolRunFailure::of(QStringLiteral("Could not probe media"), result);
    const QByteArray text = result.stdoutText.toUtf8();
    const Json json = parseJsonLenient(text, kToolOutputJsonLimits);
    // The parser marks broken input as discarded instead of throwing, so both cases are tested
    // here.
    if (json.is_discarded() || !json.is_object())
        throw FormatError(QStringLiteral("ffprobe answered no JSON object"));
    if (!FfprobeDocument::isDocument(json))
        throw JsonFieldTypeError(QStringLiteral("ffprobe JSON has no format object or streams array"));
    const QStringList warnings = nonEmptyLines(result.stderrText);
    MediaOutputSource source = MediaOutputSource::fromFfprobeJson(path, json, warnings);
    // The size is read from disk, since ffprobe can describe streams without saying whether the
    // file is still there.
    const std::optional<qint64> size = fileSize(path);
    // Raised as a StateError, which lets packageOutput fall back to software when a hardware
    // encoder leaves such a file.
    if (source.streams.isEmpty() || !size || *size == 0)
        throw StateError(QStringLiteral("Media is empty"));
    if (!warnings.isEmpty())
        logProbeWarnings(path, warnings);
    return source;
}

void MediaOutputService::logProbeWarnings(const QString& path, const QStringList& lines) {
    // One report per path for the life of the service, however often the file is probed.
    if (m_warnedProbePaths.contains(path))
        return;
    m_warnedProbePaths.insert(path);
    const QString baseName = QFileInfo(path).fileName();
    QStringList kept;
    for (QString line : lines) {
        // These lines only count repeats of the message before them and would use up the few
        // places shown.
        if (line.startsWith(QStringLiteral("Last message repeated")))
            continue;
        // The full path goes first: replacing the file name inside it would stop the path from
        // matching and leave its folders in the log.
        line.replace(path, QStringLiteral("<file>"));
        // Replacing an empty string would insert the mark between all characters.
        if (!baseName.isEmpty())
            line.replace(baseName, QStringLiteral("<file>"));
        kept << line;
    }
    QStringList shown;
    for (const QString& line : kept.mid(0, kShownWarnings))
        shown << (line.size() > kWarningLength ? line.left(kWarningLength) + QStringLiteral("…") : line);
    // With five messages kept, three are shown and the suffix reads " (+2 more)".
    const QString suffix =
        kept.size() > kShownWarnings
            ? QStringLiteral(" (+") + QString::number(kept.size() - kShownWarnings) + QStringLiteral(" more)")
            : QString();
    const QString suffixOfPath = QFileInfo(path).suffix();
    warn(QStringLiteral("FFprobe printed ") + QString::number(kept.size()) +
                        QStringLiteral(" decoder message(s) reading a ") +
                        (suffixOfPath.isEmpty() ? QString() : QLatin1Char('.') + suffixOfPath) +
                        QStringLiteral(" file: ") + shown.join(QStringLiteral(" | ")) + suffix);
}

// Throws when the output does not match the plan. A suspected frame loss is only an estimate and
// is thrown after decoding confirms it; other failures are thrown at once.
QCoro::Task<> MediaOutputService::verifyOutput(MediaOutputPlan plan, MediaOutputSource output) {
    auto self = shared_from_this();
    // Output streams whose suspicion has been settled. Each further pass adds one, and a stream
    // suspected again after that is thrown, so the loop ends.
    std::set<int> cleared;
    while (true) {
        const Caught<void> verified = runCatchingSync([&plan, &output, &cleared] { plan.verify(output, cleared); });
        if (verified.isSuccess())
            co_return;
        // A frame loss is confirmed by decoding both streams, once per stream.
        const std::optional<MediaOutputFrameLossSuspected> suspected =
            errorAs<MediaOutputFrameLossSuspected>(verified.exceptionOrNull());
        if (!suspected || cleared.count(suspected->outputStream))
            std::rethrow_exception(verified.exceptionOrNull());
        const std::optional<qint64> sourceFrames =
            co_await decodedFrameCount(suspected->sourcePath, suspected->sourceStream);
        std::optional<qint64> outputFrames;
        // Without a source count there is nothing to compare with, so the output is not decoded.
        if (sourceFrames)
            outputFrames = co_await decodedFrameCount(suspected->outputPath, suspected->outputStream);
        // 1500 source frames against 1498 in the output confirm the loss; 1500 against 1500 clear
        // the stream. A count that could not be taken clears it too.
        if (sourceFrames && outputFrames && *outputFrames < *sourceFrames)
            throw *suspected;
        cleared.insert(suspected->outputStream);
    }
}

// nullopt means that the count is unknown, not that it is zero: the run overran, failed, or
// printed something other than a number.
QCoro::Task<std::optional<qint64>> MediaOutputService::decodedFrameCount(QString path, int streamIndex) {
    auto self = shared_from_this();
    checkCancellation();
    // Counted before the run, so decodes that fail or overrun are included.
    if (const std::optional<qint64> id = downloadId(); id && m_environment.stepStats)
        m_environment.stepStats->addFrameDecodes(*id);
    // -count_frames makes ffprobe decode the whole stream, which is slow and explains the separate
    // time limit. csv=p=0 leaves the bare number on stdout.
    QStringList arguments{QStringLiteral("-v"),
                          QStringLiteral("error"),
                          QStringLiteral("-count_frames"),
                          QStringLiteral("-select_streams"),
                          QString::number(streamIndex),
                          QStringLiteral("-show_entries"),
                          QStringLiteral("stream=nb_read_frames"),
                          QStringLiteral("-of"),
                          QStringLiteral("csv=p=0"),
                          path};
    const std::optional<ProcessResult> result = co_await runUnlessOverrun(m_ffprobePath, arguments, kFrameCountTimeout);
    if (!result || result->exitCode != 0)
        co_return std::nullopt;
    bool ok = false;
    const qint64 frames = result->stdoutText.trimmed().toLongLong(&ok);
    if (!ok || frames < 0)
        co_return std::nullopt;
    co_return frames;
}

// Measures the bitrate from the packets when the source names a suitable stream and a usable
// duration, otherwise returns what the source itself reports. Unlike decodedFrameCount, it lets a
// timeout through as an exception.
QCoro::Task<std::optional<qint64>> MediaOutputService::audioBitrateKbps(QString path) {
    auto self = shared_from_this();
    const MediaOutputSource source = co_await probe(path);
    const std::optional<MediaOutputStream> stream = source.audioMeasurableByPackets();
    if (!stream || !source.duration || !std::isfinite(*source.duration) || *source.duration <= 0)
        co_return source.audioBitrateKbps();
    // Lists packet sizes, which takes reading the file but no decoding.
    QStringList arguments{
        QStringLiteral("-v"),           QStringLiteral("error"),         QStringLiteral("-select_streams"),
        QString::number(stream->index), QStringLiteral("-show_entries"), QStringLiteral("packet=size"),
        QStringLiteral("-of"),          QStringLiteral("csv=p=0"),       path};
    const ProcessResult result = co_await runFfprobe(arguments);
    checkCancellation();
    if (result.exitCode != 0)
        co_return std::nullopt;
    qint64 bytes = 0;
    for (const QString& line : result.stdoutText.split(QLatin1Char('\n'))) {
        bool ok = false;
        // Only the first column is the size; a line such as "417," still gives 417. Blank lines
        // fail to parse and add nothing.
        const qint64 size = line.section(QLatin1Char(','), 0, 0).trimmed().toLongLong(&ok);
        if (ok && size > 0)
            bytes += size;
    }
    // No counted bytes means unknown rather than a bitrate of 0.
    if (bytes == 0)
        co_return std::nullopt;
    // 4800000 bytes over 240 s make 38400000 bits, or 160000 per second, and so 160 kbit/s.
    co_return std::llround(double(bytes) * 8.0 / *source.duration / 1000.0);
}

Json MediaOutputService::encodeFacts(bool fallback, const std::optional<QString>& encoder,
                                     const QStringList& sources, const QString& output,
                                     const MediaOutputPlan& plan, std::chrono::milliseconds elapsed) {
    Json facts = Json::object();
    const QList<MediaOutputMapping> media = plan.mediaMappings();
    const bool encodesVideo = std::any_of(media.begin(), media.end(), [](const MediaOutputMapping& m) {
        return m.stream.codecType == QStringLiteral("video") && !m.stream.attachedPicture &&
               m.codec != QStringLiteral("copy");
    });
    // An encode of audio alone names no encoder, since these facts describe video.
    if (encodesVideo) {
        facts["encoder_used"] = encoder.value_or(QStringLiteral("libx264")).toStdString();
        facts["encoder_fallback"] = fallback;
    }
    const double seconds = double(elapsed.count()) / 1000.0;
    // Media seconds per second of work, to two decimals: 600 s done in 252 s gives 2.38. A time of
    // zero is left out because it would divide by zero.
    if (const std::optional<double> duration = plan.durationSeconds(); duration && seconds > 0)
        facts["encode_speed"] = std::round(*duration / seconds * 100.0) / 100.0;
    facts["encode_seconds"] = std::llround(seconds);
    if (const std::optional<qint64> bytes = fileSize(output))
        facts["output_bytes"] = *bytes;
    if (!sources.isEmpty()) {
        qint64 total = 0;
        bool known = true;
        for (const QString& source : sources) {
            const std::optional<qint64> bytes = fileSize(source);
            known = known && bytes.has_value();
            total += bytes.value_or(0);
        }
        // A sum that lacks one source would look like a real total, so it is written only when
        // every size is known.
        if (known)
            facts["source_bytes"] = total;
    }
    return facts;
}

// Throws unless the file can be kept as it is: container and extension agree, the streams asked
// for are there, each picture has a size and the file is not empty.
void MediaOutputService::validatePreservedSource(const MediaOutputSource& source, bool audioOnly,
                                                 bool audioRequired) {
    // A name without a suffix gives just ".", which containerAgrees refuses.
    const QString extension = QLatin1Char('.') + QFileInfo(source.path).suffix().toLower();
    QList<MediaOutputStream> pictures;
    for (const MediaOutputStream& s : source.streams) {
        if (s.codecType == QStringLiteral("video") && !s.attachedPicture)
            pictures << s;
    }
    // Holds for an empty list, so a source without pictures is refused by the separate test below,
    // and only when audioOnly is false. Pictures in an audio-only source still need a width and
    // height.
    const bool sized = std::all_of(pictures.begin(), pictures.end(), [](const MediaOutputStream& s) {
        return s.width && *s.width > 0 && s.height && *s.height > 0;
    });
    const bool hasAudio =
        std::any_of(source.streams.begin(), source.streams.end(),
                    [](const MediaOutputStream& s) { return s.codecType == QStringLiteral("audio"); });
    // Read from disk now, because the source may describe an earlier probe.
    const std::optional<qint64> size = fileSize(source.path);
    if (!containerAgrees(source, extension) || (!audioOnly && pictures.isEmpty()) || !sized ||
        (audioRequired && !hasAudio) || !size || *size <= 0)
        throw StateError(QStringLiteral("Source structure is insufficient for preservation"));
}

} // namespace korvel
