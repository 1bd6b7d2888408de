/*
 * Pulls one subtitle track or one still picture out of a media file with a short ffmpeg run. The
 * two entry methods build the arguments and pass them to extractOne, which keeps a cancel mark
 * under the job id while runExtraction looks up ffmpeg and runs it. Success yields the output
 * path; a failed, timed out or cancelled run yields an empty optional, and unexpected errors are
 * thrown.
 */
#include "features/conversion/data/conversion_datasource.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/process/process_errors.h"
#include "features/conversion/data/conversion_process_runner.h"

#include <QFileInfo>

namespace korvel {

using namespace std::chrono_literals;

QCoro::Task<std::optional<QString>> ConversionDatasource::extractSubtitles(QString inputPath, QString jobId,
                                                                           QString outputPath,
                                                                           qint64 trackIndex) {
    appLogger().info(QStringLiteral("[ConversionDS] Extracting subtitle track %1").arg(trackIndex));
    co_return co_await extractOne(
        m_builder.buildSubtitleExtractArgs(m_inputAliases.readable(inputPath), outputPath, trackIndex), jobId,
        outputPath, QStringLiteral("subtitle extraction"), QStringLiteral("Subtitle extraction"));
}

QCoro::Task<std::optional<QString>>
ConversionDatasource::extractThumbnail(QString inputPath, QString jobId, QString outputPath, double seconds) {
    appLogger().info(QStringLiteral("[ConversionDS] Extracting thumbnail at %1s").arg(seconds));
    co_return co_await extractOne(
        m_builder.buildThumbnailArgs(m_inputAliases.readable(inputPath), outputPath, seconds), jobId, outputPath,
        QStringLiteral("thumbnail export"), QStringLiteral("Thumbnail extraction"));
}

QCoro::Task<std::optional<QString>> ConversionDatasource::extractOne(QStringList arguments, QString jobId,
                                                                     QString outputPath, QString label,
                                                                     QString name) {
    const Lifetime life(this);
    // The mark must be in place before the run starts, since runExtraction reads it. False means
    // not cancelled.
    m_extractionCancelMarks.insert(jobId, false);
    auto running = runExtraction(arguments, jobId, outputPath, label, name);
    // Catching the error as a value lets the mark be removed on success and on failure alike.
    const Caught<std::optional<QString>> ran = co_await caught(std::move(running));
    if (!life)
        co_return std::nullopt;
    // Reads and removes the mark in one step, so nothing is left behind for a later run with the
    // same id.
    const bool cancelled = m_extractionCancelMarks.take(jobId);
    const std::exception_ptr error = ran.exceptionOrNull();
    if (!error)
        co_return ran.dataOrNull().value_or(std::nullopt);
    // An ExitUnconfirmedError reaches the caller even if the job was cancelled. Other errors are
    // swallowed for a cancelled job and passed on otherwise.
    if (errorIs<ExitUnconfirmedError>(error) || !cancelled)
        std::rethrow_exception(error);
    appLogger().info(QStringLiteral("[ConversionDS] %1 cancelled after error: %2").arg(name, errorText(error)));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ConversionDatasource::runExtraction(QStringList arguments, QString jobId,
                                                                        QString outputPath, QString label,
                                                                        QString name) {
    const Lifetime life(this);
    const auto tools = m_services.tools;
    const std::optional<QString> ffmpeg = co_await tools->ffmpegPath();
    // The lifetime test comes first because the mark is a member. Reading the mark here stops a
    // job that was cancelled during the lookup before a child is started.
    if (!life || !ffmpeg || m_extractionCancelMarks.value(jobId))
        co_return std::nullopt;
    try {
        const TextProcessResult result = co_await m_runner->runTextProcess(arguments, *ffmpeg, label, 30s, jobId);
        if (result.exitCode != 0) {
            appLogger().error(QStringLiteral("[ConversionDS] %1 failed: %2").arg(name, result.stderrText));
            co_return std::nullopt;
        }
    } catch (const ConversionTimeoutError&) {
        appLogger().error(QStringLiteral("[ConversionDS] %1 timed out").arg(name));
        co_return std::nullopt;
    } catch (const ProcessCancelledException&) {
        appLogger().info(QStringLiteral("[ConversionDS] %1 cancelled").arg(name));
        co_return std::nullopt;
    }
    // ffmpeg can exit with 0 and write nothing, for example when the thumbnail position lies past
    // the end of the video.
    if (!QFileInfo(outputPath).isFile())
        co_return std::nullopt;
    co_return outputPath;
}

} // namespace korvel
