/*
 * Keeps the selected channel's facts in two layers: the search result's at once and the channel
 * page's when its read ends. Each change of the explore state runs showSelection(), which replaces
 * the first layer, clears the second and starts a read tagged with a generation number. The
 * getters merge both layers anew on each call, so one changed signal refreshes them all.
 */
#include "features/youtube_search/presentation/explore_channel_panel.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/youtube_search/domain/channel_card.h"
#include "features/youtube_search/presentation/explore_channel_following.h"
#include "features/youtube_search/presentation/youtube_explore_notifier.h"
#include "features/youtube_search/presentation/youtube_result_list_model.h"
#include "features/youtube_search/presentation/youtube_search_notifier.h"

#include <stdexcept>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

ExploreChannelPanel::ExploreChannelPanel(std::shared_ptr<YouTubeExploreNotifier> explore,
                                         std::shared_ptr<YouTubeSearchSources> pages,
                                         ExploreChannelFollowing* following, QObject* parent)
    : QObject(parent)
    , m_explore(requiredPort(std::move(explore), "ExploreChannelPanel", "YouTubeExploreNotifier"))
    , m_pages(requiredPort(std::move(pages), "ExploreChannelPanel", "YouTubeSearchSources"))
    , m_following(following) {
    if (!m_following)
        throw std::invalid_argument("ExploreChannelPanel needs the channel follows");
    connect(m_explore.get(), &StateNotifierBase::stateChanged, this, &ExploreChannelPanel::showSelection);
    connect(m_following, &ExploreChannelFollowing::changed, this, &ExploreChannelPanel::changed);
    // A channel may be selected already, and no signal will come for that.
    showSelection();
}

void ExploreChannelPanel::showSelection() {
    const std::optional<YouTubeSearchResult>& selected = m_explore->state().selectedVideo;
    const bool channel = selected && selected->isChannel();
    // The explore state also changes for other reasons, and the same channel must not lose its
    // page or be read again then.
    if (channel && m_base && m_base->webpageUrl == selected->url)
        return;
    // Raised even when nothing is selected, so a read still under way is dropped. Selecting A, B
    // and A again gives generations 1, 2 and 3, and the first answer for A no longer matches.
    ++m_generation;
    m_fetched.reset();
    m_base = channel ? std::optional(ChannelCard::channelInfoFromSearchResult(*selected)) : std::nullopt;
    const QString url = m_base ? m_base->webpageUrl.trimmed() : QString();
    // A blank address starts no read, so the panel must not claim to be loading.
    m_loading = !url.isEmpty();
    if (m_loading)
        detach(read(url, m_generation), this);
    Q_EMIT changed();
}

QCoro::Task<> ExploreChannelPanel::read(QString url, quint64 generation) {
    const Lifetime life(this);
    auto reading = m_pages->channelMetadata(url, m_pages->proxyUrl());
    // Two kinds of failure can arrive: an exception held by Caught and a failed Result inside it.
    // Both leave m_fetched empty, and loading ends either way.
    const Caught<Result<ChannelInfo>> answer = co_await caught(std::move(reading));
    if (!life || generation != m_generation)
        co_return;
    // A failed read leaves what the result told.
    if (answer.isSuccess())
        m_fetched = answer.dataOrThrow().dataOrNull();
    m_loading = false;
    Q_EMIT changed();
}

ChannelInfo ExploreChannelPanel::info() const {
    return m_base ? ChannelCard::mergeChannelInfo(*m_base, m_fetched) : ChannelInfo{};
}

QString ExploreChannelPanel::title() const {
    return info().title;
}

QString ExploreChannelPanel::avatar() const {
    return YouTubeResultListModel::loadableImage(info().thumbnail);
}

QString ExploreChannelPanel::about() const {
    return info().description.value_or(QString()).trimmed();
}

QString ExploreChannelPanel::aboutKey() const {
    return m_loading ? u"common.loading"_s : u"youtubeSearch.channel"_s;
}

bool ExploreChannelPanel::followed() const {
    return m_base && m_following->isFollowed(info());
}

bool ExploreChannelPanel::busy() const {
    return m_following->busy();
}

void ExploreChannelPanel::follow() {
    // The panel passes itself as the view, so the toast is dropped once the panel is gone.
    if (m_base)
        m_following->follow(info(), this);
}

} // namespace korvel
