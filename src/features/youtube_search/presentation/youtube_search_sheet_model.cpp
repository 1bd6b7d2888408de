/*
 * Turns the states of five notifiers into what one search sheet shows, and user actions into calls
 * on them. Typing, searching or paging calls a notifier, its stateChanged lands in refresh, and
 * refresh rebuilds the row lists and emits changed so the view reads the properties again. The
 * view names are computed on each read from notifier state and the field's text, never stored. In
 * following mode a FollowRunner joins this loop, and rows are followed instead of picked. When the
 * sheet finishes, endSearches cuts the signals and disposes the sheet's own searches.
 */
#include "features/youtube_search/presentation/youtube_search_sheet_model.h"

#include "core/utils/async/detach.h"
#include "features/youtube_search/domain/channel_search_results.h"
#include "features/youtube_search/presentation/autocomplete_notifier.h"
#include "features/youtube_search/presentation/creator_search_notifiers.h"
#include "features/youtube_search/presentation/recent_searches_notifier.h"
#include "features/youtube_search/presentation/youtube_search_notifier.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

// m_deps is declared before m_results, so the list model reads describe and tr from the stored
// copy and not from the moved-out parameter. Keep that order.
YouTubeSearchSheetModel::YouTubeSearchSheetModel(QString initialQuery, Deps deps, QObject* parent)
    : DialogModel(parent)
    , m_initial(initialQuery.trimmed())
    , m_deps(std::move(deps))
    , m_field(m_initial)
    , m_results(m_deps.describe, m_deps.tr) {
    for (StateNotifierBase* notifier :
         std::initializer_list<StateNotifierBase*>{m_deps.youtube.get(), m_deps.tiktok.get(), m_deps.instagram.get(),
                                                   m_deps.autocomplete.get(), m_deps.recent.get()})
        connect(notifier, &StateNotifierBase::stateChanged, this, &YouTubeSearchSheetModel::refresh);
    connect(this, &DialogModel::finished, this, &YouTubeSearchSheetModel::endSearches);
    if (m_deps.follow) {
        // targetAt dereferences followed without a check, so a missing one is refused here.
        if (!m_deps.followed)
            throw std::invalid_argument("YouTubeSearchSheetModel: following mode needs the followed sources");
        // A non-null m_follow is what followingMode() reports, so it has to be set before the
        // first refresh, which picks the rows by that mode.
        m_follow = std::make_unique<FollowRunner>(*m_deps.follow);
        connect(m_follow.get(), &FollowRunner::changed, this, &YouTubeSearchSheetModel::refresh);
        connect(m_deps.followed.get(), &FollowingWatchSignal::changed, this, &YouTubeSearchSheetModel::refresh);
    }
    // The suggestions and recent terms are shared and may hold state already; signals report later
    // changes alone, so the lists are filled once by hand.
    refresh();
}

YouTubeSearchSheetModel::~YouTubeSearchSheetModel() {
    endSearches();
}

// Reached from the finished signal and again from the destructor, so it can run twice on one
// model. Signals are cut before the disposals, so a state change made while disposing no longer
// reaches refresh.
void YouTubeSearchSheetModel::endSearches() {
    // The sheet's own searches end with it; suggestions and recent terms stay.
    for (StateNotifierBase* notifier : std::initializer_list<StateNotifierBase*>{
             m_deps.youtube.get(), m_deps.tiktok.get(), m_deps.instagram.get(), m_deps.autocomplete.get(),
             m_deps.recent.get()})
        disconnect(notifier, nullptr, this, nullptr);
    if (m_follow) {
        // The runner is closed but kept: followingMode is a CONSTANT property read from this
        // pointer, so it must not become null.
        m_follow->close();
        disconnect(m_deps.followed.get(), nullptr, this, nullptr);
    }
    m_deps.youtube->dispose();
    m_deps.tiktok->dispose();
    m_deps.instagram->dispose();
}

void YouTubeSearchSheetModel::refresh() {
    const QList<YouTubeSearchResult>& results = m_deps.youtube->state().results;
    // In following mode the shown rows can differ from state().results, so a row number is an
    // index into m_results.results(). The creator lists below keep one row per author, in the
    // order of the state's authors.
    m_results.setResults(followingMode() ? channelSearchResults(results) : results);
    // followButton is a method and has no change signal of its own; this number gives bindings
    // something to depend on. It is raised before changed is emitted, so they read the new value.
    ++m_followRevision;
    QList<CreatorListModel::Row> tiktokRows;
    for (const TikTokAuthorSearchResult& author : m_deps.tiktok->state().authors)
        tiktokRows.append(CreatorListModel::rowOf(author));
    m_tiktokRows.setRows(std::move(tiktokRows));
    QList<CreatorListModel::Row> instagramRows;
    for (const InstagramAuthorSearchResult& author : m_deps.instagram->state().authors)
        instagramRows.append(CreatorListModel::rowOf(author));
    m_instagramRows.setRows(std::move(instagramRows));
    Q_EMIT changed();
}

bool YouTubeSearchSheetModel::searching() const {
    switch (m_platform) {
    case tiktok: return m_deps.tiktok->state().isLoading;
    case instagram: return m_deps.instagram->state().isLoading;
    default: return m_deps.youtube->state().isLoading;
    }
}

// The first match wins, so the order matters. With results shown for "cats", typing "cats 2" gives
// "autocomplete" once suggestions load or arrive, while "cats " trims to the searched query and
// keeps the list.
QString YouTubeSearchSheetModel::youtubeView() const {
    const YouTubeSearchState& state = m_deps.youtube->state();
    const AutocompleteState& suggestions = m_deps.autocomplete->state();
    const QString text = m_field.trimmed();
    if (!followingMode() && !text.isEmpty() && text != state.query && !state.isLoading &&
        (!suggestions.suggestions.isEmpty() || suggestions.isLoading))
        return u"autocomplete"_s;
    if (state.isLoading)
        return u"loading"_s;
    // An error with results still present falls through to the list; moreFailed reports that case.
    if (state.error && state.results.isEmpty())
        return u"error"_s;
    if (state.query.isEmpty())
        return u"start"_s;
    // Asks the shown rows rather than state.results, so a search that leaves no row in following
    // mode reads "empty".
    return m_results.results().isEmpty() ? u"empty"_s : u"list"_s;
}

bool YouTubeSearchSheetModel::loadingMore() const {
    return m_deps.youtube->state().isLoadingMore;
}

bool YouTubeSearchSheetModel::moreFailed() const {
    const YouTubeSearchState& state = m_deps.youtube->state();
    return !state.isLoadingMore && state.error && !state.results.isEmpty();
}

QStringList YouTubeSearchSheetModel::suggestions() const {
    // At most eight: 12 suggestions give the first 8, and 5 give all 5.
    return m_deps.autocomplete->state().suggestions.mid(0, 8);
}

bool YouTubeSearchSheetModel::suggestionsLoading() const {
    return m_deps.autocomplete->state().isLoading;
}

bool YouTubeSearchSheetModel::recentLoading() const {
    return m_deps.recent->state().isLoading;
}

QStringList YouTubeSearchSheetModel::recentTerms() const {
    const RecentSearchesState& state = m_deps.recent->state();
    return state.error ? QStringList() : state.terms;
}

namespace {

// Serves both creator tabs, whose states share these field names. As on YouTube, an error hides
// behind authors already found. Without authors, the query tells "idle" (nothing searched) from
// "empty" (searched, nobody found).
template <class State>
QString creatorView(const State& state) {
    if (state.isLoading)
        return u"loading"_s;
    if (state.error && state.authors.isEmpty())
        return u"error"_s;
    if (!state.query.isEmpty() && !state.authors.isEmpty())
        return u"list"_s;
    return state.query.isEmpty() ? u"idle"_s : u"empty"_s;
}

} // namespace

QString YouTubeSearchSheetModel::tiktokView() const {
    return creatorView(m_deps.tiktok->state());
}

bool YouTubeSearchSheetModel::tiktokLoadingMore() const {
    return m_deps.tiktok->state().isLoadingMore;
}

bool YouTubeSearchSheetModel::tiktokMoreFailed() const {
    const TikTokAuthorSearchState& state = m_deps.tiktok->state();
    return !state.isLoadingMore && state.error && !state.authors.isEmpty();
}

QString YouTubeSearchSheetModel::instagramView() const {
    return creatorView(m_deps.instagram->state());
}

void YouTubeSearchSheetModel::begin() {
    if (!isFinished() && !m_initial.isEmpty())
        search();
}

void YouTubeSearchSheetModel::textEdited(const QString& text) {
    // Compares the raw text, so a repeated report of the same text costs no second suggestion
    // fetch.
    if (text == m_field || isFinished())
        return;
    m_field = text;
    if (!text.trimmed().isEmpty()) {
        if (m_platform == youtube && !followingMode())
            m_deps.autocomplete->fetchSuggestions(text);
    } else {
        // A blank field clears the searches of every tab, not just the selected one, so no tab
        // keeps results for text that is gone.
        m_deps.youtube->clear();
        m_deps.autocomplete->clear();
        m_deps.tiktok->clear();
        m_deps.instagram->clear();
    }
    Q_EMIT changed();
}

void YouTubeSearchSheetModel::search() {
    const QString query = m_field.trimmed();
    if (query.isEmpty() || isFinished())
        return;
    switch (m_platform) {
    case tiktok: detach(m_deps.tiktok->search(query), m_deps.tiktok.get()); break;
    case instagram: m_deps.instagram->search(query); break;
    // The second argument is channelsOnly: channel discovery asks for channels alone.
    default: detach(m_deps.youtube->search(query, followingMode()), m_deps.youtube.get()); break;
    }
    // The term is recorded as soon as the search starts, whatever its outcome and whichever tab is
    // selected.
    detach(m_deps.recent->addSearch(query), m_deps.recent.get());
}

void YouTubeSearchSheetModel::chooseTerm(const QString& term) {
    // The view may answer this signal by calling textEdited itself; the call below then finds the
    // text unchanged and returns.
    Q_EMIT fieldTextSet(term);
    textEdited(term);
    search();
}

void YouTubeSearchSheetModel::selectPlatform(int platform) {
    // The view passes a plain int, so the range is checked: 0 to 2 are platforms, -1 and 3 are
    // ignored.
    if (platform == m_platform || platform < youtube || platform > instagram || isFinished())
        return;
    // Set before search(), which chooses the notifier by m_platform.
    m_platform = platform;
    m_deps.autocomplete->clear();
    const QString query = m_field.trimmed();
    const QString searched = platform == tiktok      ? m_deps.tiktok->state().query
                             : platform == instagram ? m_deps.instagram->state().query
                                                     : m_deps.youtube->state().query;
    // A tab is searched again only if its last query differs. With "cats" in the field, a TikTok
    // tab with an empty query searches, while going back to a YouTube tab that already searched
    // "cats" keeps its results.
    if (!query.isEmpty() && searched != query)
        search();
    // Needed even when no search starts, since then no notifier may signal the new platform.
    Q_EMIT changed();
}

void YouTubeSearchSheetModel::removeRecent(const QString& term) {
    detach(m_deps.recent->removeSearch(term), m_deps.recent.get());
}

void YouTubeSearchSheetModel::clearRecents() {
    detach(m_deps.recent->clearAll(), m_deps.recent.get());
}

void YouTubeSearchSheetModel::nearEnd() {
    if (!isFinished())
        detach(m_deps.youtube->loadMore(), m_deps.youtube.get());
}

void YouTubeSearchSheetModel::tiktokNearEnd() {
    if (!isFinished())
        detach(m_deps.tiktok->loadMore(), m_deps.tiktok.get());
}

void YouTubeSearchSheetModel::retryMore() {
    // Cleared first, so moreFailed turns false before the next page is requested.
    m_deps.youtube->clearError();
    nearEnd();
}

void YouTubeSearchSheetModel::retryTikTokMore() {
    if (!isFinished())
        detach(m_deps.tiktok->retryLoadMore(), m_deps.tiktok.get());
}

void YouTubeSearchSheetModel::pickResult(int row) {
    const QList<YouTubeSearchResult>& results = m_results.results();
    if (isFinished() || followingMode() || row < 0 || row >= results.size())
        return;
    // A copy, not a reference: dismissing ends the searches and may take the list with it, and the
    // url is needed afterwards.
    const YouTubeSearchResult result = results.at(row);
    // Picking a channel leaves the sheet open; only a video dismisses it.
    if (result.isChannel()) {
        if (m_deps.callbacks.onYouTubeChannelSelected)
            m_deps.callbacks.onYouTubeChannelSelected(result.url);
        return;
    }
    // The sheet closes first; the pick runs once it is gone.
    const SearchSheetCallbacks::Pick picked = m_deps.callbacks.onVideoSelected;
    dismiss();
    // Uses locals alone, since the model may no longer exist after dismiss().
    if (picked)
        picked(result.url);
}

void YouTubeSearchSheetModel::downloadAction(int row, const QString& action, QObject* view) {
    const std::optional<DownloadEntity> download = m_results.shownDownload(row);
    if (isFinished() || !download)
        return;
    const SearchResultDownloadActions& actions = m_deps.actions;
    // An unknown action gives a default Run, which the test below skips just like an action with
    // no handler set.
    const SearchResultDownloadActions::Run& run = action == u"play"_s     ? actions.play
                                                  : action == u"retry"_s  ? actions.retry
                                                  : action == u"folder"_s ? actions.openFolder
                                                  : action == u"copy"_s   ? actions.copyUrl
                                                  : action == u"delete"_s ? actions.remove
                                                                          : SearchResultDownloadActions::Run();
    if (run)
        run(QPointer<QObject>(view), *download);
}

void YouTubeSearchSheetModel::pickTikTok(int row) {
    const QList<CreatorListModel::Row>& rows = m_tiktokRows.rows();
    if (!isFinished() && row >= 0 && row < rows.size() && m_deps.callbacks.onTikTokAuthorSelected)
        m_deps.callbacks.onTikTokAuthorSelected(rows.at(row).profileUrl);
}

void YouTubeSearchSheetModel::pickInstagram(int row) {
    const QList<CreatorListModel::Row>& rows = m_instagramRows.rows();
    if (!isFinished() && row >= 0 && row < rows.size() && m_deps.callbacks.onInstagramAuthorSelected)
        m_deps.callbacks.onInstagramAuthorSelected(rows.at(row).profileUrl);
}

// Call it in following mode only, as it dereferences followed. The flag is written just for a
// valid row, so callers start it at false. Until the followed sources have a value, the list
// counts as empty and nothing reads as followed.
std::optional<FollowTarget> YouTubeSearchSheetModel::targetAt(int platform, int row, bool* followed) const {
    const QList<SubscribedChannel> sources = m_deps.followed->value().value_or(QList<SubscribedChannel>());
    const auto pick = [&](const auto& list) -> std::optional<FollowTarget> {
        if (row < 0 || row >= list.size())
            return std::nullopt;
        *followed = isFollowedAlready(list.at(row), sources);
        return followTargetOf(list.at(row));
    };
    switch (platform) {
    case youtube: return pick(m_results.results());
    case tiktok: return pick(m_deps.tiktok->state().authors);
    case instagram: return pick(m_deps.instagram->state().authors);
    default: return std::nullopt;
    }
}

QVariantMap YouTubeSearchSheetModel::followButton(int platform, int row) const {
    bool followed = false;
    const auto target = m_follow ? targetAt(platform, row, &followed) : std::nullopt;
    if (!target)
        return {};
    // Private wins over followed: a private account that is already followed is still labelled
    // private. An empty label means the button can be used.
    const QString label = target->isPrivate ? u"youtubeSearch.private"_s
                          : followed        ? u"navigation.following"_s
                                            : QString();
    // The button carries buttonKey, but running is looked up by key, the same one follow() hands
    // to the runner.
    return {{u"key"_s, target->buttonKey},
            {u"followed"_s, followed},
            {u"running"_s, m_follow->running(target->key)},
            {u"label"_s, label}};
}

void YouTubeSearchSheetModel::follow(int platform, int row) {
    bool followed = false;
    const auto target = m_follow && !isFinished() ? targetAt(platform, row, &followed) : std::nullopt;
    // Checked again at the click, because the sources may have changed since the button was drawn.
    if (!target || followed || target->isPrivate)
        return;
    m_follow->follow(target->key, target->info);
}

} // namespace korvel
