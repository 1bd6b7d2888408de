/*
 * Narrows a card list to one fixed span of source rows: first 2 with count 3 lets rows 2, 3 and 4
 * through.
 */
#include "features/playlists/presentation/execution_card_rows.h"

namespace korvel {

ExecutionCardRows::ExecutionCardRows(QAbstractItemModel* cards, int first, int count, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_first(first)
    , m_count(count)
{
    setSourceModel(cards);
}

bool ExecutionCardRows::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    return sourceRow >= m_first && sourceRow < m_first + m_count;
}

} // namespace korvel
