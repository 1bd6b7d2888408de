#include "features/studio/wiring/studio_silence_scan.h"

#include "core/utils/process/process_helper.h"

namespace korvel {

namespace {

class FfmpegStudioSilenceScan final : public StudioSilenceScan {
public:
    explicit FfmpegStudioSilenceScan(StudioFfmpegLookup lookup)
        : m_lookup(std::move(lookup)) {}

    // The exit code is not read: a file ffmpeg cannot decode to its end still
    // reports the silences it passed.
    QCoro::Task<QList<MsRange>> detect(QString path, SilenceLevel level, qint64 durationMs) override {
        const StudioFfmpegLookup lookup = m_lookup;
        const std::optional<QString> ffmpeg = co_await lookup();
        if (!ffmpeg)
            co_return QList<MsRange>{};
        const ProcessResult result =
            co_await ProcessHelper::runDirect(*ffmpeg, StudioSilence::detectArguments(path, level));
        co_return StudioSilence::parseSilences(result.stderrText, durationMs);
    }

private:
    StudioFfmpegLookup m_lookup;
};

} // namespace

std::shared_ptr<StudioSilenceScan> ffmpegStudioSilenceScan(StudioFfmpegLookup ffmpeg) {
    return std::make_shared<FfmpegStudioSilenceScan>(std::move(ffmpeg));
}

} // namespace korvel
