/*
 * Keeps one search field in step with two tabs. Edits pass through textChanged, which stores the
 * text as the active tab's query and then either filters the followed feed or fetches suggestions;
 * searches pass through performSearch, which reaches the explore notifier only from the discovery
 * tab. Text set by code enters through setFieldText, and the overlay opens and closes through
 * setOverlay. Changes in the three notifiers are passed on as changed, and the getters read the
 * notifiers' state afresh instead of holding copies.
 */
#include "features/youtube_search/presentation/explore_screen_state.h"

#include "core/services/analytics/usage_events.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/youtube_search/presentation/autocomplete_notifier.h"
#include "features/youtube_search/presentation/recent_searches_notifier.h"
#include "features/youtube_search/presentation/youtube_explore_notifier.h"

#include <algorithm>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// The feed of every source holds this many rows once a filter applies to it.
constexpr int kFilteredFeedLimit = 50;

// Runs inside the initializer of m_deps, so the ports are checked before the constructor body
// dereferences the notifiers. The brand is a plain value and needs no check.
ExploreScreenState::Deps checked(ExploreScreenState::Deps deps) {
    constexpr const char* kOwner = "ExploreScreenState";
    requiredPort(deps.explore, kOwner, "YouTubeExploreNotifier");
    requiredPort(deps.autocomplete, kOwner, "AutocompleteNotifier");
    requiredPort(deps.recentSearches, kOwner, "RecentSearchesNotifier");
    requiredPort(deps.usage, kOwner, "UsageEvents");
    requiredPort(deps.followingSelection, kOwner, "following selection");
    requiredPort(deps.followingFeedLimit, kOwner, "following feed limit");
    requiredPort(deps.services, kOwner, "ExploreScreenServices");
    requiredPort(deps.timers, kOwner, "TimerSource");
    return deps;
}

} // namespace

// With exploreEnabled off the screen opens on subscriptions whatever section is asked for, in line
// with setActiveTab, which then refuses discovery. The initializer of m_activeTab reads m_deps, so
// m_deps must stay declared before it.
ExploreScreenState::ExploreScreenState(Deps deps, Section section, QObject* parent)
    : QObject(parent)
    , m_deps(checked(std::move(deps)))
    , m_activeTab(section == Section::subscriptions || !m_deps.brand.exploreEnabled ? Tab::subscriptions
                                                                                    : Tab::discovery) {
    connect(m_deps.explore.get(), &StateNotifierBase::stateChanged, this, &ExploreScreenState::changed);
    connect(m_deps.autocomplete.get(), &StateNotifierBase::stateChanged, this, &ExploreScreenState::changed);
    connect(m_deps.recentSearches.get(), &StateNotifierBase::stateChanged, this,
            &ExploreScreenState::changed);
}

// handleKey counts and picks from this same list, which ties the selected index to the rows on
// show.
QStringList ExploreScreenState::visibleSuggestions() const {
    const QStringList& suggestions = m_deps.autocomplete->state().suggestions;
    if (!suggestions.isEmpty())
        return suggestions.mid(0, 8);
    return recentTerms(5);
}

QStringList ExploreScreenState::recentTerms(int count) const {
    const RecentSearchesState& recent = m_deps.recentSearches->state();
    // A list still loading or failed counts as empty.
    if (recent.isLoading || recent.error)
        return {};
    return recent.terms.mid(0, count);
}

QStringList ExploreScreenState::recentChips() const {
    return recentTerms(8);
}

void ExploreScreenState::removeRecentSearch(const QString& term) {
    detach(m_deps.recentSearches->removeSearch(term), this);
}

void ExploreScreenState::clearRecentSearches() {
    detach(m_deps.recentSearches->clearAll(), this);
}

bool ExploreScreenState::showingRecent() const {
    // Tells which list visibleSuggestions draws from, so it is true even when there are no recent
    // terms to show.
    return m_deps.autocomplete->state().suggestions.isEmpty();
}

bool ExploreScreenState::suggestionsLoading() const {
    // A fetch running while earlier suggestions are still held does not count as loading.
    return m_deps.autocomplete->state().isLoading && m_deps.autocomplete->state().suggestions.isEmpty();
}

double ExploreScreenState::overlayWidth(double fieldWidth) {
    if (fieldWidth <= 0)
        return 500;
    // A narrow field keeps its own width and a wide one is capped: 280 gives 280, 500 gives 500,
    // 900 gives 720.
    return fieldWidth < 320 ? fieldWidth : std::clamp(fieldWidth, 320.0, 720.0);
}

bool ExploreScreenState::handleKey(int key) {
    const qsizetype count = visibleSuggestions().size();
    // The zero check also protects the modulo below, which divides by count.
    if (!m_overlayShown || count == 0)
        return false;
    switch (key) {
    case Qt::Key_Down:
        // From -1, no row selected, Down goes to row 0; with 5 rows it wraps from 4 to 0.
        m_selectedSuggestion = int((m_selectedSuggestion + 1) % count);
        Q_EMIT changed();
        return true;
    case Qt::Key_Up:
        // Both -1 and 0 go to the last row, which is 4 when there are 5.
        m_selectedSuggestion = m_selectedSuggestion > 0 ? m_selectedSuggestion - 1 : int(count - 1);
        Q_EMIT changed();
        return true;
    case Qt::Key_Escape:
        setOverlay(false);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // No row is selected, or the list has shrunk below the index since. The key is left to the
        // field.
        if (m_selectedSuggestion < 0 || m_selectedSuggestion >= count)
            return false;
        chooseSuggestion(visibleSuggestions().at(m_selectedSuggestion));
        return true;
    default:
        return false;
    }
}

void ExploreScreenState::chooseSuggestion(const QString& text) {
    // On the discovery tab, setting non-empty text opens the overlay, so the close has to come
    // after it.
    setFieldText(text);
    setOverlay(false);
    performSearch(text);
}

bool ExploreScreenState::resultsMode() const {
    return m_deps.explore->state().mode == ExploreMode::searchResults;
}

QString ExploreScreenState::contentId() const {
    // Results take the place of either tab's content, so the mode is asked before the tab.
    if (resultsMode())
        return u"results"_s;
    return m_activeTab == Tab::discovery ? u"discovery"_s : u"subscriptions"_s;
}

QString ExploreScreenState::hintKey() const {
    return m_activeTab == Tab::subscriptions ? u"followingWorkspace.searchVideos"_s
                                             : u"youtubeSearch.searchPlaceholder"_s;
}

void ExploreScreenState::setFieldText(const QString& text) {
    // The view echoes the new text back through textChanged.
    if (m_fieldText == text) {
        // Equal text still needs the tab's work: after a tab switch the same words must be stored,
        // and filtered or looked up, for the new tab.
        textChanged(text);
        return;
    }
    // Stored before the signal, so an echo from the view finds the text equal and does not emit
    // fieldTextChanged again.
    m_fieldText = text;
    Q_EMIT fieldTextChanged();
    textChanged(text);
}

void ExploreScreenState::setOverlay(bool shown) {
    // Comes before the early return, so closing drops the selection even when the overlay is
    // already closed.
    if (!shown)
        m_selectedSuggestion = -1;
    if (m_overlayShown == shown)
        return;
    m_overlayShown = shown;
    Q_EMIT changed();
}

void ExploreScreenState::textChanged(const QString& text) {
    // Typed text is new here, while text from setFieldText is already stored and skips the signal.
    if (m_fieldText != text) {
        m_fieldText = text;
        Q_EMIT fieldTextChanged();
    }
    const QString trimmed = text.trimmed();
    if (m_activeTab == Tab::subscriptions) {
        // Kept untrimmed, so coming back to this tab restores the text with its spaces.
        m_followingQuery = text;
        setOverlay(false);
        // A filter reads the feed of every source.
        if (!trimmed.isEmpty() && m_deps.followingSelection->state()) {
            // Runs only on the step from one source to all of them. Later keystrokes find no
            // selection and leave the feed limit as it is.
            m_deps.followingSelection->set(std::nullopt);
            m_deps.followingFeedLimit->set(kFilteredFeedLimit);
        }
    } else {
        m_discoveryQuery = text;
        // The rows are about to change, and an old index would point at a different suggestion.
        m_selectedSuggestion = -1;
        if (trimmed.isEmpty()) {
            m_deps.autocomplete->clear();
            setOverlay(false);
        } else {
            m_deps.autocomplete->fetchSuggestions(trimmed);
            setOverlay(true);
        }
    }
    Q_EMIT changed();
}

void ExploreScreenState::performSearch(const QString& raw) {
    const QString text = raw.trimmed();
    // Blank text leaves the overlay and the focus as they are.
    if (text.isEmpty())
        return;
    setOverlay(false);
    Q_EMIT unfocusFieldRequested();
    if (m_activeTab == Tab::subscriptions) {
        // On this tab the query is itself the filter, so nothing is tracked, added to the recent
        // searches or sent to the explore notifier.
        m_followingQuery = raw;
        Q_EMIT changed();
        return;
    }
    m_deps.usage->track(u"search_performed"_s, {{u"platform"_s, u"youtube"_s}});
    // Detached, so the search does not wait for the term to be stored.
    detach(m_deps.recentSearches->addSearch(text), this);
    m_deps.explore->switchToSearch(text, false);
}

void ExploreScreenState::setActiveTab(Tab tab) {
    if (tab == m_activeTab || (tab == Tab::discovery && !discoverOffered()))
        return;
    setOverlay(false);
    m_deps.autocomplete->clear();
    Q_EMIT unfocusFieldRequested();
    // Must be set before setFieldText, which stores the text under the active tab. With "cats" on
    // discovery and "news" on following, the other order would overwrite "cats" with "news".
    m_activeTab = tab;
    Q_EMIT changed();
    setFieldText(tab == Tab::discovery ? m_discoveryQuery : m_followingQuery);
}

void ExploreScreenState::discoverySearch(const QString& text) {
    setFieldText(text);
    performSearch(text);
}

void ExploreScreenState::clearFollowingSearch() {
    if (m_followingQuery.isEmpty() && m_fieldText.isEmpty())
        return;
    // Cleared directly because setFieldText writes only the active tab's query.
    m_followingQuery.clear();
    setFieldText(QString());
}

void ExploreScreenState::findSource(const QString& query, QObject* view) {
    // The QPointer turns null if the view is destroyed before the service uses it.
    m_deps.services->findSource(query.trimmed(), QPointer<QObject>(view));
}

void ExploreScreenState::backToDiscovery() {
    setFieldText(QString());
    // On the subscriptions tab an emptied field does not clear the suggestions, so it is done here
    // for both tabs.
    m_deps.autocomplete->clear();
    m_deps.explore->backToDiscovery();
}

void ExploreScreenState::clearField() {
    setFieldText(QString());
    Q_EMIT focusFieldRequested();
}

void ExploreScreenState::pasteFromClipboard() {
    detach(paste(), this);
}

QCoro::Task<> ExploreScreenState::paste() {
    // The screen can be destroyed while the clipboard is being read, so members are touched only
    // after this has been checked.
    const Lifetime life(this);
    const std::optional<QString> text = co_await m_deps.services->clipboardText();
    if (!life || !text)
        co_return;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        co_return;
    // Replaces the whole field text and starts no search.
    setFieldText(trimmed);
    Q_EMIT focusFieldRequested();
}

void ExploreScreenState::closeOverlay() {
    setOverlay(false);
}

void ExploreScreenState::focusChanged(bool focused) {
    m_focused = focused;
    if (focused) {
        // Focus that returns within the 200 ms of kBlurClose drops the pending close.
        m_blurClose.reset();
        // An empty field opens no overlay on focus.
        if (m_activeTab == Tab::discovery && !m_fieldText.trimmed().isEmpty())
            setOverlay(true);
        return;
    }
    // A press on an overlay row takes the focus first; the row's choice
    // must land before the overlay goes.
    m_blurClose = m_deps.timers->singleShot(kBlurClose, [this] {
        // Reads the focus as it is when the timer fires, not as it was when the timer was set.
        if (!m_focused)
            setOverlay(false);
    });
}

} // namespace korvel
