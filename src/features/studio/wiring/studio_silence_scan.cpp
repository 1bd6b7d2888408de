#include "features/studio/wiring/studio_silence_scan.h"

#include "features/studio/wiring/studio_permitted_run.h"

namespace korvel {

namespace {

class FfmpegStudioSilenceScan final : public StudioSilenceScan {
public:
    FfmpegStudioSilenceScan(StudioFfmpegLookup lookup, std::shared_ptr<ProcessWorkAdmissionGate> gate)
        : m_lookup(std::move(lookup)), m_gate(std::move(gate)) {}

    // The exit code is not read: a file ffmpeg cannot decode to its end still
    // reports the silences it passed. A gate that refuses the permit counts
    // as a failed scan: nothing found.
    QCoro::Task<QList<MsRange>> detect(QString path, SilenceLevel level, qint64 durationMs) override {
        const StudioFfmpegLookup lookup = m_lookup;
        const std::shared_ptr<ProcessWorkAdmissionGate> gate = m_gate;
        const std::optional<QString> ffmpeg = co_await lookup();
        if (!ffmpeg)
            co_return QList<MsRange>{};
        const std::optional<ProcessResult> result =
            co_await runUnderOutputPermit(gate, *ffmpeg, StudioSilence::detectArguments(path, level));
        if (!result)
            co_return QList<MsRange>{};
        co_return StudioSilence::parseSilences(result->stderrText, durationMs);
    }

private:
    StudioFfmpegLookup m_lookup;
    std::shared_ptr<ProcessWorkAdmissionGate> m_gate;
};

} // namespace

std::shared_ptr<StudioSilenceScan> ffmpegStudioSilenceScan(StudioFfmpegLookup ffmpeg,
                                                           std::shared_ptr<ProcessWorkAdmissionGate> gate) {
    return std::make_shared<FfmpegStudioSilenceScan>(std::move(ffmpeg), std::move(gate));
}

} // namespace korvel
