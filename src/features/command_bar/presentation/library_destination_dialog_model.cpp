/*
 * Shows the library's collections as an expandable tree and ends with the destination the user
 * takes. showLibraryDestinationDialog has the root confirmed, then makes the model, whose
 * constructor starts the load. loadCollections passes its list to showTree, which fills m_nodes;
 * rebuildRows then writes the expanded part to m_rows, which QML shows and whose indexes toggle
 * and choose take. A chosen row or a newly made folder ends in finishWith. The detached flows
 * check after each wait that the model still exists and is unfinished before they go on.
 */
#include "features/command_bar/presentation/library_destination_dialog_model.h"

#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/command_bar/presentation/app_translate.h"
#include "features/command_bar/presentation/mixed_batch_questions.h"
#include "features/library/domain/collection_tree_policy.h"
#include "features/library/presentation/download_collection_destination_notifier.h"
#include "features/library/presentation/library_texts.h"

namespace korvel {

namespace {

const QString kLoadFailedWarning = QStringLiteral("Library destinations failed to load");

QString libraryDestinationText(const QString& key)
{
    return appText(key);
}

} // namespace

// m_rootPath is read through m_listing because the parameter has been moved from by then, so
// m_listing must stay declared before m_rootPath.
LibraryDestinationDialogModel::LibraryDestinationDialogModel(QPointer<QObject> view,
                                                             std::shared_ptr<LibraryDestinationListing> listing,
                                                             bool hasOwnFolder,
                                                             std::optional<QString> currentCollectionId,
                                                             bool allowComputerFolder, std::optional<QRectF> anchor,
                                                             QObject* parent)
    : DialogModel(parent), m_view(std::move(view)), m_listing(std::move(listing)), m_rootPath(m_listing->rootPath()),
      m_hasOwnFolder(hasOwnFolder), m_selectedId(std::move(currentCollectionId)),
      m_allowComputerFolder(allowComputerFolder), m_anchor(anchor)
{
    rebuildRows();
    detach(loadCollections(), this);
}

QString LibraryDestinationDialogModel::title() const
{
    return appText(QStringLiteral("home.preset.saveLocation"));
}

QString LibraryDestinationDialogModel::sectionLabel() const
{
    return appText(QStringLiteral("navigation.folders")).toUpper();
}

QString LibraryDestinationDialogModel::loadFailedText() const
{
    return appText(QStringLiteral("libraryExplorer.loadLibraryFailed"));
}

QString LibraryDestinationDialogModel::computerFolderLabel() const
{
    return appText(QStringLiteral("libraryExplorer.chooseFolderOnComputer"));
}

QString LibraryDestinationDialogModel::newFolderLabel() const
{
    return appText(QStringLiteral("libraryExplorer.newFolder"));
}

QString LibraryDestinationDialogModel::loadName() const
{
    switch (m_load) {
    case LibraryDestinationLoad::loading:
        return QStringLiteral("loading");
    case LibraryDestinationLoad::failed:
        return QStringLiteral("failed");
    case LibraryDestinationLoad::loaded:
        break;
    }
    return QStringLiteral("loaded");
}

QCoro::Task<> LibraryDestinationDialogModel::loadCollections()
{
    const Lifetime life(this);
    m_load = LibraryDestinationLoad::loading;
    // showTree appends to these, so they must be empty before it runs. Until then rebuildRows
    // shows the root row alone.
    m_byId.clear();
    m_nodes.clear();
    m_topLevel.clear();
    rebuildRows();
    auto reading = m_listing->collections();
    const Result<QList<LibraryCollection>> collections = co_await std::move(reading);
    // `life` is tested first, since isFinished() may not be called on a model destroyed during the
    // wait.
    if (!life || isFinished())
        co_return;
    if (collections.isFailure()) {
        appLogger().warning(kLoadFailedWarning, LogError(collections.exceptionOrNull()));
        m_load = LibraryDestinationLoad::failed;
        rebuildRows();
        co_return;
    }
    showTree(collections.dataOrThrow());
}

void LibraryDestinationDialogModel::showTree(const QList<LibraryCollection>& collections)
{
    QList<LibraryCollectionNode> forest;
    // The tree is built before any member is filled, so when buildTree throws, only the root row
    // shows and retry() can load again.
    try {
        forest = CollectionTreePolicy::buildTree(collections);
    } catch (...) {
        appLogger().warning(kLoadFailedWarning, LogError(std::current_exception()));
        m_load = LibraryDestinationLoad::failed;
        rebuildRows();
        return;
    }
    for (const LibraryCollection& c : collections)
        m_byId.insert(c.id, c);
    // Stores the tree depth first, each parent before its children, linked by indexes into
    // m_nodes. With A holding B, and C beside A, the indexes are A 0, B 1 and C 2; A's children
    // become [1] and m_topLevel becomes [0, 2].
    const auto flatten = [this](const auto& self, const LibraryCollectionNode& node, int depth) -> int {
        const int at = int(m_nodes.size());
        m_nodes.append({node.collection.id, depth, {}});
        for (const LibraryCollectionNode& child : node.children) {
            const int childAt = self(self, child, depth + 1);
            // The parent is looked up by index again because the recursive call appends to
            // m_nodes, which may move its elements; a reference taken earlier could dangle.
            m_nodes[at].children.append(childAt);
        }
        return at;
    };
    for (const LibraryCollectionNode& node : forest)
        m_topLevel.append(flatten(flatten, node, 0));
    // Open the tree at the current destination.
    m_expanded.clear();
    // The path includes the selected collection itself, so its own children show as well.
    for (const QString& id : selectedPath())
        m_expanded.insert(id);
    m_load = LibraryDestinationLoad::loaded;
    rebuildRows();
}

QStringList LibraryDestinationDialogModel::selectedPath() const
{
    QStringList path;
    std::optional<QString> at = m_selectedId;
    QSet<QString> seen;
    // `seen` guards against a loop of parents: if A's parent is B and B's is A, a walk from A
    // gives [A, B] and stops.
    while (at && m_byId.contains(*at) && !seen.contains(*at)) {
        seen.insert(*at);
        path.append(*at);
        at = m_byId.value(*at).parentId;
    }
    return path;
}

void LibraryDestinationDialogModel::rebuildRows()
{
    // The root row is added whatever the load state, so index 0 is the root and collectionRows()
    // can subtract one from the size.
    m_rows.clear();
    LibraryDestinationEntry root;
    root.kind = QStringLiteral("root");
    root.label = DownloadCollectionDestinationNotifier::rootLabel(m_rootPath);
    root.tooltip = m_rootPath;
    // When the configuration has its own folder, neither the root nor a collection is marked;
    // computerFolderSelected() is true instead.
    root.selected = !m_selectedId && !m_hasOwnFolder;
    root.hasChildren = !m_topLevel.isEmpty();
    root.expanded = m_rootExpanded;
    m_rows.append(root);
    // Adds a row for the node and goes into its children only if it is expanded. Collapsing a node
    // leaves its descendants' ids in m_expanded, so opening it again brings back the same view
    // below it.
    const auto append = [this](const auto& self, int at) -> void {
        const TreeNode& node = m_nodes.at(at);
        LibraryDestinationEntry row;
        row.kind = QStringLiteral("collection");
        row.id = node.id;
        row.label = m_byId.value(node.id).name;
        row.tooltip = row.label;
        row.depth = node.depth;
        row.selected = !m_hasOwnFolder && m_selectedId == node.id;
        row.hasChildren = !node.children.isEmpty();
        row.expanded = m_expanded.contains(node.id);
        m_rows.append(row);
        if (row.expanded) {
            for (int child : node.children)
                self(self, child);
        }
    };
    if (m_rootExpanded) {
        for (int top : m_topLevel)
            append(append, top);
    }
    Q_EMIT changed();
}

QString LibraryDestinationDialogModel::breadcrumb() const
{
    QString text = DownloadCollectionDestinationNotifier::rootLabel(m_rootPath);
    const QStringList path = selectedPath();
    // selectedPath() runs from the selected collection upwards, so it is read backwards: the path
    // [B, A] gives the root label, then A, then B.
    for (auto it = path.crbegin(); it != path.crend(); ++it)
        text += QStringLiteral("  /  ") + m_byId.value(*it).name;
    return text;
}

QRectF LibraryDestinationDialogModel::placement(qreal windowWidth, qreal windowHeight, qreal area) const
{
    return libraryDestinationPopoverRect(QSizeF(windowWidth, windowHeight), 0, 0, m_anchor, area,
                                         m_allowComputerFolder);
}

void LibraryDestinationDialogModel::toggle(int row)
{
    // Ignores an index outside the current rows and a row with nothing to open.
    if (row < 0 || row >= m_rows.size() || !m_rows.at(row).hasChildren)
        return;
    if (row == 0) {
        m_rootExpanded = !m_rootExpanded;
    } else {
        const QString id = m_rows.at(row).id;
        // remove() tells whether the id was there: if so the row closes, otherwise it is inserted
        // and the row opens.
        if (!m_expanded.remove(id))
            m_expanded.insert(id);
    }
    rebuildRows();
}

void LibraryDestinationDialogModel::choose(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // The root has no collection id, so it gets a choice type of its own. With the rows root, A
    // and B, choose(2) ends the dialog with B's id.
    if (row == 0)
        finishWith({LibraryDestinationChoiceType::root, std::nullopt});
    else
        finishWith({LibraryDestinationChoiceType::collection, m_rows.at(row).id});
}

void LibraryDestinationDialogModel::chooseComputerFolder()
{
    if (m_allowComputerFolder)
        finishWith({LibraryDestinationChoiceType::computerFolder, std::nullopt});
}

void LibraryDestinationDialogModel::retry()
{
    // loadCollections leaves the failed state before its first wait, so pressing again during the
    // new load starts no second one.
    if (m_load == LibraryDestinationLoad::failed)
        detach(loadCollections(), this);
}

void LibraryDestinationDialogModel::createFolder()
{
    // The depth check relies on the loaded collections, so no folder is made while they are
    // loading or after they failed to load.
    if (m_load == LibraryDestinationLoad::loaded && !isFinished())
        detach(createFolderFlow(), this);
}

std::variant<int, QString> LibraryDestinationDialogModel::parentDepth(const std::optional<QString>& parent) const
{
    // The Library Root counts as depth 0 and needs no look-up.
    if (!parent)
        return 0;
    const QList<LibraryCollection> loaded = m_byId.values();
    int depth = 0;
    try {
        depth = CollectionTreePolicy::depthOf(parent, loaded);
    } catch (...) {
        appLogger().warning(QStringLiteral("Library folder depth check failed"), LogError(std::current_exception()));
        return libraryFolderFailureMessage(std::current_exception(), libraryDestinationText);
    }
    // A parent at the limit can't take a child. If maxDepth were 5, a parent at depth 4 would pass
    // and one at depth 5 would give this text.
    if (depth >= CollectionTreePolicy::maxDepth)
        return appText(QStringLiteral("libraryExplorer.folderTooDeep"));
    return depth;
}

QCoro::Task<> LibraryDestinationDialogModel::createFolderFlow()
{
    const Lifetime life(this);
    // A configuration with its own folder has no current place in the library, so the new
    // collection goes under the root, whatever m_selectedId holds.
    const std::optional<QString> parent = m_hasOwnFolder ? std::nullopt : m_selectedId;
    const std::variant<int, QString> depth = parentDepth(parent);
    // Checked before the name is asked, so the user isn't made to type one for a folder that can't
    // be created. The dialog stays open after the failure.
    if (const QString* problem = std::get_if<QString>(&depth)) {
        Q_EMIT failed(*problem);
        co_return;
    }
    auto asking = askMixedBatchName(m_view, appText(QStringLiteral("libraryExplorer.newFolder")), QString(),
                                    appText(QStringLiteral("libraryExplorer.create")));
    const std::optional<QString> name = co_await std::move(asking);
    // Without a name the flow ends silently and the popover stays as it was.
    if (!life || isFinished() || !name)
        co_return;
    auto creating = m_listing->createCollection(*name, parent);
    const Result<LibraryCollection> made = co_await std::move(creating);
    // If the popover was closed during the creation, the collection may exist already but doesn't
    // become the answer.
    if (!life || isFinished())
        co_return;
    if (made.isFailure()) {
        appLogger().warning(QStringLiteral("Library folder could not be created"), LogError(made.exceptionOrNull()));
        Q_EMIT failed(libraryFolderFailureMessage(made.exceptionOrNull(), libraryDestinationText));
        co_return;
    }
    // Ends the dialog with the new id directly; the tree isn't loaded again to show it.
    finishWith({LibraryDestinationChoiceType::collection, made.dataOrThrow().id});
}

void LibraryDestinationDialogModel::finishWith(LibraryDestinationChoice choice)
{
    // Keeps the first choice, so a late click can't replace a result the caller may already be
    // reading.
    if (isFinished())
        return;
    // Must be set before finish(), as the caller takes the result once the dialog is over.
    m_result = std::move(choice);
    finish();
}

QCoro::Task<std::optional<LibraryDestinationChoice>> showLibraryDestinationDialog(
    QPointer<QObject> view, std::shared_ptr<LibraryDestinationListing> library, bool hasOwnFolder,
    std::optional<QString> currentCollectionId, bool allowComputerFolder, std::optional<QRectF> anchor)
{
    requiredPort(library, "showLibraryDestinationDialog", "LibraryDestinationListing");
    auto confirming = library->ensureRootConfirmed();
    const bool confirmed = co_await std::move(confirming);
    // The QPointer becomes null if the view is destroyed during the confirmation, and then there
    // is no window to show the popover over.
    if (!confirmed || !view)
        co_return std::nullopt;
    DialogModelPtr<LibraryDestinationDialogModel> model(new LibraryDestinationDialogModel(
        view, std::move(library), hasOwnFolder, std::move(currentCollectionId), allowComputerFolder, anchor));
    auto showing = runDialog(view, QStringLiteral("LibraryDestinationPopover.qml"), model.get());
    co_await std::move(showing);
    co_return model->result();
}

} // namespace korvel
