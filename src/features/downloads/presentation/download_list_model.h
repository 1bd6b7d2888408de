#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <memory>

namespace korvel {

class DownloadProgressRegistry;

// A list of downloads for the views. A new list is applied as removals,
// insertions and per-row changes, never as a reset unless rows swapped
// places; live progress of a row changes only that row's progress roles.
// While no view watches the rows, a new list is taken whole at once: what
// a view that comes later reads is the same.
class DownloadListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        FilenameRole,
        StatusRole,
        StatusNameRole,
        PlatformRole,
        ThumbnailRole,
        ErrorMessageRole,
        PriorityRole,
        IsWatchedRole,
        CreatedAtRole,
        // Progress roles follow live reports between table writes.
        DownloadedBytesRole,
        TotalBytesRole,
        SpeedRole,
        ProgressRole,
    };
    Q_ENUM(Role)

    explicit DownloadListModel(std::shared_ptr<DownloadProgressRegistry> progress = {},
                               QObject* parent = nullptr);
    ~DownloadListModel() override;

    void setRows(const DownloadRecords& rows);
    const DownloadRecords& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    Q_INVOKABLE int indexOfId(qint64 id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    struct Progress {
        qint64 downloadedBytes = 0;
        qint64 totalBytes = 0;
        qint64 speed = 0;
        bool operator==(const Progress&) const = default;
    };
    Progress progressOf(const DownloadEntity& row) const;
    void onProgress();
    // Whether a view or proxy listens to the rows' changes.
    bool watched() const;
    // The index by id is rebuilt only when ids came, went or moved, and
    // then only once it is read: a search key does not pay for it.
    void reindex(bool idsMoved);
    // The progress shown of the rows that can still move: the live one, or
    // for a list taken while no view watched, the rows' own (a view that
    // came since read them then).
    void indexProgress(bool live);
    bool applyInPlace(const DownloadRecords& rows, bool sameIds);
    // Tells the views that the row at `row` changed, its progress roles
    // only when nothing else did.
    void tellChanged(int row, const DownloadEntity& before, const DownloadEntity& after);
    // Removes rows that are gone; false when the kept rows changed order or
    // the change takes too many runs to tell row by row.
    bool removeAndCheckOrder(const DownloadRecords& rows, QSet<qint64>& kept);

    std::shared_ptr<DownloadProgressRegistry> m_progress;
    int m_progressListener = 0;
    DownloadRecords m_rows;
    mutable QHash<qint64, int> m_indexById;
    mutable bool m_indexStale = false;
    // Progress last shown for rows that can still move, by id; made again
    // once a view watches a list taken while none did.
    QHash<qint64, Progress> m_shownProgress;
    bool m_progressStale = false;
};

} // namespace korvel
