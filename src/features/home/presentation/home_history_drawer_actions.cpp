/*
 * Sends entries of the extraction history to the home screen: after trimming and dropping repeats,
 * a single URL goes through downloadItem() and several go out as one batch.
 */
#include "features/home/presentation/home_history_drawer_actions.h"

#include "core/utils/required_port.h"

#include <QSet>

namespace korvel {

HomeHistoryDrawerActions::HomeHistoryDrawerActions(std::shared_ptr<HistoryDrawerHome> home)
    : m_home(requiredPort(std::move(home), "HomeHistoryDrawerActions", "HistoryDrawerHome"))
{
}

void HomeHistoryDrawerActions::downloadItem(const VideoInfo& entry, bool forceOptions) const
{
    const QString url = entry.url.trimmed();
    if (url.isEmpty())
        return;
    const bool singleVideo = m_home->classify(url) == SmartInputType::singleVideo;
    m_home->closeDrawer();
    m_home->setUrlText(url);
    // Otherwise the empty string clears the token, so none from an earlier entry stays.
    m_home->setCaptureTokens(forceOptions && singleVideo ? url : QString());
    // Either qualities or gallery items suffice; without them, or for a URL that is no single
    // video, the start works from the URL field filled above.
    const bool carriesFormats =
        !entry.availableQualities.isEmpty() || (entry.galleryItems && !entry.galleryItems->isEmpty());
    if (singleVideo && carriesFormats)
        m_home->decide(entry, url);
    else
        m_home->startDownload();
}

void HomeHistoryDrawerActions::download(const QList<VideoInfo>& entries)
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
    // Counted after repeats are dropped: "a", " a " and "" leave one URL, which takes the single
    // path.
    if (urls.size() == 1) {
        downloadItem(*first, false);
        return;
    }
    m_home->closeDrawer();
    m_home->setCaptureTokens(QString());
    m_home->batch(urls);
}

} // namespace korvel
