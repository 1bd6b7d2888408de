/*
 * Drives the detail dialog of one playlist execution. Changes in the session list, the picked
 * downloads, the watched page and the post view lead to rebuild(), which derives the rows, cards,
 * flags and texts from current data and emits changed(). User actions change the page, the
 * selection or the open post and then rebuild as well. Selection has two halves that are kept
 * together: item keys held here, and download ids shared through the selection port. Deletion is a
 * coroutine that can outlive the dialog, so it checks a Lifetime after each wait.
 */
#include "features/playlists/presentation/playlist_execution_detail_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/download_list/domain/download_list_assembly.h"
#include "features/download_list/presentation/card_maps.h"
#include "features/download_list/presentation/download_list_controller.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/download_list/presentation/tiktok_post_detail_model.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "features/playlists/domain/playlist_execution_detail_rules.h"
#include "features/playlists/presentation/playlist_execution_item_rows_model.h"

#include <QTimer>
#include <algorithm>
#include <stdexcept>
#include <string>

namespace korvel {

namespace Rules = PlaylistExecutionDetailRules;

namespace {

QString detailText(const QString& key, const AppLocalizations::NamedArgs& named = {})
{
    return AppLocalizations::tr(key, {}, named);
}

QString failureText(const std::exception_ptr& error)
{
    return AppExceptionX::readableMessage(error, [](const QString& key) { return AppLocalizations::tr(key); });
}

QString trimmedText(const std::optional<QString>& text)
{
    return text.value_or(QString()).trimmed();
}

constexpr const char* kDetailDialogOwner = "PlaylistExecutionDetailDialogModel";

// The constructor body connects to several of these ports at once, so they are checked while
// m_deps is being initialised. The date formatter is a callable and not a port, hence its own test
// and std::invalid_argument.
PlaylistExecutionDetailDialogModel::Deps checked(PlaylistExecutionDetailDialogModel::Deps deps)
{
    requiredPort(deps.sessions, kDetailDialogOwner, "session list");
    requiredPort(deps.itemRemoval, kDetailDialogOwner, "item removal");
    requiredPort(deps.pages, kDetailDialogOwner, "page source");
    requiredPort(deps.downloads, kDetailDialogOwner, "downloads");
    requiredPort(deps.selection.picked, kDetailDialogOwner, "selection");
    requiredPort(deps.cardList, kDetailDialogOwner, "card list");
    requiredPort(deps.cardModel, kDetailDialogOwner, "card model");
    requiredPort(deps.post, kDetailDialogOwner, "post view");
    requiredPort(deps.commands, kDetailDialogOwner, "commands");
    if (!deps.formatDateTime)
        throw std::invalid_argument(std::string(kDetailDialogOwner) + ": the date formatter is required");
    return deps;
}

} // namespace

PlaylistExecutionDetailDialogModel::PlaylistExecutionDetailDialogModel(QString executionId, Deps deps)
    : m_executionId(std::move(executionId))
    , m_deps(checked(std::move(deps)))
    , m_rows(std::make_unique<PlaylistExecutionItemRowsModel>(m_deps.cardModel.get()))
    , m_pageSize(Rules::kDefaultPageSize)
{
    connect(m_deps.sessions.get(), &PlaylistExecutionSessionList::changed, this,
            &PlaylistExecutionDetailDialogModel::onSessionsChanged);
    connect(m_deps.selection.picked.get(), &StateNotifierBase::stateChanged, this,
            &PlaylistExecutionDetailDialogModel::rebuild);
    // Follows a post view that was closed from its own side. When closePost() does the closing, it
    // has already reset m_openPostId, so the signal stops at this test.
    connect(m_deps.post.get(), &TikTokPostDetailModel::changed, this, [this] {
        if (m_openPostId && !m_deps.post->isOpen())
            closePost();
    });
    // An empty list may only mean that the sessions have not arrived yet, so it does not count as
    // known. The call below is a plain one without a sender(), which leaves this flag as set here.
    m_sessionsKnown = !m_deps.sessions->sessions().isEmpty();
    onSessionsChanged();
}

PlaylistExecutionDetailDialogModel::~PlaylistExecutionDetailDialogModel()
{
    // Each watch() on the page source is paired with a release() of the same request, here or in
    // watchPage() when the page changes.
    if (m_pageWatch)
        m_deps.pages->release(m_pageWatch->request());
}

void PlaylistExecutionDetailDialogModel::onSessionsChanged()
{
    // sender() is set only when the list's signal led here. From then on a missing execution means
    // it is gone, even if the list was empty when the dialog opened.
    if (sender())
        m_sessionsKnown = true;
    const QList<PlaylistExecutionSession>& sessions = m_deps.sessions->sessions();
    const auto found = std::find_if(sessions.cbegin(), sessions.cend(),
                                    [this](const PlaylistExecutionSession& s) { return s.id == m_executionId; });
    if (found == sessions.cend()) {
        const bool wasShown = m_execution.has_value();
        m_execution.reset();
        // Three cases meet here. Before the list is known, a missing execution leaves the dialog
        // open and waiting. Once the list is known, or the execution has been shown before, its
        // absence closes the dialog. Further signals in the meantime do not schedule a second
        // close.
        if ((m_sessionsKnown || wasShown) && !m_closeScheduled)
            scheduleClose();
        Q_EMIT changed();
        return;
    }
    m_execution = *found;
    rebuild();
}

// The close waits for the next turn of the event loop, since the request can come from the
// constructor or from the middle of a signal. With this as the timer's context the call is dropped
// if the model is destroyed first, and isFinished() covers a dialog that was closed in between.
void PlaylistExecutionDetailDialogModel::scheduleClose()
{
    m_closeScheduled = true;
    QTimer::singleShot(0, this, [this] {
        if (!isFinished())
            dismiss();
    });
}

void PlaylistExecutionDetailDialogModel::watchPage()
{
    // The second value is the offset of the first item: shown page 2 with 25 items a page gives
    // 50. The cast makes the product 64 bits wide before it is multiplied.
    const PlaylistExecutionPageRequest request{m_executionId, qint64(m_shownPage) * m_pageSize, m_pageSize};
    // rebuild() comes through here each time, also when the page itself has signalled, so an
    // unchanged request has to keep its watch and its connection.
    if (m_pageWatch && m_pageWatch->request() == request)
        return;
    // The old connection goes before the old page is released and replaced, so a late change of
    // the old page can no longer start a rebuild.
    disconnect(m_pageConnection);
    if (m_pageWatch)
        m_deps.pages->release(m_pageWatch->request());
    m_pageWatch = m_deps.pages->watch(request);
    m_pageConnection = connect(m_pageWatch.get(), &PlaylistExecutionPageView::changed, this,
                               &PlaylistExecutionDetailDialogModel::rebuild);
}

void PlaylistExecutionDetailDialogModel::refresh()
{
    rebuild();
}

// Returns the item's downloads in the order of its links, leaving out ids without a row and ids
// whose deletion is pending. An item whose downloads are all left out therefore yields an empty
// list, as an item without links does.
QList<DownloadEntity> PlaylistExecutionDetailDialogModel::visibleDownloadsOf(
    const PlaylistExecutionItem& item, const QHash<qint64, DownloadEntity>& byId) const
{
    const QSet<qint64> pending = m_deps.downloads->pendingDeletionIds();
    QList<DownloadEntity> out;
    for (const qint64 id : Rules::downloadIdsFor(item))
        if (const auto found = byId.constFind(id); found != byId.cend() && !pending.contains(id))
            out << *found;
    return out;
}

// Either half of the selection is enough. An item linked to downloads 7 and 8 counts as selected
// when its key was ticked, or when only 8 was picked on its card.
bool PlaylistExecutionDetailDialogModel::isItemSelected(const PlaylistExecutionItem& item) const
{
    if (m_selectedItemKeys.contains(item.videoId))
        return true;
    const QList<qint64>& picked = m_deps.selection.ids();
    const QList<qint64> ids = Rules::downloadIdsFor(item);
    return std::any_of(ids.cbegin(), ids.cend(), [&picked](qint64 id) { return picked.contains(id); });
}

// Tells whether deleting now would do something for this item. An item already being deleted or
// not selected is out. Without links the placeholder rule decides. With links, one picked and
// deletable download is enough; failing that, the item passes as a placeholder only if none of its
// links has a row left in known. One remaining row, even an unpicked one, rules that out.
bool PlaylistExecutionDetailDialogModel::hasDeletableSelection(const PlaylistExecutionItem& item,
                                                               const QSet<qint64>& deletable,
                                                               const QHash<qint64, DownloadEntity>& known) const
{
    if (m_pendingDeletionKeys.contains(item.videoId) || !isItemSelected(item))
        return false;
    const QList<qint64> ids = Rules::downloadIdsFor(item);
    if (ids.isEmpty())
        return Rules::isPlaceholderDeletable(item);
    const QList<qint64>& picked = m_deps.selection.ids();
    if (std::any_of(ids.cbegin(), ids.cend(), [&](qint64 id) { return picked.contains(id) && deletable.contains(id); }))
        return true;
    return Rules::isPlaceholderDeletable(item)
           && std::none_of(ids.cbegin(), ids.cend(), [&known](qint64 id) { return known.contains(id); });
}

// Compares the downloads seen at the previous rebuild with the present ones. If download 5 was
// noted for item "a" and has no row now, gone becomes {"a": {5}} and the link is removed from "a".
void PlaylistExecutionDetailDialogModel::followCardDeletions(const QHash<qint64, DownloadEntity>& byId)
{
    // A card deletes its download through the downloads list: once the row
    // has left the downloads state, its item gives the link up.
    QHash<QString, QSet<qint64>> gone;
    for (auto it = m_seenDownloadItems.cbegin(); it != m_seenDownloadItems.cend(); ++it)
        if (!byId.contains(it.key()))
            gone[it.value()].insert(it.key());
    // The map is refilled from the current page before any removal starts. A lost id is not
    // entered again, so a rebuild caused by the removal does not report it a second time.
    m_seenDownloadItems.clear();
    for (const PlaylistExecutionItem& item : m_pageItems)
        for (const qint64 id : Rules::downloadIdsFor(item))
            if (byId.contains(id))
                m_seenDownloadItems.insert(id, item.videoId);
    // Items marked by deleteSelectedItems() are skipped, because that flow removes their links
    // itself in its commit step.
    for (auto it = gone.cbegin(); it != gone.cend(); ++it)
        if (!m_pendingDeletionKeys.contains(it.key()))
            removeAcceptedOutputs(it.key(), it.value());
}

void PlaylistExecutionDetailDialogModel::removeAcceptedOutputs(const QString& key, const QSet<qint64>& deleted)
{
    if (deleted.isEmpty())
        return;
    auto removing = m_deps.itemRemoval->removeItemsAfterDownloadDeletion(m_executionId, {key}, deleted);
    detach(std::move(removing), this);
}

// Derives everything the dialog shows, in an order that matters: paging chooses the page to watch,
// the page gives the items, the items and downloads give rows and cards, and these give the flags.
// changed() comes last, so readers see one consistent state.
void PlaylistExecutionDetailDialogModel::rebuild()
{
    if (!m_execution) {
        Q_EMIT changed();
        return;
    }
    const PlaylistExecutionSession& execution = *m_execution;
    // m_page stays as it was asked for, while m_shownPage is what the paging rules make of it for
    // this execution. watchPage() reads the latter, so it has to come after these assignments.
    const Rules::Paging paging = Rules::paging(execution, m_page, m_pageSize);
    m_pageCount = paging.pageCount;
    m_shownPage = paging.shownPage;
    watchPage();

    const auto& pageItems = m_pageWatch->items();
    m_pageItems = pageItems.value_or(QList<PlaylistExecutionItem>{});
    // The order of the tests decides what is shown. An error wins even over items that are there
    // and clears them. No list at all means still loading. An empty list counts as a failure only
    // when the execution failed or needs attention; otherwise it is shown as a plain empty list.
    if (m_pageWatch->error()) {
        m_itemsState = ItemsState::error;
        m_itemsMessage = *m_pageWatch->error();
        m_pageItems.clear();
    } else if (!pageItems) {
        m_itemsState = ItemsState::loading;
        m_itemsMessage.clear();
    } else if (m_pageItems.isEmpty()
               && (execution.state == PlaylistExecutionState::failed
                   || execution.state == PlaylistExecutionState::needsAttention)) {
        m_itemsState = ItemsState::failure;
        const QString summary = trimmedText(execution.errorSummary);
        m_itemsMessage = summary.isEmpty() ? detailText(QStringLiteral("playlistExecution.couldNotAnalyze")) : summary;
    } else {
        m_itemsState = ItemsState::items;
        m_itemsMessage.clear();
    }

    const DownloadRecords all = m_deps.downloads->rows();
    QHash<qint64, DownloadEntity> byId;
    for (const DownloadEntity& download : all)
        byId.insert(download.id, download);
    // Needs both the fresh m_pageItems and the complete byId. A download that is merely pending
    // deletion still has its row there and is not taken as gone.
    followCardDeletions(byId);

    // An open post is put together again from the whole download list and not from the page, so it
    // does not depend on which items the page holds.
    if (m_openPostId) {
        GroupedItem post;
        post.kind = GroupedItemKind::tiktokPost;
        post.groupId = *m_openPostId;
        for (const DownloadEntity& download : all)
            if (download.sourceKind == QLatin1String("tiktok_post") && download.sourceSelectionId == *m_openPostId)
                post.downloads << download;
        if (post.downloads.isEmpty()) {
            // closePost() rebuilds, so it must not run inside this rebuild and is put off to the
            // event loop. The remembered id keeps the delayed call from closing another post that
            // was opened in the meantime.
            const QString stale = *m_openPostId;
            QTimer::singleShot(0, this, [this, stale] {
                if (m_openPostId == stale)
                    closePost();
            });
        } else if (!m_deps.post->isOpen()) {
            post.title = post.downloads.first().title;
            m_deps.post->show(post, execution.title);
        } else {
            m_deps.post->refresh(all);
        }
    }

    // Kept as a member because headerLine() reads it later. In the loop below it replaces the
    // state text of each placeholder with the waiting text.
    m_organizationRetry = execution.retryTarget() == PlaylistExecutionRetryTarget::organization;
    const QList<qint64>& picked = m_deps.selection.ids();
    QList<ExecutionItemRow> rows;
    QList<DownloadEntity> cardDownloads;
    QList<DownloadListItem> cardItems;
    QSet<qint64> deletable;
    int selectedCount = 0;
    // Builds one row for each item and appends the item's cards to one flat list shared by the
    // page. deletable collects the picked downloads that can be deleted and is complete only after
    // the loop, which is why m_deletionOffered is worked out later.
    for (const PlaylistExecutionItem& item : std::as_const(m_pageItems)) {
        const QList<DownloadEntity> visible = visibleDownloadsOf(item, byId);
        for (const DownloadEntity& download : visible)
            if (picked.contains(download.id) && download.canDelete())
                deletable.insert(download.id);
        if (isItemSelected(item))
            ++selectedCount;
        ExecutionItemRow row;
        row.key = item.videoId;
        row.selected = isItemSelected(item);
        // The row's cards start where the list ends now, and cardCount is the growth after the
        // switch. A post, a single download and an item with three downloads get starts 0, 1 and 2
        // and counts 1, 1 and 3. A placeholder adds no card and has count 0.
        row.firstCard = int(cardItems.size());
        const Rules::ItemCards layout = Rules::itemCards(visible);
        switch (layout.kind) {
        case Rules::ItemCardKind::placeholder: {
            row.kind = QStringLiteral("placeholder");
            const QString title = trimmedText(item.title);
            // Positions count from zero, so an untitled item at position 0 is labelled with number
            // 1.
            row.title = title.isEmpty() ? detailText(QStringLiteral("playlistExecution.videoPosition"),
                                                     {{QStringLiteral("position"), QString::number(item.position + 1)}})
                                        : title;
            row.author = trimmedText(item.author);
            row.thumbnail = trimmedText(item.thumbnail);
            row.skeletonText = item.state == PlaylistExecutionItemState::skeleton && title.isEmpty() && row.thumbnail.isEmpty();
            row.showsProgress = Rules::showsItemProgress(item);
            if (m_organizationRetry) {
                row.statusText = detailText(QStringLiteral("playlistExecution.waitingForLocation"));
            } else {
                const Rules::ItemLabel label = Rules::itemLabel(item);
                row.statusText = detailText(label.key);
                if (label.scheduledStartAt)
                    row.statusText += QStringLiteral("  ·  ") + m_deps.formatDateTime(*label.scheduledStartAt);
            }
            row.selectable = Rules::isPlaceholderDeletable(item) && !m_pendingDeletionKeys.contains(item.videoId);
            row.retryable = Rules::offersItemRetry(item);
            break;
        }
        // All visible downloads of the post share one card, yet each of them goes into
        // cardDownloads. The item's own title wins, with the first download's title as the
        // fallback.
        case Rules::ItemCardKind::tiktokPost: {
            row.kind = QStringLiteral("tiktokPost");
            GroupedItem post;
            post.kind = GroupedItemKind::tiktokPost;
            post.groupId = layout.postId;
            post.downloads = visible;
            const QString title = trimmedText(item.title);
            post.title = title.isEmpty() ? visible.first().title : title;
            cardItems << post;
            cardDownloads << visible;
            break;
        }
        case Rules::ItemCardKind::single:
        case Rules::ItemCardKind::several:
            row.kind = layout.kind == Rules::ItemCardKind::single ? QStringLiteral("single") : QStringLiteral("several");
            for (const DownloadEntity& download : visible)
                cardItems << SingleItem{download};
            cardDownloads << visible;
            break;
        }
        row.cardCount = int(cardItems.size()) - row.firstCard;
        rows << row;
    }
    m_deletionOffered = std::any_of(m_pageItems.cbegin(), m_pageItems.cend(), [&](const PlaylistExecutionItem& item) {
        return hasDeletableSelection(item, deletable, byId);
    });
    // 0 is none, 1 is some and 2 is all. Of ten items, three selected give 1. Testing for zero
    // first makes an empty page 0, although its two counts are equal.
    m_selectAllState = selectedCount == 0 ? 0 : selectedCount == m_pageItems.size() ? 2 : 1;

    DownloadListAssemblyInput input;
    input.downloads = cardDownloads;
    input.items = cardItems;
    // The cards go in before the rows, because firstCard and cardCount are positions in the card
    // list just set.
    m_deps.cardModel->setInput(input, {}, {});
    m_rows->setRows(std::move(rows));

    // Playing, opening the folder and retrying concern the whole execution, so these flags look at
    // all downloads of its group and not only at those on the page.
    QList<DownloadEntity> executionDownloads;
    const QString group = execution.downloadGroupId();
    for (const DownloadEntity& download : all)
        if (download.playlistId == group)
            executionDownloads << download;
    m_canPlay = std::any_of(executionDownloads.cbegin(), executionDownloads.cend(), [](const DownloadEntity& d) {
        return d.status == DownloadStatus::completed && PlaybackQueueNotifier::isPlayable(d);
    });
    // A folder can be opened as soon as there is one download or a resolved path, even before any
    // download exists.
    m_canOpenFolder = !executionDownloads.isEmpty() || !trimmedText(execution.resolvedCollectionPath).isEmpty();
    const bool anyRetryable = std::any_of(executionDownloads.cbegin(), executionDownloads.cend(),
                                          [](const DownloadEntity& d) { return d.canRetry(); });
    // A running execution offers no retry, even when one of its downloads could be retried; the
    // state has to be terminal first.
    m_offersRetry = isTerminal(execution.state) && execution.shouldOfferRetry(anyRetryable);
    Q_EMIT changed();
}

QString PlaylistExecutionDetailDialogModel::itemsStateName() const
{
    switch (m_itemsState) {
    case ItemsState::loading: return QStringLiteral("loading");
    case ItemsState::error: return QStringLiteral("error");
    case ItemsState::failure: return QStringLiteral("failure");
    case ItemsState::items: break;
    }
    return QStringLiteral("items");
}

QString PlaylistExecutionDetailDialogModel::title() const
{
    return m_execution ? m_execution->title : QString();
}

bool PlaylistExecutionDetailDialogModel::fixedCollection() const
{
    return m_execution && m_execution->sourceKind == QLatin1String("fixed_collection");
}

QString PlaylistExecutionDetailDialogModel::platform() const
{
    return m_execution ? m_execution->sourcePlatform : QString();
}

// Mixes the current execution with m_organizationRetry from the last rebuild. It gives an empty
// string without an execution and for a line of kind none.
QString PlaylistExecutionDetailDialogModel::headerLine() const
{
    if (!m_execution)
        return {};
    const Rules::HeaderLine line = Rules::headerLine(*m_execution, m_organizationRetry);
    switch (line.kind) {
    case Rules::HeaderLineKind::controlFailure:
        return DownloadFeedback::partialFailure(int(line.succeeded), int(line.failed));
    case Rules::HeaderLineKind::organizationWaiting:
        return detailText(QStringLiteral("playlistExecution.organizationWaiting"),
                          {{QStringLiteral("count"), QString::number(line.count)}});
    case Rules::HeaderLineKind::uploader: return line.uploader;
    case Rules::HeaderLineKind::none: break;
    }
    return {};
}

bool PlaylistExecutionDetailDialogModel::headerLineWarns() const
{
    return m_execution && m_execution->controlFailure().has_value();
}

QString PlaylistExecutionDetailDialogModel::plannedFolder() const
{
    return m_execution ? detailText(QStringLiteral("playlistExecution.plannedFolder"),
                                    {{QStringLiteral("path"), Rules::plannedFolderLabel(*m_execution)}})
                       : QString();
}

QList<CardMenuItem> PlaylistExecutionDetailDialogModel::pageSizeMenu() const
{
    QList<DownloadMenuEntry> entries;
    for (const int size : Rules::pageSizes()) {
        DownloadMenuEntry entry;
        entry.key = QStringLiteral("page-size-%1").arg(size);
        entry.name = QString::number(size);
        entry.label = entry.name;
        entry.checked = size == m_pageSize;
        if (entry.checked)
            entry.icon = QStringLiteral("check");
        entries << entry;
    }
    return CardMaps::menu(entries);
}

// Works on a copy of the shared selection and then replaces it whole, so ids picked outside this
// call stay. With 1 and 2 picked, adding 2 and 3 gives 1, 2 and 3; taking 2 away again leaves 1
// and 3.
void PlaylistExecutionDetailDialogModel::publishSelection(const QSet<qint64>& ids, bool add)
{
    const QList<qint64>& current = m_deps.selection.ids();
    QSet<qint64> next(current.cbegin(), current.cend());
    if (add)
        next.unite(ids);
    else
        next.subtract(ids);
    m_deps.selection.replaceWith(next);
}

// Only items of the current page can be toggled; another key is ignored. Both halves of the
// selection are written, since isItemSelected() accepts either and an item would stay selected if
// one were left behind. The direct rebuild() is needed for items without downloads, where only the
// key changes.
void PlaylistExecutionDetailDialogModel::toggleItemSelection(const QString& key, bool selected)
{
    const auto item = std::find_if(m_pageItems.cbegin(), m_pageItems.cend(),
                                   [&key](const PlaylistExecutionItem& i) { return i.videoId == key; });
    if (item == m_pageItems.cend())
        return;
    if (selected)
        m_selectedItemKeys.insert(key);
    else
        m_selectedItemKeys.remove(key);
    const QList<qint64> ids = Rules::downloadIdsFor(*item);
    publishSelection(QSet<qint64>(ids.cbegin(), ids.cend()), selected);
    rebuild();
}

void PlaylistExecutionDetailDialogModel::togglePageSelection()
{
    if (m_pageItems.isEmpty())
        return;
    // Only a fully selected page is cleared. With three of ten items selected, the state is 1 and
    // the call selects the remaining seven.
    const bool all = m_selectAllState == 2;
    QSet<qint64> ids;
    for (const PlaylistExecutionItem& item : std::as_const(m_pageItems)) {
        if (all)
            m_selectedItemKeys.remove(item.videoId);
        else
            m_selectedItemKeys.insert(item.videoId);
        for (const qint64 id : Rules::downloadIdsFor(item))
            ids.insert(id);
    }
    publishSelection(ids, !all);
    rebuild();
}

// The keys are cleared before the shared selection, so a rebuild set off by its signal already
// finds them gone. The rebuild at the end is for the keys alone; the picked ids report their
// change through the connection made in the constructor.
void PlaylistExecutionDetailDialogModel::clearSelection()
{
    const bool hadItems = !m_selectedItemKeys.isEmpty();
    m_selectedItemKeys.clear();
    if (!m_deps.selection.ids().isEmpty())
        m_deps.selection.replaceWith({});
    if (hadItems)
        rebuild();
}

// Pages count from zero, so three pages allow 0 to 2. The selection is dropped first because
// deletion looks only at the items of the current page. pageReset() follows the rebuild, when the
// new page is already in place.
void PlaylistExecutionDetailDialogModel::goToPage(int page)
{
    if (page < 0 || page >= m_pageCount)
        return;
    clearSelection();
    m_page = page;
    rebuild();
    Q_EMIT pageReset();
}

void PlaylistExecutionDetailDialogModel::setPageSize(int size)
{
    if (!Rules::pageSizes().contains(size))
        return;
    clearSelection();
    m_pageSize = size;
    // The same page number would start elsewhere under the new size: page 2 begins at item 50 with
    // 25 a page, but at 100 with 50 a page. So the list goes back to its start.
    m_page = 0;
    rebuild();
    Q_EMIT pageReset();
}

void PlaylistExecutionDetailDialogModel::deleteSelected(QObject* view)
{
    detach(deleteSelectedItems(View(view)), this);
}

namespace {

// The facts of one deletion, fixed before the first wait. The coroutine and its callbacks share it
// through a shared_ptr, so it stays valid without the dialog. targets and keys are filled in step;
// requested holds the download ids the user asked to delete.
struct ExecutionItemDeletion {
    QString executionId;
    QStringList keys;
    QList<PlaylistExecutionItem> targets;
    QSet<qint64> requested;
};

} // namespace

// Marks the selected items as pending, asks the removal which downloads belong to them, has those
// deleted through the downloads list, and then removes the items in the commit step. Without
// matching downloads the commit runs directly. A second call while one is running returns at once.
QCoro::Task<> PlaylistExecutionDetailDialogModel::deleteSelectedItems(View view)
{
    if (m_busy || !m_execution)
        co_return;
    const Lifetime life(this);
    const DownloadRecords all = m_deps.downloads->rows();
    QHash<qint64, DownloadEntity> byId;
    for (const DownloadEntity& download : all)
        byId.insert(download.id, download);
    const QList<qint64> picked = m_deps.selection.ids();
    QSet<qint64> deletable;
    for (const PlaylistExecutionItem& item : std::as_const(m_pageItems))
        for (const qint64 id : Rules::downloadIdsFor(item))
            if (picked.contains(id) && byId.contains(id) && byId.value(id).canDelete())
                deletable.insert(id);
    auto deletion = std::make_shared<ExecutionItemDeletion>();
    deletion->executionId = m_executionId;
    deletion->requested = QSet<qint64>(picked.cbegin(), picked.cend());
    for (const PlaylistExecutionItem& item : std::as_const(m_pageItems)) {
        if (!hasDeletableSelection(item, deletable, byId))
            continue;
        deletion->targets << item;
        deletion->keys << item.videoId;
        // Ticking an item asks for all its linked downloads, even those not picked one by one, so
        // their ids are added to the picked ones.
        if (m_selectedItemKeys.contains(item.videoId))
            for (const qint64 id : Rules::downloadIdsFor(item))
                deletion->requested.insert(id);
    }
    if (deletion->targets.isEmpty())
        co_return;
    // Both marks are set before the first wait. m_busy turns away a second deletion, and the
    // pending keys make the placeholders unselectable and keep followCardDeletions() away from
    // these items.
    m_busy = true;
    for (const QString& key : std::as_const(deletion->keys))
        m_pendingDeletionKeys.insert(key);
    rebuild();

    // Takes the pending marks back and shows the items as they are now. It may run twice, since
    // removing a key that is not there does nothing.
    const auto unmark = [this, life, deletion] {
        if (!life)
            return;
        for (const QString& key : std::as_const(deletion->keys))
            m_pendingDeletionKeys.remove(key);
        rebuild();
    };
    // Local copies, because m_deps belongs to the model and may not be read once the model has
    // gone during a wait.
    const std::shared_ptr<PlaylistExecutionItemRemoval> removal = m_deps.itemRemoval;
    const DownloadFeedback feedback = m_deps.feedback;
    // The items go even when the dialog has gone meanwhile: the removal holds
    // what it needs and touches the dialog only while it is there.
    const auto commit = [this, life, deletion, removal, feedback, view, unmark](QSet<qint64> deleted) -> QCoro::Task<> {
        // The inner lambda captures nothing and receives all it needs as parameters, which a
        // coroutine copies into its own frame. Captures would stay in the closure object, which
        // may be destroyed while the coroutine is suspended. dialog is a bare pointer and is used
        // only after the check of life.
        return [](PlaylistExecutionDetailDialogModel* dialog, Lifetime life,
                  std::shared_ptr<ExecutionItemDeletion> deletion, std::shared_ptr<PlaylistExecutionItemRemoval> removal,
                  DownloadFeedback feedback, View view, std::function<void()> unmark,
                  QSet<qint64> deleted) -> QCoro::Task<> {
            std::optional<PlaylistExecutionItemRemovalResult> result;
            std::optional<QString> failure;
            try {
                auto removing = removal->removeItemsAfterDownloadDeletion(deletion->executionId, deletion->keys, deleted);
                result = co_await std::move(removing);
            } catch (...) {
                failure = failureText(std::current_exception());
            }
            if (!life)
                co_return;
            unmark();
            if (failure) {
                feedback.show(view, AppSnackBar::Error, *failure);
                co_return;
            }
            // Only items that were really removed lose their tick; those that were kept stay
            // selected.
            for (const QString& key : std::as_const(result->removedVideoIds))
                dialog->m_selectedItemKeys.remove(key);
            // A kept item counts as failed only if a requested download of it was not deleted.
            // With three targets, one of them kept with 4 and 5 requested but only 4 deleted,
            // failed is 1 and the message reports two successes and one failure.
            int failed = 0;
            for (const PlaylistExecutionItem& target : std::as_const(deletion->targets)) {
                if (!result->keptVideoIds.contains(target.videoId))
                    continue;
                const QList<qint64> ids = Rules::downloadIdsFor(target);
                if (std::any_of(ids.cbegin(), ids.cend(), [&](qint64 id) {
                        return deletion->requested.contains(id) && !deleted.contains(id);
                    }))
                    ++failed;
            }
            if (failed > 0)
                feedback.show(view, AppSnackBar::Warning,
                              DownloadFeedback::partialFailure(int(deletion->targets.size()) - failed, failed));
            dialog->rebuild();
        }(this, life, deletion, removal, feedback, view, unmark, std::move(deleted));
    };

    std::optional<QList<DownloadEntity>> downloads;
    std::optional<QString> failure;
    try {
        auto reading = removal->getItemDeletionDownloads(deletion->executionId,
                                                            QSet<QString>(deletion->keys.cbegin(), deletion->keys.cend()),
                                                            deletion->requested);
        downloads = co_await std::move(reading);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!life)
        co_return;
    // Nothing has been deleted at this point, so clearing the busy flag and the pending marks
    // restores the dialog before the error is shown.
    if (failure) {
        m_busy = false;
        unmark();
        feedback.show(view, AppSnackBar::Error, *failure);
        co_return;
    }
    // Nothing is left to delete in the downloads list, as with plain placeholders, so the items
    // are removed at once with an empty set of deleted ids.
    if (downloads->isEmpty()) {
        auto committing = commit({});
        co_await std::move(committing);
        if (life)
            m_busy = false;
        co_return;
    }
    auto flow = m_deps.downloads->deleteDownloads(view, *downloads, commit, unmark);
    const bool deleted = co_await std::move(flow);
    if (!life)
        co_return;
    m_busy = false;
    // A false result means the deletion did not go through, and the items must not stay marked as
    // pending.
    if (!deleted)
        unmark();
    else
        rebuild();
}

// The facts come from the last rebuild, so the menu offers the same retry, play and folder actions
// as the rest of the dialog. Without an execution it is empty.
QList<CardMenuItem> PlaylistExecutionDetailDialogModel::actionsMenu() const
{
    if (!m_execution)
        return {};
    GroupGridMenus::ExecutionMenuFacts facts;
    facts.canRetry = offersRetry();
    facts.canPlay = m_canPlay;
    facts.hasFolder = m_canOpenFolder;
    facts.single = m_execution->projectsAsHistoryItem();
    return CardMaps::menu(GroupGridMenus::executionMenu(*m_execution, facts));
}

void PlaylistExecutionDetailDialogModel::runAction(const QString& name, QObject*)
{
    // A name that stands for no known action is ignored.
    if (const std::optional<PlaylistExecutionAction> action = playlistExecutionActionFromString(name))
        detach(m_deps.commands->runAction(m_executionId, *action), this);
}

void PlaylistExecutionDetailDialogModel::retry(QObject*)
{
    if (m_offersRetry)
        detach(m_deps.commands->retry(m_executionId), this);
}

void PlaylistExecutionDetailDialogModel::retryItem(const QString& key, QObject*)
{
    detach(m_deps.commands->retryItem(m_executionId, key), this);
}

void PlaylistExecutionDetailDialogModel::changeDestination(QObject*)
{
    // Asked again at the moment of the call, because the banner's offer may have ended since the
    // button was drawn.
    if (bannerOffersChangeDestination())
        detach(m_deps.commands->changeDestination(m_executionId), this);
}

// Only records the post's id; the rebuild collects the downloads and shows the view. The selection
// is cleared first, so nothing ticked in the item list carries over into the post.
void PlaylistExecutionDetailDialogModel::openPost(const QString& postId)
{
    clearSelection();
    m_openPostId = postId;
    rebuild();
}

void PlaylistExecutionDetailDialogModel::closePost()
{
    if (!m_openPostId)
        return;
    // The id has to go first. clearSelection() can rebuild, and a rebuild that finds an id but a
    // closed view would show the post again. It also ends the call that comes back through the
    // view's changed signal when close() is called below.
    m_openPostId.reset();
    clearSelection();
    if (m_deps.post->isOpen())
        m_deps.post->close();
    rebuild();
}

namespace {

// Holds the model until its dialog has gone.
QCoro::Task<> runPlaylistExecutionDetailModel(DialogModelPtr<PlaylistExecutionDetailDialogModel> model,
                                              QPointer<QObject> view)
{
    const QUrl source(QStringLiteral("qrc:/qt/qml/Korvel/Playlists/PlaylistExecutionDetailDialog.qml"));
    // The dialog gets only a bare pointer. The owning pointer is a by-value parameter, so it lives
    // in this coroutine's frame until the wait below is over.
    auto showing = runDialogFrom(std::move(view), source, model.get());
    co_await std::move(showing);
}

} // namespace

QCoro::Task<> showPlaylistExecutionDetailDialog(QPointer<QObject> view,
                                                DialogModelPtr<PlaylistExecutionDetailDialogModel> model)
{
    return runPlaylistExecutionDetailModel(std::move(model), std::move(view));
}

} // namespace korvel
