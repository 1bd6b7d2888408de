/*
 * Keeps what the library explorer shows and carries out its file operations. Navigation writes to
 * the explorer notifier, whose changed signal rebuilds the tree and renews the content watches;
 * the watches then fill the models and signal the view. Operations run inside runOperation, which
 * raises m_busy, and the methods that begin them return early while it is up. The start methods
 * check the storage and ask the view for input, the submit methods act on the answer. Coroutines
 * and callbacks hold a Lifetime and test it after a wait before they touch a member.
 */
#include "features/library/presentation/screens/library_screen_state.h"

#include "core/database/app_database.h"
#include "core/logging/app_logger.h"
#include "core/platform/desktop/desktop_files.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/library/domain/collection_name_policy.h"
#include "features/library/domain/home_library_services.h"
#include "features/library/domain/library_collection_feed.h"
#include "features/library/domain/library_file_work.h"
#include "features/library/domain/library_repository.h"
#include "features/library/domain/library_tree_watch.h"
#include "features/library/presentation/library_explorer_notifier.h"
#include "features/library/presentation/library_explorer_preferences.h"
#include "features/library/presentation/library_texts.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace korvel {

namespace {

// Works for whatever can be tested as a bool. The name carries its own article, since it ends the
// sentence of the exception.
template <typename T>
void require(const T& part, const char* name)
{
    if (!part)
        throw std::invalid_argument(std::string("LibraryScreenState needs ") + name);
}

bool sameSelection(const LibraryNodeSelection& a, const LibraryNodeSelection& b) { return a == b; }

// What a failed hand-over to the desktop says: the exit code and what the
// program wrote, or why it never ran.
QString launchFailure(const DesktopLaunchResult& result)
{
    const QString detail = result.errorOutput.trimmed();
    // No exit code means the program never ran, so the text it left is the whole message, or a
    // fixed sentence if it left none.
    if (!result.exitCode)
        return detail.isEmpty() ? QStringLiteral("The desktop opener could not be started") : detail;
    // Exit code 3 with "no handler" written gives "Process exited with code 3: no handler";
    // without that output the text ends after the number.
    QString text = QStringLiteral("Process exited with code ") + QString::number(*result.exitCode);
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text;
}

// Grid cells are at most this wide, and this wide in the compact layout, before their gap.
constexpr double kGridCellWidth = 240;
constexpr double kCompactGridCellWidth = 210;
constexpr double kGridGap = 8;

// What the content's query reads of the explorer: the folder filter is the
// pane's alone.
LibraryExplorerState contentState(LibraryExplorerState state)
{
    // With the folder filter emptied, two states that differ only in it compare equal, so typing
    // in that filter does not restart the content watches in rewatchContent.
    state.folderSearch.clear();
    return state;
}

} // namespace

LibraryScreenState::LibraryScreenState(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_items(new LibraryItemsModel(this))
    , m_tree(new LibraryTreeModel(this))
    , m_folders(new LibraryTreeModel(this))
{
    // Runs before any part is used, as everything below dereferences them.
    checkParts(m_parts);
    m_expanded.insert(LibraryTreeRows::rootId);
    // Comes before the changed signal is connected, so applying the saved sort does not set off a
    // rebuild, and before the collections watch, whose first answer uses the folder to restore.
    restorePreferences();
    // The callbacks below hold a copy and test it first, so a delivery that comes after this
    // object is gone touches no member.
    const Lifetime life(this);
    m_collectionsWatch = m_parts.collections->watchCollections(
        [this, life](const QList<LibraryCollection>& collections) {
            if (!life)
                return;
            m_collections = collections;
            m_collectionsLoaded = true;
            // The saved folder can be opened only once the collections are known. The id is
            // dropped after the first list even when it is not in it, so a later delivery cannot
            // move the person away. The step is not recorded, so Back does not lead to the node
            // before it.
            if (m_restoreCollectionId) {
                if (knowsCollection(*m_restoreCollectionId))
                    navigate(LibraryCollectionSelection{*m_restoreCollectionId}, false);
                m_restoreCollectionId.reset();
            }
            // Totals need the collections and the direct counts, which arrive separately and in no
            // fixed order, so both callbacks work them out again from what is held.
            m_totals = LibraryExplorerQueries::subtreeTotals(m_collections, m_directCounts);
            rebuildTree();
            // The content queries are built from the collections, so a changed list may need new
            // watches; an unchanged one returns early there.
            rewatchContent();
            Q_EMIT navigationChanged();
        },
        [](std::exception_ptr error) {
            // A failed read is only logged, and the list delivered last stays in use.
            appLogger().warning(QStringLiteral("Library collections could not be read"), LogError(error));
        });
    m_countsWatch = m_parts.library->repository()->watchCollectionDirectCounts(
        [this, life](const QHash<QString, qint64>& counts) {
            if (!life)
                return;
            m_directCounts = counts;
            m_totals = LibraryExplorerQueries::subtreeTotals(m_collections, m_directCounts);
            rebuildTree();
        },
        [](std::exception_ptr error) {
            appLogger().warning(QStringLiteral("Library folder counts could not be read"), LogError(error));
        });
    connect(m_parts.explorer.get(), &LibraryExplorerNotifier::changed, this, &LibraryScreenState::onExplorerChanged);
    checkStorage();
    rewatchContent();
    rebuildTree();
    // Changes on disk under the root lead to a delayed pass of reconcile.
    m_rootWatch = m_parts.watch->watch(rootPath(), [this, life] {
        if (life)
            scheduleReconcile();
    });
}

void LibraryScreenState::scheduleReconcile()
{
    const Lifetime life(this);
    // The pass runs with notify off, so a change on disk brings up neither the offline message nor
    // the one that all is up to date.
    m_reconcilePause = m_parts.timers->singleShot(kReconcilePause, [this, life] {
        if (life)
            detach(reconcile(false), this);
    });
}

LibraryScreenState::~LibraryScreenState() = default;

// Throws std::invalid_argument at the first part that is missing, so the order here decides which
// one is named.
void LibraryScreenState::checkParts(const Parts& parts)
{
    require(parts.explorer, "an explorer");
    require(parts.library, "a library");
    require(parts.collections, "a collection feed");
    require(parts.files, "file work");
    require(parts.preferences, "a preference store");
    require(parts.watch, "a folder watch");
    require(parts.timers, "a timer source");
    require(parts.desktop, "the desktop's files");
    require(parts.tr, "a text lookup");
}

LibraryExplorerNotifier* LibraryScreenState::explorer() const { return m_parts.explorer.get(); }

QString LibraryScreenState::lx(const QString& key) const { return m_parts.tr(QStringLiteral("libraryExplorer.") + key); }

QString LibraryScreenState::rootPath() const { return m_parts.library->libraryRoot(); }

// Empty while a system node such as all files is selected, which the callers treat as the root.
std::optional<QString> LibraryScreenState::selectedCollection() const
{
    const auto* c = std::get_if<LibraryCollectionSelection>(&m_parts.explorer->state().node);
    return c ? std::optional<QString>(c->collectionId) : std::nullopt;
}

bool LibraryScreenState::knowsCollection(const QString& id) const
{
    return std::any_of(m_collections.cbegin(), m_collections.cend(),
                       [&](const LibraryCollection& c) { return c.id == id; });
}

// Writes the fields and the explorer directly instead of going through the setters here, which
// would save the values just read. The last folder is only noted, for the collections watch to
// open.
void LibraryScreenState::restorePreferences()
{
    const LibraryExplorerPreferences prefs = LibraryExplorerPreferenceStore::read(*m_parts.preferences);
    m_gridView = prefs.gridView;
    m_treeWidth = prefs.treeWidth;
    m_inspectorWidth = prefs.inspectorWidth;
    m_parts.explorer->setSort(prefs.sort);
    m_restoreCollectionId = prefs.lastCollectionId;
}

void LibraryScreenState::checkStorage()
{
    const QString root = rootPath();
    // An empty path is tested apart, as it means no root is set. A path that is missing or leads
    // to something other than a folder counts as offline too.
    m_parts.explorer->setStorageOffline(root.isEmpty() || !QFileInfo(root).isDir());
}

int LibraryScreenState::pageCount() const
{
    // Clamping the largest int gives the index of the last page for this item count, so the page
    // size need not be known here; one more makes it a count.
    return LibraryExplorerQueries::clampPage(std::numeric_limits<int>::max(), m_itemCount) + 1;
}

void LibraryScreenState::onExplorerChanged()
{
    rebuildTree();
    rewatchContent();
    Q_EMIT navigationChanged();
}

void LibraryScreenState::rewatchContent()
{
    const LibraryExplorerState state = contentState(m_parts.explorer->state());
    // Renewing the watches is skipped when neither the state nor the collections differ from those
    // of the running ones. The flag makes the first call go through, even if the explorer is still
    // in its default state.
    if (m_contentWatched && state == m_watchedState && m_collections == m_watchedCollections)
        return;
    m_contentWatched = true;
    // Stored before the watches start, because the count callback can change the page and so lead
    // back into this method, which must then compare with the state being watched.
    m_watchedState = state;
    m_watchedCollections = m_collections;
    rebuildFolders();
    const std::shared_ptr<LibraryRepository> repository = m_parts.library->repository();
    const Lifetime life(this);
    const auto onError = [](std::exception_ptr error) {
        appLogger().warning(QStringLiteral("Library content could not be read"), LogError(error));
    };
    // Assigning the new watch replaces the one for the earlier query, so the member holds a single
    // content watch.
    m_itemsWatch = repository->watchMedia(
        LibraryExplorerQueries::content(state, m_collections),
        [this, life](const QList<LibraryMediaItem>& items) {
            if (!life)
                return;
            m_items->setItems(items);
            Q_EMIT contentChanged();
        },
        onError);
    m_countWatch = repository->watchMediaCount(
        LibraryExplorerQueries::count(state, m_collections),
        [this, life](qint64 count) {
            if (!life)
                return;
            m_itemCount = count;
            const int page = m_parts.explorer->page();
            const int clamped = LibraryExplorerQueries::clampPage(page, count);
            // Deleting or moving items can leave the current page past the end: at index 4 with
            // pages up to 2 left, the explorer is set to 2, and its changed signal brings the
            // items of that page. The selection goes, as its rows were on the page being left.
            if (clamped != page) {
                m_parts.explorer->setPage(clamped);
                clearSelection();
            }
            Q_EMIT contentChanged();
        },
        onError);
}

void LibraryScreenState::rebuildTree()
{
    // The root row bears the last part of the path, "films" for "/media/films". A path such as "/"
    // has no such part, so the whole path is shown instead.
    m_tree->setRows(LibraryTreeRows::tree(m_collections, m_totals, m_expanded,
                                          QDir(rootPath()).dirName().isEmpty() ? rootPath() : QDir(rootPath()).dirName(),
                                          m_parts.explorer->folderSearch()));
    // The folder rows are made from the same collections and totals, so they are renewed along
    // with the tree.
    rebuildFolders();
}

void LibraryScreenState::rebuildFolders()
{
    const LibraryExplorerState& state = m_parts.explorer->state();
    const auto* system = std::get_if<LibrarySystemSelection>(&state.node);
    // Folder rows belong to the first page of a folder's own listing.
    const bool showsFolders = state.page == 0 && state.search.trimmed().isEmpty()
        && (!system || system->node == LibrarySystemNode::allFiles);
    // At all files no collection is selected, so the top-level folders are asked for. On a later
    // page, during a search or at another system node the rows are emptied.
    m_folders->setRows(showsFolders ? LibraryTreeRows::folders(m_collections, m_totals, selectedCollection())
                                    : QList<LibraryTreeRow>());
}

// The selection and history steps of every move to another node are made here. Selecting the
// current node again does nothing: no history entry, no saved preference and no cleared selection.
// Going back and restoring pass record as false, so they add no entry of their own.
void LibraryScreenState::navigate(LibraryNodeSelection node, bool record)
{
    const LibraryNodeSelection current = m_parts.explorer->state().node;
    if (sameSelection(current, node))
        return;
    if (record)
        m_history.append(current);
    if (const auto* c = std::get_if<LibraryCollectionSelection>(&node)) {
        // Opens the ancestors, so that the row of the folder can be seen in the tree, but leaves
        // the folder itself as it was. This comes before select, whose signal rebuilds the tree
        // from m_expanded.
        for (const LibraryCollection& step : LibraryTreeRows::path(m_collections, c->collectionId))
            if (step.id != c->collectionId)
                m_expanded.insert(step.id);
        detach(LibraryExplorerPreferenceStore::saveLastCollection(m_parts.preferences, c->collectionId), this);
    }
    // Selected ids belong to the listing being left, so they go before the new node is set.
    clearSelection();
    m_parts.explorer->select(std::move(node));
}

void LibraryScreenState::selectRoot() { navigate(LibrarySystemSelection{LibrarySystemNode::allFiles}, true); }

void LibraryScreenState::selectCollection(const QString& collectionId)
{
    // The tree's root row has an id but is no collection, so it is sent to the system node.
    if (collectionId.isEmpty() || collectionId == LibraryTreeRows::rootId)
        selectRoot();
    else
        navigate(LibraryCollectionSelection{collectionId}, true);
}

void LibraryScreenState::goBack()
{
    if (m_history.isEmpty())
        return;
    // The entry is taken off before navigate runs, so what listens to the explorer's signal
    // already sees the shorter history.
    navigate(m_history.takeLast(), false);
    // Needed for the case where the entry equals the current node: navigate then returns without a
    // signal, though the history has become shorter.
    Q_EMIT navigationChanged();
}

bool LibraryScreenState::canGoUp() const { return selectedCollection().has_value(); }

void LibraryScreenState::goUp()
{
    const std::optional<QString> id = selectedCollection();
    if (!id)
        return;
    const QString parent = collectionParentId(*id);
    // An empty parent means a top-level folder, or one that is no longer in the list; both lead up
    // to all files.
    if (parent.isEmpty())
        navigate(LibrarySystemSelection{LibrarySystemNode::allFiles}, true);
    else
        navigate(LibraryCollectionSelection{parent}, true);
}

QString LibraryScreenState::title() const
{
    const std::optional<QString> id = selectedCollection();
    if (id && knowsCollection(*id))
        return collectionName(*id);
    // The first tree row is the root. Its name also stands in while the selected folder is not in
    // the list yet.
    return m_tree->rows().isEmpty() ? QString() : m_tree->rows().first().name;
}

// Walks the same path as breadcrumbNames, so entry i of one belongs to entry i of the other; a
// change to one must be made in both.
QStringList LibraryScreenState::breadcrumbIds() const
{
    QStringList ids{LibraryTreeRows::rootId};
    if (const std::optional<QString> id = selectedCollection())
        for (const LibraryCollection& c : LibraryTreeRows::path(m_collections, *id))
            ids.append(c.id);
    return ids;
}

QStringList LibraryScreenState::breadcrumbNames() const
{
    // Keeps a place for the root even when the tree is empty, so that the names stay as many as
    // the ids.
    QStringList names{m_tree->rows().isEmpty() ? QString() : m_tree->rows().first().name};
    if (const std::optional<QString> id = selectedCollection())
        for (const LibraryCollection& c : LibraryTreeRows::path(m_collections, *id))
            names.append(c.name);
    return names;
}

void LibraryScreenState::toggleExpanded(const QString& collectionId)
{
    // remove returns false when the id was not in the set, which means the folder was closed and
    // is to be opened.
    if (!m_expanded.remove(collectionId))
        m_expanded.insert(collectionId);
    rebuildTree();
}

// A range wins over a toggle when both are asked for, but without an anchor on this page it falls
// back to the toggle or the plain choice. An id that is not on the page changes nothing.
void LibraryScreenState::selectItem(const QString& mediaId, bool toggle, bool range)
{
    const QList<LibraryMediaItem>& items = m_items->items();
    const auto indexOf = [&](const QString& id) {
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items.at(i).id == id)
                return i;
        return qsizetype(-1);
    };
    const qsizetype at = indexOf(mediaId);
    if (at < 0)
        return;
    const qsizetype anchor = m_anchorId.isEmpty() ? -1 : indexOf(m_anchorId);
    // The anchor stays where it is, so ranges can be drawn again from it: with the anchor at row
    // 2, choosing row 5 selects 2 to 5, and choosing row 0 after that selects 0 to 2.
    if (range && anchor >= 0) {
        m_selectedIds.clear();
        for (qsizetype i = std::min(anchor, at); i <= std::max(anchor, at); ++i)
            m_selectedIds.append(items.at(i).id);
    } else if (toggle) {
        // The item becomes the anchor in both cases, even when the toggle has just taken it out of
        // the selection.
        if (!m_selectedIds.removeOne(mediaId))
            m_selectedIds.append(mediaId);
        m_anchorId = mediaId;
    } else {
        m_selectedIds = {mediaId};
        m_anchorId = mediaId;
        m_selectedFolderId.clear();
    }
    m_items->setSelected(QSet<QString>(m_selectedIds.cbegin(), m_selectedIds.cend()));
    Q_EMIT selectionChanged();
}

void LibraryScreenState::selectFolder(const QString& collectionId)
{
    m_selectedIds.clear();
    // Without this a later range would start at an item chosen before the folder was.
    m_anchorId.clear();
    m_selectedFolderId = collectionId;
    m_items->setSelected({});
    Q_EMIT selectionChanged();
}

void LibraryScreenState::clearSelection()
{
    m_selectedIds.clear();
    m_anchorId.clear();
    m_selectedFolderId.clear();
    m_items->setSelected({});
    Q_EMIT selectionChanged();
}

void LibraryScreenState::setGridView(bool grid)
{
    if (grid == m_gridView)
        return;
    m_gridView = grid;
    detach(LibraryExplorerPreferenceStore::saveViewMode(m_parts.preferences, grid), this);
    Q_EMIT viewChanged();
}

void LibraryScreenState::setTreeWidth(double width)
{
    // Clamped before the comparison, so dragging on past a limit neither saves nor signals again.
    const double clamped = std::clamp(width, LibraryExplorerPreferenceStore::kMinTreeWidth,
                                      LibraryExplorerPreferenceStore::kMaxTreeWidth);
    if (clamped == m_treeWidth)
        return;
    m_treeWidth = clamped;
    // The two widths are saved as a pair, so the inspector's current one goes along unchanged.
    detach(LibraryExplorerPreferenceStore::savePaneWidths(m_parts.preferences, m_treeWidth, m_inspectorWidth), this);
    Q_EMIT viewChanged();
}

void LibraryScreenState::setSort(int sort)
{
    // The number comes from outside as a plain int, so it is checked before the cast. sizeLargest
    // has to remain the last value of the enum, or the ones after it would be refused.
    if (sort < 0 || sort > int(LibrarySort::sizeLargest))
        return;
    m_parts.explorer->setSort(LibrarySort(sort));
    detach(LibraryExplorerPreferenceStore::saveSort(m_parts.preferences, LibrarySort(sort)), this);
}

void LibraryScreenState::setFilter(int filter)
{
    // The same check as for the sort, with missing as the last value; unlike the sort, the filter
    // is not saved here.
    if (filter >= 0 && filter <= int(LibraryMediaFilter::missing))
        m_parts.explorer->setFilter(LibraryMediaFilter(filter));
}

void LibraryScreenState::setSearchScope(int scope)
{
    if (scope >= 0 && scope <= int(LibrarySearchScope::allFolders))
        m_parts.explorer->setScope(LibrarySearchScope(scope));
}

QString LibraryScreenState::collectionName(const QString& collectionId) const
{
    for (const LibraryCollection& c : m_collections)
        if (c.id == collectionId)
            return c.name;
    return {};
}

// Empty both for a top-level folder and for an unknown id, so a caller that must tell them apart
// asks knowsCollection first.
QString LibraryScreenState::collectionParentId(const QString& collectionId) const
{
    for (const LibraryCollection& c : m_collections)
        if (c.id == collectionId)
            return c.parentId.value_or(QString());
    return {};
}

// Returns the text to show, or an empty string when the name can be used. Breaches of the naming
// policy are reported first, then a clash with a sibling.
QString LibraryScreenState::nameProblem(const QString& name, const QString& parentId, const QString& excludeId) const
{
    NormalizedCollectionName normalized;
    try {
        normalized = CollectionNamePolicy::normalize(name);
    } catch (const CollectionNameException& e) {
        return collectionNameProblemText(e.problem(), m_parts.tr);
    }
    // Top-level folders have no parent value at all, and an optional holding an empty string would
    // not equal that.
    const std::optional<QString> parent =
        parentId.isEmpty() ? std::nullopt : std::optional<QString>(parentId);
    // Keys are compared instead of names, so two spellings that normalize alike clash. The
    // excluded id lets a folder that is being renamed keep its own name.
    for (const LibraryCollection& c : m_collections)
        if (c.parentId == parent && c.id != excludeId && c.nameKey == normalized.key)
            return lx(QStringLiteral("collectionNameAlreadyExists"));
    return {};
}

QCoro::Task<bool> LibraryScreenState::ensureWritableRoot()
{
    if (m_busy)
        co_return false;
    // Read afresh from disk, since the root may have gone away after the last check.
    checkStorage();
    if (m_parts.explorer->storageOffline()) {
        Q_EMIT toast(lx(QStringLiteral("storageOfflineBody")), true);
        co_return false;
    }
    const Lifetime life(this);
    // The local copy keeps the services alive through the wait, even if this object and its parts
    // are destroyed meanwhile.
    const std::shared_ptr<HomeLibraryServices> library = m_parts.library;
    const bool confirmed = co_await library->ensureRootConfirmed();
    co_return life && confirmed;
}

// Wraps one operation so that m_busy is up while it is awaited. A thrown error is caught first, so
// the flag comes down in that case too, and is then thrown on to the caller. T may itself be a
// Result, whose failure is handed back as a plain value.
template <typename T>
QCoro::Task<T> LibraryScreenState::runOperation(QCoro::Task<T> operation)
{
    const Lifetime life(this);
    m_busy = true;
    Q_EMIT busyChanged();
    auto outcome = co_await caught(std::move(operation));
    // The outcome is passed on even when this object is gone; only its members are left alone, and
    // the caller tests its own Lifetime.
    if (life) {
        m_busy = false;
        Q_EMIT busyChanged();
    }
    if constexpr (std::is_void_v<T>) {
        if (outcome.isFailure())
            std::rethrow_exception(outcome.exceptionOrNull());
    } else {
        co_return std::move(outcome).dataOrThrow();
    }
}

// The cause goes to the log and the message to the person. The word completes a sentence, as in
// "Library rename failed".
void LibraryScreenState::showFailure(const QString& word, std::exception_ptr error, const QString& message)
{
    appLogger().warning(QStringLiteral("Library ") + word + QStringLiteral(" failed"), LogError(error));
    Q_EMIT toast(message, true);
}

void LibraryScreenState::startNewFolder() { detach(askName(NameRequest::Create, QString()), this); }

void LibraryScreenState::startRename(const QString& collectionId)
{
    detach(askName(NameRequest::Rename, collectionId), this);
}

QCoro::Task<> LibraryScreenState::askName(NameRequest request, QString collectionId)
{
    const Lifetime life(this);
    const bool writable = co_await ensureWritableRoot();
    if (!life || !writable)
        co_return;
    if (request == NameRequest::Create) {
        // Read after the wait, so the new folder goes into the one selected at that moment. The id
        // is sent twice because the folder asked about and the parent are the same here.
        const QString parent = selectedCollection().value_or(QString());
        // A rename further down goes ahead only if the folder still exists after the wait;
        // otherwise no name is asked for.
        Q_EMIT nameRequested(request, parent, parent, QString());
    } else if (knowsCollection(collectionId)) {
        Q_EMIT nameRequested(request, collectionId, collectionParentId(collectionId), collectionName(collectionId));
    }
}

// The meaning of the id depends on the request: for a new folder it is the parent, with empty for
// the root, and for a rename it is the folder itself.
void LibraryScreenState::submitName(NameRequest request, const QString& collectionId, const QString& name)
{
    if (request == NameRequest::Create)
        detach(createCollection(name.trimmed(),
                                collectionId.isEmpty() ? std::nullopt : std::optional<QString>(collectionId)),
               this);
    else
        detach(renameCollection(collectionId, name.trimmed()), this);
}

QCoro::Task<bool> LibraryScreenState::createCollection(QString name, std::optional<QString> parentId)
{
    // Tested again here, because another operation may have begun while the person was typing the
    // name.
    if (m_busy || name.isEmpty())
        co_return false;
    const Lifetime life(this);
    const std::shared_ptr<LibraryRepository> repository = m_parts.library->repository();
    const Result<LibraryCollection> made =
        co_await runOperation(repository->createCollection(rootPath(), name, parentId));
    if (!life)
        co_return false;
    if (made.isFailure()) {
        appLogger().warning(QStringLiteral("Library folder could not be created"), LogError(made.exceptionOrNull()));
        Q_EMIT toast(libraryFolderFailureMessage(made.exceptionOrNull(), m_parts.tr), true);
        co_return false;
    }
    // navigate opens ancestors from m_collections, which may not hold the new folder yet, so the
    // parent is opened here.
    if (parentId)
        m_expanded.insert(*parentId);
    navigate(LibraryCollectionSelection{made.dataOrNull()->id}, true);
    co_return true;
}

QCoro::Task<bool> LibraryScreenState::renameCollection(QString collectionId, QString name)
{
    if (m_busy || name.isEmpty())
        co_return false;
    const Lifetime life(this);
    const std::shared_ptr<LibraryRepository> repository = m_parts.library->repository();
    const Result<LibraryCollection> renamed =
        co_await runOperation(repository->renameCollection(collectionId, rootPath(), name));
    if (!life)
        co_return false;
    if (renamed.isFailure()) {
        showFailure(QStringLiteral("rename"), renamed.exceptionOrNull(),
                    libraryFolderFailureMessage(renamed.exceptionOrNull(), m_parts.tr));
        co_return false;
    }
    // Nothing is changed in m_collections here; the new name reaches the tree through the
    // collections watch.
    co_return true;
}

void LibraryScreenState::moveMedia(const QStringList& mediaIds, const QString& targetCollectionId)
{
    // Dropping on the root row and passing no id mean the same: the files move to the root itself.
    detach(moveMediaTo(mediaIds, targetCollectionId.isEmpty() || targetCollectionId == LibraryTreeRows::rootId
                                     ? std::nullopt
                                     : std::optional<QString>(targetCollectionId)),
           this);
}

QCoro::Task<bool> LibraryScreenState::moveMediaTo(QStringList mediaIds, std::optional<QString> targetCollectionId)
{
    // Only rows of this page move: ids from anywhere else are not the
    // person's drag.
    QList<LibraryMediaItem> items;
    // Copies are taken before the first wait, so a page that changes meanwhile does not alter what
    // is moved.
    for (const LibraryMediaItem& item : m_items->items())
        if (mediaIds.contains(item.id))
            items.append(item);
    // Refused before the storage is checked, so a move with nothing to do or an unknown target
    // brings up no message.
    if (items.isEmpty() || (targetCollectionId && !knowsCollection(*targetCollectionId)))
        co_return false;
    const Lifetime life(this);
    const bool writable = co_await ensureWritableRoot();
    if (!life || !writable)
        co_return false;
    const std::shared_ptr<LibraryFileWork> files = m_parts.files;
    const Result<std::monostate> moved =
        co_await runOperation(files->moveMedia(targetCollectionId, items, rootPath()));
    if (!life)
        co_return false;
    if (moved.isFailure()) {
        showFailure(QStringLiteral("move"), moved.exceptionOrNull(), lx(QStringLiteral("moveFilesFailed")));
        co_return false;
    }
    // Done only after success, so a failed move leaves the selection in place for another try.
    clearSelection();
    // For the root there is no collection to name, so the first breadcrumb serves as its name.
    const QString folder = targetCollectionId ? collectionName(*targetCollectionId) : breadcrumbNames().first();
    Q_EMIT toast(lx(QStringLiteral("movedTo")).replace(QStringLiteral("{folder}"), folder), false);
    co_return true;
}

void LibraryScreenState::startDelete(const QString& collectionId) { detach(askDelete(collectionId), this); }

QCoro::Task<> LibraryScreenState::askDelete(QString collectionId)
{
    if (!knowsCollection(collectionId))
        co_return;
    const Lifetime life(this);
    const bool writable = co_await ensureWritableRoot();
    if (!life || !writable)
        co_return;
    const std::shared_ptr<LibraryFileWork> files = m_parts.files;
    // Measuring changes nothing and is awaited without raising m_busy; the figures are only for
    // the question put to the person.
    const Result<LibraryFolderDeleteImpact> measured = co_await files->measureFolder(collectionId, rootPath());
    if (!life)
        co_return;
    if (measured.isFailure()) {
        Q_EMIT toast(libraryFolderFailureMessage(measured.exceptionOrNull(), m_parts.tr), true);
        co_return;
    }
    const LibraryFolderDeleteImpact impact = *measured.dataOrNull();
    // Files, folders and links are added into one number: 12 files, 3 folders and 1 link are
    // announced as 16 items.
    Q_EMIT deleteRequested(collectionId, collectionName(collectionId),
                           int(impact.fileCount + impact.directoryCount + impact.linkCount),
                           FileUtils::formatBytes(impact.totalBytes));
}

void LibraryScreenState::submitDelete(const QString& collectionId, int mode)
{
    // A mode outside the enum is dropped before the cast, because the value decides what happens
    // to the folder's contents.
    if (mode < 0 || mode > int(LibraryFolderDeleteMode::deleteContents))
        return;
    detach(deleteCollection(collectionId, LibraryFolderDeleteMode(mode)), this);
}

QCoro::Task<bool> LibraryScreenState::deleteCollection(QString collectionId, LibraryFolderDeleteMode mode)
{
    // A copy is kept because the watch may replace m_collections while the deletion runs. An
    // unknown id leaves it with an empty id, which ends the method below.
    LibraryCollection collection;
    for (const LibraryCollection& c : m_collections)
        if (c.id == collectionId)
            collection = c;
    if (m_busy || collection.id.isEmpty())
        co_return false;
    const Lifetime life(this);
    const std::shared_ptr<LibraryFileWork> files = m_parts.files;
    const Result<std::monostate> deleted = co_await runOperation(files->deleteFolder(collection, rootPath(), mode));
    if (!life)
        co_return false;
    if (deleted.isFailure()) {
        showFailure(QStringLiteral("delete"), deleted.exceptionOrNull(),
                    libraryFolderFailureMessage(deleted.exceptionOrNull(), m_parts.tr));
        co_return false;
    }
    // Success leads to all files, whichever folder was on show.
    navigate(LibrarySystemSelection{LibrarySystemNode::allFiles}, true);
    co_return true;
}

void LibraryScreenState::refresh() { detach(reconcile(), this); }

// Returns without a word while another operation runs, even if notify is set.
QCoro::Task<> LibraryScreenState::reconcile(bool notify)
{
    if (m_busy)
        co_return;
    const Lifetime life(this);
    checkStorage();
    if (m_parts.explorer->storageOffline()) {
        if (notify)
            Q_EMIT toast(lx(QStringLiteral("storageOfflineBody")), true);
        co_return;
    }
    appLogger().info(QStringLiteral("Library reconcile of ") + rootPath());
    const std::shared_ptr<LibraryFileWork> files = m_parts.files;
    // An error thrown here leaves the coroutine at once, so the message that the library is up to
    // date appears only after a pass that ended normally.
    co_await runOperation(files->reconcile(rootPath()));
    if (life && notify)
        Q_EMIT toast(lx(QStringLiteral("libraryUpToDate")), false);
}

double LibraryScreenState::gridCellWidth(double width, bool compact) const
{
    const double widest = (compact ? kCompactGridCellWidth : kGridCellWidth) + kGridGap;
    // Written as a negation so that NaN ends here as well as zero and negative widths.
    if (!(width > 0))
        return widest;
    // Uses the fewest columns that keep a cell within the widest size. A width of 1000 over 248 is
    // about 4.03, so 5 columns of 200; a width of 100 gives a single cell of 100. Rounding down
    // keeps the row from growing wider than the view.
    return std::floor(width / std::max(1.0, std::ceil(width / widest)));
}

// Hands back a copy, so the item stays valid when the model gets a new page during a wait.
std::optional<LibraryMediaItem> LibraryScreenState::pageItem(const QString& mediaId) const
{
    for (const LibraryMediaItem& item : m_items->items())
        if (item.id == mediaId)
            return item;
    return std::nullopt;
}

// Builds the file's path from the item's name and folder and yields nothing when it would lead out
// of that folder. The refusal is logged with the item's id, and the callers then stop without a
// message.
std::optional<QString> LibraryScreenState::ownedPath(const LibraryMediaItem& item, const QString& word) const
{
    std::optional<QString> path = FileUtils::resolvePathWithinRoot(item.filename, item.path);
    if (!path)
        appLogger().warning(QStringLiteral("Refused to ") + word
                            + QStringLiteral(" library item outside its save directory: ") + item.id);
    return path;
}

void LibraryScreenState::openItem(const QString& mediaId) { detach(openMedia(mediaId), this); }

void LibraryScreenState::revealItem(const QString& mediaId) { detach(revealMedia(mediaId), this); }

QCoro::Task<bool> LibraryScreenState::openMedia(QString mediaId)
{
    const std::optional<LibraryMediaItem> item = pageItem(mediaId);
    if (!item)
        co_return false;
    const std::optional<QString> path = ownedPath(*item, QStringLiteral("open"));
    if (!path)
        co_return false;
    // Checked before the desktop is asked, so a missing file gets its own message instead of a
    // general failure to open.
    if (!QFileInfo(*path).isFile()) {
        Q_EMIT toast(lx(QStringLiteral("fileMissingAtSavedLocation")), true);
        co_return false;
    }
    const Lifetime life(this);
    const std::shared_ptr<DesktopFiles> desktop = m_parts.desktop;
    auto opening = desktop->open(*path);
    const DesktopLaunchResult result = co_await std::move(opening);
    if (!life)
        co_return false;
    if (result.ok)
        co_return true;
    appLogger().warning(QStringLiteral("Library could not open a file: ") + launchFailure(result));
    // Sends the label for showing the folder and the media id along, so the view can offer
    // revealItem as the next step.
    Q_EMIT openFailed(lx(QStringLiteral("openFileFailed")), lx(QStringLiteral("showInFolder")), mediaId);
    co_return false;
}

QCoro::Task<bool> LibraryScreenState::revealMedia(QString mediaId)
{
    const std::optional<LibraryMediaItem> item = pageItem(mediaId);
    if (!item)
        co_return false;
    const std::optional<QString> path = ownedPath(*item, QStringLiteral("reveal"));
    if (!path)
        co_return false;
    const Lifetime life(this);
    const std::shared_ptr<DesktopFiles> desktop = m_parts.desktop;
    // Unlike openMedia, this does not test first whether the file exists, and leaves that case to
    // the desktop's answer.
    auto revealing = desktop->reveal(*path);
    const DesktopLaunchResult result = co_await std::move(revealing);
    if (!life)
        co_return false;
    if (result.ok)
        co_return true;
    // showFailure logs an exception, so the text of the launch is wrapped in one; it is never
    // thrown.
    showFailure(QStringLiteral("reveal"), std::make_exception_ptr(std::runtime_error(launchFailure(result).toStdString())),
                lx(QStringLiteral("openFileLocationFailed")));
    co_return false;
}

} // namespace korvel
