/*
 * Holds the rows given to setRows and serves them to QML views by role name. A changed list
 * replaces the old one through a full model reset, so views drop their delegates and persistent
 * indexes; an equal list changes nothing.
 */
#include "features/library/presentation/screens/library_tree_model.h"

namespace korvel {

LibraryTreeModel::LibraryTreeModel(QObject* parent)
    : CountedListModel(parent)
{
}

void LibraryTreeModel::setRows(QList<LibraryTreeRow> rows)
{
    if (rows == m_rows)
        return;
    // Compared before the move, because afterwards m_rows already has the new size. Going from 5
    // rows to 5 others resets the model without emitting countChanged.
    const bool sameCount = rows.size() == m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (!sameCount)
        Q_EMIT countChanged();
}

int LibraryTreeModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no child rows, and nesting shows only through DepthRole.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LibraryTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const LibraryTreeRow& row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case DepthRole:
        return row.depth;
    case TotalRole:
        return row.total;
    case HasChildrenRole:
        return row.hasChildren;
    case ExpandedRole:
        return row.expanded;
    default:
        return {};
    }
}

QHash<int, QByteArray> LibraryTreeModel::roleNames() const
{
    return {{IdRole, "collectionId"}, {NameRole, "name"},         {DepthRole, "depth"},
            {TotalRole, "total"},     {HasChildrenRole, "hasChildren"}, {ExpandedRole, "expanded"}};
}

} // namespace korvel
