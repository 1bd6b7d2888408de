#pragma once

#include "core/ui/lists/counted_list_model.h"
#include "features/download_list/domain/history/download_history_page.h"

namespace korvel {

// The history entries as list rows. A new list is applied as the smallest
// set of removals, moves, insertions and changed rows, matched by entry key,
// so a status patch touches only the rows whose entries changed.
class DownloadHistoryModel final : public korvel::CountedListModel {
    Q_OBJECT
public:
    enum Role {
        EntryKeyRole = Qt::UserRole + 1,
        KindRole,
        TitleRole,
        SubtitleRole,
        PlatformRole,
        SortDateRole,
        MemberCountRole,
        OutputCountRole,
        ActiveCountRole,
        PendingCountRole,
        PausedWaitingCountRole,
        CompletedCountRole,
        FailedCountRole,
        CancelledCountRole,
        TotalBytesRole,
        ProgressRole,
        CanPauseRole,
        RepresentativeIdRole,
        StatusRole,
        ExecutionStateRole,
    };
    Q_ENUM(Role)

    explicit DownloadHistoryModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setEntries(const QList<DownloadHistoryEntry>& entries);
    const QList<DownloadHistoryEntry>& entries() const { return m_entries; }
    // Work counters: how often the whole list was reset and how many rows changed.
    int resetCount() const { return m_resets; }
    int changedRowCount() const { return m_changedRows; }

private:
    QList<DownloadHistoryEntry> m_entries;
    int m_resets = 0;
    int m_changedRows = 0;
};

} // namespace korvel
