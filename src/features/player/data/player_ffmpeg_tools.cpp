/*
 * Builds the ffmpeg command lines for seek bar frames and trims, runs them, and turns their output
 * into a picture or into TrimProgress steps. A frame goes through runQuietFfmpegJob, which answers
 * failures with none. A trim starts in trimVideo, which finds ffmpeg and turns exceptions into a
 * failed step, and goes on to runTrim, which has ffmpeg write a temporary file and then publishes
 * it. Both kinds of run pass through admitted. The slot behind m_running links runTrim, which
 * fills it for the length of the process, with cancel, which empties it and stops the run.
 */
#include "features/player/data/player_ffmpeg_tools.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/files/file_publication.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/process/process_helper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>

namespace korvel {

namespace {

bool fastStartContainer(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("mp4") || suffix == QLatin1String("mov") || suffix == QLatin1String("m4a");
}

// ffmpeg writes here first: hidden, beside the output, with its extension
// so that ffmpeg picks the same container.
QString hiddenTempFor(const QString& output)
{
    // For "clip.mp4" this gives a name like ".clip.trimming-1a2b3c4d.mp4". The eight random hex
    // digits keep two trims to the same output apart.
    const QFileInfo target(output);
    return target.dir().filePath(QLatin1Char('.') + target.completeBaseName() + QStringLiteral(".trimming-")
                                 + QUuid::createUuid().toString(QUuid::Id128).left(8) + QLatin1Char('.')
                                 + target.suffix());
}

// Runs the action through the gate, or directly when the gate is null. The gate comes by
// reference, which holds because a QCoro task starts at once and this coroutine does not read the
// reference after its wait begins.
template <class T> QCoro::Task<T> admitted(const std::shared_ptr<ProcessWorkAdmissionGate>& gate,
                                           std::function<QCoro::Task<T>()> action)
{
    if (!gate) {
        auto running = action();
        co_return co_await std::move(running);
    }
    auto running = gate->runWithWorkAdmission<T>(std::move(action));
    co_return co_await std::move(running);
}

} // namespace

// The pattern matches anywhere in the line, so the "out_time=" lines of "-progress" count as well.
// With a length of 125000, "time=00:01:02.50" gives 62500 ms and a progress of 0.5.
std::optional<TrimProgress> parseTrimProgressLine(const QString& line, qint64 lengthMs)
{
    static const QRegularExpression time(QStringLiteral(R"(time=(\d{2}):(\d{2}):(\d{2})\.(\d{2,3}))"));
    const QRegularExpressionMatch match = time.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    // Two digits are hundredths and three are milliseconds: "50" becomes 500, while "050" stays
    // 50. Of the six digits in "out_time=00:00:01.234567" the pattern takes the first three.
    const QString fraction = match.captured(4);
    const qint64 ms = fraction.size() == 2 ? fraction.toLongLong() * 10 : fraction.toLongLong();
    const qint64 processed = ((match.captured(1).toLongLong() * 60 + match.captured(2).toLongLong()) * 60
                              + match.captured(3).toLongLong())
                                 * 1000
                             + ms;
    // A time past the end mark stays at 1, and a length below 1 gives 0 instead of a division by
    // zero.
    const double progress = lengthMs >= 1 ? std::clamp(double(processed) / double(lengthMs), 0.0, 1.0) : 0.0;
    return TrimProgress{progress, processed, TrimProgress::Status::processing};
}

// Output time starts at zero, so "-to" gets the length and not the end mark: marks of 60000 and
// 90000 give "-ss 00:01:00.000" and "-to 00:00:30.000". runTrim passes the temporary name as the
// output, so the container choices below rest on that name keeping the extension.
QStringList trimArguments(const QString& input, const QString& output, qint64 startMs, qint64 endMs, TrimMode mode)
{
    QStringList arguments{QStringLiteral("-y"),        QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                          QStringLiteral("error"),     QStringLiteral("-ss"),      ffmpegTimestamp(startMs),
                          QStringLiteral("-i"),        input,                      QStringLiteral("-to"),
                          ffmpegTimestamp(endMs - startMs)};
    // Copied video can only start at a key frame, so the cut may begin somewhat before the mark.
    // "make_zero" shifts the timestamps so that the first one is zero.
    if (mode == TrimMode::fast) {
        arguments << QStringLiteral("-c") << QStringLiteral("copy") << QStringLiteral("-avoid_negative_ts")
                  << QStringLiteral("make_zero");
    } else if (QFileInfo(output).suffix().compare(QLatin1String("webm"), Qt::CaseInsensitive) == 0) {
        // WebM holds VP9 and Opus only.
        arguments << QStringLiteral("-c:v") << QStringLiteral("libvpx-vp9") << QStringLiteral("-crf")
                  << QStringLiteral("32") << QStringLiteral("-b:v") << QStringLiteral("0") << QStringLiteral("-deadline")
                  << QStringLiteral("realtime") << QStringLiteral("-cpu-used") << QStringLiteral("8")
                  << QStringLiteral("-c:a") << QStringLiteral("libopus") << QStringLiteral("-b:a")
                  << QStringLiteral("192k");
    } else {
        // Every other extension gets H.264 and AAC. A lower "-crf" means better quality and a
        // larger file.
        arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
                  << QStringLiteral("fast") << QStringLiteral("-crf") << QStringLiteral("18") << QStringLiteral("-c:a")
                  << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("192k");
    }
    // Moves the index of an MP4-like file from its end to its front, so that playback can begin
    // before the whole file has been read.
    if (fastStartContainer(output))
        arguments << QStringLiteral("-movflags") << QStringLiteral("+faststart");
    // Progress goes to standard output as key=value lines, which runTrim reads through
    // onStdoutLine. ffmpeg applies options to the file named after them, so the output has to stay
    // last.
    arguments << QStringLiteral("-progress") << QStringLiteral("pipe:1") << QStringLiteral("-nostats") << output;
    return arguments;
}

// Options before "-i" govern how the input is read and those after it what is written, so their
// order matters. The -1 in the scale keeps the aspect ratio: a 1920x1080 video gives 160x90.
QStringList previewFrameArguments(const QString& input, qint64 positionMs)
{
    // Seeking before the input decodes from the key frame before the
    // position and shows the frame at it. Only the picture is read: the
    // other streams' packets are dropped as they are read, and the
    // deblocking filter, whose work a 160-pixel picture never shows, is
    // skipped (about a tenth of the decoding).
    return {QStringLiteral("-nostdin"),      QStringLiteral("-loglevel"), QStringLiteral("error"),
            QStringLiteral("-ss"),           ffmpegTimestamp(positionMs), QStringLiteral("-an"),
            QStringLiteral("-sn"),           QStringLiteral("-dn"),       QStringLiteral("-skip_loop_filter"),
            QStringLiteral("all"),           QStringLiteral("-threads"),  QStringLiteral("1"),
            QStringLiteral("-i"),            input,                       QStringLiteral("-vframes"),
            QStringLiteral("1"),             QStringLiteral("-vf"),       QStringLiteral("scale=160:-1"),
            QStringLiteral("-f"),            QStringLiteral("image2pipe"), QStringLiteral("-vcodec"),
            QStringLiteral("mjpeg"),         QStringLiteral("pipe:1")};
}

PlayerFfmpegTools::PlayerFfmpegTools(ToolPath ffmpeg, std::shared_ptr<ProcessWorkAdmissionGate> gate)
    : m_ffmpeg(std::move(ffmpeg))
    , m_gate(std::move(gate))
{
}

QCoro::Task<std::optional<QByteArray>> PlayerFfmpegTools::extractFrameAt(QString path, qint64 positionMs)
{
    // The job gets copies and no `this`, so a run under way does not need the tools object to stay
    // alive.
    const std::shared_ptr<ProcessWorkAdmissionGate> gate = m_gate;
    // A lambda that is a coroutine reads its captures through its closure, which must therefore
    // outlive the run. locateAndRun keeps it in its own frame until the job has ended.
    auto job = [gate, path, positionMs](QString ffmpeg) -> QCoro::Task<std::optional<QString>> {
        const QStringList arguments = previewFrameArguments(QFileInfo(path).absoluteFilePath(), positionMs);
        ProcessTimeoutRunOptions options;
        // Latin-1 keeps every byte of the picture.
        options.stdoutEncoding = ProcessEncoding::latin1;
        std::optional<ProcessResult> result;
        try {
            auto running = admitted<ProcessResult>(gate, [ffmpeg, arguments, options] {
                return ProcessHelper::runDirectWithTimeout(ffmpeg, arguments, std::chrono::seconds(3), options);
            });
            result = co_await std::move(running);
        } catch (const ProcessTimeoutException&) {
            // A timeout becomes a result without output, so it ends like a failed run, with a
            // debug line and no frame. Other exceptions go on to runQuietFfmpegJob.
            result = ProcessResult{0, -1, {}, {}};
        }
        // ffmpeg can exit with 0 and write no picture, for example for a position past the end, so
        // empty output counts as a failure too.
        if (result->exitCode == 0 && !result->stdoutText.isEmpty())
            co_return result->stdoutText;
        const QString error = result->stderrText.trimmed();
        appLogger().debug(QStringLiteral("[FFmpeg] extractFrameAt exitCode=") + QString::number(result->exitCode)
                          + QStringLiteral(" bytes=") + QString::number(result->stdoutText.size())
                          + (error.isEmpty() ? QString() : QStringLiteral(" stderr=") + error));
        co_return std::nullopt;
    };
    auto running = runQuietFfmpegJob(m_ffmpeg, QStringLiteral("extractFrameAt"), std::move(job));
    const std::optional<QString> bytes = co_await std::move(running);
    if (!bytes)
        co_return std::nullopt;
    // Undoes the Latin-1 decoding, in which each byte became the one character of the same number.
    co_return bytes->toLatin1();
}

QCoro::Task<std::optional<QString>> PlayerFfmpegTools::locate()
{
    try {
        auto locating = m_ffmpeg();
        co_return co_await std::move(locating);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Reports a default step first, then the progress of the run, then the final step, which is also
// the answer. The action given to admitted works through `this`, so the tools must live until it
// has started; TrimVideoUseCase::run holds a shared pointer to them for the whole wait.
QCoro::Task<TrimProgress> PlayerFfmpegTools::trimVideo(QString input, QString output, qint64 startMs, qint64 endMs,
                                                       TrimMode mode, std::function<void(const TrimProgress&)> onProgress)
{
    const auto report = [&onProgress](const TrimProgress& step) {
        if (onProgress)
            onProgress(step);
        return step;
    };
    report(TrimProgress{});
    auto locating = locate();
    const std::optional<QString> ffmpeg = co_await std::move(locating);
    if (!ffmpeg)
        co_return report(TrimProgress::failed(QStringLiteral("FFmpeg binary not found. Please install FFmpeg.")));
    std::optional<TrimProgress> last;
    // What runTrim throws, from the process or from the publication, ends here as a failed step,
    // so the caller gets a final step in these cases too.
    try {
        auto running = admitted<TrimProgress>(m_gate, [=, this] {
            return runTrim(*ffmpeg, input, output, startMs, endMs, mode, onProgress);
        });
        last = co_await std::move(running);
    } catch (...) {
        appLogger().error(QStringLiteral("[FFmpeg] Trim error"), LogError(std::current_exception()));
        last = TrimProgress::failed(QStringLiteral("FFmpeg error: ") + errorText(std::current_exception()));
    }
    co_return report(*last);
}

// Throws when the process or the publication fails. Once ffmpeg has ended, each way out has moved
// the temporary file, deleted it or found that there is none.
QCoro::Task<TrimProgress> PlayerFfmpegTools::runTrim(QString ffmpeg, QString input, QString output, qint64 startMs,
                                                     qint64 endMs, TrimMode mode,
                                                     std::function<void(const TrimProgress&)> onProgress)
{
    const qint64 lengthMs = endMs - startMs;
    const QString temp = hiddenTempFor(output);
    const QStringList arguments = trimArguments(QFileInfo(input).absoluteFilePath(), temp, startMs, endMs, mode);
    appLogger().info(QStringLiteral("[FFmpeg] Trim: ") + ffmpegTimestamp(startMs) + QStringLiteral(" → ")
                     + ffmpegTimestamp(endMs) + QStringLiteral(" (") + ffmpegTimestamp(lengthMs)
                     + QStringLiteral(") mode=") + (mode == TrimMode::fast ? QStringLiteral("fast") : QStringLiteral("precise")));
    appLogger().debug(QStringLiteral("[FFmpeg] Command: ") + ffmpeg + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
    // A newer trim takes the place of this one for cancel.
    const std::shared_ptr<ProcessCancellation> cancellation = ProcessCancellation::create();
    // Only locals after the wait: the tools may be gone by then.
    const std::shared_ptr<std::shared_ptr<ProcessCancellation>> running = m_running;
    *running = cancellation;
    ProcessTimeoutRunOptions options;
    options.cancellation = cancellation;
    // Lines that arrive after a cancel are dropped, so no progress is reported behind it.
    options.onStdoutLine = [lengthMs, onProgress, cancellation](const QString& line) {
        if (cancellation->isCompleted() || !onProgress)
            return;
        if (const std::optional<TrimProgress> step = parseTrimProgressLine(line, lengthMs))
            onProgress(*step);
    };
    auto process = ProcessHelper::runDirectWithTimeout(ffmpeg, arguments, std::chrono::hours(24), options);
    // The exception is kept as a value, so that the slot is emptied and the temporary file removed
    // before it is thrown on.
    const Caught<ProcessResult> ran = co_await caught(std::move(process));
    // A newer trim may have put its own cancellation here; emptying the slot then would put that
    // trim out of the reach of cancel.
    if (*running == cancellation)
        running->reset();
    const auto dropTemp = [&temp] { QFile::remove(temp); };
    // Asked before the failure and the exit code: a stopped process can show up as either, and a
    // cancelled trim would then be reported as failed.
    if (cancellation->isCompleted()) {
        dropTemp();
        co_return TrimProgress::cancelled();
    }
    if (ran.isFailure()) {
        dropTemp();
        std::rethrow_exception(ran.exceptionOrNull());
    }
    const int exitCode = ran.dataOrThrow().exitCode;
    if (exitCode != 0) {
        dropTemp();
        appLogger().error(QStringLiteral("[FFmpeg] Trim failed with exit code ") + QString::number(exitCode));
        co_return TrimProgress::failed(QStringLiteral("FFmpeg exited with code ") + QString::number(exitCode));
    }
    if (!QFileInfo::exists(temp))
        co_return TrimProgress::failed(QStringLiteral("Output file was not created"));
    // Read before the move, after which nothing is left under the temporary name.
    const qint64 size = QFileInfo(temp).size();
    // The slot no longer holds this run, so a cancel from here on does not interrupt the move.
    auto moving = publishFileWithoutReplacement(temp, output);
    const Caught<void> published = co_await caught(std::move(moving));
    if (published.isFailure()) {
        dropTemp();
        std::rethrow_exception(published.exceptionOrNull());
    }
    appLogger().info(QStringLiteral("[FFmpeg] Trim completed: ") + output + QStringLiteral(" (") + QString::number(size)
                     + QStringLiteral(" bytes)"));
    co_return TrimProgress::completed(output);
}

// Does nothing when no run is in the slot. Otherwise runTrim sees the completed cancellation after
// its wait and answers with the cancelled step.
void PlayerFfmpegTools::cancel()
{
    if (!*m_running)
        return;
    appLogger().info(QStringLiteral("[FFmpeg] Cancelling trim operation"));
    // Emptying the slot first makes a second call find nothing, and the local pointer keeps the
    // cancellation alive during the call.
    const std::shared_ptr<ProcessCancellation> running = std::exchange(*m_running, nullptr);
    running->cancel();
}

} // namespace korvel
