#pragma once

#include "features/conversion/data/input_aliases.h"
#include "features/conversion/domain/conversion_config.h"
#include "features/conversion/domain/ffmpeg_command_builder.h"
#include "features/conversion/domain/media_info.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <memory>
#include <optional>

namespace korvel {

class ConversionEvents;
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
    QCoro::Task<> splitVideo(Duration duration, QString inputPath, qint64 segmentSeconds, QString jobId,
                             QString outputFolder, bool asFrames, std::optional<QString> imageExt,
                             std::shared_ptr<ConversionEvents> events);
    // An operation this engine does not run yet: one failure naming it.
    static void refuse(const QString& failure, ConversionEvents& events);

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
    QCoro::Task<std::optional<QString>> extractOne(QStringList arguments, QString jobId, QString outputPath,
                                                   QString label);
    void verifyOutput(const QString& outputPath, ConversionEvents& events) const;

    ConversionDatasourceServices m_services;
    FFmpegCommandBuilder m_builder;
    std::unique_ptr<ConversionProcessRunner> m_runner;
    std::unique_ptr<HwEncoderProbe> m_hwEncoderProbe;
    std::unique_ptr<InputThumbnails> m_inputThumbnails;
    InputAliases m_inputAliases;
};

} // namespace korvel
