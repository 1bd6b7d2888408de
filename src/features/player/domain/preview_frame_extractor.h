#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// Where the seek bar's preview frames come from: one small JPEG frame of a
// file at a position.
class PreviewFrameExtractor {
public:
    virtual ~PreviewFrameExtractor() = default;
    // None when no frame can be had.
    virtual QCoro::Task<std::optional<QByteArray>> extractFrameAt(QString path, qint64 positionMs) = 0;
};

} // namespace korvel
