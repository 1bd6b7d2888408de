#include "features/download_runtime/data/run_sources/learned_ffmpeg_location.h"

#include "core/binaries/binary_type.h"
#include "core/utils/async/detach.h"
#include "features/ytdlp/data/ytdlp/ytdlp_collaborators.h"

namespace korvel {

namespace {

// The answer lands in the shared slot, so a location dropped before it comes
// leaves nothing dangling.
QCoro::Task<> learnFfmpeg(std::shared_ptr<YtDlpToolRegistry> tools,
                          std::shared_ptr<std::optional<QString>> into) {
    auto asking = tools->binaryPath(BinaryType::ffmpeg);
    *into = co_await std::move(asking);
}

} // namespace

LearnedFfmpegLocation::LearnedFfmpegLocation(std::shared_ptr<YtDlpToolRegistry> tools)
    : m_path(std::make_shared<std::optional<QString>>()) {
    detach(learnFfmpeg(std::move(tools), m_path), nullptr);
}

std::optional<QString> LearnedFfmpegLocation::ffmpegPath() const {
    return *m_path;
}

} // namespace korvel
