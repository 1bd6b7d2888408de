#pragma once

#include "features/download_model/domain/services/runtime_log.h"

#include <QCoroTask>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

namespace korvel {

// ffmpeg's arguments for one 640-pixel-wide JPEG frame of `input`, seeking
// before the input when a position is given.
QStringList buildFfmpegThumbnailArguments(const QString& input, const QString& output,
                                          const std::optional<QString>& seek);

// One frame of a downloaded file as "<id>.jpg", trying each seek position in
// turn; each ffmpeg run is bounded. None without ffmpeg or when every run failed.
struct ThumbnailFrameGrab {
    std::function<std::optional<QString>()> ffmpegPath;
    RuntimeLog log;
    std::chrono::milliseconds timeLimit{25'000};

    QCoro::Task<std::optional<QString>> grab(qint64 id, QString media, QString folder,
                                             QList<std::optional<QString>> seeks) const;
};

} // namespace korvel
