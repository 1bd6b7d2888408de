#pragma once

#include "features/download_model/domain/entities/video_info.h"
#include "features/url_intake/domain/url_classifier_service.h"

#include <QStringList>
#include <functional>

namespace korvel {

// What the extraction history drawer's entries do on the home screen: one
// entry goes into the URL field and on to its download (at once when the
// entry already carries its formats); several go out as one batch.
class HomeHistoryDrawerActions final {
public:
    struct Deps {
        std::function<SmartInputType(const QString& url)> classify;
        std::function<void()> closeDrawer;
        std::function<void(const QString& url)> setUrlText;
        // The capture popup's direct-download token is cleared; its "More
        // options" token becomes the URL given, or none for an empty one.
        std::function<void(const QString& moreOptionsUrl)> setCaptureTokens;
        // The download decision over the entry as extracted, without extracting again.
        std::function<void(VideoInfo info, QString url)> decide;
        // The usual start over the URL field's text.
        std::function<void()> startDownload;
        std::function<void(QStringList urls)> batch;
    };

    explicit HomeHistoryDrawerActions(Deps deps)
        : m_deps(std::move(deps)) {}

    void downloadItem(const VideoInfo& entry, bool forceOptions = false) const;
    void downloadItems(const QList<VideoInfo>& entries) const;

private:
    Deps m_deps;
};

} // namespace korvel
