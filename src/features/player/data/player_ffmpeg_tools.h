#pragma once

#include "features/player/data/player_screenshot_tool.h"
#include "features/player/domain/preview_frame_extractor.h"
#include "features/player/domain/video_trimmer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class ProcessCancellation;
class ProcessWorkAdmissionGate;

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
class PlayerFfmpegTools final : public PreviewFrameExtractor {
public:
    using ToolPath = PlayerScreenshotTool::ToolPath;

    PlayerFfmpegTools(ToolPath ffmpeg, std::shared_ptr<ProcessWorkAdmissionGate> gate = nullptr);

    // Where ffmpeg is; none when it is missing or cannot be told.
    QCoro::Task<std::optional<QString>> locate();
    // One JPEG frame 160 pixels wide; none when ffmpeg fails or takes more
    // than 3 s.
    QCoro::Task<std::optional<QByteArray>> extractFrameAt(QString path, qint64 positionMs) override;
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

} // namespace korvel
