#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// The screenshot command of the full-window video player: the frame of a
// video at a position written as a picture.
class VideoScreenshotter {
public:
    virtual ~VideoScreenshotter() = default;
    // The output path once a non-empty picture is there, else none; nothing
    // throws.
    virtual QCoro::Task<std::optional<QString>> captureScreenshot(QString inputPath, qint64 positionMs,
                                                                  QString outputPath) = 0;
};

} // namespace korvel
