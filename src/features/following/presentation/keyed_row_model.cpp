#include "features/following/presentation/keyed_row_model.h"

namespace korvel {

void KeyedRowModel::replaceKeyedRows(const QList<qint64>& oldIds, const QList<qint64>& newIds,
                                     const std::function<void()>& swap, const std::function<bool(int row)>& differs)
{
    if (oldIds != newIds) {
        beginResetModel();
        swap();
        endResetModel();
        return;
    }
    swap();
    for (int row = 0; row < newIds.size(); ++row) {
        if (differs(row))
            Q_EMIT dataChanged(index(row), index(row));
    }
}

} // namespace korvel
