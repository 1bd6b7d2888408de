#pragma once

#include "features/download_model/domain/entities/video_info.h"
#include "features/option_sheets/presentation/extraction_history_drawer_downloads.h"
#include "features/download_model/domain/services/url_classifier_service.h"

#include <QStringList>
#include <memory>

namespace korvel {

// The home screen as the extraction history drawer's entries reach it: the
// drawer itself, the URL field and the starts over that field.
class HistoryDrawerHome {
public:
    virtual ~HistoryDrawerHome() = default;
    virtual SmartInputType classify(const QString& url) const = 0;
    virtual void closeDrawer() = 0;
    virtual void setUrlText(const QString& url) = 0;
    // The capture popup's direct-download token is cleared; its "More
    // options" token becomes the URL given, or none for an empty one.
    virtual void setCaptureTokens(const QString& moreOptionsUrl) = 0;
    // The download decision over the entry as extracted, without extracting again.
    virtual void decide(VideoInfo info, QString url) = 0;
    // The usual start over the URL field's text.
    virtual void startDownload() = 0;
    virtual void batch(QStringList urls) = 0;
};

// What the extraction history drawer's entries do on the home screen: one
// entry goes into the URL field and on to its download (at once when the
// entry already carries its formats); several go out as one batch.
class HomeHistoryDrawerActions final : public ExtractionHistoryDrawerDownloads {
public:
    // Throws std::invalid_argument without a home.
    explicit HomeHistoryDrawerActions(std::shared_ptr<HistoryDrawerHome> home);

    void openWithOptions(const VideoInfo& entry) override { downloadItem(entry, true); }
    void download(const QList<VideoInfo>& entries) override;

private:
    void downloadItem(const VideoInfo& entry, bool forceOptions) const;

    std::shared_ptr<HistoryDrawerHome> m_home;
};

} // namespace korvel
