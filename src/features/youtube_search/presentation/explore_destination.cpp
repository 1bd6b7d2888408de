/*
 * Turns the state of the search, the selection, the discovery lists, the extraction and the
 * follows into plain values for QML, and routes presses back to them. One changed signal serves
 * nearly all properties, so state must be updated before it is emitted. Discovery lists are copied
 * into feeds, and showSection() picks from these what the page shows. Presses on rows name a list
 * and a row, which resultAt() resolves, and every download passes through start() and its guard.
 */
#include "features/youtube_search/presentation/explore_destination.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/ui/quick/overlay_parent.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "core/utils/url/url_normalizer.h"
#include "features/downloads/presentation/extraction_notifier.h"
#include "features/youtube_search/domain/channel_card.h"
#include "features/youtube_search/domain/youtube_urls.h"
#include "features/youtube_search/presentation/explore_channel_panel.h"
#include "features/youtube_search/presentation/search_error_text.h"
#include "features/youtube_search/presentation/search_filter_chips.h"
#include "features/youtube_search/presentation/video_detail_facts.h"
#include "features/youtube_search/presentation/explore_video_preview.h"
#include "features/youtube_search/presentation/youtube_explore_notifier.h"
#include "features/youtube_search/presentation/youtube_search_notifier.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>
#include <algorithm>
#include <stdexcept>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

// The models, the guard and the follows are built from m_deps, so it must stay declared before
// them. The ports checked in the body are those that no member initializer checks.
ExploreDestination::ExploreDestination(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_trending(m_deps.describe, m_deps.tr)
    , m_results(m_deps.describe, m_deps.tr)
    , m_guard(requiredPort(m_deps.timers, "ExploreDestination", "TimerSource"))
    , m_channels(m_deps.followingSource, m_deps.toasts, m_deps.namedTr) {
    requiredPort(m_deps.channelPages, "ExploreDestination", "YouTubeSearchSources");
    requiredPort(m_deps.explore, "ExploreDestination", "YouTubeExploreNotifier");
    requiredPort(m_deps.search, "ExploreDestination", "YouTubeSearchNotifier");
    requiredPort(m_deps.downloads, "ExploreDestination", "ExploreDownloadHost");
    requiredPort(m_deps.extraction, "ExploreDestination", "ExtractionNotifier");
    requiredPort(m_deps.discovery, "ExploreDestination", "ExploreDiscoverySources");
    if (!m_deps.following || !m_deps.screenDeps)
        throw std::invalid_argument("ExploreDestination needs its screens and the Following host");
    connect(m_deps.explore.get(), &StateNotifierBase::stateChanged, this, [this] {
        // The flag is brought up to date before the signal, as downloadBusy is read again in
        // answer to it.
        followExtraction();
        Q_EMIT changed();
    });
    // An extraction's progress reaches the panel only when it starts or
    // stops being the selected video's.
    connect(m_deps.extraction.get(), &StateNotifierBase::stateChanged, this, [this] {
        const bool was = m_selectedExtracting;
        followExtraction();
        if (m_selectedExtracting != was)
            Q_EMIT changed();
    });
    connect(&m_channels, &ExploreChannelFollowing::changed, this, [this] {
        // channelFollowed() is a method, not a property, so QML has no signal of its own for it.
        // The raised number gives bindings something to depend on.
        ++m_followRevision;
        Q_EMIT changed();
    });
    connect(m_deps.search.get(), &StateNotifierBase::stateChanged, this, [this] {
        m_results.setResults(m_deps.search->state().results);
        Q_EMIT changed();
    });
    // The search outlives a single signal and may hold results already, so its present state is
    // taken over here.
    m_results.setResults(m_deps.search->state().results);
    followExtraction();
}

// Only updates the flag; the callers decide whether to emit. Addresses are compared through
// UrlNormalizer, since the extraction's may be written differently from the selected video's.
void ExploreDestination::followExtraction() {
    const ExtractionState& extraction = m_deps.extraction->state();
    const std::optional<YouTubeSearchResult>& selected = m_deps.explore->state().selectedVideo;
    m_selectedExtracting = selected && extraction.isExtracting && extraction.requestUrl &&
                           UrlNormalizer::same(*extraction.requestUrl, selected->url);
}

ExploreDestination::~ExploreDestination() {
    // The guard's timer callback reaches back into this object to emit changed, so a window still
    // open is ended first.
    m_guard.dispose();
}

// Any section number other than 1 opens discovery.
ExploreScreenState* ExploreDestination::createScreen(QObject* view, int section) {
    return new ExploreScreenState(m_deps.screenDeps(),
                                  section == 1 ? ExploreScreenState::Section::subscriptions
                                               : ExploreScreenState::Section::discovery,
                                  view);
}

void ExploreDestination::loadDiscovery() {
    // Raised before any list is followed, so the watchers started below carry the new number and
    // those of an earlier call are dropped.
    ++m_generation;
    const std::optional<QString> category = m_deps.discovery->chosenCategory()->state();
    // The old value may belong to another category and must not show under the new title. The
    // mixed and trending feeds keep theirs, as they are the same lists each time.
    m_categoryFeed = DiscoveryFeed{};
    follow(m_deps.discovery->mixedFeed(), &m_mixed);
    follow(m_deps.discovery->trending(), &m_trendingFeed);
    if (category)
        follow(m_deps.discovery->category(*category), &m_categoryFeed);
    // Lists that were ready at once have changed their feeds silently, so one call here shows them
    // all together.
    showSection();
}

void ExploreDestination::follow(std::shared_ptr<AsyncValue<Results>> value, DiscoveryFeed* feed) {
    // A list shown before stays while its reload runs.
    feed->loading = value->isLoading();
    if (!feed->loading) {
        feed->failed = bool(value->error());
        feed->value = value->value();
        return;
    }
    // Only a list still loading needs a watcher, which fills the feed when the answer comes. Until
    // then the feed's value and failed flag stay as the last load left them.
    detach(watch(std::move(value), feed, m_generation), this);
}

QCoro::Task<> ExploreDestination::watch(std::shared_ptr<AsyncValue<Results>> value, DiscoveryFeed* feed,
                                        quint64 generation) {
    const Lifetime life(this);
    Caught<Results> answer = co_await caught(value->future());
    // The lifetime is tested first because m_generation and the feed both live in this object. If
    // category A is chosen in generation 4 and B in 5, the late answer for A still carries 4 and
    // cannot overwrite m_categoryFeed, which now belongs to B.
    if (!life || generation != m_generation)
        co_return;
    feed->loading = false;
    feed->failed = answer.isFailure();
    // A failed reload keeps the earlier value, so discoverySection() gets both the old list and
    // the failure to choose from.
    if (answer.isSuccess())
        feed->value = answer.dataOrThrow();
    showSection();
}

void ExploreDestination::showSection() {
    m_section = discoverySection(m_deps.discovery->chosenCategory()->state(), m_mixed, m_trendingFeed,
                                 m_categoryFeed);
    // Each feed's answer leads here, often with the same videos, so the model is given a list only
    // when it differs.
    if (m_trending.results() != m_section.videos)
        m_trending.setResults(m_section.videos);
    Q_EMIT changed();
}

void ExploreDestination::chooseCategory(const QString& label) {
    const std::shared_ptr<StateCell<std::optional<QString>>> chosen = m_deps.discovery->chosenCategory();
    // Choosing the label that is already chosen clears it. The cell is set before loadDiscovery(),
    // which reads the category from it.
    chosen->set(chosen->state() == label ? std::nullopt : std::optional<QString>(label));
    loadDiscovery();
}

void ExploreDestination::retryDiscovery() {
    // The shared lists must be dropped first, or loadDiscovery() would get the failed ones back.
    m_deps.discovery->reload(m_deps.discovery->chosenCategory()->state());
    loadDiscovery();
}

QVariantList ExploreDestination::categories() const {
    const std::optional<QString> chosen = m_deps.discovery->chosenCategory()->state();
    QVariantList chips;
    for (const QString& label : exploreCategoryLabels())
        chips.append(QVariantMap{
            {u"label"_s, label}, {u"key"_s, exploreCategoryKey(label)}, {u"selected"_s, chosen == label}});
    return chips;
}

QVariantList ExploreDestination::topics() const {
    QVariantList chips;
    for (const QString& query : exploreTopicQueries())
        chips.append(QVariantMap{{u"query"_s, query}, {u"key"_s, exploreTopicKey(query)}});
    return chips;
}

QString ExploreDestination::resultsView() const {
    const YouTubeSearchState& search = m_deps.search->state();
    if (search.isLoading)
        return u"loading"_s;
    // An error hides the list only when there is nothing to show. If loading more fails after 20
    // results, the view stays "list".
    if (search.error && search.results.isEmpty())
        return u"error"_s;
    return search.results.isEmpty() ? u"empty"_s : u"list"_s;
}

QString ExploreDestination::resultsError() const {
    return searchErrorText(m_deps.search->state().error.value_or(QString()));
}

int ExploreDestination::resultCount() const {
    return int(m_deps.search->state().results.size());
}

QVariantList ExploreDestination::filterChips() const {
    QVariantList chips;
    for (const SearchFilterChip& chip : searchFilterChips(m_deps.search->state().filters))
        chips.append(QVariantMap{{u"key"_s, chip.key},
                                 {u"icon"_s, chip.icon},
                                 {u"labelKey"_s, chip.labelKey},
                                 {u"active"_s, chip.active},
                                 {u"titleKey"_s, chip.titleKey},
                                 {u"choiceKeys"_s, chip.choiceKeys},
                                 {u"selected"_s, chip.selected}});
    return chips;
}

bool ExploreDestination::filtersActive() const {
    return anyFilterActive(m_deps.search->state().filters);
}

void ExploreDestination::chooseFilter(int chip, int choice) {
    const YouTubeSearchFilters& filters = m_deps.search->state().filters;
    const YouTubeSearchFilters chosen = withFilterChoice(filters, chip, choice);
    // Picking the choice already in force starts no update.
    if (chosen != filters)
        m_deps.search->updateFilters(chosen);
}

void ExploreDestination::clearFilters() {
    m_deps.search->updateFilters(kDefaultSearchFilters);
}

// The order of the checks matters: a channel is reported before the video detail is looked at, and
// a missing detail means failure only once loading has ended.
QString ExploreDestination::detailView() const {
    const YouTubeExploreState& state = m_deps.explore->state();
    if (!state.selectedVideo)
        return u"none"_s;
    if (state.selectedVideo->isChannel())
        return u"channel"_s;
    if (state.isLoadingDetail)
        return u"loading"_s;
    return state.videoDetail ? u"shown"_s : u"failed"_s;
}

QString ExploreDestination::selectedTitle() const {
    const std::optional<YouTubeSearchResult>& selected = m_deps.explore->state().selectedVideo;
    return selected ? selected->title : QString();
}

QString ExploreDestination::selectedUrl() const {
    const std::optional<YouTubeSearchResult>& selected = m_deps.explore->state().selectedVideo;
    return selected ? selected->url : QString();
}

QString ExploreDestination::selectedByline() const {
    const std::optional<YouTubeSearchResult>& selected = m_deps.explore->state().selectedVideo;
    if (!selected)
        return {};
    // Parts are collected first so that a missing channel or view count leaves no stray separator.
    QStringList parts;
    if (selected->channel && !selected->channel->isEmpty())
        parts.append(*selected->channel);
    if (const QString views = selected->formattedViewCount(); !views.isEmpty())
        parts.append(views);
    return parts.join(u" · "_s);
}

QString ExploreDestination::selectedDuration() const {
    const std::optional<YouTubeSearchResult>& selected = m_deps.explore->state().selectedVideo;
    return selected ? selected->formattedDuration() : QString();
}

// Always two entries, so QML can index both. Each size falls back to the next smaller one: with
// only the plain thumbnail known, both entries are that address, and with none both are empty.
QStringList ExploreDestination::selectedThumbnails() const {
    const std::optional<YouTubeSearchResult>& selected = m_deps.explore->state().selectedVideo;
    if (!selected)
        return {QString(), QString()};
    const QString small = selected->thumbnail.value_or(QString());
    const QString high = selected->highQualityThumbnail().value_or(small);
    return {selected->maxResThumbnail().value_or(high), high};
}

QString ExploreDestination::detailFacts() const {
    const std::shared_ptr<const YtDlpVideoInfo>& detail = m_deps.explore->state().videoDetail;
    return detail ? video_detail::metadataLine(*detail) : QString();
}

namespace {

QVariantList qualityMaps(const QList<VideoQualityRow>& rows) {
    QVariantList maps;
    for (const VideoQualityRow& row : rows)
        maps.append(QVariantMap{{u"title"_s, row.title}, {u"detail"_s, row.detail}, {u"best"_s, row.best}});
    return maps;
}

} // namespace

QVariantList ExploreDestination::videoQualities() const {
    const std::shared_ptr<const YtDlpVideoInfo>& detail = m_deps.explore->state().videoDetail;
    return detail ? qualityMaps(video_detail::videoRows(*detail)) : QVariantList();
}

QVariantList ExploreDestination::audioQualities() const {
    const std::shared_ptr<const YtDlpVideoInfo>& detail = m_deps.explore->state().videoDetail;
    return detail ? qualityMaps(video_detail::audioRows(*detail)) : QVariantList();
}

// Any name but "trending" means the search results. QML may ask for a row the list no longer has,
// so -1 or a row equal to the size gives null, and the callers then do nothing. The pointer is
// good only until the model's list is replaced.
const YouTubeSearchResult* ExploreDestination::resultAt(const QString& list, int row) const {
    const Results& results = list == u"trending"_s ? m_trending.results() : m_results.results();
    return row >= 0 && row < results.size() ? &results.at(row) : nullptr;
}

void ExploreDestination::select(const QString& list, int row) {
    if (const YouTubeSearchResult* result = resultAt(list, row))
        m_deps.explore->selectVideo(*result);
}

void ExploreDestination::clearSelection() {
    m_deps.explore->clearSelection();
}

void ExploreDestination::preview(const QString& list, int row, QObject* view) {
    if (const YouTubeSearchResult* result = resultAt(list, row))
        openPreview(*result, view);
}

void ExploreDestination::previewSelected(QObject* view) {
    if (const std::optional<YouTubeSearchResult>& selected = m_deps.explore->state().selectedVideo)
        openPreview(*selected, view);
}

void ExploreDestination::openPreview(const YouTubeSearchResult& result, QObject* view) {
    QQmlEngine* engine = view ? qmlEngine(view) : nullptr;
    QQuickItem* parent = view ? overlayParent(view) : nullptr;
    // Without an engine the dialog cannot be made, and without an overlay parent it has nowhere to
    // show, so the press is ignored.
    if (!engine || !parent)
        return;
    // This object owns the preview at first, because the dialog that will decide its lifetime does
    // not exist yet.
    auto* preview = new ExploreVideoPreview(result, m_deps.webViews, m_deps.browser, this);

    QQmlComponent component(engine, QUrl(u"qrc:/qt/qml/Korvel/YouTubeSearch/VideoPreviewDialog.qml"_s));
    QObject* dialog = component.createWithInitialProperties(
        {{u"preview"_s, QVariant::fromValue(preview)}, {u"parent"_s, QVariant::fromValue<QObject*>(parent)}});
    if (!dialog) {
        appLogger().warning(u"The video preview could not be made: "_s + component.errorString());
        // No dialog will be destroyed to take the preview along, so it is removed here instead of
        // lingering until this object ends.
        preview->deleteLater();
        return;
    }
    // The created dialog belongs to the caller, so it gets a QObject parent here; the initial
    // property of the same name only places it on screen.
    dialog->setParent(parent);
    connect(preview, &ExploreVideoPreview::downloadChosen, this, &ExploreDestination::start);
    // The dialog and its web view go once it has closed.
    connect(dialog, SIGNAL(closed()), dialog, SLOT(deleteLater()));
    // Closing deletes the dialog, and its end deletes the preview, so the preview outlasts every
    // binding that reads it.
    connect(dialog, &QObject::destroyed, preview, &QObject::deleteLater);
    preview->start();
    QMetaObject::invokeMethod(dialog, "open");
}

void ExploreDestination::start(const QString& url) {
    // Only a web page may go to the downloader.
    if (!isWebPageAddress(url))
        return;
    // One guard serves rows, the detail panel and the preview dialog. After one download starts, a
    // press in any of them is dropped for two seconds, even for another video.
    m_guard.tryRun([this, url] { m_deps.downloads->download(url); },
                   [this](bool busy) {
                       m_downloadBusy = busy;
                       Q_EMIT changed();
                   });
}

void ExploreDestination::download(const QString& list, int row) {
    if (const YouTubeSearchResult* result = resultAt(list, row))
        start(result->url);
}

void ExploreDestination::downloadSelected() {
    // A press while its address is extracted would only repeat that extraction.
    if (m_selectedExtracting)
        return;
    if (const std::optional<YouTubeSearchResult>& selected = m_deps.explore->state().selectedVideo)
        start(selected->url);
}

bool ExploreDestination::channelFollowed(const QString& list, int row) const {
    const YouTubeSearchResult* result = resultAt(list, row);
    return result && m_channels.isFollowed(ChannelCard::channelInfoFromSearchResult(*result));
}

void ExploreDestination::followChannel(const QString& list, int row, QObject* view) {
    // The row may hold a video, which has no follow, so the kind is checked as well as the row.
    if (const YouTubeSearchResult* result = resultAt(list, row); result && result->isChannel())
        m_channels.follow(ChannelCard::channelInfoFromSearchResult(*result), view);
}

ExploreChannelPanel* ExploreDestination::createChannelPanel(QObject* view) {
    // The panel shares m_channels with the cards, so a follow started in one shows as busy in the
    // other. It holds a plain pointer to it, so `view` must end before this object.
    return new ExploreChannelPanel(m_deps.explore, m_deps.channelPages, &m_channels, view);
}

void ExploreDestination::searchNearEnd() {
    detach(m_deps.search->loadMore(), this);
}

} // namespace korvel
