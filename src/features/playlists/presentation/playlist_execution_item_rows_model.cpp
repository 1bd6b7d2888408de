/*
 * Feeds a list view one row per shown item and gives each row with downloads its own window onto
 * the shared card list. setRows() compares the new rows with the held ones and does nothing,
 * updates single rows, or resets the model and rebuilds the windows. data() reads m_rows and
 * m_ranges by the same position, so both lists must keep the same length and order.
 */
#include "features/playlists/presentation/playlist_execution_item_rows_model.h"

#include "features/playlists/presentation/execution_card_rows.h"

namespace korvel {

PlaylistExecutionItemRowsModel::PlaylistExecutionItemRowsModel(QAbstractItemModel* cards, QObject* parent)
    : CountedListModel(parent)
    , m_cards(cards)
{
}

namespace {

// Compares only identity and card range, the fields a window is built from plus key and kind. A
// changed title or selection keeps the shape; a cardCount going from 1 to 2 breaks it and leads to
// a reset.
bool sameShape(const QList<ExecutionItemRow>& a, const QList<ExecutionItemRow>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].kind != b[i].kind || a[i].firstCard != b[i].firstCard
            || a[i].cardCount != b[i].cardCount)
            return false;
    return true;
}

} // namespace

void PlaylistExecutionItemRowsModel::setRows(QList<ExecutionItemRow> rows)
{
    if (rows == m_rows)
        return;
    if (sameShape(rows, m_rows)) {
        // The ExecutionCardRows objects survive this path, so pointers already handed out through
        // CardsRole stay valid.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i] == m_rows[i])
                continue;
            m_rows[i] = rows[i];
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
        return;
    }
    // Has to be read before the move below empties `rows`.
    const bool counted = rows.size() != m_rows.size();
    beginResetModel();
    // qDeleteAll() frees the objects but leaves their pointers in the list, hence the clear()
    // after it.
    qDeleteAll(m_ranges);
    m_ranges.clear();
    m_rows = std::move(rows);
    // Rows without cards still get a null entry, which keeps m_ranges aligned with m_rows.
    for (const ExecutionItemRow& row : m_rows)
        m_ranges << (row.cardCount > 0 && m_cards ? new ExecutionCardRows(m_cards, row.firstCard, row.cardCount, this)
                                                  : nullptr);
    endResetModel();
    if (counted)
        Q_EMIT countChanged();
}

int PlaylistExecutionItemRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PlaylistExecutionItemRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ExecutionItemRow& row = m_rows[index.row()];
    switch (role) {
    case KeyRole: return row.key;
    case KindRole: return row.kind;
    case TitleRole: return row.title;
    case AuthorRole: return row.author;
    case ThumbnailRole: return row.thumbnail;
    case SkeletonTextRole: return row.skeletonText;
    case ShowsProgressRole: return row.showsProgress;
    case StatusTextRole: return row.statusText;
    case SelectableRole: return row.selectable;
    case SelectedRole: return row.selected;
    case RetryableRole: return row.retryable;
    case CardsRole: return QVariant::fromValue<QObject*>(m_ranges.value(index.row()));
    default: return {};
    }
}

QHash<int, QByteArray> PlaylistExecutionItemRowsModel::roleNames() const
{
    return {{KeyRole, "key"},
            {KindRole, "kind"},
            {TitleRole, "title"},
            {AuthorRole, "author"},
            {ThumbnailRole, "thumbnail"},
            {SkeletonTextRole, "skeletonText"},
            {ShowsProgressRole, "showsProgress"},
            {StatusTextRole, "statusText"},
            {SelectableRole, "selectable"},
            {SelectedRole, "selected"},
            {RetryableRole, "retryable"},
            {CardsRole, "cards"}};
}

} // namespace korvel
