/*
 * Keeps the manager's playlist library: it merges the active playlist session, the downloads and
 * the stored user playlists into items, filters them and tracks the opened one. Data flows one
 * way, from reload() or a downloads change through rebuild() to refilter() and on to select(),
 * which refreshes the member rows. Edits to user playlists do not touch the items directly; they
 * write to the repository and then reload. The coroutines take a Lifetime before they first
 * suspend and test it after each await, because the library may be destroyed meanwhile. Items are
 * found by key, and a key not shown yet is remembered until its playlist appears.
 */
#include "features/home/presentation/home_playlist_library.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/platform/clock.h"
#include "core/utils/process/latch.h"
#include "core/utils/required_port.h"
#include "features/download_list/presentation/download_opener.h"
#include "features/download_list/presentation/playlist_library_model.h"
#include "features/download_runtime/domain/runtime/user_playlists.h"
#include "features/downloads/presentation/download_list_model.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/home/domain/playlist_library_rules.h"
#include "features/home/presentation/home_manager_model.h"
#include "features/home/presentation/user_playlists_source.h"
#include "features/playback_state/domain/watch_progress_service.h"

#include <QTimer>
#include <algorithm>

namespace korvel {

namespace {

// A session that is absent or no longer active gives no item. One without a playlist id is kept,
// with a null string as the id.
std::optional<ActivePlaylistSession> activeSessionOf(const DownloadsState& state) {
    if (!state.activePlaylist || !state.activePlaylist->isActive)
        return std::nullopt;
    const PlaylistSession& session = *state.activePlaylist;
    return ActivePlaylistSession{session.id, session.title, session.playlistId.value_or(QString())};
}

// Keeps the order of the rows, which runMove() relies on: rows 5, 8, 9 give the ids 5, 8, 9.
QList<qint64> idsOf(const QList<DownloadEntity>& rows) {
    QList<qint64> ids;
    for (const DownloadEntity& row : rows)
        ids << row.id;
    return ids;
}

} // namespace

HomePlaylistLibrary::HomePlaylistLibrary(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_members(std::make_unique<DownloadListModel>()) {
    // These ports must be set before the connects below, which dereference some of them. The watch
    // progress, opener, cards and active context are optional, and their uses test for null.
    requiredPort(m_deps.playlists, "HomePlaylistLibrary", "UserPlaylistsSource");
    requiredPort(m_deps.dialogs, "HomePlaylistLibrary", "PlaylistLibraryDialogs");
    requiredPort(m_deps.clock, "HomePlaylistLibrary", "Clock");
    requiredPort(m_deps.downloads, "HomePlaylistLibrary", "DownloadsNotifier");
    requiredPort(m_deps.filter, "HomePlaylistLibrary", "FilterNotifier");
    connect(m_deps.downloads.get(), &StateNotifierBase::stateChanged, this, &HomePlaylistLibrary::onDownloadsChanged);
    connect(m_deps.filter.get(), &StateNotifierBase::stateChanged, this, &HomePlaylistLibrary::refilter);
    if (m_deps.watchProgress)
        connect(m_deps.watchProgress.get(), &WatchProgressService::progressChanged, this, [this] {
            // Progress affects the visible items only while a watch filter is on; under `all`
            // refilter() passes no fraction function, so a pass here would be wasted.
            if (m_deps.filter->state().watchFilter != WatchFilter::all)
                refilter();
        });
    if (const auto repository = m_deps.playlists->userPlaylists()) {
        // The callback carries the lifetime along, so a change reported after the library is gone
        // does nothing.
        const Lifetime life(this);
        m_watch = repository->watchUserPlaylistChanges([this, life] {
            if (life)
                runDetached(reload());
        });
    }
    // Shows what the downloads alone can give straight away; the reload then adds the stored
    // playlists once they have been read.
    rebuild();
    runDetached(reload());
}

HomePlaylistLibrary::~HomePlaylistLibrary() = default;

void HomePlaylistLibrary::runDetached(QCoro::Task<> task) {
    detach(std::move(task), this);
}

// Only one read runs at a time. Calls that arrive during it set a flag and wait, and one further
// round serves them all: three calls during the first read lead to a single second read, after
// which all three end. Without a repository it returns at once and does not emit reloaded().
QCoro::Task<> HomePlaylistLibrary::reload() {
    if (m_loading) {
        // The running read goes round once more and this ends with it. The
        // wait holds the read's own latch, which opens even when the library
        // is destroyed mid-read and never signals again.
        m_reloadAgain = true;
        const std::shared_ptr<Latch> reading = m_reading;
        co_await reading->wait();
        co_return;
    }
    const auto repository = m_deps.playlists->userPlaylists();
    if (!repository)
        co_return;
    const Lifetime life(this);
    const auto done = std::make_shared<Latch>();
    m_reading = done;
    m_loading = true;
    do {
        // Cleared before the read and not after it, so that a change reported while the read is
        // under way still causes another round.
        m_reloadAgain = false;
        auto reading = repository->getUserPlaylists();
        const Result<QList<UserPlaylistSummary>> summaries = co_await std::move(reading);
        // From here on members are off limits, as the library is gone. The latch is opened through
        // the local pointer, otherwise calls waiting on this read would hang.
        if (!life) {
            done->open();
            co_return;
        }
        auto readingMembers = repository->getUserPlaylistMemberships();
        const Result<QList<UserPlaylistMembership>> memberships = co_await std::move(readingMembers);
        if (!life) {
            done->open();
            co_return;
        }
        // A failed read keeps what was shown; the next change reads again.
        if (summaries.isSuccess() && memberships.isSuccess()) {
            // Both lists are replaced together or not at all, so memberships are not combined with
            // summaries from another round.
            m_summaries = summaries.dataOrThrow();
            m_memberships = memberships.dataOrThrow();
            rebuild();
        }
    } while (m_reloadAgain);
    // The loading state is cleared before the latch opens, so a caller that resumes and reloads
    // again starts a new read and does not wait on a finished one.
    m_loading = false;
    m_reading.reset();
    done->open();
    Q_EMIT reloaded();
}

void HomePlaylistLibrary::onDownloadsChanged() {
    const DownloadsState& state = m_deps.downloads->state();
    // Compares storage and not rows, which is cheap for a long list. It works because m_builtFrom
    // holds a reference to the data: a later write to the notifier's list has to detach into new
    // storage, which then shows up as a change here. State changes that touch neither the list nor
    // the session are ignored.
    if (!state.downloads.isSharedWith(m_builtFrom) || state.activePlaylist != m_builtSession)
        rebuild();
}

// Records what it was built from before building, so onDownloadsChanged() can tell whether the
// items are out of date. The memberships and summaries are those of the last successful read.
void HomePlaylistLibrary::rebuild() {
    const DownloadsState& state = m_deps.downloads->state();
    m_builtFrom = state.downloads;
    m_builtSession = state.activePlaylist;
    m_all = buildPlaylistLibraryItems(activeSessionOf(state), state.downloads, m_memberships, m_summaries, m_deps.tr);
    refilter();
}

void HomePlaylistLibrary::refilter() {
    const QDateTime now = toLocalDateTime(m_deps.clock->now());
    // Left empty unless a watch filter is on and progress is available. A download without
    // recorded progress counts as fraction 0.0.
    std::function<double(const DownloadEntity&)> watchFraction;
    if (m_deps.watchProgress && m_deps.filter->state().watchFilter != WatchFilter::all)
        watchFraction = [progress = m_deps.watchProgress](const DownloadEntity& download) {
            return progress->getWatchFraction(download.id).value_or(0.0);
        };
    QList<PlaylistLibraryItem> visible =
        visiblePlaylistsForManager(m_all, m_deps.filter->state(), now, watchFraction, m_deps.tr);
    // Cards and listeners are told only when the filtered list really differs, so repeated state
    // changes do not reset the view.
    if (visible != m_visible) {
        m_visible = std::move(visible);
        if (m_deps.cards)
            m_deps.cards->setItems(m_visible);
        Q_EMIT itemsChanged();
    }
    // Runs even when the visible list is unchanged, since this is how a remembered key finds its
    // playlist and how the opened one gets its new rows. The key is passed by value, so select()
    // may overwrite m_selectedKey while working on it.
    select(m_selectedKey);
}

// Looks among the visible items, so a playlist hidden by the filter counts as gone just like a
// deleted one. Three outcomes: no key clears the selection; a key that is found selects its item;
// a key not found is kept, and the next refilter() tries it again.
void HomePlaylistLibrary::select(std::optional<QString> key) {
    std::optional<PlaylistLibraryItem> found;
    if (key) {
        for (const PlaylistLibraryItem& item : m_visible)
            if (item.key() == *key) {
                found = item;
                break;
            }
    }
    // A playlist that left the library is let go after the frame, unless it
    // came back or another one was opened meanwhile. One not shown yet (just
    // created) is waited for.
    const bool vanished = key && !found && m_selected && m_selected->key() == *key;
    // Set only after `vanished` has compared the key with the old selection, and before the early
    // return below, so a key being waited for is kept even when the selection stays empty.
    m_selectedKey = std::move(key);
    if (vanished) {
        const Lifetime life(this);
        const QString gone = *m_selectedKey;
        QTimer::singleShot(0, this, [this, life, gone] {
            // Both conditions are tested again when the timer fires. If the playlist returned,
            // m_selected is set; if another was opened, the key differs. In either case the key
            // and the active context are left alone.
            if (life && m_selectedKey == gone && !m_selected) {
                m_selectedKey.reset();
                setActiveContext(std::nullopt);
            }
        });
    }
    // Compares whole items and not just keys, so a reordered or renamed playlist under the same
    // key still updates the rows, while an identical one emits nothing.
    if (found == m_selected)
        return;
    m_selected = std::move(found);
    // Rows are replaced before the signal, so listeners find the selection and its members in
    // agreement.
    m_members->setRows(m_selected ? m_selected->downloads : QList<DownloadEntity>{});
    Q_EMIT selectionChanged();
}

QString HomePlaylistLibrary::selectedTitle() const {
    return m_selected ? m_selected->title : QString();
}

QString HomePlaylistLibrary::selectedKindLabelKey() const {
    return m_selected ? playlistKindLabelKey(m_selected->kind) : QString();
}

int HomePlaylistLibrary::selectedCount() const {
    return m_selected ? int(m_selected->downloads.size()) : 0;
}

bool HomePlaylistLibrary::selectedIsUser() const {
    return m_selected && m_selected->kind == PlaylistLibraryKind::user;
}

// Uses the same test as playItem() does for its queue, so true means that the queue would not be
// empty.
bool HomePlaylistLibrary::selectedPlayable() const {
    return m_selected &&
           std::any_of(m_selected->downloads.cbegin(), m_selected->downloads.cend(), isPlayableMember);
}

// The library keeps ownership. It is one model for its whole life, and select() swaps the rows
// inside it.
QAbstractItemModel* HomePlaylistLibrary::members() const {
    return m_members.get();
}

// Returns a copy. The edits below hold on to it across their awaits, so they keep acting on the
// playlist they began with even if the selection changes while a dialog is open.
std::optional<PlaylistLibraryItem> HomePlaylistLibrary::selectedUserPlaylist() const {
    if (!m_selected || m_selected->kind != PlaylistLibraryKind::user)
        return std::nullopt;
    return m_selected;
}

void HomePlaylistLibrary::open(const QString& key) {
    // Read before openKey() switches the manager to the playlist view, as closeNow() needs the tab
    // the user came from.
    m_tabBeforePlaylist = m_deps.manager->selectedTab();
    openKey(key);
}

// Leaves the remembered tab alone, so callers that want a way back record it first. The key may
// belong to a playlist not loaded yet; select() then waits for it.
void HomePlaylistLibrary::openKey(const QString& key) {
    m_deps.manager->showPlaylistView();
    select(key);
    setActiveContext(key);
}

void HomePlaylistLibrary::setActiveContext(std::optional<QString> key) {
    if (m_deps.activeContext)
        m_deps.activeContext->set(std::move(key));
}

void HomePlaylistLibrary::close() {
    // The back button that asks is part of the view this tears down, so the
    // view changes after its handler has returned.
    QTimer::singleShot(0, this, &HomePlaylistLibrary::closeNow);
}

void HomePlaylistLibrary::closeNow() {
    // Taken and cleared in one step, so a second close cannot jump back to a stale tab. With no
    // remembered tab, or when the playlist was opened from the playlist tab itself, the manager
    // stays where it is and only the selection is cleared.
    const std::optional<FilterTab> back = std::exchange(m_tabBeforePlaylist, std::nullopt);
    select(std::nullopt);
    setActiveContext(std::nullopt);
    if (back && *back != FilterTab::playlist)
        m_deps.manager->showHistoryTab(*back);
}

void HomePlaylistLibrary::play(QObject* view) {
    if (m_selected)
        playItem(*m_selected, view);
}

void HomePlaylistLibrary::playItem(const PlaylistLibraryItem& item, QObject* view) {
    if (!m_deps.opener)
        return;
    QList<DownloadEntity> queue;
    // Members that cannot be played are left out and the order is kept: of three rows with an
    // unplayable second, the queue holds the first and third and starts at the first.
    for (const DownloadEntity& row : item.downloads)
        if (isPlayableMember(row))
            queue << row;
    if (queue.isEmpty())
        return;
    // Set only once there is something to play, so an opener that is missing or a playlist with
    // nothing playable leaves the former context in place.
    setActiveContext(item.key());
    m_deps.opener->setQueue(queue);
    runDetached(m_deps.opener->openPlayer(view, queue.first(), false, false));
}

void HomePlaylistLibrary::openGroupByKey(const QString& key, QObject* view) {
    // Searches all items and not just the visible ones, so a group hidden by the filter can still
    // be opened. An unknown key does nothing.
    const auto found = std::find_if(m_all.cbegin(), m_all.cend(),
                                    [&key](const PlaylistLibraryItem& item) { return item.key() == key; });
    if (found != m_all.cend())
        runDetached(m_deps.dialogs->showGroupDialog(view, *found, this));
}

void HomePlaylistLibrary::fail(const View& view, const std::exception_ptr& error) {
    m_deps.feedback.show(view, AppSnackBar::Error, AppExceptionX::readableMessage(error, m_deps.tr));
}

void HomePlaylistLibrary::succeed(const View& view, const QString& text) {
    m_deps.feedback.show(view, AppSnackBar::Success, text);
}

// Shares its shape with the other edits that ask first: a cancelled dialog or a view that has
// closed stops it before anything is written. After the write only the library's own lifetime
// matters, because the stored change has to be reloaded even if the view is gone.
QCoro::Task<> HomePlaylistLibrary::runCreate(View view) {
    const Lifetime life(this);
    auto asking = m_deps.dialogs->askName(view, m_deps.tr(QStringLiteral("playlist.manage.createTitle")),
                                          m_deps.tr(QStringLiteral("playlist.addDialog.createButton")), QString());
    const std::optional<QString> name = co_await std::move(asking);
    if (!life || !view || !name)
        co_return;
    auto creating = m_deps.playlists->userPlaylists()->createUserPlaylist(*name);
    const Result<UserPlaylistAddition> created = co_await std::move(creating);
    if (!life)
        co_return;
    if (created.isFailure()) {
        fail(view, created.exceptionOrNull());
        co_return;
    }
    const UserPlaylistAddition& playlist = created.dataOrThrow();
    // Has to equal what key() gives for the new item, because select() matches on it: id "42"
    // becomes "user:42".
    const QString key = QStringLiteral("user:") + playlist.playlistId;
    m_tabBeforePlaylist = m_deps.manager->selectedTab();
    // Opened before the reload, when the playlist is not among the items yet. select() remembers
    // the key, and the reload started next brings the item in and selects it through refilter().
    openKey(key);
    runDetached(reload());
    succeed(view, AppLocalizations::tr(QStringLiteral("playlist.manage.created"), {},
                                       {{QStringLiteral("name"), playlist.title}}));
}

// Only a selected user playlist can be renamed; otherwise it ends without asking. The id and the
// suggested title come from the copy taken before the dialog.
QCoro::Task<> HomePlaylistLibrary::runRename(View view) {
    const std::optional<PlaylistLibraryItem> playlist = selectedUserPlaylist();
    if (!playlist)
        co_return;
    const Lifetime life(this);
    auto asking = m_deps.dialogs->askName(view, m_deps.tr(QStringLiteral("playlist.manage.renameTitle")),
                                          m_deps.tr(QStringLiteral("common.save")), playlist->title);
    const std::optional<QString> name = co_await std::move(asking);
    if (!life || !view || !name)
        co_return;
    auto renaming = m_deps.playlists->userPlaylists()->renameUserPlaylist(playlist->id, *name);
    const Result<std::monostate> renamed = co_await std::move(renaming);
    if (!life)
        co_return;
    if (renamed.isFailure()) {
        fail(view, renamed.exceptionOrNull());
        co_return;
    }
    runDetached(reload());
    succeed(view, m_deps.tr(QStringLiteral("playlist.manage.renamed")));
}

QCoro::Task<> HomePlaylistLibrary::runRemove(View view) {
    const std::optional<PlaylistLibraryItem> playlist = selectedUserPlaylist();
    if (!playlist)
        co_return;
    const Lifetime life(this);
    auto asking = m_deps.dialogs->confirmDelete(view, playlist->title);
    const bool confirmed = co_await std::move(asking);
    if (!life || !view || !confirmed)
        co_return;
    auto deleting = m_deps.playlists->userPlaylists()->deleteUserPlaylist(playlist->id);
    const Result<std::monostate> deleted = co_await std::move(deleting);
    if (!life)
        co_return;
    if (deleted.isFailure()) {
        fail(view, deleted.exceptionOrNull());
        co_return;
    }
    // The playlist view and its tab stay; the library shows again.
    select(std::nullopt);
    // With selection and context cleared ahead of the reload, the deleted playlist's absence is
    // not handled as a vanished selection.
    setActiveContext(std::nullopt);
    runDetached(reload());
    succeed(view, m_deps.tr(QStringLiteral("playlist.manage.deleted")));
}

QCoro::Task<> HomePlaylistLibrary::runAddDownloads(View view) {
    const std::optional<PlaylistLibraryItem> playlist = selectedUserPlaylist();
    if (!playlist)
        co_return;
    const Lifetime life(this);
    QSet<qint64> members;
    for (const DownloadEntity& row : playlist->downloads)
        members.insert(row.id);
    // The dialog does the adding itself and answers with a count, so there is no repository call
    // or failure to report here. The present member ids go along with the request. No value means
    // nothing to follow up, whereas a count of 0 is still a value and is reported.
    auto adding = m_deps.dialogs->addDownloads(view, playlist->id, playlist->title, std::move(members));
    const std::optional<qint64> added = co_await std::move(adding);
    if (!life || !view || !added)
        co_return;
    runDetached(reload());
    succeed(view, AppLocalizations::tr(QStringLiteral("playlist.manage.addItemsAdded"), {},
                                       {{QStringLiteral("count"), QString::number(*added)},
                                        {QStringLiteral("name"), playlist->title}}));
}

QCoro::Task<> HomePlaylistLibrary::runMove(View view, qint64 downloadId, int step) {
    const std::optional<PlaylistLibraryItem> playlist = selectedUserPlaylist();
    if (!playlist)
        co_return;
    // No new order means there is nothing to store, and the move ends without a message.
    const std::optional<QList<qint64>> order =
        movedPlaylistOrder(idsOf(playlist->downloads), downloadId, step);
    if (!order)
        co_return;
    const Lifetime life(this);
    // Stores the complete id list and not just the moved row. The shown rows are not changed here
    // but by the reload, so a failed write leaves the old order on screen.
    auto storing = m_deps.playlists->userPlaylists()->reorderUserPlaylist(*order, playlist->id);
    const Result<std::monostate> stored = co_await std::move(storing);
    if (!life)
        co_return;
    if (stored.isFailure()) {
        fail(view, stored.exceptionOrNull());
        co_return;
    }
    runDetached(reload());
    succeed(view, m_deps.tr(QStringLiteral("playlist.manage.orderUpdated")));
}

// Writes without asking first. As with a move, the row leaves the view only when the reload has
// read the stored playlist again.
QCoro::Task<> HomePlaylistLibrary::runRemoveMember(View view, qint64 downloadId) {
    const std::optional<PlaylistLibraryItem> playlist = selectedUserPlaylist();
    if (!playlist)
        co_return;
    const Lifetime life(this);
    auto removing = m_deps.playlists->userPlaylists()->removeFromUserPlaylist(downloadId, playlist->id);
    const Result<std::monostate> removed = co_await std::move(removing);
    if (!life)
        co_return;
    if (removed.isFailure()) {
        fail(view, removed.exceptionOrNull());
        co_return;
    }
    runDetached(reload());
    succeed(view, m_deps.tr(QStringLiteral("playlist.manage.removed")));
}

} // namespace korvel
