/*
 * Splits a video into timed segments or still frames inside a folder made for the purpose.
 * splitVideo is the outer layer: it obtains ffmpeg, runs runSplit, turns its result into one final
 * event and ends the events. runSplit does the work: it checks the interval, finds the duration if
 * needed, prepares the folder and runs ffmpeg. Both can be left suspended while the datasource is
 * destroyed, so each checks its Lifetime after an await before touching members.
 */
#include "features/conversion/data/conversion_datasource.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/process/process_errors.h"
#include "features/conversion/data/conversion_events.h"
#include "features/conversion/data/conversion_process_runner.h"
#include "features/conversion/domain/split_output_names.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace {

// The folder is made for this split: one that already holds anything may
// be the user's, so the split neither adopts nor empties it.
std::optional<QString> prepareFolder(const QString& outputFolder) {
    // Returns the reason for refusing, or none when the folder is ready for use.
    const QFileInfo folder(outputFolder);
    if (folder.exists() && !folder.isDir())
        return QStringLiteral("Could not prepare split output folder: not a folder");
    // Hidden and system entries count too, so a folder that merely looks empty in a file manager
    // is refused.
    if (folder.isDir() && !QDir(outputFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return QStringLiteral("Could not prepare split output folder: not empty");
    // mkpath creates missing parents as well and also succeeds when the folder already exists, so
    // an empty existing folder passes.
    if (!QDir().mkpath(outputFolder))
        return QStringLiteral("Could not prepare split output folder: could not create it");
    return std::nullopt;
}

} // namespace

QCoro::Task<> ConversionDatasource::splitVideo(Duration duration, QString inputPath, qint64 segmentSeconds,
                                               QString jobId, QString outputFolder, bool asFrames,
                                               std::optional<QString> imageExt,
                                               std::shared_ptr<ConversionEvents> events) {
    const Lifetime life(this);
    const std::optional<QString> ffmpeg = co_await begin(jobId, events);
    if (!life || !ffmpeg)
        co_return;
    auto running =
        runSplit(duration, inputPath, segmentSeconds, jobId, outputFolder, asFrames, imageExt, *ffmpeg, events);
    // caught turns a thrown exception into a value, so the code below can tell three endings
    // apart: an exception, a failure text returned normally, and none for success. An interval of
    // 0 takes the first way, a folder that is not empty the second.
    const Caught<std::optional<QString>> ran = co_await caught(std::move(running));
    if (!life)
        co_return;
    if (const std::exception_ptr error = ran.exceptionOrNull()) {
        reportError(error, QStringLiteral("[ConversionDS] Video split error for job ") + jobId,
                    QStringLiteral("Video split error: "), *events);
    } else if (const std::optional<QString> failure = ran.dataOrNull().value_or(std::nullopt)) {
        events->emitEvent(ConversionProgress::failed(*failure));
    } else {
        // Must be built from the same three values as the names in runSplit. The pattern given to
        // ffmpeg comes from there, and with other values isPiece would not recognise the pieces
        // written.
        const SplitOutputNames names{inputPath, asFrames, imageExt};
        qint64 count = 0;
        qint64 total = 0;
        for (const QFileInfo& file : QDir(outputFolder).entryInfoList(QDir::Files)) {
            // Empty files and files with foreign names do not count. With pieces of 400, 300 and 0
            // bytes, count is 2 and total 700; if all were empty, the split would be reported as
            // failed although ffmpeg succeeded.
            if (file.size() > 0 && names.isPiece(file.fileName())) {
                ++count;
                total += file.size();
            }
        }
        if (count > 0) {
            // Logged before the completed event, so a listener that reads the log on completion
            // finds this line.
            m_runner->jobLog().append(jobId,
                                      QStringLiteral("[segments: %1, total bytes: %2]").arg(count).arg(total));
            events->emitEvent(ConversionProgress::completed(total));
        } else {
            events->emitEvent(ConversionProgress::failed(QStringLiteral("No output segments were created")));
        }
    }
    events->end();
}

QCoro::Task<std::optional<QString>> ConversionDatasource::runSplit(Duration duration, QString inputPath,
                                                                   qint64 segmentSeconds, QString jobId,
                                                                   QString outputFolder, bool asFrames,
                                                                   std::optional<QString> imageExt,
                                                                   QString ffmpeg,
                                                                   std::shared_ptr<ConversionEvents> events) {
    const Lifetime life(this);
    // Checked before the probe and the folder, so a bad interval leaves no folder behind.
    if (segmentSeconds < 1)
        throw PlainException(QStringLiteral("Invalid argument: the interval must be at least 1 second"));
    const QString readable = m_inputAliases.readable(inputPath);
    // Only an absent duration is probed for; a given one is used as it is. If the probe finds none
    // either, the split still goes on.
    if (!duration) {
        const std::optional<MediaInfo> info = co_await probeQuietly(
            readable, jobId, QStringLiteral("[ConversionDS] Could not probe split duration: "));
        // The members used below are gone with the datasource, so going on is not possible.
        // splitVideo checks its own Lifetime first and never reports this exception.
        if (!life)
            throw ProcessCancelledException();
        if (info)
            duration = info->duration;
    }
    if (const std::optional<QString> refusal = prepareFolder(outputFolder))
        co_return refusal;
    // The names derive from the original input path, while ffmpeg reads the readable one, so
    // pieces are named after the user's file.
    const QString pattern = QDir(outputFolder).filePath(SplitOutputNames{inputPath, asFrames, imageExt}.pattern());
    // An absent extension also compares unequal to png, so only an explicit png passes false.
    const QStringList arguments =
        asFrames ? m_builder.buildFramesArgs(readable, segmentSeconds, imageExt != QStringLiteral("png"), pattern)
                 : m_builder.buildSplitArgs(readable, segmentSeconds, pattern);
    appLogger().info(asFrames ? QStringLiteral("[ConversionDS] Extracting a frame every %1s").arg(segmentSeconds)
                              : QStringLiteral("[ConversionDS] Splitting video into %1s segments").arg(segmentSeconds));
    logArguments(ffmpeg, arguments);
    // Zero stands for an unknown length; a known one of 90 seconds gives 90000.
    const qint64 totalMs = duration ? duration->count() : 0;
    const std::optional<QString> failure =
        co_await m_runner->runFfmpeg(arguments, ffmpeg, jobId, totalMs, outputFolder, events);
    if (!life)
        throw ProcessCancelledException();
    co_return failure;
}

} // namespace korvel
