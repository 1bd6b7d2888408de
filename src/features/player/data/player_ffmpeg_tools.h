#pragma once

#include "features/player/data/player_screenshot_tool.h"

#include "core/utils/async/lifetime.h"
#include "core/utils/format/lru_cache.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class ProcessCancellation;
class ProcessWorkAdmissionGate;

enum class TrimMode { fast, precise };

// One step of a trim export.
struct TrimProgress {
    enum class Status { starting, processing, completed, error, cancelled };
    double progress = 0;
    // How far into the output ffmpeg has come.
    qint64 processedMs = 0;
    Status status = Status::starting;
    std::optional<QString> error;
    std::optional<QString> outputPath;
    bool operator==(const TrimProgress&) const = default;

    static TrimProgress completed(QString path) { return {1.0, 0, Status::completed, std::nullopt, std::move(path)}; }
    static TrimProgress failed(QString message) { return {0, 0, Status::error, std::move(message)}; }
    static TrimProgress cancelled() { return {0, 0, Status::cancelled}; }
};

// The progress in one line of ffmpeg's output ("time=00:01:02.50"); none
// when the line has no time.
std::optional<TrimProgress> parseTrimProgressLine(const QString& line, qint64 lengthMs);
// The ffmpeg arguments of a trim of `input` between the marks into `output`.
// The seek comes before the input in both modes, so the output starts at
// zero and "-t" takes the length; the encoders of a precise trim suit the
// output's container.
QStringList trimArguments(const QString& input, const QString& output, qint64 startMs, qint64 endMs, TrimMode mode);

// The ffmpeg arguments of one seek bar preview frame of `input` at the
// position: a JPEG 160 pixels wide on standard output.
QStringList previewFrameArguments(const QString& input, qint64 positionMs);

// The player's own ffmpeg runs beyond the screenshot: seek bar preview
// frames and trim exports. Every run goes through the work admission gate
// when there is one.
class PlayerFfmpegTools final {
public:
    using ToolPath = PlayerScreenshotTool::ToolPath;

    PlayerFfmpegTools(ToolPath ffmpeg, std::shared_ptr<ProcessWorkAdmissionGate> gate = nullptr);

    // Where ffmpeg is; none when it is missing or cannot be told.
    QCoro::Task<std::optional<QString>> locate();
    // One JPEG frame 160 pixels wide; none when ffmpeg fails or takes more
    // than 3 s.
    QCoro::Task<std::optional<QByteArray>> extractFrameAt(QString path, qint64 positionMs);
    // Writes the marked part of `input` to `output`, reporting each step;
    // the answer is the last step (completed, error or cancelled). The
    // output appears only whole: ffmpeg writes a hidden file beside it,
    // which is moved to `output` without replacing anything there.
    QCoro::Task<TrimProgress> trimVideo(QString input, QString output, qint64 startMs, qint64 endMs, TrimMode mode,
                                        std::function<void(const TrimProgress&)> onProgress);
    // Stops the running trim, which then ends cancelled.
    void cancel();

private:
    QCoro::Task<TrimProgress> runTrim(QString ffmpeg, QString input, QString output, qint64 startMs, qint64 endMs,
                                      TrimMode mode, std::function<void(const TrimProgress&)> onProgress);

    ToolPath m_ffmpeg;
    std::shared_ptr<ProcessWorkAdmissionGate> m_gate;
    // The running trim's cancellation, shared with the run itself.
    std::shared_ptr<std::shared_ptr<ProcessCancellation>> m_running =
        std::make_shared<std::shared_ptr<ProcessCancellation>>();
};

// The seek bar's preview frames, one per whole second, the last 60 kept.
class ThumbnailPreviewService final {
public:
    explicit ThumbnailPreviewService(std::shared_ptr<PlayerFfmpegTools> tools) : m_tools(std::move(tools)) {}

    QCoro::Task<std::optional<QByteArray>> getFrameAt(QString path, qint64 positionMs);
    // Audio files have no frames to preview.
    static bool isAudioOnlyByExtension(const QString& path);
    void dispose();

private:
    std::shared_ptr<PlayerFfmpegTools> m_tools;
    // Ends at dispose or with the service; a frame that comes later is dropped.
    LifetimeScope m_disposal;
    LruCache<QString, QByteArray, 60> m_cache;
};

} // namespace korvel
