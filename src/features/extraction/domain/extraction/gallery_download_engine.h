#pragma once

#include "features/extraction/domain/extraction/gallery_dl_progress_event.h"

#include <QCoroTask>

namespace korvel {

// What the orchestration of gallery rows asks of the gallery-dl data source.
class GalleryDownloadEngine {
public:
    virtual ~GalleryDownloadEngine() = default;
    // Progress and publications go to the sink; the answer is how it ended.
    virtual QCoro::Task<GalleryDlTerminalEvent> downloadWithProgress(GalleryDlDownloadRequest request,
                                                                     GalleryDlEventSink sink) = 0;
    // Stops the transfers and the gallery-dl run of the plan with these three values.
    virtual QCoro::Task<> cancelDownloadForPlan(QString outputFilename, std::optional<QString> range, QString url) = 0;
};

} // namespace korvel
