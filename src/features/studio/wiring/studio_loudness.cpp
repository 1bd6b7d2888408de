/*
 * Measures a file's loudness by finding ffmpeg, running it and parsing what it writes to stderr;
 * no ffmpeg or a failed run gives no value. The lookup built here over the binary manager is the
 * form in which this folder's other ffmpeg users receive the tool.
 */
#include "features/studio/wiring/studio_loudness.h"

#include "core/binaries/binary_manager.h"
#include "core/utils/process/process_helper.h"
#include "features/studio/domain/studio_sound.h"

#include <unistd.h>

namespace korvel {

namespace {

class FfmpegStudioLoudness final : public StudioLoudness {
public:
    explicit FfmpegStudioLoudness(StudioFfmpegLookup lookup)
        : m_lookup(std::move(lookup)) {}

    QCoro::Task<std::optional<double>> measure(QString path) override {
        const StudioFfmpegLookup lookup = m_lookup;
        const std::optional<QString> ffmpeg = co_await lookup();
        if (!ffmpeg)
            co_return std::nullopt;
        const ProcessResult result = co_await ProcessHelper::runDirect(*ffmpeg, StudioSound::loudnessArguments(path));
        if (result.exitCode != 0)
            co_return std::nullopt;
        co_return StudioSound::loudnessFrom(result.stderrText);
    }

private:
    StudioFfmpegLookup m_lookup;
};

} // namespace

std::shared_ptr<StudioLoudness> ffmpegStudioLoudness(StudioFfmpegLookup ffmpeg) {
    return std::make_shared<FfmpegStudioLoudness>(std::move(ffmpeg));
}

StudioFfmpegLookup managedFfmpeg(std::shared_ptr<BinaryManager> binaries) {
    // This lambda is a coroutine, so `binaries` stays in the closure and is not copied into the
    // frame. Callers must keep the function object until the task ends, hence their local copies.
    return [binaries]() -> QCoro::Task<std::optional<QString>> {
        co_return co_await binaries->getBinaryPath(BinaryType::ffmpeg);
    };
}

qint64 reverseMemoryBudget() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    constexpr qint64 ceiling = qint64(4) << 30;
    // sysconf answers -1 when it cannot tell, and the ceiling is used then. Otherwise 8 GiB of
    // memory gives 2 GiB, and 16 GiB or more gives 4 GiB.
    if (pages <= 0 || pageSize <= 0)
        return ceiling;
    return std::min(qint64(pages) * qint64(pageSize) / 4, ceiling);
}

} // namespace korvel
