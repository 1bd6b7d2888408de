/*
 * Turns key presses, taps, buttons and menu entries on list rows into commands, openings and
 * signals. Methods that act on a row look it up in the model at that moment and do nothing if it
 * does not fit; longer work is started with detach, so the call returns while it goes on. Focus is
 * an identity with its last index, realigned when the model settles, while the selection lives in
 * m_deps.selection. singleMenu and cardMenu build the menus, whose entries come back by name
 * through runMenuEntry and runCardMenuEntry.
 */
#include "features/download_list/presentation/download_list_controller.h"

#include "core/utils/async/detach.h"
#include "features/download_list/domain/download_list_keys.h"
#include "features/download_list/domain/download_menu_model.h"
#include "features/download_list/domain/group_grid_menus.h"
#include "features/download_list/domain/grouped_card_open_action.h"
#include "features/download_list/presentation/card_maps.h"
#include "features/download_list/domain/history/source_execution_item_view.h"

#include <algorithm>

namespace korvel {

namespace {

// J and K stand in for the down and up arrows. Keys without a meaning here become other, which
// leaves the decision to DownloadListKeys.
DownloadListKey keyOf(int key) {
    switch (key) {
    case Qt::Key_Escape: return DownloadListKey::escape;
    case Qt::Key_Down:
    case Qt::Key_J: return DownloadListKey::down;
    case Qt::Key_Up:
    case Qt::Key_K: return DownloadListKey::up;
    case Qt::Key_Return: return DownloadListKey::enter;
    case Qt::Key_Space: return DownloadListKey::space;
    default: return DownloadListKey::other;
    }
}

} // namespace

DownloadListController::DownloadListController(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_geometry(DownloadListRowGeometry::of(m_deps.brand, false)) {
    // Rows can move or vanish when the items settle, so the focus index is looked up again each
    // time.
    connect(m_deps.model.get(), &DownloadListItemModel::itemsSettled, this, &DownloadListController::reconcileFocus);
    // Signing in is optional; methods that use it test the pointer again.
    if (m_deps.signIn)
        connect(m_deps.signIn.get(), &ExecutionSignIn::changed, this, &DownloadListController::signInChanged);
    connect(m_deps.selection.picked.get(), &StateNotifierBase::stateChanged, this,
            &DownloadListController::selectionChanged);
}

// Both fields are set before the signal, so a listener sees a matching pair. An unchanged pair
// sends nothing, which lets reconcileFocus call this after each settling.
void DownloadListController::setFocus(std::optional<QString> identity, std::optional<int> index) {
    if (m_focused == identity && m_focusedIndex == index)
        return;
    m_focused = std::move(identity);
    m_focusedIndex = index;
    Q_EMIT focusChanged();
}

// A row without an identity leaves the focus where it was.
void DownloadListController::focusRow(int row) {
    const QString identity = m_deps.model->identityAt(row);
    if (!identity.isEmpty())
        setFocus(identity, row);
}

// The identity is what holds the focus, and the index follows it. If the focused row was at 3 and
// one row is inserted above it, the index becomes 4; if the row is gone, the focus is cleared.
void DownloadListController::reconcileFocus() {
    if (!m_focused)
        return;
    const int position = m_deps.model->indexOfIdentity(*m_focused);
    if (position < 0)
        setFocus(std::nullopt, std::nullopt);
    else
        setFocus(m_focused, position);
}

QSet<qint64> DownloadListController::selection() const {
    const QList<qint64>& ids = m_deps.selection.ids();
    return QSet<qint64>(ids.cbegin(), ids.cend());
}

void DownloadListController::toggleSelection(int row) {
    if (const auto download = m_deps.model->downloadAt(row))
        m_deps.selection.toggle(download->id);
}

// Answers whether the key was used. DownloadListKeys::decide makes the choice from the items, the
// focus and the selection, and the switch carries it out. Repeats from a held key are refused, so
// holding an arrow moves the focus by one row.
bool DownloadListController::handleKey(int key, bool autoRepeat, QObject* view) {
    if (autoRepeat)
        return false;
    const DownloadListKeyDecision decision =
        DownloadListKeys::decide(keyOf(key), m_deps.model->items(), m_focused, selectionCount() > 0,
                                 m_opensExecutions, m_opensPlaylists);
    using Kind = DownloadListKeyDecision::Kind;
    switch (decision.kind) {
    case Kind::ignored: return false;
    case Kind::clearSelection:
        m_deps.selection.replace({});
        return true;
    case Kind::clearFocus: setFocus(std::nullopt, std::nullopt); return true;
    case Kind::focusIndex: focusRow(decision.index); return true;
    case Kind::openExecution: Q_EMIT openExecutionRequested(decision.key); return true;
    case Kind::openPlaylist: Q_EMIT openPlaylistRequested(decision.key); return true;
    // For this kind and openDownload the decision must carry a download, since it is dereferenced
    // without a test.
    case Kind::toggleSelection: m_deps.selection.toggle(decision.download->id); return true;
    case Kind::openDownload:
        Q_UNUSED(view);
        m_deps.opener->showRow(*decision.download);
        return true;
    }
    return false;
}

// While anything is selected a tap toggles the row instead of opening it. Tapping the only
// selected row empties the selection, so the next tap opens again.
void DownloadListController::tap(int row, QObject* view) {
    const auto download = m_deps.model->downloadAt(row);
    if (!download)
        return;
    if (selectionCount() > 0) {
        toggleSelection(row);
        return;
    }
    detach(m_deps.opener->openRow(view, *download, m_deps.model->fileMissing(download->id)), this);
}

// Works out the row's presentation afresh and runs its primary action, so what happens follows the
// download's state at the press and not what was drawn earlier.
void DownloadListController::primary(int row, QObject* view) {
    const auto download = m_deps.model->downloadAt(row);
    if (!download)
        return;
    const bool missing = m_deps.model->fileMissing(download->id);
    // These facts influence which action the presenter picks, so they should match what the row
    // itself is drawn from.
    DownloadRowContext context;
    context.brand = m_deps.brand;
    context.fileMissing = missing;
    context.waitingForSlot = m_deps.model->waitingForSlot(download->id);
    context.signInSuppressed = m_deps.model->signInSuppressed(download->id);
    const DownloadRowView v =
        DownloadRowPresenter::present(*download, context, DownloadListPalette::of(m_deps.brand, false));
    DownloadCommands& commands = *m_deps.commands;
    switch (v.primaryAction) {
    case RowPrimaryAction::pause: detach(commands.pause(view, download->id), this); break;
    case RowPrimaryAction::retry: detach(commands.retry(view, download->id), this); break;
    case RowPrimaryAction::resume: detach(commands.resume(view, download->id), this); break;
    case RowPrimaryAction::start: detach(commands.startNow(view, download->id), this); break;
    case RowPrimaryAction::cancel: detach(commands.cancel(view, download->id), this); break;
    case RowPrimaryAction::delete_: detach(m_deps.deletion->deleteOne(view, *download), this); break;
    case RowPrimaryAction::recoverMissing: detach(commands.recoverMissingFile(view, *download), this); break;
    // Both actions lead to the download's page in the browser, where the user goes on.
    case RowPrimaryAction::signIn:
    case RowPrimaryAction::openBrowser: detach(commands.openInBrowser(view, *download, missing), this); break;
    case RowPrimaryAction::none: break;
    }
}

void DownloadListController::openFolder(int row, QObject* view) {
    if (const auto download = m_deps.model->downloadAt(row))
        detach(m_deps.opener->openFileLocation(view, *download), this);
}

void DownloadListController::openFromThumbnail(int row, QObject* view) {
    if (const auto download = m_deps.model->downloadAt(row))
        detach(m_deps.opener->openPlayer(view, *download), this);
}

void DownloadListController::restartStalled(int row, QObject* view) {
    if (const auto download = m_deps.model->downloadAt(row))
        detach(m_deps.commands->restartStalled(view, download->id), this);
}

// The hook is optional; without it the request is dropped.
void DownloadListController::keepWaiting(int row) {
    const auto download = m_deps.model->downloadAt(row);
    if (download && m_deps.keepWaitingOnStall)
        m_deps.keepWaitingOnStall(download->id);
}

// Covers rows that stand for work in progress and not for a download: a playlist session is ended
// through the command target, a provisional extraction through its hook. Other rows are left
// alone.
void DownloadListController::cancelRow(int row) {
    const QList<DownloadListItem>& items = m_deps.model->items();
    if (row < 0 || row >= items.size())
        return;
    if (const auto* session = itemIf<PlaylistSessionItem>(items[row])) {
        if (const auto target = m_deps.commands->target())
            target->endPlaylistSession(session->session.id);
    } else if (holdsItem<ExtractionProvisionalItem>(items[row]) && m_deps.cancelExtraction) {
        m_deps.cancelExtraction();
    }
}

void DownloadListController::setSelection(const QSet<qint64>& ids) {
    m_deps.selection.replaceWith(ids);
}

// Differs from menu only in the builder handed to singleMenu; the context is the same.
QList<CardMenuItem> DownloadListController::gridMenu(int row) const { return singleMenu(row, &DownloadMenuModel::gridMenu); }

QList<CardMenuItem> DownloadListController::menu(int row) const { return singleMenu(row, &DownloadMenuModel::build); }

// Offers a menu for single rows alone; groups and executions get theirs from cardMenu. The item is
// indexed only after downloadAt has answered for the row, so the order of the two tests matters.
QList<CardMenuItem> DownloadListController::singleMenu(int row, MenuBuilder build) const {
    const auto download = m_deps.model->downloadAt(row);
    if (!download || !std::holds_alternative<SingleItem>(m_deps.model->items()[row]))
        return {};
    DownloadMenuContext context;
    context.deviceTransferAvailable = m_deps.deviceTransferAvailable;
    context.fileMissing = m_deps.model->fileMissing(download->id);
    // The builder gets the stored download and the one displayed, because a download waiting for a
    // slot may be shown with another status.
    const DownloadEntity shown =
        DownloadListHelpers::displayedDownload(*download, m_deps.model->waitingForSlot(download->id));
    // Taken from the difference between the two statuses, so the flag stays false when waiting
    // does not change what is shown.
    context.waitsForSlot = shown.status != download->status;
    return CardMaps::menu(build(*download, shown, context));
}

// The kind matters for priority choices alone, whose name is the priority; "high" and "low" are
// matched and other names mean normal. For the remaining entries the name is that of an action.
void DownloadListController::runMenuEntry(int row, const QString& kind, const QString& name, QObject* view) {
    const auto download = m_deps.model->downloadAt(row);
    if (!download)
        return;
    if (kind == QStringLiteral("priorityChoice")) {
        const DownloadPriority priority = name == QStringLiteral("high")  ? DownloadPriority::high
                                          : name == QStringLiteral("low") ? DownloadPriority::low
                                                                          : DownloadPriority::normal;
        detach(m_deps.commands->setPriority(view, download->id, priority), this);
        return;
    }
    // Finds the action by comparing names from value 0 up to addToPlaylist. That value has to stay
    // the highest: an action placed after it would not be found and its entry would do nothing.
    for (int a = 0; a <= int(DownloadContextMenuAction::addToPlaylist); ++a) {
        if (toString(DownloadContextMenuAction(a)) == name) {
            runAction(*download, DownloadContextMenuAction(a), view);
            return;
        }
    }
}

// Runs a menu action on the download as it was when the entry was looked up. Commands, the opener,
// the deletion service and the row dialogs each take their share.
void DownloadListController::runAction(const DownloadEntity& d, DownloadContextMenuAction action, QObject* view) {
    using A = DownloadContextMenuAction;
    DownloadCommands& commands = *m_deps.commands;
    DownloadOpener& opener = *m_deps.opener;
    switch (action) {
    case A::openFile:
    case A::watchNow: detach(opener.openPlayer(view, d), this); break;
    case A::showInFolder: detach(opener.openFileLocation(view, d), this); break;
    case A::shareFile: opener.share(view, d); break;
    case A::pause: detach(commands.pause(view, d.id), this); break;
    case A::resume: detach(commands.resume(view, d.id), this); break;
    case A::stopAndSave: detach(commands.stopAndSave(view, d.id), this); break;
    case A::startNow: detach(commands.startNow(view, d.id), this); break;
    case A::cancel: detach(commands.cancel(view, d.id), this); break;
    case A::retry: detach(commands.retry(view, d.id), this); break;
    case A::copyUrl: commands.copyUrl(view, d); break;
    case A::openInBrowser:
        detach(commands.openInBrowser(view, d, m_deps.model->fileMissing(d.id)), this);
        break;
    case A::playNext: opener.playNext(view, d); break;
    case A::addToQueue: opener.addToQueue(view, d); break;
    case A::copyFilePath: commands.copyFilePath(view, d); break;
    case A::deleteDownload: detach(m_deps.deletion->deleteOne(view, d), this); break;
    // Uses the same recovery as the primary button of a row whose file is missing.
    case A::redownload: detach(commands.recoverMissingFile(view, d), this); break;
    case A::convert: detach(opener.launchStudioTool(view, d, StudioToolId::convert), this); break;
    // The row dialogs are optional; without them this entry and the two below do nothing.
    case A::editNote:
        if (m_deps.rowDialogs)
            detach(DownloadRowDialogs::editNote(*m_deps.rowDialogs, view, d.id, d.userNote), this);
        break;
    case A::addToPlaylist:
        if (m_deps.rowDialogs)
            detach(DownloadRowDialogs::addToPlaylist(*m_deps.rowDialogs, view, d.id), this);
        break;
    case A::schedule:
        if (m_deps.rowDialogs)
            detach(DownloadRowDialogs::schedule(*m_deps.rowDialogs, view, d.id), this);
        break;
    case A::sendToDevice:
    case A::reportError: break;
    }
}

// Answers a copy, so the group stays usable after the model changes. A playlist session is turned
// into a group, which lets the group methods serve it too; an execution row gives nothing and is
// tested for separately.
std::optional<GroupedItem> DownloadListController::groupAt(int row) const {
    const QList<DownloadListItem>& items = m_deps.model->items();
    if (row < 0 || row >= items.size())
        return std::nullopt;
    if (const auto* group = itemIf<GroupedItem>(items[row]))
        return *group;
    if (const auto* session = itemIf<PlaylistSessionItem>(items[row]))
        return session->asGroup();
    return std::nullopt;
}

GroupedCardOpenAction DownloadListController::openActionFor(const GroupedItem& group) const {
    // The live members; the group's own downloads when none is live.
    QList<DownloadEntity> members = m_deps.groups ? m_deps.groups->actionDownloads(group) : group.downloads;
    return decideGroupedCardOpenAction(members.isEmpty() ? group.downloads : members, group.kind);
}

// The pointer refers to an item of the model's own list, so it must be used before that list
// changes and not kept across a suspension.
const PlaylistExecutionListItem* DownloadListController::executionAt(int row) const {
    const QList<DownloadListItem>& items = m_deps.model->items();
    return row >= 0 && row < items.size() ? itemIf<PlaylistExecutionListItem>(items[row]) : nullptr;
}

// Execution rows have the identity "execution_" followed by the id, so id 42 is sought as
// "execution_42". An id not in the list gives a negative index, which executionAt turns into null.
const PlaylistExecutionListItem* DownloadListController::executionById(const QString& executionId) const {
    return executionAt(m_deps.model->indexOfIdentity(QStringLiteral("execution_") + executionId));
}

// Needs both: the session shows as a single history item, and its failure is one that signing in
// resolves.
bool DownloadListController::offersSignInFor(const QString& executionId) const {
    const auto* execution = executionById(executionId);
    return execution && execution->session->projectsAsHistoryItem() &&
           SourceExecutionItemView{execution->session, execution->summary.toOptional()}.signInResolvesFailure();
}

// Not a coroutine itself, so the lookup happens during the call and the pointer is used at once.
QCoro::Task<> DownloadListController::retryExecution(QPointer<QObject> view, QString executionId) {
    const auto* execution = executionById(executionId);
    // The caller still gets a task to await, one that finishes without doing anything. The lambda
    // captures nothing, so its coroutine does not depend on the closure, which is gone after this
    // statement.
    if (!execution || !m_deps.executionActions)
        return []() -> QCoro::Task<> { co_return; }();
    return m_deps.executionActions->run(std::move(view), *execution, PlaylistExecutionAction::retryFailed);
}

// Asks for the execution page only where the list is set to open executions.
void DownloadListController::openExecutionAt(int row) {
    if (const auto* execution = executionAt(row); execution && m_opensExecutions)
        Q_EMIT openExecutionRequested(execution->session->id);
}

// Tries the most specific target first: an execution's page, the TikTok post view, the playlist
// page. What remains fills the playback queue and shows the group's first download.
void DownloadListController::openGroup(int row, QObject* view) {
    Q_UNUSED(view);
    // Returns even when openExecutionAt sends no signal, so an execution is not treated as a group
    // further down.
    if (executionAt(row)) {
        openExecutionAt(row);
        return;
    }
    const auto group = groupAt(row);
    if (!group)
        return;
    if (group->kind == GroupedItemKind::tiktokPost && m_deps.openTikTokPost) {
        m_deps.openTikTokPost(*group);
        return;
    }
    // A group may have a playlist key while this list does not open playlists; it then goes on to
    // the queue.
    if (const auto key = DownloadListItems::playlistKey(*group); key && m_opensPlaylists) {
        Q_EMIT openPlaylistRequested(*key);
        return;
    }
    if (group->downloads.isEmpty())
        return;
    const GroupedCardOpenAction action = openActionFor(*group);
    // An image carousel matches neither case, so the queue is left as it was.
    if (const auto* video = std::get_if<OpenVideoQueue>(&action))
        m_deps.opener->setQueue(video->queue);
    else if (const auto* audio = std::get_if<OpenAudioQueue>(&action))
        m_deps.opener->setQueue(audio->queue);
    m_deps.opener->showRow(group->downloads.first());
}

// Goes straight to the player, where openGroup shows the row. Groups without downloads are turned
// away, as there is nothing to play.
void DownloadListController::viewAll(int row, QObject* view) {
    const auto group = groupAt(row);
    if (!group || group->downloads.isEmpty())
        return;
    if (group->kind == GroupedItemKind::tiktokPost && m_deps.openTikTokPost) {
        m_deps.openTikTokPost(*group);
        return;
    }
    const GroupedCardOpenAction action = openActionFor(*group);
    if (const auto* carousel = std::get_if<OpenImageCarousel>(&action)) {
        detach(m_deps.opener->openPlayer(view, carousel->initial, false, false), this);
        return;
    }
    // With the carousel handled, the action has to hold one of the two queues, and that queue must
    // not be empty because its first entry starts playing.
    const auto* video = std::get_if<OpenVideoQueue>(&action);
    const auto* audio = std::get_if<OpenAudioQueue>(&action);
    const QList<DownloadEntity>& queue = video ? video->queue : audio->queue;
    // The queue is set before the player opens, so the player finds the whole group and not only
    // the first entry.
    m_deps.opener->setQueue(queue);
    detach(m_deps.opener->openPlayer(view, queue.first(), false, false), this);
}

// Chooses the action from the group's present state and whether a member's file is missing, then
// dispatches on its name. A name not listed below does nothing.
void DownloadListController::groupPrimary(int row, QObject* view) {
    const auto group = groupAt(row);
    if (!group || !m_deps.groups)
        return;
    GroupCommands& groups = *m_deps.groups;
    const QString action = CardMaps::primaryActionName(
        DownloadListHelpers::groupedPrimaryActionFor(*group, m_deps.model->anyMemberFileMissing(row)));
    if (action == QLatin1String("cancelSession"))
        detach(groups.cancelGroup(view, *group), this);
    else if (action == QLatin1String("openCarousel"))
        viewAll(row, view);
    else if (action == QLatin1String("retry"))
        detach(groups.retryFailed(view, *group, GroupCommands::RetryReport::outcome), this);
    else if (action == QLatin1String("resume"))
        detach(groups.resumePaused(view, *group), this);
    else if (action == QLatin1String("pause"))
        detach(groups.pauseActive(view, *group), this);
    else if (action == QLatin1String("start"))
        detach(groups.startPending(view, *group), this);
    else if (action == QLatin1String("delete"))
        detach(groups.deleteAll(view, *group), this);
}

void DownloadListController::groupOpenFolder(int row, QObject* view) {
    if (const auto group = groupAt(row); group && m_deps.groups)
        detach(m_deps.groups->openFolder(view, *group), this);
}

// Reads the count the model already provides for the grid card, so menu and card agree. A row
// without such data yields a default value and not an error.
int DownloadListController::gridFailedCount(int row) const {
    return m_deps.model->data(m_deps.model->index(row), DownloadListItemModel::GroupGridRole)
        .value<GroupGridValues>()
        .failedCount;
}

// Executions are tested first because they have a menu of their own, and none at all when no
// execution actions are set. For groups the grid and the list card use different builders.
QList<CardMenuItem> DownloadListController::cardMenu(int row, bool grid) const {
    if (const auto* execution = executionAt(row)) {
        if (!m_deps.executionActions)
            return {};
        const int failed = gridFailedCount(row);
        GroupGridMenus::ExecutionMenuFacts facts;
        facts.canRetry = GroupGridMenus::canRetryExecution(execution->session, failed, execution->summary);
        // One completed and playable member is enough to offer playing.
        facts.canPlay = std::any_of(execution->downloads.cbegin(), execution->downloads.cend(), [](const DownloadEntity& d) {
            return d.status == DownloadStatus::completed && PlaybackQueueNotifier::isPlayable(d);
        });
        // Either a download or a collection path will do; a path of blanks alone is trimmed to
        // nothing and does not count.
        facts.hasFolder = !execution->downloads.isEmpty() ||
                          !execution->session->resolvedCollectionPath.value_or(QString()).trimmed().isEmpty();
        facts.single = execution->session->projectsAsHistoryItem();
        return CardMaps::menu(GroupGridMenus::executionMenu(execution->session, facts));
    }
    const auto group = groupAt(row);
    if (!group)
        return {};
    if (grid) {
        return CardMaps::menu(GroupGridMenus::groupMenu(*group, gridFailedCount(row), !group->downloads.isEmpty()));
    }
    // all_of is true for an empty range, so a group without downloads counts as all images here.
    const bool allImages = std::all_of(group->downloads.cbegin(), group->downloads.cend(), [](const DownloadEntity& d) {
        return DownloadListHelpers::fileKind(d) == DownloadListHelpers::FileKind::image;
    });
    return CardMaps::menu(GroupGridMenus::groupedCardMenu(GroupedCards::allCompleted(*group),
                                                     m_deps.model->anyMemberFileMissing(row), allImages));
}

// Takes the names that cardMenu hands out. Executions pass theirs on to executionAction; groups
// are matched below, and a name that is not listed is ignored.
void DownloadListController::runCardMenuEntry(int row, const QString& name, bool grid, QObject* view) {
    if (const auto* execution = executionAt(row)) {
        // A retry of a failure that signing in resolves signs in first.
        const bool signIn =
            name == QLatin1String("retryFailed") && m_deps.signIn && offersSignInFor(execution->session->id);
        signIn ? signInAndRetry(row, view) : executionAction(row, name, view);
        return;
    }
    const auto group = groupAt(row);
    if (!group || !m_deps.groups)
        return;
    GroupCommands& groups = *m_deps.groups;
    // The same entry means different things: on a grid card it opens the group, on a list card it
    // goes to the player.
    if (name == QLatin1String("open"))
        grid ? openGroup(row, view) : viewAll(row, view);
    else if (name == QLatin1String("folder"))
        groupOpenFolder(row, view);
    else if (name == QLatin1String("copyUrl"))
        groups.copyUrl(view, *group);
    else if (name == QLatin1String("delete") || name == QLatin1String("deleteAll"))
        detach(groups.deleteAll(view, *group), this);
    else if (name == QLatin1String("retryFailed"))
        detach(groups.retryFailed(view, *group, GroupCommands::RetryReport::refusalsOnly), this);
    else if (name == QLatin1String("cancel"))
        detach(groups.cancelGroup(view, *group), this);
}

// The name must be that of a known execution action; another name, or a row that is no longer an
// execution, ends here quietly.
void DownloadListController::executionAction(int row, const QString& name, QObject* view) {
    const auto* execution = executionAt(row);
    const auto action = playlistExecutionActionFromString(name);
    if (execution && action && m_deps.executionActions)
        detach(m_deps.executionActions->run(view, *execution, *action), this);
}

// Hands over the session id and not the item, since the model may replace its items while the user
// signs in. The address is read now for the same reason.
void DownloadListController::signInAndRetry(int row, QObject* view) {
    const auto* execution = executionAt(row);
    if (!execution || !m_deps.signIn)
        return;
    const QString url = SourceExecutionItemView{execution->session, execution->summary.toOptional()}.sourceUrl();
    detach(m_deps.signIn->signInAndRetry(view, execution->session->id, url), this);
}

} // namespace korvel
