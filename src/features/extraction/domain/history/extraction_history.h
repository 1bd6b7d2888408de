#pragma once

#include "features/download_model/domain/entities/video_info.h"

#include <QCoroTask>
#include <QString>

namespace korvel {

// The list of what was extracted, which the person can download again later.
class ExtractionHistory {
public:
    virtual ~ExtractionHistory() = default;

    virtual QCoro::Task<void> add(QString url, VideoInfo info) = 0;
    // A link that came from the clipboard, listed before anything is extracted.
    virtual QCoro::Task<void> rememberClipboardUrl(QString url) = 0;
};

} // namespace korvel
