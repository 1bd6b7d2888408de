/*
 * A flat list model whose rows carry their own depth and expanded flag, so a list view can draw a
 * tree. Rows are replaced as a whole through setRows and read back through roles or rows().
 */
#pragma once

#include "core/ui/lists/counted_list_model.h"
#include "features/library/presentation/screens/library_tree_rows.h"

#include <QtQml/qqmlregistration.h>

namespace korvel {

// The lines of the collections pane, or the folder rows of the content.
class LibraryTreeModel final : public korvel::CountedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the library screen")

public:
    // Starts above Qt::UserRole so that no role collides with Qt's built-in ones.
    enum Role { IdRole = Qt::UserRole + 1, NameRole, DepthRole, TotalRole, HasChildrenRole, ExpandedRole };
    Q_ENUM(Role)

    explicit LibraryTreeModel(QObject* parent);

    void setRows(QList<LibraryTreeRow> rows);
    const QList<LibraryTreeRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<LibraryTreeRow> m_rows;
};

} // namespace korvel
