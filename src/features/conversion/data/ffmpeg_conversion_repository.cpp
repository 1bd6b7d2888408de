/*
 * Turns a conversion job into one ffmpeg process and reports on it through a sink. A start builds
 * a run, hands it to a detached coroutine that waits for an output permit and runs ffmpeg, and
 * feeds progress lines from stdout to the sink until one last event closes the run. A one-off
 * extraction takes the same path but is awaited and answers with the written file. The run object
 * is what the coroutine, the caller's handle and cancelling by job id share: its cancellation ends
 * the wait for a permit, and its latch opens once the process part is over.
 */
#include "features/conversion/data/ffmpeg_conversion_repository.h"

#include "core/errors/app_exception.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/async/detach.h"
#include "core/utils/process/latch.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/process/process_helper.h"
#include "features/conversion/domain/conversion_ffmpeg_arguments.h"
#include "features/downloads/data/media_output/media_output_service.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace korvel {

// State shared by the coroutine that drives ffmpeg and by whoever holds the handle. The repository
// itself keeps just a weak pointer, so a run lives as long as its coroutine or a caller needs it.
class FfmpegConversionRun final : public ConversionRun {
public:
    std::shared_ptr<ProcessWorkAdmissionGate> gate;
    std::shared_ptr<MediaOutputService> service;
    std::shared_ptr<ProcessCancellation> cancelled = ProcessCancellation::create();
    std::shared_ptr<Latch> ended = std::make_shared<Latch>();

    // Cancelling first ends a run still queued for its permit; the service is then told to cancel
    // a process already started. The latch is copied into the coroutine so that the final wait no
    // longer reads it through this object. Returns after the process part has ended.
    QCoro::Task<> stop() override {
        const auto keep = ended;
        cancelled->cancel();
        co_await service->cancel();
        co_await keep->wait();
    }
    bool hasEnded() const override { return ended->isOpen(); }
};

namespace {

// What ffmpeg's progress pipe has said so far.
struct ConversionPipeState {
    qint64 outTimeUs = 0;
    std::optional<QString> speed;
    std::optional<qint64> totalSize;
};

// Reads ffmpeg's speed text as a number, so "2.5x" gives 2.5. Missing, unparsable, zero or
// negative speeds give none, which keeps the division for the remaining time away from zero.
std::optional<double> conversionSpeedFactor(const std::optional<QString>& speed) {
    if (!speed)
        return std::nullopt;
    bool ok = false;
    const double factor = QString(*speed).remove(QLatin1Char('x')).trimmed().toDouble(&ok);
    return ok && factor > 0 ? std::optional<double>(factor) : std::nullopt;
}

// With a duration of 200 s, 50,000,000 microseconds written and speed "2x", done is 50 s, progress
// is 0.25 and the remaining time is (200 - 50) / 2 = 75 s. Without a positive duration, progress
// and remaining time stay unset and just speed and size are passed on.
ConversionProgress conversionProgressOf(const ConversionPipeState& pipe, std::optional<double> durationSeconds) {
    ConversionProgress event;
    event.speed = pipe.speed;
    event.outputSize = pipe.totalSize;
    if (durationSeconds && *durationSeconds > 0) {
        const double done = double(pipe.outTimeUs) / 1'000'000.0;
        // ffmpeg may write slightly past the expected duration, so the fraction is held at 1.
        event.progress = std::clamp(done / *durationSeconds, 0.0, 1.0);
        if (const auto factor = conversionSpeedFactor(pipe.speed))
            event.eta = std::chrono::seconds(qint64(std::max(0.0, *durationSeconds - done) / *factor));
    }
    return event;
}

// Builds a line handler that collects key=value pairs until a block is complete. The state sits
// behind a shared pointer because it must last from line to line and be common to all copies of
// the std::function.
std::function<void(const QString&)> conversionPipeReader(std::shared_ptr<ConversionPipeState> pipe,
                                                         std::optional<double> durationSeconds,
                                                         ConversionRepository::Sink sink) {
    return [pipe, durationSeconds, sink](const QString& line) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            return;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QStringLiteral("out_time_us") || key == QStringLiteral("out_time_ms")) {
            // Both keys carry microseconds.
            bool ok = false;
            const qint64 us = value.toLongLong(&ok);
            if (ok && us >= 0)
                pipe->outTimeUs = us;
        } else if (key == QStringLiteral("speed") && value != QStringLiteral("N/A")) {
            // An "N/A" leaves the last known speed in place, so the remaining time does not vanish
            // for one block.
            pipe->speed = value;
        } else if (key == QStringLiteral("total_size")) {
            bool ok = false;
            const qint64 size = value.toLongLong(&ok);
            if (ok)
                pipe->totalSize = size;
        } else if (key == QStringLiteral("progress") && value == QStringLiteral("continue")) {
            // ffmpeg closes each block of keys with a progress line, so the values gathered by now
            // belong together. The closing "progress=end" sends nothing, since success is known
            // only from the exit code.
            sink(conversionProgressOf(*pipe, durationSeconds));
        }
    };
}

// The last words of ffmpeg on a failed run.
QString conversionExitText(const ProcessResult& result) {
    QStringList lines;
    for (const QString& line : result.stderrText.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    // Keeps at most the last three non-blank lines: of ten lines, mid(7) leaves three, and of two
    // lines, mid(0) leaves both. The tail goes into the text last, so a percent sign in ffmpeg's
    // words is not taken for a placeholder.
    const QString tail = lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join(QLatin1Char('\n'));
    return QStringLiteral("FFmpeg exited with code %1%2")
        .arg(result.exitCode)
        .arg(tail.isEmpty() ? QString() : QStringLiteral(": ") + tail);
}

// How the process part ended. When stopped is false, exactly one of result and failure is set.
struct ConversionRunEnd {
    std::optional<ProcessResult> result;
    std::optional<QString> failure;
    bool stopped = false;
};

// Never lets an exception out: cancellation becomes stopped and anything else becomes failure
// text, so the latch is opened on each of these ways out.
QCoro::Task<ConversionRunEnd> runConversionProcess(std::shared_ptr<FfmpegConversionRun> run, QStringList arguments,
                                                   FfmpegRunOptions options) {
    ConversionRunEnd end;
    try {
        // The permit lives until the end of the try block, so it is held for the whole ffmpeg run
        // and is gone before the latch opens.
        const AdmissionLease permit = co_await run->gate->acquireOutputPermit(run->cancelled, false);
        if (run->cancelled->isCompleted())
            end.stopped = true;
        else
            end.result = co_await run->service->runFfmpeg(arguments, std::move(options));
    } catch (const ProcessCancelledException&) {
        end.stopped = true;
    } catch (...) {
        end.failure = errorText(std::current_exception());
    }
    // A cancelled ffmpeg can also come back as a plain non-zero exit or an error, so the token
    // decides and the user's stop is not reported as a failure.
    end.stopped = end.stopped || run->cancelled->isCompleted();
    run->ended->open();
    co_return end;
}

// Sends the closing event of a run: an error, or progress 1.0 with the completion flag set. A
// stopped run sends no closing event, so its caller learns of the end through stop() or
// hasEnded().
QCoro::Task<> driveConversionRun(std::shared_ptr<FfmpegConversionRun> run, QStringList arguments,
                                 std::optional<double> durationSeconds, ConversionRepository::Sink sink,
                                 std::function<void(const QString&)> keepOutput) {
    FfmpegRunOptions options;
    options.lowerPriority = true;
    options.onStdoutLine = conversionPipeReader(std::make_shared<ConversionPipeState>(), durationSeconds, sink);
    const ConversionRunEnd end = co_await runConversionProcess(run, std::move(arguments), std::move(options));
    if (end.stopped)
        co_return;
    ConversionProgress last;
    if (end.failure) {
        last.error = end.failure;
    } else {
        // A result exists here because neither stopped nor failure applies. The output is stored
        // before the sink is called, so a listener reacting to the last event already finds it in
        // the log.
        keepOutput(end.result->stderrText);
        if (end.result->exitCode != 0)
            last.error = conversionExitText(*end.result);
        else
            last = ConversionProgress{1.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true};
    }
    sink(last);
}

} // namespace

FfmpegConversionRepository::FfmpegConversionRepository(std::shared_ptr<ProcessWorkAdmissionGate> gate,
                                                       QObject* parent)
    : QObject(parent)
    , m_gate(std::move(gate)) {}

FfmpegConversionRepository::~FfmpegConversionRepository() = default;

// A second run under the same job id replaces the first in the map, so cancelling by id reaches
// the newest one.
std::shared_ptr<FfmpegConversionRun> FfmpegConversionRepository::newRun(const ConversionJob& job,
                                                                        const QString& ffmpegPath) {
    auto run = std::make_shared<FfmpegConversionRun>();
    run->gate = m_gate;
    // ffprobe is expected in the same folder as the given ffmpeg.
    const QString ffprobe = QFileInfo(ffmpegPath).dir().filePath(QStringLiteral("ffprobe"));
    MediaOutputServiceOptions options;
    options.admissionGate = m_gate;
    run->service = MediaOutputService::create(ffmpegPath, ffprobe, MediaOutputEnvironment{}, options);
    m_runs.insert(job.id, run);
    return run;
}

void FfmpegConversionRepository::keepToolOutput(const QString& jobId, const QString& text) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            appendToolLog(jobId, line);
    }
}

std::shared_ptr<ConversionRun> FfmpegConversionRepository::start(const ConversionJob& job, QString ffmpegPath,
                                                                 Sink sink) {
    const auto run = newRun(job, ffmpegPath);
    // A split job writes several files into outputPath, which is therefore a folder that must
    // exist first. On failure the latch is opened by hand because no coroutine will do it, and the
    // sink is called before start returns.
    if (job.config.isSplit() && !QDir().mkpath(job.outputPath)) {
        run->ended->open();
        sink(ConversionProgress{0, {}, {}, {}, QStringLiteral("Cannot create output folder: ") + job.outputPath});
        return run;
    }
    std::optional<double> seconds;
    if (job.duration)
        seconds = double(job.duration->count()) / 1000.0;
    // Progress is measured against what will be written, so a trim overrides the full length:
    // 10,000 to 25,000 ms gives 15 s whatever the input's duration.
    if (const auto trim = job.config.trim())
        seconds = double(trim->endMs - trim->startMs) / 1000.0;
    // The callback may be called after the repository is gone; the guarded pointer turns it into a
    // no-op then.
    QPointer<FfmpegConversionRepository> self(this);
    const QString jobId = job.id;
    auto keepOutput = [self, jobId](const QString& text) {
        if (self)
            self->keepToolOutput(jobId, text);
    };
    detach(driveConversionRun(run, conversionFfmpegArguments(job), seconds, std::move(sink), std::move(keepOutput)),
           this);
    return run;
}

// Throws when ffmpeg could not be run at all, and returns none when it was stopped, exited with an
// error or left no non-empty file. No progress reader is set, and the repository is checked again
// after the wait because it may have been destroyed meanwhile.
QCoro::Task<std::optional<QString>> FfmpegConversionRepository::extractOne(ConversionJob job, QString ffmpegPath) {
    QPointer<FfmpegConversionRepository> self(this);
    const auto run = newRun(job, ffmpegPath);
    const ConversionRunEnd end = co_await runConversionProcess(run, conversionFfmpegArguments(job), {});
    if (end.failure)
        throw PlainException(*end.failure);
    if (self && end.result)
        self->keepToolOutput(job.id, end.result->stderrText);
    const QFileInfo written(job.outputPath);
    if (end.stopped || !end.result || end.result->exitCode != 0 || !written.isFile() || written.size() <= 0)
        co_return std::nullopt;
    co_return job.outputPath;
}

// Unknown ids and runs already released are ignored. It does not wait for the process to end,
// unlike stop() on the handle.
void FfmpegConversionRepository::cancelConversion(const QString& jobId) {
    const auto run = m_runs.value(jobId).lock();
    if (!run)
        return;
    run->cancelled->cancel();
    detach(run->service->cancel(), this);
}

QStringList FfmpegConversionRepository::toolLog(const QString& jobId) const { return m_logs.value(jobId); }

void FfmpegConversionRepository::appendToolLog(const QString& jobId, const QString& line) {
    QStringList& log = m_logs[jobId];
    log.append(line);
    // Drops the oldest lines: at 201 entries the first one goes, so the log stays at
    // kToolLogLines.
    if (log.size() > kToolLogLines)
        log.remove(0, log.size() - kToolLogLines);
}

void FfmpegConversionRepository::clearJobLog(const QString& jobId) { m_logs.remove(jobId); }

} // namespace korvel
