#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/extraction/domain/usecases/extraction_request.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// One media item of a resolved post (its 1-based index, direct URL, file
// extension and quality label).
struct ResolvedMediaItem {
    int index = 1;
    QString url;
    QString extension;
    std::optional<QString> label;
};

// Where a fresh direct link of an expired one comes from: a TikTok post's
// media items from the outside resolver, any other page read again.
class FreshLinkSource {
public:
    virtual ~FreshLinkSource() = default;
    virtual QCoro::Task<Result<QList<ResolvedMediaItem>>> tikTokPostItems(QString postUrl) = 0;
    virtual QCoro::Task<Result<VideoInfo>> reextract(ExtractionRequest request) = 0;
};

} // namespace korvel
