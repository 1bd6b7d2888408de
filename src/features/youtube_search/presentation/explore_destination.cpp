#include "features/youtube_search/presentation/explore_destination.h"

#include "core/errors/app_exception.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/youtube_search/presentation/youtube_explore_notifier.h"
#include "features/youtube_search/presentation/youtube_search_notifier.h"

#include <QUrl>
#include <algorithm>
#include <stdexcept>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// Only a web page may go to the downloader.
bool isWebAddress(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && (parsed.scheme() == u"https"_s || parsed.scheme() == u"http"_s) &&
           !parsed.host().isEmpty();
}

} // namespace

ExploreDestination::ExploreDestination(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_trending(m_deps.describe, m_deps.tr)
    , m_results(m_deps.describe, m_deps.tr)
    , m_guard(requiredPort(m_deps.timers, "ExploreDestination", "TimerSource")) {
    requiredPort(m_deps.explore, "ExploreDestination", "YouTubeExploreNotifier");
    requiredPort(m_deps.search, "ExploreDestination", "YouTubeSearchNotifier");
    requiredPort(m_deps.downloads, "ExploreDestination", "ExploreDownloadHost");
    if (!m_deps.following || !m_deps.screenDeps || !m_deps.trending)
        throw std::invalid_argument(
            "ExploreDestination needs its screens, its trending list and the Following host");
    connect(m_deps.explore.get(), &StateNotifierBase::stateChanged, this, &ExploreDestination::changed);
    connect(m_deps.search.get(), &StateNotifierBase::stateChanged, this, [this] {
        m_results.setResults(m_deps.search->state().results);
        Q_EMIT changed();
    });
    m_results.setResults(m_deps.search->state().results);
}

ExploreDestination::~ExploreDestination() {
    m_guard.dispose();
}

ExploreScreenState* ExploreDestination::createScreen(QObject* view, int section) {
    return new ExploreScreenState(m_deps.screenDeps(),
                                  section == 1 ? ExploreScreenState::Section::subscriptions
                                               : ExploreScreenState::Section::discovery,
                                  view);
}

QString ExploreDestination::trendingView() const {
    if (!m_trendingValue || m_trendingValue->isLoading())
        return u"loading"_s;
    if (m_trendingValue->error())
        return u"error"_s;
    return m_trending.rowCount() > 0 ? u"list"_s : u"empty"_s;
}

void ExploreDestination::loadTrending() {
    if (m_trendingValue && !m_trendingValue->isLoading() && !m_trendingValue->error())
        return;
    m_trendingValue = m_deps.trending();
    Q_EMIT changed();
    detach(watchTrending(m_trendingValue), this);
}

QCoro::Task<> ExploreDestination::watchTrending(std::shared_ptr<AsyncValue<Results>> value) {
    const Lifetime life(this);
    Caught<Results> answer = co_await caught(value->future());
    if (!life || value != m_trendingValue)
        co_return;
    m_trendingError = answer.isFailure() ? errorText(answer.exceptionOrNull()) : QString();
    m_trending.setResults(answer.isFailure() ? Results{} : answer.dataOrThrow());
    Q_EMIT changed();
}

QString ExploreDestination::resultsView() const {
    const YouTubeSearchState& search = m_deps.search->state();
    if (search.isLoading)
        return u"loading"_s;
    if (search.error && search.results.isEmpty())
        return u"error"_s;
    return search.results.isEmpty() ? u"empty"_s : u"list"_s;
}

QString ExploreDestination::resultsError() const {
    return m_deps.search->state().error.value_or(QString());
}

int ExploreDestination::resultCount() const {
    return int(m_deps.search->state().results.size());
}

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

QString ExploreDestination::selectedChannel() const {
    const std::optional<YouTubeSearchResult>& selected = m_deps.explore->state().selectedVideo;
    return selected ? selected->channel.value_or(QString()) : QString();
}

QString ExploreDestination::detailError() const {
    return m_deps.explore->state().detailError.value_or(QString());
}

QStringList ExploreDestination::qualityRows() const {
    const std::shared_ptr<const YtDlpVideoInfo>& detail = m_deps.explore->state().videoDetail;
    if (!detail)
        return {};
    // The tallest first; a format of unknown height (a plain file) keeps its place after them.
    QList<const YtDlpFormat*> video;
    for (const YtDlpFormat& format : detail->formats) {
        if (!format.isAudioOnly())
            video.append(&format);
    }
    std::stable_sort(video.begin(), video.end(), [](const YtDlpFormat* a, const YtDlpFormat* b) {
        return a->height.value_or(0) > b->height.value_or(0);
    });
    QStringList rows;
    for (const YtDlpFormat* format : video) {
        const QString label = format->qualityLabelWithFrameRate();
        if (!rows.contains(label))
            rows.append(label);
    }
    return rows;
}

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

void ExploreDestination::start(const QString& url) {
    if (!isWebAddress(url))
        return;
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
    if (const std::optional<YouTubeSearchResult>& selected = m_deps.explore->state().selectedVideo)
        start(selected->url);
}

void ExploreDestination::searchNearEnd() {
    detach(m_deps.search->loadMore(), this);
}

} // namespace korvel
