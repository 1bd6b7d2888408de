#pragma once

#include "features/download_model/domain/entities/video_preview.h"

#include <QCoroTask>
#include <QString>

namespace korvel {

// The light preview of a URL that the clipboard radar shows.
class PreviewResolver {
public:
    virtual ~PreviewResolver() = default;
    // Fails with the fetch's error; a fetch that finds nothing gives a
    // preview without metadata.
    virtual QCoro::Task<VideoPreview> resolve(QString url) = 0;
};

} // namespace korvel
