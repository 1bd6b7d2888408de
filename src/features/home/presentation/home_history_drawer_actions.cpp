#include "features/home/presentation/home_history_drawer_actions.h"

#include <QSet>

namespace korvel {

void HomeHistoryDrawerActions::downloadItem(const VideoInfo& entry, bool forceOptions) const
{
    const QString url = entry.url.trimmed();
    if (url.isEmpty())
        return;
    const bool singleVideo = m_deps.classify(url) == SmartInputType::singleVideo;
    m_deps.closeDrawer();
    m_deps.setUrlText(url);
    m_deps.setCaptureTokens(forceOptions && singleVideo ? url : QString());
    const bool carriesFormats =
        !entry.availableQualities.isEmpty() || (entry.galleryItems && !entry.galleryItems->isEmpty());
    if (singleVideo && carriesFormats)
        m_deps.decide(entry, url);
    else
        m_deps.startDownload();
}

void HomeHistoryDrawerActions::downloadItems(const QList<VideoInfo>& entries) const
{
    QStringList urls;
    QSet<QString> seen;
    const VideoInfo* first = nullptr;
    for (const VideoInfo& entry : entries) {
        const QString url = entry.url.trimmed();
        if (url.isEmpty() || seen.contains(url))
            continue;
        seen.insert(url);
        urls << url;
        if (!first)
            first = &entry;
    }
    if (urls.isEmpty())
        return;
    if (urls.size() == 1) {
        downloadItem(*first, false);
        return;
    }
    m_deps.closeDrawer();
    m_deps.setCaptureTokens(QString());
    m_deps.batch(urls);
}

} // namespace korvel
