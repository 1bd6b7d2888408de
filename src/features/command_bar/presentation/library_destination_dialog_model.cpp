#include "features/command_bar/presentation/library_destination_dialog_model.h"

#include "core/utils/required_port.h"
#include "features/command_bar/presentation/app_translate.h"
#include "features/library/domain/collection_tree_policy.h"

namespace korvel {

namespace {

void appendLibraryDestinationNodes(QList<LibraryDestinationDialogModel::Entry>& out,
                                   const QList<LibraryCollectionNode>& nodes, int depth)
{
    for (const LibraryCollectionNode& node : nodes) {
        LibraryDestinationDialogModel::Entry entry;
        entry.choice = {LibraryDestinationChoiceType::collection, node.collection.id};
        entry.label = node.collection.name;
        entry.depth = depth;
        out.append(entry);
        appendLibraryDestinationNodes(out, node.children, depth + 1);
    }
}

QString libraryDestinationKindName(LibraryDestinationChoiceType type)
{
    switch (type) {
    case LibraryDestinationChoiceType::root:
        return QStringLiteral("root");
    case LibraryDestinationChoiceType::collection:
        return QStringLiteral("collection");
    case LibraryDestinationChoiceType::computerFolder:
        return QStringLiteral("computerFolder");
    }
    return {};
}

} // namespace

LibraryDestinationDialogModel::LibraryDestinationDialogModel(QString rootLabel,
                                                             const QList<LibraryCollection>& collections,
                                                             bool hasOwnFolder,
                                                             std::optional<QString> currentCollectionId,
                                                             bool allowComputerFolder, QObject* parent)
    : DialogModel(parent)
{
    m_entries.append({{LibraryDestinationChoiceType::root, std::nullopt}, std::move(rootLabel), 0});
    appendLibraryDestinationNodes(m_entries, CollectionTreePolicy::buildTree(collections), 1);
    if (allowComputerFolder)
        m_entries.append({{LibraryDestinationChoiceType::computerFolder, std::nullopt},
                          appText(QStringLiteral("configDialog.changeFolder")), 0});
    if (hasOwnFolder)
        m_selected = LibraryDestinationChoice{LibraryDestinationChoiceType::computerFolder, std::nullopt};
    else if (currentCollectionId)
        m_selected = LibraryDestinationChoice{LibraryDestinationChoiceType::collection, currentCollectionId};
    else
        m_selected = LibraryDestinationChoice{};
}

QString LibraryDestinationDialogModel::title() const
{
    return appText(QStringLiteral("home.advancedDefaults.saveAt"));
}

QList<LibraryDestinationEntry> LibraryDestinationDialogModel::entries() const
{
    QList<LibraryDestinationEntry> out;
    for (const Entry& e : m_entries) {
        out.append(
            LibraryDestinationEntry{e.label, e.depth, libraryDestinationKindName(e.choice.type), m_selected == e.choice});
    }
    return out;
}

void LibraryDestinationDialogModel::choose(int index)
{
    if (isFinished() || index < 0 || index >= m_entries.size())
        return;
    m_result = m_entries.at(index).choice;
    finish();
}

QCoro::Task<std::optional<LibraryDestinationChoice>> showLibraryDestinationDialog(
    QPointer<QObject> view, std::shared_ptr<LibraryDestinationListing> library, bool hasOwnFolder,
    std::optional<QString> currentCollectionId, bool allowComputerFolder, std::optional<QRectF> anchor)
{
    requiredPort(library, "showLibraryDestinationDialog", "LibraryDestinationListing");
    auto confirming = library->ensureRootConfirmed();
    const bool confirmed = co_await std::move(confirming);
    if (!confirmed || !view)
        co_return std::nullopt;
    auto listing = library->collections();
    const Result<QList<LibraryCollection>> collections = co_await std::move(listing);
    if (!view)
        co_return std::nullopt;
    DialogModelPtr<LibraryDestinationDialogModel> model(
        new LibraryDestinationDialogModel(library->rootLabel(), collections.dataOrThrow(), hasOwnFolder,
                                          std::move(currentCollectionId), allowComputerFolder));
    QVariantMap placement;
    if (anchor) {
        placement.insert(QStringLiteral("anchorRect"), *anchor);
        placement.insert(QStringLiteral("anchored"), true);
    }
    auto showing = runDialog(view, QStringLiteral("LibraryDestinationPopover.qml"), model.get(), placement);
    co_await std::move(showing);
    co_return model->result();
}

} // namespace korvel
