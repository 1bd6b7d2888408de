#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/player/data/player_ffmpeg_tools.h"

#include <QCoroTask>
#include <functional>
#include <memory>

namespace korvel {

// "mm:ss" under an hour, "h:mm:ss" from an hour on.
QString trimTimestamp(qint64 ms);

// A trim of one download: checks the marks and the folder, names the output
// "<name> (trimmed).<ext>" beside the source (numbered when taken), and runs
// the export. Every failure ends as an error step; nothing throws.
class TrimVideoUseCase final {
public:
    explicit TrimVideoUseCase(std::shared_ptr<PlayerFfmpegTools> tools) : m_tools(std::move(tools)) {}

    QCoro::Task<TrimProgress> run(DownloadEntity download, qint64 startMs, qint64 endMs, TrimMode mode,
                                  std::function<void(const TrimProgress&)> onProgress);
    void cancel();

private:
    std::shared_ptr<PlayerFfmpegTools> m_tools;
};

} // namespace korvel
