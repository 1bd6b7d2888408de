#pragma once

#include <QAbstractListModel>
#include <QList>
#include <functional>

namespace korvel {

// A list model whose rows carry ids: a new list with the same ids in the
// same order changes only the rows that differ, so a progress write on one
// download leaves the other rows' views alone; any other list resets.
class KeyedRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // `swap` puts the new rows in place; `differs(row)` tells, after the
    // swap, whether that row changed.
    void replaceKeyedRows(const QList<qint64>& oldIds, const QList<qint64>& newIds, const std::function<void()>& swap,
                          const std::function<bool(int row)>& differs);
};

} // namespace korvel
