#pragma once

#include "core/binaries/single_flight.h"
#include "core/binaries/tools_http.h"
#include "features/conversion/domain/whisper_progress.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class ConversionProcessRunner;
class PathService;
class ProcessCancellation;

QString whisperModelName(WhisperQuality quality);

// The caller's hold on one transcription: stopping it, or letting it go,
// stops the running child and ends the run "Cancelled".
class WhisperRun final {
public:
    explicit WhisperRun(std::shared_ptr<ProcessCancellation> stop);
    ~WhisperRun();
    WhisperRun(const WhisperRun&) = delete;
    WhisperRun& operator=(const WhisperRun&) = delete;
    void stop();
    bool hasEnded() const { return *m_ended; }

private:
    friend class WhisperService;
    std::shared_ptr<ProcessCancellation> m_stop;
    std::shared_ptr<bool> m_ended = std::make_shared<bool>(false);
};

// Where the speech engine and its models come from. The engine archive has
// no default source: unless one is configured with its digest, nothing is
// downloaded.
struct WhisperSources {
    QString engineArchiveUrl;
    QString engineSha256;
    QString modelBaseUrl;

    // The sources the build names, with the engine's mirrors.
    static WhisperSources configured();
};

// The speech engine and its models, installed on demand under the support
// folder, and one transcription at a time.
class WhisperService final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMinEngineBytes = 2 * 1024 * 1024;
    static constexpr qint64 kMinModelBytes = 20 * 1024 * 1024;

    WhisperService(QString supportFolder, WhisperSources sources, ToolsHttp http,
                   std::shared_ptr<const PathService> paths, QObject* parent = nullptr);
    ~WhisperService() override;

    QString root() const;
    QString enginePath() const;
    QCoro::Task<bool> hasEngine();
    // Concurrent calls share one download, which the first caller's listener hears.
    QCoro::Task<bool> ensureEngine(std::shared_ptr<WhisperFetchListener> listener);
    QCoro::Task<bool> hasModel(WhisperQuality quality);
    QCoro::Task<bool> ensureModel(WhisperQuality quality, std::shared_ptr<WhisperFetchListener> listener);
    QCoro::Task<QString> modelPath(WhisperQuality quality);

    // Starts at once and reports to the listener until its final event; a
    // second run while one goes is refused.
    std::shared_ptr<WhisperRun> transcribe(QString ffmpegPath, QString language, QString inputPath,
                                           WhisperQuality quality, bool translate,
                                           std::shared_ptr<WhisperListener> listener);
    // Stops the running extraction or engine; the run then ends "Cancelled".
    void cancel();
    // Takes over a caller's hold that nobody listens to any more: its run
    // goes on to its end instead of being stopped, and the service lets it
    // go then (or stops it when the service itself goes).
    void finishUnheard(std::shared_ptr<WhisperRun> run);
    bool isRunning() const;

    // Half the processors, from 2 to 8.
    static int threadCount(int processors);
    // The progress a line of the engine's standard error reports, if any.
    static std::optional<double> listeningFraction(QStringView line);

private:
    QCoro::Task<bool> downloadEngine(std::function<void(double)> progress);
    QCoro::Task<> run(QString ffmpegPath, QString language, QString inputPath, WhisperQuality quality,
                      bool translate, std::shared_ptr<WhisperListener> listener,
                      std::shared_ptr<ProcessCancellation> stop, std::shared_ptr<bool> ended);
    QCoro::Task<> runSteps(QString ffmpegPath, QString language, QString inputPath, WhisperQuality quality,
                           bool translate, std::shared_ptr<WhisperListener> listener,
                           std::shared_ptr<ProcessCancellation> stop);

    QString m_supportFolder;
    WhisperSources m_sources;
    ToolsHttp m_http;
    std::shared_ptr<const PathService> m_paths;
    std::unique_ptr<ConversionProcessRunner> m_runner;
    SingleFlight<bool> m_engineDownload;
    // Completes when the running transcription is to stop; none while idle.
    std::shared_ptr<ProcessCancellation> m_stop;
    // The running transcription's hold, once its caller went. Last, so that
    // it stops the run while the runner is still there.
    std::shared_ptr<WhisperRun> m_unheard;
};

} // namespace korvel
