/*
 * Holds the engine weakly, so this object does not prolong its life; a successful lock keeps it
 * alive while the path is read.
 */
#include "features/download_runtime/data/run_sources/engine_ffmpeg_location.h"

#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"

namespace korvel {

EngineFfmpegLocation::EngineFfmpegLocation(std::weak_ptr<const YtDlpDataSource> engine)
    : m_engine(std::move(engine)) {}

std::optional<QString> EngineFfmpegLocation::ffmpegPath() const {
    const auto engine = m_engine.lock();
    return engine ? engine->ffmpegPath() : std::nullopt;
}

} // namespace korvel
