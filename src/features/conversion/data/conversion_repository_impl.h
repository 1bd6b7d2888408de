/*
 * Declares the concrete repository, a QObject that holds nothing but a shared datasource. The
 * public overrides mirror the interface, and the private helpers form a small ladder:
 * launchFileJob unpacks a job and calls launchStep, which binds a datasource method and calls
 * launch, which starts it. A new operation joins the ladder at the highest helper that fits its
 * parameters. QObject has to stay first in the list of bases, because moc requires it there.
 */
#pragma once

#include "features/conversion/data/conversion_repository.h"

#include <QObject>
#include <functional>

namespace korvel {

// A forward declaration is enough for the shared pointer and for the pointer-to-member type below,
// so includers of this header do not depend on the datasource's own.
class ConversionDatasource;

// The repository over the datasource. A conversion, stabilisation or merge
// that fails leaves no partial output behind.
class ConversionRepositoryImpl final : public QObject, public ConversionRepository {
    Q_OBJECT
public:
    // With a parent given, Qt's object tree deletes this object, so it must not be owned by a
    // smart pointer as well.
    explicit ConversionRepositoryImpl(std::shared_ptr<ConversionDatasource> datasource,
                                      QObject* parent = nullptr);
    ~ConversionRepositoryImpl() override;

    std::shared_ptr<ConversionRun> convertFile(const ConversionJob& job, ConversionSink sink) override;
    std::shared_ptr<ConversionRun> stabilizeFile(const ConversionJob& job, ConversionSink sink) override;
    // On failure the file at outputPath is deleted, after the sink has heard of it; the same holds
    // for concatWithTransitions.
    std::shared_ptr<ConversionRun> concatFiles(const ConversionConfig& config, const QStringList& inputPaths,
                                               const QString& jobId, const QString& outputPath,
                                               Duration duration, ConversionSink sink) override;
    std::shared_ptr<ConversionRun> concatWithTransitions(const ConversionConfig& config,
                                                         const QStringList& inputPaths, const QString& jobId,
                                                         const QString& outputPath, double transitionSeconds,
                                                         ConversionSink sink) override;
    // A failed denoise or subtitle mux does not make this class remove the file at outputPath, so
    // a caller that wants it gone has to see to that.
    std::shared_ptr<ConversionRun> denoiseWithDeepFilter(const ConversionConfig& config, Duration duration,
                                                         const QString& inputPath, const QString& jobId,
                                                         const QString& outputPath,
                                                         ConversionSink sink) override;
    std::shared_ptr<ConversionRun> muxSubtitleTracks(const ConversionConfig& config, Duration duration,
                                                     const QString& inputPath, const QString& jobId,
                                                     const QString& outputPath, ConversionSink sink) override;
    std::shared_ptr<ConversionRun> splitVideo(Duration duration, const QString& inputPath,
                                              qint64 segmentSeconds, const QString& jobId,
                                              const QString& outputFolder, bool asFrames,
                                              std::optional<QString> imageExt, ConversionSink sink) override;

    QCoro::Task<std::optional<QString>> extractSubtitles(QString inputPath, QString jobId, QString outputPath,
                                                         qint64 trackIndex) override;
    QCoro::Task<std::optional<QString>> extractThumbnail(QString inputPath, QString jobId, QString outputPath,
                                                         double seconds) override;
    QCoro::Task<MediaInfo> probeFile(QString path) override;
    QCoro::Task<std::optional<QString>> getOrExtractInputThumbnail(QString inputPath) override;

    std::optional<QString> getJobLog(const QString& jobId) const override;
    void appendJobLog(const QString& jobId, const QString& line) override;
    void clearJobLog(const QString& jobId) override;
    void cancelConversion(const QString& jobId) override;

private:
    using Operation = std::function<QCoro::Task<>(std::shared_ptr<ConversionEvents>)>;
    // Every operation with progress ends up here. The operation is called once, with the events
    // object that is also returned as the run.
    std::shared_ptr<ConversionRun> launch(Operation operation, ConversionSink sink);
    // The sink removes the output after passing on a failure.
    static ConversionSink removingOutputOnFailure(ConversionSink sink, QString outputPath);
    // One input file through one step of the data source.
    using FileStep = QCoro::Task<> (ConversionDatasource::*)(ConversionConfig, Duration, QString, QString, QString,
                                                             std::shared_ptr<ConversionEvents>);
    // The step must match FileStep exactly: by-value parameters in this order, with the three
    // strings being input path, job id and output path.
    std::shared_ptr<ConversionRun> launchStep(FileStep step, const ConversionConfig& config, Duration duration,
                                              const QString& inputPath, const QString& jobId,
                                              const QString& outputPath, ConversionSink sink);
    // A job through one such step, its output removed when it fails.
    std::shared_ptr<ConversionRun> launchFileJob(FileStep step, const ConversionJob& job, ConversionSink sink);

    // Shared rather than owned alone, because coroutines of this class hold their own reference
    // while they wait.
    std::shared_ptr<ConversionDatasource> m_datasource;
};

} // namespace korvel
