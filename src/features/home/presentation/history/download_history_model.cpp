/*
 * Serves history entries to views as rows with named roles, and turns each new list into row-level
 * change signals instead of a model reset. Views read through rowCount, data and roleNames, while
 * setEntries alone writes m_entries. It works in two passes: it first drops rows whose key is
 * gone, then walks the new list from the top and inserts, moves or updates one row per position.
 * Each change to the rows sits between its begin and end call, because attached views follow the
 * rows through those signals.
 */
#include "features/home/presentation/history/download_history_model.h"

#include <QHash>
#include <QSet>

namespace korvel {

DownloadHistoryModel::DownloadHistoryModel(QObject* parent)
    : CountedListModel(parent)
{
}

int DownloadHistoryModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, which is itself a row, has no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant DownloadHistoryModel::data(const QModelIndex& index, int role) const
{
    // A valid index has no negative row, so only the upper bound needs a check against the current
    // entries.
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const DownloadHistoryEntry& e = m_entries[index.row()];
    const DownloadHistoryEntrySummary& s = e.summary;
    switch (role) {
    case EntryKeyRole:
        return e.entryKey;
    case KindRole:
        return int(e.kind);
    case TitleRole:
        // A title of the entry's own wins over the representative's, and with neither the text is
        // empty.
        if (e.title)
            return *e.title;
        return e.representative ? e.representative->displayTitle() : QString();
    case SubtitleRole:
        return e.representative ? e.representative->uploader.value_or(QString()) : QString();
    case PlatformRole:
        return s.platform.value_or(QString());
    case SortDateRole:
        return toLocalDateTime(e.sortDate);
    case MemberCountRole:
        return s.memberCount;
    case OutputCountRole:
        return s.outputCount;
    case ActiveCountRole:
        return s.activeCount;
    case PendingCountRole:
        return s.pendingCount;
    case PausedWaitingCountRole:
        return s.pausedWaitingCount;
    case CompletedCountRole:
        return s.completedCount;
    case FailedCountRole:
        return s.failedCount;
    case CancelledCountRole:
        return s.cancelledCount;
    case TotalBytesRole:
        return s.totalBytes;
    case ProgressRole:
        // Minus one stands for unknown progress, which keeps it apart from a real 0.0 at the start
        // of a transfer.
        return s.transferProgress().value_or(-1.0);
    case CanPauseRole:
        return s.canPause;
    case RepresentativeIdRole:
        // Without a representative this is an invalid QVariant rather than a number, so it can't
        // be mistaken for an id.
        return e.representative ? QVariant(e.representative->id) : QVariant();
    case StatusRole:
        return e.representative ? toString(e.representative->status) : QString();
    case ExecutionStateRole:
        return e.executionSession ? toWireName(e.executionSession->state) : QString();
    }
    return {};
}

QHash<int, QByteArray> DownloadHistoryModel::roleNames() const
{
    return {{EntryKeyRole, "entryKey"},
            {KindRole, "kind"},
            {TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {PlatformRole, "platform"},
            {SortDateRole, "sortDate"},
            {MemberCountRole, "memberCount"},
            {OutputCountRole, "outputCount"},
            {ActiveCountRole, "activeCount"},
            {PendingCountRole, "pendingCount"},
            {PausedWaitingCountRole, "pausedWaitingCount"},
            {CompletedCountRole, "completedCount"},
            {FailedCountRole, "failedCount"},
            {CancelledCountRole, "cancelledCount"},
            {TotalBytesRole, "totalBytes"},
            {ProgressRole, "progress"},
            {CanPauseRole, "canPause"},
            {RepresentativeIdRole, "representativeId"},
            {StatusRole, "status"},
            {ExecutionStateRole, "executionState"}};
}

// Keys must be unique within the new list. With A B C shown and C A D wanted, B is removed first,
// C then moves from row 1 to 0, A is already in place and D is inserted at row 2.
void DownloadHistoryModel::setEntries(const QList<DownloadHistoryEntry>& entries)
{
    const int before = count();
    QSet<QString> wanted;
    for (const DownloadHistoryEntry& entry : entries)
        wanted.insert(entry.entryKey);

    // Removals, from the end so the earlier rows keep their positions.
    for (int row = int(m_entries.size()) - 1; row >= 0;) {
        if (wanted.contains(m_entries[row].entryKey)) {
            --row;
            continue;
        }
        // Neighbouring unwanted rows go out as one removal: if only the first of four rows stays,
        // rows 1 to 3 leave in a single signal.
        int first = row;
        while (first > 0 && !wanted.contains(m_entries[first - 1].entryKey))
            --first;
        beginRemoveRows({}, first, row);
        m_entries.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }

    QHash<QString, int> positions;
    for (int i = 0; i < m_entries.size(); ++i)
        positions.insert(m_entries[i].entryKey, i);
    for (int target = 0; target < entries.size(); ++target) {
        const DownloadHistoryEntry& entry = entries[target];
        // Rows above target already match the new list, so with unique keys a found row lies at
        // target or below it.
        const auto found = positions.constFind(entry.entryKey);
        if (found == positions.cend()) {
            beginInsertRows({}, target, target);
            m_entries.insert(target, entry);
            endInsertRows();
        } else if (*found != target) {
            const int from = *found;
            // The row moves upwards, so target is both the destination the view is told and the
            // final index.
            beginMoveRows({}, from, from, {}, target);
            m_entries.move(from, target);
            endMoveRows();
            // A moved row can carry new content too, and the move signal alone would not make
            // views read it again.
            if (!(m_entries[target] == entry)) {
                m_entries[target] = entry;
                ++m_changedRows;
                Q_EMIT dataChanged(index(target), index(target));
            }
        } else {
            if (!(m_entries[target] == entry)) {
                m_entries[target] = entry;
                ++m_changedRows;
                Q_EMIT dataChanged(index(target), index(target));
            }
            continue;
        }
        // Rows from the target on may have shifted.
        for (int i = target; i < m_entries.size(); ++i)
            positions.insert(m_entries[i].entryKey, i);
    }
    // A removal and an insertion that cancel out leave the count as it was, so nothing is emitted
    // then.
    if (count() != before)
        Q_EMIT countChanged();
}

} // namespace korvel
