/*
 * Runs the playlist screen: it turns calls from QML into reads and changes on the playlist store
 * and publishes the results through two list models and signals. An overview controller lives as
 * long as the state, while a detail controller exists only while a playlist is open; their state
 * changes feed the models. Work that waits runs in coroutines started with detach(), which check
 * Lifetime after a wait before touching the state, because it may be gone. A successful change to
 * the members ends in refreshPlaylist(), which also renews the revision that the next reorder
 * sends.
 */
#include "features/library/presentation/screens/playlist_workspace_state.h"

#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/library/domain/playlist_library_store.h"
#include "features/library/domain/playlist_playback.h"
#include "features/library/presentation/playlist_detail_controller.h"
#include "features/library/presentation/playlist_library_format.h"
#include "features/library/presentation/playlist_overview_controller.h"

#include <QLocale>
#include <stdexcept>

namespace korvel {

namespace {

template <typename T>
void requireWorkspacePart(const T& part, const char* name)
{
    if (!part)
        throw std::invalid_argument(std::string("PlaylistWorkspaceState needs ") + name);
}

// The repository's answer for a playlist that no longer exists.
bool isPlaylistGone(const std::exception_ptr& error)
{
    // Throwing the error again is how its type is found out; anything but an AppException falls to
    // the last catch and counts as not gone. The pointer must not be null.
    try {
        std::rethrow_exception(error);
    } catch (const AppException& failure) {
        if (failure.kind() != AppException::Kind::validation || !failure.errors())
            return false;
        for (const auto& [field, problem] : *failure.errors())
            if (field == QLatin1String("playlist") && problem == QLatin1String("notFound"))
                return true;
    } catch (...) {
    }
    return false;
}

// The queue is read a page of this many members at a time.
constexpr int kQueuePage = 500;

} // namespace

PlaylistWorkspaceState::PlaylistWorkspaceState(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_playlists(nullptr)
    , m_members(nullptr)
    , m_overview(nullptr)
{
    // Checked before the models and controllers are made, since their functions use the parts
    // without testing them.
    checkParts(m_parts);
    m_playlists = new PlaylistOverviewModel(
        {.metadata = [this](const PlaylistOverviewItem& playlist) { return metadataOf(playlist); },
         .updated =
             [this](const QDateTime& time) {
                 // The formatters are built for each text, so a changed default locale shows at
                 // the next read.
                 const Formatters formatters(QLocale(), m_parts.named, m_parts.clock, m_parts.counted);
                 return PlaylistLibraryFormat::updated(time, m_parts.clock->now(), formatters, m_parts.named);
             }},
        this);
    m_members = new PlaylistMemberModel(
        [this](const PlaylistDetailItem& member) { return PlaylistLibraryFormat::memberSubtitle(member, m_parts.tr); },
        this);
    m_overview = new PlaylistOverviewController(m_parts.store, this);
    // Connected before the first load below, so no state of that load is missed.
    connect(m_overview, &PlaylistOverviewController::stateChanged, this, [this] {
        m_playlists->setPlaylists(m_overview->state().items);
        Q_EMIT overviewChanged();
    });
    detach(m_overview->loadFirst(), this);
}

PlaylistWorkspaceState::~PlaylistWorkspaceState() = default;

void PlaylistWorkspaceState::checkParts(const Parts& parts)
{
    requireWorkspacePart(parts.store, "a playlist store");
    requireWorkspacePart(parts.playback, "playback");
    requireWorkspacePart(parts.picker, "a media picker");
    requireWorkspacePart(parts.timers, "a timer source");
    requireWorkspacePart(parts.clock, "a clock");
    requireWorkspacePart(parts.tr, "a text lookup");
    requireWorkspacePart(parts.named, "a named text lookup");
    requireWorkspacePart(parts.counted, "a counted text lookup");
}

bool PlaylistWorkspaceState::overviewLoading() const { return m_overview->state().loading; }
bool PlaylistWorkspaceState::overviewFailed() const { return bool(m_overview->state().error); }
QString PlaylistWorkspaceState::overviewSearch() const { return m_overview->state().search; }
int PlaylistWorkspaceState::page() const { return m_overview->state().page; }
bool PlaylistWorkspaceState::hasNext() const { return m_overview->state().hasNext; }

QString PlaylistWorkspaceState::openedMetadata() const { return m_opened ? metadataOf(*m_opened) : QString(); }
QString PlaylistWorkspaceState::openedPrimaryThumbnail() const
{
    return m_opened ? m_opened->primaryThumbnail.value_or(QString()) : QString();
}
QString PlaylistWorkspaceState::openedSecondaryThumbnail() const
{
    return m_opened ? m_opened->secondaryThumbnail.value_or(QString()) : QString();
}

// With no playlist open there is no detail controller, and these getters answer false or empty.
bool PlaylistWorkspaceState::detailLoading() const { return m_detail && m_detail->state().loading; }
bool PlaylistWorkspaceState::detailLoadingMore() const { return m_detail && m_detail->state().loadingMore; }
bool PlaylistWorkspaceState::detailFailed() const { return m_detail && m_detail->state().error; }
bool PlaylistWorkspaceState::detailHasMore() const { return m_detail && m_detail->state().hasMore; }
QString PlaylistWorkspaceState::detailSearch() const { return m_detail ? m_detail->state().search : QString(); }

bool PlaylistWorkspaceState::canReorder() const
{
    // A reorder sends the ids of the whole playlist, so the list has to be fully loaded and
    // unfiltered; with fewer than two members there is nothing to move.
    return m_detail && !m_detail->state().hasMore && m_detail->state().search.isEmpty() &&
           m_detail->state().items.size() >= 2;
}

bool PlaylistWorkspaceState::reorderBlocked() const
{
    // Not the opposite of canReorder(): a playlist with one fully loaded member gives false for
    // both, since loading more or clearing the search would not help.
    return m_detail && (m_detail->state().hasMore || !m_detail->state().search.isEmpty());
}

QString PlaylistWorkspaceState::metadataOf(const PlaylistOverviewItem& playlist) const
{
    return PlaylistLibraryFormat::metadata(playlist, m_parts.counted, m_parts.named);
}

void PlaylistWorkspaceState::debounce(std::function<void()> search)
{
    // The timer can fire after the state is gone, so the callback tests life before it runs the
    // search, which uses the state's members.
    const Lifetime life(this);
    m_searchPause = m_parts.timers->singleShot(kSearchPause, [life, search = std::move(search)] {
        if (life)
            search();
    });
}

void PlaylistWorkspaceState::searchPlaylists(const QString& text)
{
    debounce([this, text] { detach(m_overview->setSearch(text), this); });
}

void PlaylistWorkspaceState::searchMembers(const QString& text)
{
    debounce([this, text] {
        if (m_detail)
            detach(m_detail->setSearch(text), this);
    });
}

void PlaylistWorkspaceState::nextPage() { detach(m_overview->next(), this); }
void PlaylistWorkspaceState::previousPage() { detach(m_overview->previous(), this); }
void PlaylistWorkspaceState::retryOverview() { detach(m_overview->refresh(), this); }

std::optional<PlaylistOverviewItem> PlaylistWorkspaceState::listed(const QString& playlistId) const
{
    // The open playlist comes first because the overview may have moved to another page or search,
    // and because rename() updates this copy at once.
    if (m_opened && m_opened->id == playlistId)
        return m_opened;
    for (const PlaylistOverviewItem& playlist : m_overview->state().items)
        if (playlist.id == playlistId)
            return playlist;
    return std::nullopt;
}

QString PlaylistWorkspaceState::playlistTitle(const QString& playlistId) const
{
    const std::optional<PlaylistOverviewItem> playlist = listed(playlistId);
    return playlist ? playlist->title : QString();
}

void PlaylistWorkspaceState::setSelection(QSet<QString> selected)
{
    // Selection changes all pass through here, so the model and the signal stay in step; an equal
    // set stops early.
    if (selected == m_selected)
        return;
    m_selected = std::move(selected);
    m_members->setSelected(m_selected);
    Q_EMIT selectionChanged();
}

void PlaylistWorkspaceState::open(const PlaylistOverviewItem& playlist)
{
    m_opened = playlist;
    setSelection({});
    // Opening the same playlist again keeps its controller and loaded members; another id gets a
    // new controller.
    if (!m_detail || m_detail->playlistId() != playlist.id) {
        if (m_detail)
            m_detail->deleteLater();
        m_detail = new PlaylistDetailController(m_parts.store, playlist.id, this);
        connect(m_detail, &PlaylistDetailController::stateChanged, this, [this] {
            m_members->setMembers(m_detail->state().items);
            Q_EMIT detailChanged();
        });
        detach(m_detail->reload(), this);
    }
    Q_EMIT openedChanged();
    Q_EMIT detailChanged();
}

void PlaylistWorkspaceState::close()
{
    m_opened.reset();
    setSelection({});
    if (m_detail) {
        // The state handler reads through m_detail, which becomes null here, while the controller
        // lives on until the event loop deletes it. Without the disconnect, a late signal would
        // follow the null pointer.
        m_detail->disconnect(this);
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    // The controller no longer feeds the model, so the rows are cleared by hand.
    m_members->setMembers({});
    Q_EMIT openedChanged();
    Q_EMIT detailChanged();
    detach(m_overview->loadFirst(), this);
}

void PlaylistWorkspaceState::openPlaylist(const QString& playlistId)
{
    if (const std::optional<PlaylistOverviewItem> playlist = listed(playlistId))
        open(*playlist);
}

void PlaylistWorkspaceState::closePlaylist() { close(); }

void PlaylistWorkspaceState::showMutationError(const QString& operation, const std::exception_ptr& error)
{
    appLogger().warning(QStringLiteral("Playlist ") + operation + QStringLiteral(" failed"), LogError(error));
    // A playlist that vanished meanwhile gets its own text instead of the general failure one.
    Q_EMIT toast(m_parts.tr(isPlaylistGone(error) ? QStringLiteral("playlistLibrary.revisionConflict")
                                                  : QStringLiteral("playlistLibrary.updateFailed")),
                 ToastKind::Error);
}

void PlaylistWorkspaceState::createPlaylist(const QString& name) { detach(create(name), this); }
void PlaylistWorkspaceState::renamePlaylist(const QString& playlistId, const QString& name)
{
    detach(rename(playlistId, name), this);
}
void PlaylistWorkspaceState::deletePlaylist(const QString& playlistId) { detach(remove(playlistId), this); }
void PlaylistWorkspaceState::playPlaylist(const QString& playlistId) { detach(play(playlistId), this); }

// Takes the name by value: the coroutine goes on after the caller's string is gone, and a
// reference would dangle.
QCoro::Task<> PlaylistWorkspaceState::create(QString name)
{
    const Lifetime life(this);
    name = name.trimmed();
    if (name.isEmpty())
        co_return;
    auto creating = m_parts.store->createPlaylist(name);
    const Result<CreatedPlaylist> created = co_await std::move(creating);
    if (!life)
        co_return;
    if (created.isFailure()) {
        showMutationError(QStringLiteral("create"), created.exceptionOrNull());
        co_return;
    }
    detach(m_overview->loadFirst(), this);
    // The new playlist is opened without another read, from the id and title in the answer and the
    // current time; the other fields keep their defaults until refreshPlaylist() reads the row.
    PlaylistOverviewItem playlist;
    playlist.id = created.dataOrThrow().id;
    playlist.title = created.dataOrThrow().title;
    playlist.updatedAt = toUtcDateTime(m_parts.clock->now());
    open(playlist);
}

QCoro::Task<> PlaylistWorkspaceState::rename(QString playlistId, QString name)
{
    const Lifetime life(this);
    name = name.trimmed();
    if (name.isEmpty())
        co_return;
    auto renaming = m_parts.store->renamePlaylist(playlistId, name);
    const Result<std::monostate> renamed = co_await std::move(renaming);
    if (!life)
        co_return;
    if (renamed.isFailure()) {
        showMutationError(QStringLiteral("rename"), renamed.exceptionOrNull());
        co_return;
    }
    // The open copy is changed by hand, so the shown title changes without another read.
    if (m_opened && m_opened->id == playlistId) {
        m_opened->title = name;
        m_opened->updatedAt = toUtcDateTime(m_parts.clock->now());
        Q_EMIT openedChanged();
    }
    detach(m_overview->loadFirst(), this);
}

QCoro::Task<> PlaylistWorkspaceState::remove(QString playlistId)
{
    const Lifetime life(this);
    auto deleting = m_parts.store->deletePlaylist(playlistId);
    const Result<std::monostate> deleted = co_await std::move(deleting);
    if (!life)
        co_return;
    if (deleted.isFailure()) {
        showMutationError(QStringLiteral("delete"), deleted.exceptionOrNull());
        co_return;
    }
    if (m_opened && m_opened->id == playlistId) {
        // close() already clears the selection and reloads the overview, so the steps below would
        // be done twice.
        close();
        co_return;
    }
    setSelection({});
    detach(m_overview->loadFirst(), this);
}

QCoro::Task<QList<DownloadEntity>> PlaylistWorkspaceState::loadQueue(QString playlistId)
{
    // The own reference keeps the store alive across the waits. The body below does not use the
    // state, so it needs no Lifetime check; its callers make one.
    const std::shared_ptr<PlaylistLibraryStore> store = m_parts.store;
    QList<PlaylistDetailItem> playable;
    PlaylistMemberPageQuery query;
    query.playlistId = playlistId;
    query.limit = kQueuePage;
    for (;;) {
        auto reading = store->memberPage(query);
        const QList<PlaylistDetailItem> page = co_await std::move(reading);
        for (const PlaylistDetailItem& member : page)
            if (member.playable())
                playable.append(member);
        // A short page is the last. With 1200 members the pages hold 500, 500 and 200; with 1000
        // they hold 500, 500 and 0, and leaving here keeps constLast() off the empty page.
        if (page.size() < kQueuePage)
            break;
        query.afterPosition = page.constLast().position;
        query.afterMediaItemId = page.constLast().mediaItemId;
    }
    QList<DownloadEntity> downloads;
    for (const PlaylistDetailItem& member : playable) {
        // Relies on playable() being true only for members with a downloadId.
        auto looking = store->downloadById(*member.downloadId);
        const Result<DownloadEntity> found = co_await std::move(looking);
        // A download that cannot be found is left out, so the queue can be shorter than the list
        // of playable members.
        if (found.isSuccess())
            downloads.append(found.dataOrThrow());
    }
    co_return downloads;
}

QCoro::Task<> PlaylistWorkspaceState::play(QString playlistId)
{
    const Lifetime life(this);
    // loadQueue() has no error result of its own; caught() turns what it throws into a failed
    // Result.
    auto loading = caught(loadQueue(playlistId));
    const Result<QList<DownloadEntity>> queue = co_await std::move(loading);
    if (!life)
        co_return;
    if (queue.isFailure()) {
        appLogger().warning(QStringLiteral("Playlist play failed"), LogError(queue.exceptionOrNull()));
        Q_EMIT toast(m_parts.tr(QStringLiteral("playlistLibrary.itemsLoadFailed")), ToastKind::Error);
        co_return;
    }
    // Nothing playable is not an error: no toast is shown and playback is not started.
    if (queue.dataOrThrow().isEmpty())
        co_return;
    m_parts.playback->play(this, queue.dataOrThrow(), 0);
}

void PlaylistWorkspaceState::toggleMember(const QString& mediaItemId)
{
    // Works on a copy, because setSelection() compares with m_selected and would see no change if
    // that had been edited in place.
    QSet<QString> selected = m_selected;
    if (!selected.remove(mediaItemId))
        selected.insert(mediaItemId);
    setSelection(std::move(selected));
}

void PlaylistWorkspaceState::clearSelection() { setSelection({}); }

void PlaylistWorkspaceState::setGridView(bool grid)
{
    if (grid == m_gridView)
        return;
    m_gridView = grid;
    Q_EMIT gridViewChanged();
}

void PlaylistWorkspaceState::removeMember(const QString& mediaItemId)
{
    if (!m_opened)
        return;
    for (const PlaylistDetailItem& member : m_members->members())
        if (member.mediaItemId == mediaItemId) {
            // Leaves the loop right after starting: the removal ends in a refresh that can replace
            // the list being walked.
            detach(removeItems(m_opened->id, {member}), this);
            return;
        }
}

void PlaylistWorkspaceState::removeSelected()
{
    if (!m_opened)
        return;
    QList<PlaylistDetailItem> items;
    // Goes through the loaded members, so a selected id that is not loaded is not removed, and the
    // removals follow the order of the list.
    for (const PlaylistDetailItem& member : m_members->members())
        if (m_selected.contains(member.mediaItemId))
            items.append(member);
    if (!items.isEmpty())
        detach(removeItems(m_opened->id, std::move(items)), this);
}

QCoro::Task<> PlaylistWorkspaceState::removeItems(QString playlistId, QList<PlaylistDetailItem> items)
{
    const Lifetime life(this);
    for (const PlaylistDetailItem& item : items) {
        auto removing = m_parts.store->removeMember(item.mediaItemId, playlistId);
        const Result<std::monostate> removed = co_await std::move(removing);
        if (!life)
            co_return;
        if (removed.isFailure()) {
            appLogger().warning(QStringLiteral("Playlist remove failed"), LogError(removed.exceptionOrNull()));
            Q_EMIT toast(m_parts.tr(QStringLiteral("playlistLibrary.removeFailed")), ToastKind::Error);
            co_return;
        }
    }
    setSelection({});
    auto refreshing = refreshPlaylist(playlistId);
    co_await std::move(refreshing);
}

QCoro::Task<> PlaylistWorkspaceState::refreshPlaylist(QString playlistId)
{
    const Lifetime life(this);
    // Skipped when another playlist, or none, has been opened meanwhile.
    if (QPointer<PlaylistDetailController> detail = m_detail; detail && detail->playlistId() == playlistId) {
        auto reloading = detail->reload();
        co_await std::move(reloading);
        if (!life)
            co_return;
    }
    PlaylistSummaryPageQuery query;
    query.limit = 1;
    query.playlistId = playlistId;
    auto reading = caught(m_parts.store->summaryPage(std::move(query)));
    const Result<QList<PlaylistOverviewItem>> rows = co_await std::move(reading);
    if (!life)
        co_return;
    // A refresh that ends after the person left the playlist opens nothing.
    if (rows.isSuccess() && !rows.dataOrThrow().isEmpty() && m_opened && m_opened->id == playlistId) {
        // Replaces the whole item, with the revision that reorder() sends next; without this a
        // second move would carry the old revision.
        m_opened = rows.dataOrThrow().constFirst();
        Q_EMIT openedChanged();
    }
    // Runs even if the read failed or the playlist was left, as the overview's counts may have
    // changed.
    detach(m_overview->loadFirst(), this);
}

void PlaylistWorkspaceState::moveMember(int oldIndex, int newIndex) { detach(reorder(oldIndex, newIndex), this); }

QCoro::Task<> PlaylistWorkspaceState::reorder(int oldIndex, int newIndex)
{
    const Lifetime life(this);
    QList<PlaylistDetailItem> order = m_members->members();
    // canReorder() ensures a complete list, and the rest refuses a drop on the same place or an
    // index outside 0 to size - 1, which move() does not accept.
    if (!m_opened || !canReorder() || oldIndex == newIndex || oldIndex < 0 || newIndex < 0 || oldIndex >= order.size() ||
        newIndex >= order.size())
        co_return;
    // With a, b, c, d, moving 0 to 2 gives b, c, a, d: the new index is the member's place in the
    // finished list.
    order.move(oldIndex, newIndex);
    QStringList ids;
    for (const PlaylistDetailItem& member : order)
        ids.append(member.mediaItemId);
    const QString playlistId = m_opened->id;
    // The revision last read goes along, so the store can refuse an order made from an older list.
    auto reordering = caught(m_parts.store->reorderAtRevision(playlistId, m_opened->revision, ids));
    const Result<PlaylistReorderOutcome> outcome = co_await std::move(reordering);
    if (!life)
        co_return;
    if (outcome.isFailure()) {
        appLogger().warning(QStringLiteral("Playlist reorder failed"), LogError(outcome.exceptionOrNull()));
        Q_EMIT toast(m_parts.tr(QStringLiteral("playlistLibrary.updateFailed")), ToastKind::Error);
        co_return;
    }
    // A conflict is an answer, not a failure. The refresh below runs either way, so the rows
    // follow the stored order again and the revision is renewed for the next try.
    if (outcome.dataOrThrow() == PlaylistReorderOutcome::revisionConflict)
        Q_EMIT toast(m_parts.tr(QStringLiteral("playlistLibrary.revisionConflict")), ToastKind::Warning);
    auto refreshing = refreshPlaylist(playlistId);
    co_await std::move(refreshing);
}

void PlaylistWorkspaceState::playMember(const QString& mediaItemId) { detach(playItem(mediaItemId), this); }

QCoro::Task<> PlaylistWorkspaceState::playItem(QString mediaItemId)
{
    const Lifetime life(this);
    // A copy, since the loaded list may change during the wait below.
    std::optional<PlaylistDetailItem> item;
    for (const PlaylistDetailItem& member : m_members->members())
        if (member.mediaItemId == mediaItemId)
            item = member;
    if (!m_opened || !item || !item->playable())
        co_return;
    auto loading = caught(loadQueue(m_opened->id));
    const Result<QList<DownloadEntity>> queue = co_await std::move(loading);
    if (!life)
        co_return;
    // A failed read counts as an empty queue and so ends in the "not playable" toast.
    const QList<DownloadEntity> downloads = queue.dataOrNull().value_or(QList<DownloadEntity>{});
    // The start is looked up by download id, because unplayable members are missing from the
    // queue: if the second of three cannot play, the third has index 1, not 2.
    const auto found = std::find_if(downloads.cbegin(), downloads.cend(),
                                    [&item](const DownloadEntity& download) { return download.id == *item->downloadId; });
    if (found == downloads.cend()) {
        Q_EMIT toast(m_parts.tr(QStringLiteral("playlistLibrary.notPlayable")), ToastKind::Error);
        co_return;
    }
    m_parts.playback->play(this, downloads, int(found - downloads.cbegin()));
}

void PlaylistWorkspaceState::addMedia()
{
    if (m_opened)
        detach(addMediaTo(m_opened->id, m_opened->title), this);
}

QCoro::Task<> PlaylistWorkspaceState::addMediaTo(QString playlistId, QString title)
{
    const Lifetime life(this);
    // The dialog opens over the view that made this state.
    auto picking = m_parts.picker->addMedia(parent(), playlistId, title);
    const std::optional<qint64> added = co_await std::move(picking);
    // Without a number nothing is refreshed, while a count of zero still refreshes.
    if (!life || !added)
        co_return;
    auto refreshing = refreshPlaylist(playlistId);
    co_await std::move(refreshing);
}

void PlaylistWorkspaceState::loadMoreMembers()
{
    if (m_detail)
        detach(m_detail->loadMore(), this);
}

void PlaylistWorkspaceState::retryMembers()
{
    if (m_detail)
        detach(m_detail->reload(), this);
}

} // namespace korvel
