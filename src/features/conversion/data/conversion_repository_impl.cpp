/*
 * Turns each repository call into a call on the shared datasource. Operations with progress pass
 * through launch, which wraps the sink in a ConversionEvents, starts the datasource coroutine with
 * it, detaches the driver around that coroutine and returns the same events object as the run.
 * Calls with one input file share launchStep, while merges and splits build their own lambda
 * because their parameters differ. Converting, stabilising and both merges also wrap the sink so
 * that a failure deletes the output. Queries await the datasource directly, and log calls go to
 * its process runner.
 */
#include "features/conversion/data/conversion_repository_impl.h"

#include "core/errors/app_exception.h"
#include "core/utils/async/detach.h"
#include "features/conversion/data/conversion_datasource.h"
#include "features/conversion/data/conversion_process_runner.h"

#include <QFile>
#include <QFileInfo>

namespace korvel {

namespace {

// Whatever the operation does, its listener hears one ending.
QCoro::Task<> driveOperation(QCoro::Task<> operation, std::shared_ptr<ConversionEvents> events) {
    // The task is detached, so no caller is left to catch what it throws. The exception is turned
    // into a failed event here, which the listener gets in place of silence.
    try {
        co_await std::move(operation);
    } catch (...) {
        events->emitEvent(ConversionProgress::failed(QStringLiteral("Conversion error: ") +
                                                     errorText(std::current_exception())));
    }
    // Stands after the try block so that both paths reach it. An operation that returns early
    // because its datasource is gone ends nothing itself and relies on this call. Others, such as
    // ConversionDatasource::splitVideo, have already ended the events by then, so end() has to
    // tolerate a second call.
    events->end();
}

} // namespace

// The methods dereference the datasource without a check, so it must not be null.
ConversionRepositoryImpl::ConversionRepositoryImpl(std::shared_ptr<ConversionDatasource> datasource,
                                                   QObject* parent)
    : QObject(parent)
    , m_datasource(std::move(datasource)) {}

ConversionRepositoryImpl::~ConversionRepositoryImpl() = default;

// QCoro tasks start eagerly: the operation runs up to its first suspension while this function is
// still executing. The sink can therefore be called before the caller holds the returned run, and
// must not depend on having it.
std::shared_ptr<ConversionRun> ConversionRepositoryImpl::launch(Operation operation, ConversionSink sink) {
    auto events = std::make_shared<ConversionEvents>(std::move(sink));
    // The operation object dies when launch returns, though the coroutine it started may still be
    // suspended. That works because the lambdas passed in are not coroutines themselves: they only
    // call one, and it copies its arguments into its own frame.
    detach(driveOperation(operation(events), events), this);
    return events;
}

ConversionSink ConversionRepositoryImpl::removingOutputOnFailure(ConversionSink sink, QString outputPath) {
    // The wrapper keeps its own copy of the path, since it outlives the call that built it. It
    // acts on each event that carries an error, however early the failure came, so outputPath must
    // name a file this job may lose. A missing output or a folder fails the isFile test and is
    // left alone.
    return [sink = std::move(sink), outputPath](const ConversionProgress& event) {
        sink(event);
        if (event.error && QFileInfo(outputPath).isFile())
            QFile::remove(outputPath);
    };
}

std::shared_ptr<ConversionRun> ConversionRepositoryImpl::launchStep(FileStep step, const ConversionConfig& config,
                                                                    Duration duration, const QString& inputPath,
                                                                    const QString& jobId, const QString& outputPath,
                                                                    ConversionSink sink) {
    // Copied to a local so that the lambda captures the shared pointer. Naming m_datasource inside
    // a [=] lambda would capture the repository's this pointer instead. The reference parameters
    // are captured as copies of the objects they refer to.
    const auto datasource = m_datasource;
    return launch(
        [=](std::shared_ptr<ConversionEvents> events) {
            // Unary * binds tighter than .*, so this reads as (*datasource).*step. std::shared_ptr
            // has no ->* operator, hence the explicit dereference.
            return (*datasource.*step)(config, duration, inputPath, jobId, outputPath, events);
        },
        std::move(sink));
}

std::shared_ptr<ConversionRun> ConversionRepositoryImpl::launchFileJob(FileStep step, const ConversionJob& job,
                                                                       ConversionSink sink) {
    // The single place where a job is taken apart into the arguments of a step. The step gets the
    // same output path that the wrapped sink would delete.
    return launchStep(step, job.config, job.duration, job.inputPath, job.id, job.outputPath,
                      removingOutputOnFailure(std::move(sink), job.outputPath));
}

std::shared_ptr<ConversionRun> ConversionRepositoryImpl::convertFile(const ConversionJob& job,
                                                                     ConversionSink sink) {
    return launchFileJob(&ConversionDatasource::convert, job, std::move(sink));
}

std::shared_ptr<ConversionRun> ConversionRepositoryImpl::stabilizeFile(const ConversionJob& job,
                                                                       ConversionSink sink) {
    return launchFileJob(&ConversionDatasource::stabilize, job, std::move(sink));
}

std::shared_ptr<ConversionRun> ConversionRepositoryImpl::concatFiles(const ConversionConfig& config,
                                                                     const QStringList& inputPaths,
                                                                     const QString& jobId,
                                                                     const QString& outputPath,
                                                                     Duration duration, ConversionSink sink) {
    const auto datasource = m_datasource;
    // A merge takes a list of inputs and so does not fit the FileStep signature. It goes to launch
    // directly and has to add the removal of a failed output itself.
    return launch(
        [=](std::shared_ptr<ConversionEvents> events) {
            return datasource->concat(config, inputPaths, jobId, outputPath, duration, events);
        },
        removingOutputOnFailure(std::move(sink), outputPath));
}

std::shared_ptr<ConversionRun>
ConversionRepositoryImpl::concatWithTransitions(const ConversionConfig& config, const QStringList& inputPaths,
                                                const QString& jobId, const QString& outputPath,
                                                double transitionSeconds, ConversionSink sink) {
    const auto datasource = m_datasource;
    return launch(
        [=](std::shared_ptr<ConversionEvents> events) {
            return datasource->concatWithTransitions(config, inputPaths, jobId, outputPath, transitionSeconds,
                                                     events);
        },
        removingOutputOnFailure(std::move(sink), outputPath));
}

std::shared_ptr<ConversionRun> ConversionRepositoryImpl::denoiseWithDeepFilter(const ConversionConfig& config,
                                                                               Duration duration,
                                                                               const QString& inputPath,
                                                                               const QString& jobId,
                                                                               const QString& outputPath,
                                                                               ConversionSink sink) {
    // The sink goes through unwrapped, unlike in launchFileJob, so this class deletes nothing when
    // the step fails.
    return launchStep(&ConversionDatasource::denoiseWithDeepFilter, config, duration, inputPath, jobId, outputPath,
                      std::move(sink));
}

std::shared_ptr<ConversionRun> ConversionRepositoryImpl::muxSubtitleTracks(const ConversionConfig& config,
                                                                           Duration duration,
                                                                           const QString& inputPath,
                                                                           const QString& jobId,
                                                                           const QString& outputPath,
                                                                           ConversionSink sink) {
    return launchStep(&ConversionDatasource::muxSubtitleTracks, config, duration, inputPath, jobId, outputPath,
                      std::move(sink));
}

std::shared_ptr<ConversionRun>
ConversionRepositoryImpl::splitVideo(Duration duration, const QString& inputPath, qint64 segmentSeconds,
                                     const QString& jobId, const QString& outputFolder, bool asFrames,
                                     std::optional<QString> imageExt, ConversionSink sink) {
    const auto datasource = m_datasource;
    // No removal wrapper here: the output is a folder, and that wrapper deletes only plain files.
    return launch(
        [=](std::shared_ptr<ConversionEvents> events) {
            return datasource->splitVideo(duration, inputPath, segmentSeconds, jobId, outputFolder, asFrames,
                                          imageExt, events);
        },
        std::move(sink));
}

QCoro::Task<std::optional<QString>> ConversionRepositoryImpl::extractSubtitles(QString inputPath,
                                                                               QString jobId,
                                                                               QString outputPath,
                                                                               qint64 trackIndex) {
    // The local pointer lives in the coroutine frame and keeps the datasource alive until the
    // awaited call is done, even if the repository is destroyed meanwhile. Nothing after the await
    // may touch a member of the repository. The other queries below follow the same pattern.
    const auto datasource = m_datasource;
    co_return co_await datasource->extractSubtitles(inputPath, jobId, outputPath, trackIndex);
}

QCoro::Task<std::optional<QString>> ConversionRepositoryImpl::extractThumbnail(QString inputPath,
                                                                               QString jobId,
                                                                               QString outputPath,
                                                                               double seconds) {
    const auto datasource = m_datasource;
    co_return co_await datasource->extractThumbnail(inputPath, jobId, outputPath, seconds);
}

QCoro::Task<MediaInfo> ConversionRepositoryImpl::probeFile(QString path) {
    const auto datasource = m_datasource;
    co_return co_await datasource->probeMediaInfo(path);
}

QCoro::Task<std::optional<QString>> ConversionRepositoryImpl::getOrExtractInputThumbnail(QString inputPath) {
    const auto datasource = m_datasource;
    co_return co_await datasource->getOrExtractInputThumbnail(inputPath);
}

std::optional<QString> ConversionRepositoryImpl::getJobLog(const QString& jobId) const {
    // The log belongs to the process runner; the repository keeps no copy, so a read shows what
    // the runner's log holds at that moment.
    return m_datasource->runner().jobLog().text(jobId);
}

void ConversionRepositoryImpl::appendJobLog(const QString& jobId, const QString& line) {
    m_datasource->runner().jobLog().append(jobId, line);
}

void ConversionRepositoryImpl::clearJobLog(const QString& jobId) {
    m_datasource->runner().jobLog().clear(jobId);
}

void ConversionRepositoryImpl::cancelConversion(const QString& jobId) {
    // Only forwards the id and emits no event from here; the sink hears of the outcome through the
    // run's own events.
    m_datasource->cancelConversion(jobId);
}

} // namespace korvel
