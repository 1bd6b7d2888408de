#pragma once

#include "features/conversion/data/conversion_repository.h"

#include <QHash>
#include <QObject>

namespace korvel {

class ProcessWorkAdmissionGate;
class FfmpegConversionRun;

// Runs each job's ffmpeg through the media output service's runner, under
// one of the gate's heavy output permits.
class FfmpegConversionRepository final : public QObject, public ConversionRepository {
    Q_OBJECT
public:
    // Lines of tool output kept per job.
    static constexpr int kToolLogLines = 200;

    explicit FfmpegConversionRepository(std::shared_ptr<ProcessWorkAdmissionGate> gate, QObject* parent = nullptr);
    ~FfmpegConversionRepository() override;

    std::shared_ptr<ConversionRun> start(const ConversionJob& job, QString ffmpegPath, Sink sink) override;
    QCoro::Task<std::optional<QString>> extractOne(ConversionJob job, QString ffmpegPath) override;
    void cancelConversion(const QString& jobId) override;

    QStringList toolLog(const QString& jobId) const override;
    void appendToolLog(const QString& jobId, const QString& line) override;
    void clearJobLog(const QString& jobId) override;

private:
    std::shared_ptr<FfmpegConversionRun> newRun(const ConversionJob& job, const QString& ffmpegPath);
    void keepToolOutput(const QString& jobId, const QString& text);

    std::shared_ptr<ProcessWorkAdmissionGate> m_gate;
    QHash<QString, std::weak_ptr<FfmpegConversionRun>> m_runs;
    QHash<QString, QStringList> m_logs;
};

} // namespace korvel
