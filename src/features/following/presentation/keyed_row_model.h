#pragma once

#include "core/ui/lists/counted_list_model.h"

#include <QList>

namespace korvel {

// A list model whose rows carry ids. A new list with the same ids in the
// same order changes only the rows that differ, so a progress write on one
// download leaves the other rows' views alone; a list that is the old one
// with rows left out, or the old one with rows added (a narrower or a wider
// filter), removes or inserts those rows in runs, so the views of the rows
// that stay are kept; any other list resets.
class KeyedRowModel : public korvel::CountedListModel {
    Q_OBJECT
public:
    using CountedListModel::CountedListModel;

protected:
    // Takes `rows` to `next`; `idOf(row)` is a row's id and `differs(old, new)`
    // tells whether a row that stays changed.
    template <class Row, class IdOf, class Differs>
    void replaceKeyedRows(QList<Row>& rows, QList<Row> next, IdOf idOf, Differs differs)
    {
        const QList<bool> keptOld = matchedIn(idsOf(rows, idOf), idsOf(next, idOf));
        const QList<bool> keptNew = keptOld.isEmpty() ? matchedIn(idsOf(next, idOf), idsOf(rows, idOf)) : QList<bool>();
        if (keptOld.isEmpty() && keptNew.isEmpty() && !(rows.isEmpty() && next.isEmpty())) {
            beginResetModel();
            rows = std::move(next);
            endResetModel();
            return;
        }
        // Removed runs go last first, so the rows before them keep their places.
        for (qsizetype i = keptOld.size() - 1; i >= 0;) {
            if (keptOld[i]) {
                --i;
                continue;
            }
            const qsizetype last = i;
            while (i >= 0 && !keptOld[i])
                --i;
            beginRemoveRows({}, int(i + 1), int(last));
            rows.remove(i + 1, last - i);
            endRemoveRows();
        }
        // Inserted runs go first first, at the places they take in `next`.
        for (qsizetype k = 0; k < keptNew.size();) {
            if (keptNew[k]) {
                ++k;
                continue;
            }
            const qsizetype first = k;
            while (k < keptNew.size() && !keptNew[k])
                ++k;
            beginInsertRows({}, int(first), int(k - 1));
            for (qsizetype at = first; at < k; ++at)
                rows.insert(at, next[at]);
            endInsertRows();
        }
        for (qsizetype row = 0; row < rows.size(); ++row) {
            const bool changed = differs(rows[row], next[row]);
            rows[row] = std::move(next[row]);
            if (changed)
                Q_EMIT dataChanged(index(int(row)), index(int(row)));
        }
    }

private:
    template <class Row, class IdOf>
    static QList<qint64> idsOf(const QList<Row>& rows, IdOf idOf)
    {
        QList<qint64> ids;
        ids.reserve(rows.size());
        for (const Row& row : rows)
            ids.append(idOf(row));
        return ids;
    }
    // Which of `longer` stay when `shorter` is `longer` with some left out,
    // in the same order; empty when it is not.
    static QList<bool> matchedIn(const QList<qint64>& longer, const QList<qint64>& shorter);
};

} // namespace korvel
