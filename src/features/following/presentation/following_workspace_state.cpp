/*
 * Turns the watched sources, unread counts and feed into the rows and properties of the Following
 * view, and runs its commands. Changes of a watch, its provider, the selected source or the feed
 * limit go through scheduleRefresh to refresh, which follows the current watches, updates the
 * cached lists, picks the body and rebuilds both row models. Filters, sorting and item selection
 * skip that path and rebuild one pane from the cached data. Commands that wait run as detached
 * coroutines on values copied beforehand, and check a Lifetime after waiting before they touch the
 * object again.
 */
#include "features/following/presentation/following_workspace_state.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/url/platform_detector.h"
#include "features/following/domain/subscription_auto_download.h"
#include "features/following/presentation/channel_subscription_notifier.h"
#include "features/following/presentation/following_feed_rules.h"

#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// An admission still under way counts too, so an upload is not offered for download again while
// its first hand-over runs.
bool handedOver(const SubscriptionDiscoveredItem& item)
{
    return item.admissionState == SubscriptionAdmissionState::admitted
        || item.admissionState == SubscriptionAdmissionState::admitting;
}

} // namespace

FollowingWorkspaceState::FollowingWorkspaceState(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_sourceRows(this)
    , m_feedRows(m_deps.dateText, this)
{
    // Both cells outlive this object and can be set from elsewhere, so a change is picked up here
    // whoever made it.
    connect(m_deps.selection.get(), &StateNotifierBase::stateChanged, this, &FollowingWorkspaceState::scheduleRefresh);
    connect(m_deps.feedLimit.get(), &StateNotifierBase::stateChanged, this, &FollowingWorkspaceState::scheduleRefresh);
    // Run directly rather than queued, so the watches are followed and the body is set before the
    // constructor returns.
    refresh();
    detach(loadSchedule(), this);
}

FollowingWorkspaceState::~FollowingWorkspaceState()
{
    // Listeners are the container's: any of its values can end them.
    for (const int listener : {m_sourcesWatch.listener, m_unreadWatch.listener, m_totalWatch.listener, m_feedListener}) {
        // A listener id stays -1 until its provider was first followed.
        if (listener >= 0)
            m_deps.sources.unlisten(listener);
    }
}

// Points a slot at the provider's current watch. Two things can change: the watch delivers a new
// result, heard through changed(), or the provider replaces the watch, heard through the listener.
// Both end in scheduleRefresh, and the next refresh calls this again.
template <class T>
void FollowingWorkspaceState::follow(Watched<T>& slot, const CurrentValue<FollowingWatch<T>>& current)
{
    auto watch = current();
    if (watch == slot.watch)
        return;
    // Without this, a replaced watch that something else still holds would go on triggering
    // refreshes.
    if (slot.watch)
        disconnect(slot.watch.get(), nullptr, this, nullptr);
    // Registered once per slot: the listener belongs to the provider, not to the watch, so it
    // stays when the watch is replaced.
    if (slot.listener < 0)
        slot.listener = current.listen([this] { scheduleRefresh(); });
    slot.watch = std::move(watch);
    connect(slot.watch.get(), &FollowingWatchSignal::changed, this, &FollowingWorkspaceState::scheduleRefresh);
}

// Does for the feed what follow does for the other watches, except that the provider itself
// changes with the selected source, so its listener has to move along.
void FollowingWorkspaceState::followFeed()
{
    const std::optional<qint64> key = m_deps.selection->state();
    // The outer optional tells "nothing followed yet" from the inner "all sources". On the first
    // call m_feedKey is empty, so the branch runs even when the selection is none.
    if (!m_feedKey || *m_feedKey != key) {
        if (m_feedCurrent)
            m_feedCurrent->unlisten(m_feedListener);
        // Must come after the unlisten above, which needs the provider the listener was registered
        // with.
        m_feedCurrent = key ? m_deps.sourceFeed(*key) : m_deps.allFeed;
        m_feedListener = m_feedCurrent->listen([this] { scheduleRefresh(); });
        m_feedKey = key;
    }
    auto watch = (*m_feedCurrent)();
    // The provider can be new or unchanged here; only a different watch needs its connection
    // moved.
    if (watch == m_feedWatch)
        return;
    if (m_feedWatch)
        disconnect(m_feedWatch.get(), nullptr, this, nullptr);
    m_feedWatch = std::move(watch);
    connect(m_feedWatch.get(), &FollowingWatchSignal::changed, this, &FollowingWorkspaceState::scheduleRefresh);
}

void FollowingWorkspaceState::scheduleRefresh()
{
    // Watches are rebuilt while their providers drop them: read them again
    // once the container is done.
    if (m_refreshQueued)
        return;
    // Folds a burst into one refresh: setting the selection and then the feed limit in the same
    // turn queues a single run.
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before refresh, so that a change raised during the refresh queues another run
        // instead of being dropped.
        m_refreshQueued = false;
        refresh();
    });
}

// The order matters: the watches are brought up to date first, then the caches are filled from
// them, and the body and rows are derived last, before changed() tells the view to read everything
// again.
void FollowingWorkspaceState::refresh()
{
    follow(m_sourcesWatch, m_deps.sources);
    follow(m_unreadWatch, m_deps.unreadCounts);
    follow(m_totalWatch, m_deps.totalUnread);
    followFeed();

    // A watch that was just replaced has no value until its first delivery; the previous list
    // stays in use until then.
    if (m_sourcesWatch.watch->value())
        m_lastSources = *m_sourcesWatch.watch->value();
    const std::optional<qint64> key = m_deps.selection->state();
    // The caches change only on a delivered value, so a feed that is loading again keeps showing
    // its last list.
    if (const auto& feed = m_feedWatch->value()) {
        if (key) {
            // With a source selected, the lists of other sources are dropped, while the one for
            // all sources (no key) stays, so going back to it shows rows at once. With all sources
            // selected nothing is dropped.
            std::erase_if(m_feedCache, [&](const auto& entry) { return entry.first && entry.first != key; });
            std::erase_if(m_moreCache, [&](const auto& entry) { return entry.first && entry.first != key; });
        }
        m_feedCache[key] = *feed;
        m_moreCache[key] = feedMoreAvailable(feed->size(), m_deps.feedLimit->state());
    }

    // The selected source is no longer in the list, for instance after it was unfollowed: fall
    // back to all sources. This waits for m_lastSources, since before the first delivery no source
    // can be found.
    if (key && m_lastSources && !sourceById(*key)) {
        const qint64 gone = *key;
        // Posted so that the cells are not changed in the middle of this refresh. Another source
        // may be selected before it runs, hence the second look at the selection.
        QTimer::singleShot(0, this, [this, gone] {
            if (m_deps.selection->state() != gone)
                return;
            m_deps.selection->set(std::nullopt);
            m_deps.feedLimit->set(kFollowingFeedPage);
        });
    }

    // The first match wins. A failed sources query hides the workspace even when an older list is
    // still held, and a feed failure is reported before an empty source list.
    if (m_sourcesWatch.watch->error())
        m_body = u"sourcesFailed"_s;
    else if (!m_lastSources)
        m_body = u"loading"_s;
    else if (m_feedWatch->error())
        m_body = u"feedFailed"_s;
    else if (m_lastSources->isEmpty())
        m_body = u"empty"_s;
    else
        m_body = u"workspace"_s;
    rebuildSources();
    rebuildFeed();
    Q_EMIT changed();
}

// Recomputes the source rows from the last list, the filter, the sort order and the running
// checks. It emits no changed() itself; callers that alter a property do that.
void FollowingWorkspaceState::rebuildSources()
{
    const auto unread = unreadMap();
    const auto visible = visibleFollowedSources(m_lastSources.value_or(QList<SubscribedChannel>()), m_sourceFilter,
                                                m_sort, unread);
    const std::optional<qint64> key = m_deps.selection->state();
    QList<FollowedSourceListModel::Row> rows;
    rows.reserve(visible.size());
    for (const auto& source : visible) {
        // A source without an entry in the counts has nothing unread.
        const auto count = unread.find(source.id);
        FollowedSourceRowFacts facts{.unreadCount = count == unread.end() ? 0 : count->second,
                                     .reconnecting = m_reconnecting.contains(source.channelId),
                                     .checking = m_checking.contains(source.channelId)};
        // With all sources selected the key is empty and equals no id, so no row is marked as
        // selected.
        rows.append({source, followedSourceStatus(source, facts, m_deps.relativeTime), key == source.id});
    }
    m_sourceRows.setRows(std::move(rows));
}

// Hands over the whole set of selected ids; it may hold ids that the current filter hides.
void FollowingWorkspaceState::rebuildFeed()
{
    m_feedRows.setRows(visibleItems(), m_selectedItems);
}

// The pointer leads into m_lastSources and is valid only until refresh replaces that list. Code
// that waits must copy what it needs first.
const SubscribedChannel* FollowingWorkspaceState::sourceById(qint64 id) const
{
    if (!m_lastSources)
        return nullptr;
    const auto it = std::find_if(m_lastSources->begin(), m_lastSources->end(),
                                 [id](const SubscribedChannel& source) { return source.id == id; });
    return it == m_lastSources->end() ? nullptr : &*it;
}

std::map<qint64, qint64> FollowingWorkspaceState::unreadMap() const
{
    return m_unreadWatch.watch && m_unreadWatch.watch->value() ? *m_unreadWatch.watch->value()
                                                               : std::map<qint64, qint64>();
}

// The cached feed of the current selection after the unread and search filters; empty when nothing
// was delivered for it yet.
FollowingWorkspaceState::Feed FollowingWorkspaceState::visibleItems() const
{
    const auto cached = m_feedCache.find(m_deps.selection->state());
    if (cached == m_feedCache.end())
        return {};
    return visibleFeedItems(cached->second, m_deps.selection->state(), m_unreadOnly, m_searchQuery);
}

// Starts from the filtered rows, so a search also narrows what "download all unread" takes and
// what downloadUnreadCount reports.
FollowingWorkspaceState::Feed FollowingWorkspaceState::unreadCandidates() const
{
    Feed candidates;
    for (const auto& item : visibleItems()) {
        if (item.readState == SubscriptionReadState::unread && !handedOver(item))
            candidates.append(item);
    }
    return candidates;
}

QString FollowingWorkspaceState::text(const QString& key, const QMap<QString, QString>& arguments) const
{
    return m_deps.tr(key, arguments);
}

void FollowingWorkspaceState::setSourceFilter(const QString& text)
{
    if (text == m_sourceFilter)
        return;
    m_sourceFilter = text;
    rebuildSources();
    Q_EMIT changed();
}

void FollowingWorkspaceState::setSearchQuery(const QString& text)
{
    if (text == m_searchQuery)
        return;
    m_searchQuery = text;
    rebuildFeed();
    Q_EMIT changed();
}

void FollowingWorkspaceState::setSort(int sort)
{
    // The range is checked on the plain number before the cast, which relies on newestFollowed
    // being the highest accepted value.
    if (sort < 0 || sort > int(FollowingSourceSort::newestFollowed) || sort == int(m_sort))
        return;
    m_sort = FollowingSourceSort(sort);
    rebuildSources();
    Q_EMIT changed();
}

void FollowingWorkspaceState::setUnreadOnly(bool on)
{
    if (on == m_unreadOnly)
        return;
    m_unreadOnly = on;
    rebuildFeed();
    Q_EMIT changed();
}

qint64 FollowingWorkspaceState::selectedSourceId() const
{
    return m_deps.selection->state().value_or(-1);
}

QString FollowingWorkspaceState::feedTitle() const
{
    const auto key = m_deps.selection->state();
    const SubscribedChannel* source = key ? sourceById(*key) : nullptr;
    return source ? source->channelName : QString();
}

// One source's count comes from the map, the count for all sources from its own watch. Either
// reads as 0 until delivered.
int FollowingWorkspaceState::unreadCount() const
{
    if (const auto key = m_deps.selection->state()) {
        const auto unread = unreadMap();
        const auto it = unread.find(*key);
        return it == unread.end() ? 0 : int(it->second);
    }
    return m_totalWatch.watch && m_totalWatch.watch->value() ? int(*m_totalWatch.watch->value()) : 0;
}

// True only before the first outcome: a delivered value or an error ends it.
bool FollowingWorkspaceState::feedLoading() const
{
    return m_feedWatch && !m_feedWatch->value() && !m_feedWatch->error();
}

bool FollowingWorkspaceState::moreAvailable() const
{
    const auto it = m_moreCache.find(m_deps.selection->state());
    return it != m_moreCache.end() && it->second;
}

// Counts listed rows only: with five ids selected and two of them hidden by a search, this gives
// 3.
int FollowingWorkspaceState::visibleSelection() const
{
    int count = 0;
    for (const auto& item : m_feedRows.items())
        count += m_selectedItems.contains(item.id) ? 1 : 0;
    return count;
}

int FollowingWorkspaceState::selectAllState() const
{
    const int selected = visibleSelection();
    // Tested first so that an empty list gives 0 and not 2, since 0 selected of 0 rows would also
    // match the "all" test. With four rows, 3 selected gives 1 and 4 gives 2.
    if (selected == 0)
        return 0;
    return selected == m_feedRows.count() ? 2 : 1;
}

bool FollowingWorkspaceState::hasVisibleUnread() const
{
    const auto& items = m_feedRows.items();
    return std::any_of(items.begin(), items.end(),
                       [](const auto& item) { return item.readState == SubscriptionReadState::unread; });
}

// Starts the chosen source with a fresh view: no unread filter, no selected uploads and the first
// page of the feed. The search text is the host's, so it is only asked to clear it.
void FollowingWorkspaceState::selectSource(qint64 sourceId)
{
    Q_EMIT clearSearchRequested();
    m_unreadOnly = false;
    m_selectedItems.clear();
    m_deps.selection->set(sourceId < 0 ? std::nullopt : std::optional<qint64>(sourceId));
    m_deps.feedLimit->set(kFollowingFeedPage);
    // The cells have queued a refresh already; this one brings rows and properties up to date
    // before the call returns.
    refresh();
}

void FollowingWorkspaceState::retryLoad()
{
    // Reloads one query per call, the sources first, in line with the body, which shows their
    // failure ahead of the feed's.
    if (m_sourcesWatch.watch && m_sourcesWatch.watch->error())
        m_deps.sources.invalidate();
    else if (m_feedCurrent && m_feedWatch && m_feedWatch->error())
        m_feedCurrent->invalidate();
    scheduleRefresh();
}

void FollowingWorkspaceState::loadOlder()
{
    // Nothing else to do here: the changed limit reaches scheduleRefresh through the connection
    // made in the constructor.
    m_deps.feedLimit->set(nextFeedLimit(m_deps.feedLimit->state()));
}

void FollowingWorkspaceState::setItemSelected(qint64 itemId, bool selected)
{
    if (selected)
        m_selectedItems.insert(itemId);
    else
        m_selectedItems.remove(itemId);
    rebuildFeed();
    Q_EMIT changed();
}

// Touches the listed rows only; selected uploads hidden by a filter keep their state.
void FollowingWorkspaceState::setAllSelected(bool selected)
{
    for (const auto& item : m_feedRows.items()) {
        if (selected)
            m_selectedItems.insert(item.id);
        else
            m_selectedItems.remove(item.id);
    }
    rebuildFeed();
    Q_EMIT changed();
}

QString FollowingWorkspaceState::sourceName(qint64 sourceId) const
{
    const SubscribedChannel* source = sourceById(sourceId);
    return source ? source->channelName : QString();
}

QString FollowingWorkspaceState::sourceUrl(qint64 sourceId) const
{
    const SubscribedChannel* source = sourceById(sourceId);
    return source ? source->webpageUrl : QString();
}

// Schedule.

QCoro::Task<> FollowingWorkspaceState::loadSchedule()
{
    const Lifetime life(this);
    auto pending = m_deps.schedule->scanSchedule();
    const SubscriptionScanSchedule stored = co_await std::move(pending);
    // The object may have been destroyed during the wait; no member may be read before this test.
    if (!life)
        co_return;
    m_schedule = stored;
    Q_EMIT changed();
}

void FollowingWorkspaceState::setSchedule(int schedule)
{
    // Values outside the enum are ignored; manual is the highest one accepted.
    if (schedule < 0 || schedule > int(SubscriptionScanSchedule::manual))
        return;
    detach(storeSchedule(SubscriptionScanSchedule(schedule)), this);
}

// Shows the new schedule at once and takes it back if the write fails: going from hourly to
// manual, a throwing store puts hourly back and shows an error.
QCoro::Task<> FollowingWorkspaceState::storeSchedule(SubscriptionScanSchedule schedule)
{
    const Lifetime life(this);
    const SubscriptionScanSchedule previous = m_schedule;
    m_schedule = schedule;
    Q_EMIT changed();
    bool stored = true;
    try {
        co_await m_deps.schedule->setScanSchedule(schedule);
    } catch (...) {
        stored = false;
    }
    if (stored || !life)
        co_return;
    m_schedule = previous;
    Q_EMIT changed();
    m_deps.desktop->showError(text(u"followingWorkspace.scanFrequencyUpdateFailed"_s));
}

// Checks.

void FollowingWorkspaceState::checkNow()
{
    // One run at a time. The flag stays set until the run ends, whether it succeeded or failed.
    if (m_checkingAll)
        return;
    detach(runCheckAll(), this);
}

QCoro::Task<> FollowingWorkspaceState::runCheckAll()
{
    const Lifetime life(this);
    m_checkingAll = true;
    Q_EMIT changed();
    bool failed = false;
    try {
        co_await m_deps.notifier->checkAllForNewVideos();
    } catch (...) {
        failed = true;
    }
    if (!life)
        co_return;
    if (failed)
        m_deps.desktop->showError(text(u"followingWorkspace.checkAllFailed"_s));
    m_checkingAll = false;
    Q_EMIT changed();
}

void FollowingWorkspaceState::sourceAction(qint64 sourceId, int action)
{
    const SubscribedChannel* found = sourceById(sourceId);
    if (!found)
        return;
    // Copied because the pointer leads into a list that can be replaced while a signal handler or
    // a coroutine is at work.
    const SubscribedChannel source = *found;
    switch (FollowedSourceAction(action)) {
    case FollowedSourceAction::open:
        Q_EMIT openSourceRequested(source.webpageUrl);
        return;
    case FollowedSourceAction::reconnect:
        detach(reconnectSource(source), this);
        return;
    case FollowedSourceAction::retry:
        detach(retrySource(source), this);
        return;
    case FollowedSourceAction::pause:
        detach(togglePaused(source), this);
        return;
    case FollowedSourceAction::watchSettings:
        // The view opens the dialog over openWatchSettings.
        return;
    case FollowedSourceAction::unfollow:
        return;
    }
}

// Keyed by channel id: a second retry of the same source is dropped while the first runs, and
// other sources can be checked alongside. The row shows the check through the rebuild on either
// side of it.
QCoro::Task<> FollowingWorkspaceState::retrySource(SubscribedChannel source)
{
    if (m_checking.contains(source.channelId))
        co_return;
    const Lifetime life(this);
    m_checking.insert(source.channelId);
    rebuildSources();
    bool failed = false;
    try {
        co_await m_deps.notifier->checkSourceNow(source.channelId);
    } catch (...) {
        failed = true;
    }
    if (!life)
        co_return;
    if (failed)
        m_deps.desktop->showError(text(u"followingWorkspace.checkSourceFailed"_s));
    else
        m_deps.desktop->showSuccess(text(u"followingWorkspace.sourceChecked"_s));
    m_checking.remove(source.channelId);
    rebuildSources();
}

// Signs in, has the cookies renewed and then checks the source, in that order, so the check can
// use the new sign-in. A sign-in that was not completed leaves "found" empty and ends without a
// toast.
QCoro::Task<> FollowingWorkspaceState::reconnectSource(SubscribedChannel source)
{
    if (!needsInstagramSignIn(source) || m_reconnecting.contains(source.channelId))
        co_return;
    const auto loginUrl = PlatformDetector::getLoginUrl(VideoPlatform::instagram);
    if (!loginUrl)
        co_return;
    const Lifetime life(this);
    m_reconnecting.insert(source.channelId);
    rebuildSources();
    std::optional<int> found;
    bool failed = false;
    try {
        const bool signedIn = co_await m_deps.signIn->signIn(VideoPlatform::instagram, *loginUrl, false);
        if (signedIn && life) {
            m_deps.signIn->renewCookies(source.webpageUrl);
            found = co_await m_deps.notifier->checkSourceNow(source.channelId);
        }
    } catch (...) {
        failed = true;
    }
    if (!life)
        co_return;
    // A check that found 0 uploads only confirms the reconnection; one that found 3 shows the
    // counted text with 3.
    if (failed)
        m_deps.desktop->showError(text(u"followingWorkspace.reconnectInstagramFailed"_s));
    else if (found && *found < 1)
        m_deps.desktop->showSuccess(text(u"followingWorkspace.instagramReconnected"_s));
    else if (found)
        m_deps.desktop->showSuccess(m_deps.counted(u"followingWorkspace.instagramReconnectedNew"_s, *found,
                                                   {{u"count"_s, QString::number(*found)}}));
    m_reconnecting.remove(source.channelId);
    rebuildSources();
}

QCoro::Task<> FollowingWorkspaceState::togglePaused(SubscribedChannel source)
{
    const Lifetime life(this);
    // The new state is the opposite of the one in the copied source, that is, as it stood when the
    // action was chosen.
    const bool stored = co_await m_deps.notifier->setPaused(source.channelId, !source.isPaused);
    if (!stored && life)
        m_deps.desktop->showError(text(u"followingWorkspace.saveWatchSettingsFailed"_s));
}

void FollowingWorkspaceState::unfollow(qint64 sourceId)
{
    // Passes on the channel id by value, so the coroutine does not depend on the list entry, which
    // disappears once the source is gone.
    if (const SubscribedChannel* source = sourceById(sourceId))
        detach(runUnfollow(source->channelId), this);
}

QCoro::Task<> FollowingWorkspaceState::runUnfollow(QString channelId)
{
    const Lifetime life(this);
    const bool done = co_await m_deps.notifier->unsubscribe(channelId);
    if (!done && life)
        m_deps.desktop->showError(text(u"followingWorkspace.unfollowFailed"_s));
}

// Feed commands.

void FollowingWorkspaceState::downloadItem(qint64 itemId)
{
    for (const auto& item : m_feedRows.items()) {
        if (item.id == itemId) {
            detach(admitItems({item}), this);
            return;
        }
    }
}

// Takes the selected rows that are listed now, in list order. An empty choice ends in admitItems
// without effect.
void FollowingWorkspaceState::downloadSelection()
{
    Feed chosen;
    for (const auto& item : m_feedRows.items()) {
        if (m_selectedItems.contains(item.id))
            chosen.append(item);
    }
    detach(admitItems(std::move(chosen)), this);
}

void FollowingWorkspaceState::downloadAllUnread()
{
    detach(admitItems(unreadCandidates()), this);
}

// Unlike unreadCandidates this includes uploads already read. Those without a publishing date are
// left out, as their age is unknown.
FollowingWorkspaceState::Feed FollowingWorkspaceState::recentCandidates(int windowSeconds) const
{
    const QDateTime now = toUtcDateTime(m_deps.clock->now());
    // Whole hours, at least one: 5400 seconds give 1 hour, 1800 would give 0 and are raised to 1,
    // and 86400 give 24.
    const auto window = std::chrono::hours(std::max(1, windowSeconds / 3600));
    Feed chosen;
    for (const auto& item : m_feedRows.items()) {
        if (item.publishedAt && !handedOver(item)
            && SubscriptionAutoDownloadPolicy::publishedWithinLookback(window, now, *item.publishedAt))
            chosen.append(item);
    }
    return chosen;
}

// Uses the same selection as downloadRecent, so the number matches what a download started at that
// moment would take.
int FollowingWorkspaceState::recentCandidateCount(int windowSeconds) const
{
    return int(recentCandidates(windowSeconds).size());
}

void FollowingWorkspaceState::downloadRecent(int windowSeconds)
{
    detach(admitItems(recentCandidates(windowSeconds)), this);
}

// Admits the uploads one after another, marks the admitted ones as seen, then updates the view and
// reports how many failed.
QCoro::Task<> FollowingWorkspaceState::admitItems(Feed items)
{
    // A batch started while another runs is dropped, not queued.
    if (m_admitting || items.isEmpty())
        co_return;
    const Lifetime life(this);
    // What was handed over counts as seen also when the view went away meanwhile.
    const std::shared_ptr<ChannelSubscriptionNotifier> notifier = m_deps.notifier;
    const FollowingDownloadStarter starter = m_deps.admitFollowingDownload;
    m_admitting = true;
    Q_EMIT changed();
    QList<qint64> admitted;
    std::exception_ptr thrown;
    try {
        for (const auto& item : items) {
            // Once the view is gone no further upload is started, but those already admitted are
            // still marked below.
            if (!life)
                break;
            auto admitting = notifier->admitDiscoveredItem(item, starter);
            if (co_await std::move(admitting))
                admitted.append(item.id);
        }
        co_await notifier->markItemsSeen(admitted);
    } catch (...) {
        thrown = std::current_exception();
    }
    if (!life)
        co_return;
    // The flag and the rows are reset before the exception is passed on; otherwise the view would
    // stay busy and later batches would be dropped.
    m_admitting = false;
    // Only admitted uploads leave the selection; the failed ones stay selected and can be tried
    // again.
    for (const qint64 id : admitted)
        m_selectedItems.remove(id);
    rebuildFeed();
    Q_EMIT changed();
    if (thrown)
        std::rethrow_exception(thrown);
    // Of 5 uploads with 3 admitted, 2 failed, and the toast names 3, 5 and 2. A single upload gets
    // a message with its title instead, and full success shows none.
    const qsizetype failed = items.size() - admitted.size();
    if (failed <= 0)
        co_return;
    if (items.size() == 1)
        m_deps.desktop->showError(text(u"home.downloadFailedTitle"_s, {{u"title"_s, items.first().title}}));
    else
        m_deps.desktop->showError(text(u"downloads.startedPartial"_s, {{u"success"_s, QString::number(admitted.size())},
                                                                      {u"total"_s, QString::number(items.size())},
                                                                      {u"failed"_s, QString::number(failed)}}));
}

void FollowingWorkspaceState::markAllSeen()
{
    const auto key = m_deps.selection->state();
    // Without a search the whole source is marked, or all sources, including uploads that are not
    // listed. A search, unless it is only blanks, limits this to the listed rows, copied now so
    // that later changes don't matter.
    if (m_searchQuery.trimmed().isEmpty())
        detach(runMarkAllSeen(key, std::nullopt), this);
    else
        detach(runMarkAllSeen(key, m_feedRows.items()), this);
}

QCoro::Task<> FollowingWorkspaceState::runMarkAllSeen(std::optional<qint64> sourceId, std::optional<Feed> visible)
{
    const Lifetime life(this);
    if (visible) {
        QList<qint64> ids;
        for (const auto& item : *visible) {
            if (item.readState == SubscriptionReadState::unread)
                ids.append(item.id);
        }
        co_await m_deps.notifier->markItemsSeen(ids);
        co_return;
    }
    const bool done = co_await m_deps.notifier->markAllSeen(sourceId);
    if (!done && life)
        m_deps.desktop->showError(text(u"errors.unexpectedError"_s));
}

void FollowingWorkspaceState::copyLink(qint64 itemId)
{
    for (const auto& item : m_feedRows.items()) {
        if (item.id == itemId) {
            detach(runCopy(item.sourceUrl), this);
            return;
        }
    }
}

// Takes the address by value, because the rows it came from can be rebuilt during the wait.
QCoro::Task<> FollowingWorkspaceState::runCopy(QString url)
{
    const Lifetime life(this);
    const bool copied = co_await m_deps.desktop->copyText(url);
    if (!life)
        co_return;
    if (copied)
        m_deps.desktop->showSuccess(text(u"browserMenu.linkCopied"_s));
    else
        m_deps.desktop->showError(text(u"xkwqUi.dynamic.clipboardUnavailable"_s));
}

WatchSettingsDialogModel* FollowingWorkspaceState::openWatchSettings(qint64 sourceId)
{
    const SubscribedChannel* source = sourceById(sourceId);
    if (!source)
        return nullptr;
    // Deleted later rather than at once, since the earlier dialog may still be using its model.
    // The QPointer turns null by itself when a model goes away.
    if (m_watchSettings)
        m_watchSettings->deleteLater();
    const WatchSettingsInputs inputs = m_deps.watchInputs();
    // The parent keeps ownership on this side, so the QML engine does not collect the returned
    // model. The time callback holds its own reference to the clock and needs nothing from this
    // object.
    auto* model = new WatchSettingsDialogModel(
        watchSettingsDraft(*source, inputs.presets, inputs.downloadPath, inputs.autoStartDownloads),
        m_deps.libraryDestinations, [clock = m_deps.clock] { return toLocalDateTime(clock->now()); }, this);
    // Reads the draft at the moment of saving and passes the values by copy, so the write goes on
    // even if the dialog's model is deleted meanwhile.
    connect(model, &WatchSettingsDialogModel::saved, this, [this, model] {
        const WatchSettingsDraft& draft = model->draft();
        detach(storeWatchSettings(draft.source.channelId, model->choiceConfiguration(), draft.lookbackHours, draft.mode),
               this);
    });
    m_watchSettings = model;
    return model;
}

QCoro::Task<> FollowingWorkspaceState::storeWatchSettings(QString channelId,
                                                          std::optional<SubscriptionAutoDownloadConfig> config,
                                                          int lookbackHours, SubscriptionWatchMode mode)
{
    const Lifetime life(this);
    const bool stored = co_await m_deps.notifier->setWatchConfiguration(channelId, std::move(config), lookbackHours, mode);
    if (!stored && life)
        m_deps.desktop->showError(text(u"followingWorkspace.saveWatchSettingsFailed"_s));
}

} // namespace korvel
