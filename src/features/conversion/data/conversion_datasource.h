#pragma once

#include "features/conversion/data/input_aliases.h"
#include "features/conversion/domain/conversion_config.h"
#include "features/conversion/domain/ffmpeg_command_builder.h"
#include "features/conversion/domain/media_info.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class ConversionEvents;
class DeepFilterService;
class ConversionProcessRunner;
class ConversionProcessStarter;
class HwEncoderProbe;
class HwEncoderVerdicts;
class InputThumbnails;
class PathService;
class ProcessWorkAdmissionGate;

// Where ffmpeg is; none when it is missing.
class ConversionToolLocator {
public:
    virtual ~ConversionToolLocator() = default;
    virtual QCoro::Task<std::optional<QString>> ffmpegPath() = 0;
};

struct ConversionDatasourceServices {
    std::shared_ptr<ConversionToolLocator> tools;
    std::shared_ptr<ConversionProcessStarter> starter;
    // May be null: children then run without a permit.
    std::shared_ptr<ProcessWorkAdmissionGate> gate;
    // Its private temporary folder holds the two-pass workspaces.
    std::shared_ptr<const PathService> paths;
    std::shared_ptr<HwEncoderVerdicts> hwVerdicts;
    // The AI denoise engine; without it that operation is unavailable.
    std::shared_ptr<DeepFilterService> deepFilter;
    // How long ffprobe may take to read a file before the file counts as unreadable.
    std::chrono::seconds probeTimeout{20};
};

// The engine's operations on media files. Every operation that reports
// progress drives one ConversionEvents to its end: a start event, progress,
// then one completion or one failure, unless the listener stopped first.
class ConversionDatasource final : public QObject {
    Q_OBJECT
public:
    using Duration = std::optional<std::chrono::milliseconds>;

    explicit ConversionDatasource(ConversionDatasourceServices services, QObject* parent = nullptr);
    ~ConversionDatasource() override;

    QCoro::Task<> convert(ConversionConfig config, Duration duration, QString inputPath, QString jobId,
                          QString outputPath, std::shared_ptr<ConversionEvents> events);
    QCoro::Task<> stabilize(ConversionConfig config, Duration duration, QString inputPath, QString jobId,
                            QString outputPath, std::shared_ptr<ConversionEvents> events);
    QCoro::Task<> concat(ConversionConfig config, QStringList inputPaths, QString jobId, QString outputPath,
                         Duration totalDuration, std::shared_ptr<ConversionEvents> events);
    QCoro::Task<> concatWithTransitions(ConversionConfig config, QStringList inputPaths, QString jobId,
                                        QString outputPath, double transitionSeconds,
                                        std::shared_ptr<ConversionEvents> events);
    QCoro::Task<> muxSubtitleTracks(ConversionConfig config, Duration duration, QString inputPath,
                                    QString jobId, QString outputPath, std::shared_ptr<ConversionEvents> events);
    QCoro::Task<> denoiseWithDeepFilter(ConversionConfig config, Duration duration, QString inputPath,
                                        QString jobId, QString outputPath, std::shared_ptr<ConversionEvents> events);
    // The mux of the cleaned sound with the input: blended by the mix, the
    // video copied when kept, the sound encoded as the container takes it.
    static QStringList buildDenoiseMuxArgs(const ConversionConfig& config, const QString& inputPath,
                                           const QString& enhancedPath, bool keepVideo,
                                           const QString& outputPath);
    QCoro::Task<> splitVideo(Duration duration, QString inputPath, qint64 segmentSeconds, QString jobId,
                             QString outputFolder, bool asFrames, std::optional<QString> imageExt,
                             std::shared_ptr<ConversionEvents> events);
    // The written path, or none when nothing was written.
    QCoro::Task<std::optional<QString>> extractSubtitles(QString inputPath, QString jobId, QString outputPath,
                                                         qint64 trackIndex);
    QCoro::Task<std::optional<QString>> extractThumbnail(QString inputPath, QString jobId, QString outputPath,
                                                         double seconds);

    // Throws with the texts the failure classifier knows. With a job id
    // the probe is the job's child, which a cancel of the job stops.
    QCoro::Task<MediaInfo> probeMediaInfo(QString path, std::optional<QString> jobId = {});
    // A small cached JPEG still of the input, none when it has none; never throws.
    QCoro::Task<std::optional<QString>> getOrExtractInputThumbnail(QString inputPath);
    // Never throws but for a cancel; any problem gives the empty facts.
    QCoro::Task<TrimSourceFacts> probeTrimSource(QString ffmpegPath, QString inputPath, QString jobId,
                                                 TrimRange trim);

    void cancelConversion(const QString& jobId);
    ConversionProcessRunner& runner() { return *m_runner; }
    // ffprobe beside ffmpeg.
    static QString ffprobePath(const QString& ffmpegPath);

private:
    // The ffmpeg path after the start event; none after the one failure
    // that says ffmpeg is missing, the operation then being over.
    QCoro::Task<std::optional<QString>> begin(QString jobId, std::shared_ptr<ConversionEvents> events);
    // Probes what the conversion needs and runs its passes; throws what stops them.
    QCoro::Task<> probeAndRun(ConversionConfig config, Duration duration, QString inputPath, QString jobId,
                              QString outputPath, QString ffmpeg, std::shared_ptr<ConversionEvents> events);
    QCoro::Task<> runOnePass(ConversionConfig config, Duration duration, QString inputPath, QString jobId,
                             QString outputPath, QString ffmpeg, std::shared_ptr<ConversionEvents> events);
    QCoro::Task<> runTwoPasses(ConversionConfig config, QString inputPath, QString jobId, QString outputPath,
                               QString ffmpeg, std::shared_ptr<ConversionEvents> events, qint64 totalMs);
    // Both passes one after the other, their log under `passLog`; the first
    // pass's failure stops them.
    QCoro::Task<std::optional<QString>> runPasses(ConversionConfig config, QString inputPath, QString jobId,
                                                  QString outputPath, QString passLog, QString ffmpeg,
                                                  std::shared_ptr<ConversionEvents> events, qint64 totalMs);
    // A queued extraction that a cancel of its job ends with none; `name`
    // leads its log lines, `label` names its child.
    QCoro::Task<std::optional<QString>> extractOne(QStringList arguments, QString jobId, QString outputPath,
                                                   QString label, QString name);
    QCoro::Task<std::optional<QString>> runExtraction(QStringList arguments, QString jobId, QString outputPath,
                                                      QString label, QString name);
    // The engine's words for what stopped an operation.
    static QString failureText(const std::exception_ptr& error, const QString& lead);
    // Logs the error and reports its failure; a cancel is reported unlogged.
    static void reportError(const std::exception_ptr& error, const QString& logLead, const QString& textLead,
                            ConversionEvents& events);
    // Awaits an operation's run: a failure is reported as `reportError`
    // does, and the job's events end either way.
    static QCoro::Task<> finishReported(QCoro::Task<> running, QString logLead, QString textLead,
                                std::shared_ptr<ConversionEvents> events);
    // An operation's start and end around its run: `begin`, then the run
    // `start` makes with the ffmpeg path, awaited as `finishReported` does.
    // Nothing runs when `begin` answers none.
    QCoro::Task<> beginReported(QString jobId, std::shared_ptr<ConversionEvents> events, QString logLead,
                                QString textLead, std::function<QCoro::Task<>(QString ffmpeg)> start);
    // With a completion label, a present output completes, even empty;
    // without one, only a non-empty output does, and nothing is logged.
    static void verifyOutput(const QString& outputPath, ConversionEvents& events,
                             std::optional<QString> completionLabel);
    // A run that failed reports its failure; one that did not has its output
    // checked as `verifyOutput` does.
    static void reportOutcome(const std::optional<QString>& failure, const QString& outputPath,
                              ConversionEvents& events, std::optional<QString> completionLabel);
    // Logs, at debug level, the command line a run starts.
    static void logArguments(const QString& ffmpeg, const QStringList& arguments);
    // Probes an input of a job; none when the probe fails, which is logged
    // under `lead`. A cancel goes on.
    QCoro::Task<std::optional<MediaInfo>> probeQuietly(QString path, std::optional<QString> jobId, QString lead);
    QCoro::Task<> runStabilization(ConversionConfig config, Duration duration, QString inputPath, QString jobId,
                                   QString outputPath, QString ffmpeg, std::shared_ptr<ConversionEvents> events);
    QCoro::Task<> runConcat(ConversionConfig config, QStringList inputPaths, QString jobId, QString outputPath,
                            Duration totalDuration, QString ffmpeg, std::shared_ptr<ConversionEvents> events);
    QCoro::Task<> runCrossFades(ConversionConfig config, QStringList inputPaths, QString jobId,
                                QString outputPath, double transitionSeconds, QString ffmpeg,
                                std::shared_ptr<ConversionEvents> events);
    QCoro::Task<> runSubtitleMux(ConversionConfig config, Duration duration, QString inputPath, QString jobId,
                                 QString outputPath, QString ffmpeg, std::shared_ptr<ConversionEvents> events);
    QCoro::Task<> runDeepFilter(ConversionConfig config, Duration duration, QString inputPath, QString jobId,
                                QString outputPath, QString ffmpeg, QString engine,
                                std::shared_ptr<ConversionEvents> events);
    QCoro::Task<std::optional<QString>> runSplit(Duration duration, QString inputPath, qint64 segmentSeconds,
                                                 QString jobId, QString outputFolder, bool asFrames,
                                                 std::optional<QString> imageExt, QString ffmpeg,
                                                 std::shared_ptr<ConversionEvents> events);

    ConversionDatasourceServices m_services;
    FFmpegCommandBuilder m_builder;
    std::unique_ptr<ConversionProcessRunner> m_runner;
    std::unique_ptr<HwEncoderProbe> m_hwEncoderProbe;
    std::unique_ptr<InputThumbnails> m_inputThumbnails;
    InputAliases m_inputAliases;
    // Jobs whose owned extraction runs, and whether a cancel reached it.
    QHash<QString, bool> m_extractionCancelMarks;
};

} // namespace korvel
