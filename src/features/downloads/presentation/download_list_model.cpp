/*
 * Presents download records as a flat Qt list and turns each new list into the smallest set of
 * model signals it can. A new list is compared by id with the shown one, then applied as removals,
 * insertions and per-row changes, or as a reset when that does not work out. Live progress takes a
 * second path: the registry's listener compares what was last shown with the current numbers and
 * signals only rows that differ. The id index and the shown progress are derived from the rows and
 * carry stale flags, so they have to be marked or rebuilt whenever the rows change.
 */
#include "features/downloads/presentation/download_list_model.h"

#include "core/utils/list_change_runs.h"

#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/download_model/domain/entities/status_families.h"

#include <QMetaMethod>
#include <algorithm>
#include <array>

namespace korvel {

namespace {

// Rows in other statuses are left out of the shown progress, so a progress report does not look at
// them.
bool canProgress(DownloadStatus status) {
    return DownloadStatusFamily::occupiesSlot(status) || status == DownloadStatus::queued ||
           status == DownloadStatus::paused || status == DownloadStatus::waitingForNetwork;
}

const QList<int> progressRoles{DownloadListModel::DownloadedBytesRole, DownloadListModel::TotalBytesRole,
                               DownloadListModel::SpeedRole, DownloadListModel::ProgressRole};

// Where each shown row goes among `rows`, -1 for one that goes. A search
// that narrows keeps some shown rows and one that widens brings rows in
// between them, in the same order either way: a walk of both lists finds
// them; only rows that moved need a lookup by id.
QList<int> placesOfShown(const DownloadRecords& shown, const DownloadRecords& rows) {
    // First walk, for a list that narrowed: shown 1, 2, 3, 4 against new 2, 4 gives -1, 0, -1, 1.
    // It holds only if every new row was met.
    QList<int> places(shown.size(), -1);
    qsizetype next = 0;
    for (qsizetype i = 0; i < shown.size() && next < rows.size(); ++i) {
        if (shown[i].id == rows[next].id)
            places[i] = int(next++);
    }
    if (next == rows.size())
        return places;
    // Second walk, for a list that widened: shown 2, 4 against new 1, 2, 3, 4 gives 1, 3. It
    // breaks off at the first shown row it can't find ahead.
    next = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        while (next < rows.size() && rows[next].id != shown[i].id)
            ++next;
        if (next == rows.size())
            break;
        places[i] = int(next++);
        if (i + 1 == shown.size())
            return places;
    }
    QHash<qint64, int> byId;
    byId.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        byId.insert(rows[i].id, i);
    // Every place is written again here, so whatever the broken-off walks left behind does not
    // matter.
    for (qsizetype i = 0; i < shown.size(); ++i)
        places[i] = byId.value(shown[i].id, -1);
    return places;
}

} // namespace

DownloadListModel::DownloadListModel(std::shared_ptr<DownloadProgressRegistry> progress, QObject* parent)
    : QAbstractListModel(parent)
    , m_progress(std::move(progress)) {
    // The listener captures this object, so the destructor has to remove it from the registry,
    // which may live longer.
    if (m_progress)
        m_progressListener = m_progress->addListener([this] { onProgress(); });
}

DownloadListModel::~DownloadListModel() {
    if (m_progress)
        m_progress->removeListener(m_progressListener);
}

int DownloadListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

// A live snapshot wins over the numbers in the record as a whole; the two are not mixed field by
// field.
DownloadListModel::Progress DownloadListModel::progressOf(const DownloadEntity& row) const {
    if (m_progress) {
        if (const auto live = m_progress->snapshotFor(row.id))
            return {live->downloadedBytes, live->totalBytes, live->speed};
    }
    return {row.downloadedBytes, row.totalBytes, row.speed};
}

QVariant DownloadListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const DownloadEntity& row = m_rows[index.row()];
    switch (role) {
    case IdRole:
        return row.id;
    case Qt::DisplayRole:
    case TitleRole:
        return row.displayTitle();
    case FilenameRole:
        return row.filename;
    case StatusRole:
        return int(row.status);
    case StatusNameRole:
        return toString(row.status);
    case PlatformRole:
        return row.platform;
    case ThumbnailRole:
        return row.preferredThumbnail().value_or(QString());
    case ErrorMessageRole:
        return row.errorMessage.value_or(QString());
    case PriorityRole:
        return row.priority;
    case IsWatchedRole:
        return row.isWatched;
    case CreatedAtRole:
        return toLocalDateTime(row.createdAt);
    case DownloadedBytesRole:
        return progressOf(row).downloadedBytes;
    case TotalBytesRole:
        return progressOf(row).totalBytes;
    case SpeedRole:
        return progressOf(row).speed;
    case ProgressRole: {
        const Progress p = progressOf(row);
        // An unknown total of 0 gives 0 instead of a division by zero. 50 of 200 bytes gives 0.25,
        // and 250 of 200 is held at 1.
        return p.totalBytes > 0 ? std::clamp(double(p.downloadedBytes) / double(p.totalBytes), 0.0, 1.0)
                                : 0.0;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> DownloadListModel::roleNames() const {
    return {{IdRole, "downloadId"},         {TitleRole, "title"},
            {FilenameRole, "filename"},     {StatusRole, "status"},
            {StatusNameRole, "statusName"}, {PlatformRole, "platform"},
            {ThumbnailRole, "thumbnail"},   {ErrorMessageRole, "errorMessage"},
            {PriorityRole, "priority"},     {IsWatchedRole, "isWatched"},
            {CreatedAtRole, "createdAt"},   {DownloadedBytesRole, "downloadedBytes"},
            {TotalBytesRole, "totalBytes"}, {SpeedRole, "speed"},
            {ProgressRole, "progress"}};
}

int DownloadListModel::indexOfId(qint64 id) const {
    // The rebuild happens inside a const read, which is why the index and its flag are mutable. An
    // id that is not in the list gives -1.
    if (m_indexStale) {
        m_indexById.clear();
        m_indexById.reserve(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i)
            m_indexById.insert(m_rows.at(i).id, i);
        m_indexStale = false;
    }
    return m_indexById.value(id, -1);
}

bool DownloadListModel::watched() const {
    // A connection to any one of these signals counts as a watcher; listening to countChanged
    // alone does not.
    static const std::array<QMetaMethod, 5> changes{
        QMetaMethod::fromSignal(&QAbstractItemModel::rowsInserted),
        QMetaMethod::fromSignal(&QAbstractItemModel::rowsRemoved),
        QMetaMethod::fromSignal(&QAbstractItemModel::modelReset),
        QMetaMethod::fromSignal(&QAbstractItemModel::layoutChanged),
        QMetaMethod::fromSignal(&QAbstractItemModel::dataChanged)};
    return std::any_of(changes.cbegin(), changes.cend(),
                       [this](const QMetaMethod& signal) { return isSignalConnected(signal); });
}

void DownloadListModel::reindex(bool idsMoved) {
    // A pending rebuild must survive a later list whose ids did not move, so the flag is only ever
    // raised here.
    m_indexStale = m_indexStale || idsMoved;
    indexProgress(true);
}

void DownloadListModel::indexProgress(bool live) {
    m_progressStale = false;
    m_shownProgress.clear();
    for (const DownloadEntity& row : std::as_const(m_rows)) {
        // With the rows' own numbers as the baseline, the next comparison in onProgress finds each
        // row whose live numbers differ and tells the view about it.
        if (canProgress(row.status))
            m_shownProgress.insert(row.id, live ? progressOf(row) : Progress{row.downloadedBytes, row.totalBytes, row.speed});
    }
}

bool DownloadListModel::removeAndCheckOrder(const DownloadRecords& rows, QSet<qint64>& kept) {
    const QList<int> keptOrder = placesOfShown(m_rows, rows);
    // A change of many runs goes as a reset.
    if (changeRuns(keptOrder, int(rows.size())) > kMostChangeRuns)
        return false;
    // Removals first, from the end so indexes stay valid.
    forEachGoingRunFromTheEnd(keptOrder, [this](int first, int last) {
        beginRemoveRows({}, first, last);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
    });
    // The kept rows must be in the new order; anything else is a reorder.
    for (const DownloadEntity& row : std::as_const(m_rows))
        kept.insert(row.id);
    int keptAt = 0;
    // Walks the new list past its new rows: with 1, 3 kept and a new order of 3, 1, the first
    // comparison meets 1 against 3 and fails.
    for (const DownloadEntity& row : rows) {
        if (!kept.contains(row.id))
            continue;
        if (m_rows.at(keptAt).id != row.id)
            return false;
        ++keptAt;
    }
    return true;
}

// The new record must already be in the list, because views read the row while the signal is being
// sent.
void DownloadListModel::tellChanged(int row, const DownloadEntity& before, const DownloadEntity& after) {
    const QModelIndex at = index(row);
    if (sameApartFromProgress(before, after))
        Q_EMIT dataChanged(at, at, progressRoles);
    else
        Q_EMIT dataChanged(at, at);
}

bool DownloadListModel::applyInPlace(const DownloadRecords& rows, bool sameIds) {
    // Most lists keep every row in its place: then only changed rows to
    // tell, and the new list is taken whole rather than written row by row
    // into the one shared with the last caller.
    if (sameIds) {
        const DownloadRecords before = std::exchange(m_rows, rows);
        for (int i = 0; i < rows.size(); ++i) {
            // Comparing the record handles first spares the field comparison for records both
            // lists share.
            if (before.record(i) != rows.record(i) && !(before.at(i) == rows.at(i)))
                tellChanged(i, before.at(i), rows.at(i));
        }
        return true;
    }
    QSet<qint64> kept;
    if (!removeAndCheckOrder(rows, kept))
        return false;
    for (int i = 0; i < rows.size(); ++i) {
        const DownloadEntity& row = rows[i];
        // After the removals the rows before i already match the new list, so position i either
        // holds the same id or is where new rows belong.
        if (i < m_rows.size() && m_rows.at(i).id == row.id) {
            if (m_rows.record(i) == rows.record(i) || m_rows.at(i) == row)
                continue;
            // Holds on to the old record, which is still needed for the comparison after it has
            // been replaced.
            const DownloadRecord before = m_rows.record(i);
            m_rows.replace(i, rows.record(i));
            tellChanged(i, *before, row);
            continue;
        }
        // Gathers neighbouring new rows into one insertion. With 1, 4 shown and 1, 2, 3, 4 wanted,
        // i = 1 reaches last = 2, and rows 2 and 3 go in together.
        int last = i;
        while (last + 1 < rows.size() && !kept.contains(rows[last + 1].id))
            ++last;
        beginInsertRows({}, i, last);
        for (int k = i; k <= last; ++k)
            m_rows.insert(k, rows.record(k));
        endInsertRows();
        i = last;
    }
    return true;
}

void DownloadListModel::setRows(const DownloadRecords& rows) {
    const int before = count();
    if (!watched()) {
        // A reset no one hears costs nothing and leaves no stale index behind.
        beginResetModel();
        m_rows = rows;
        endResetModel();
        m_indexStale = true;
        m_progressStale = true;
        if (before != count())
            Q_EMIT countChanged();
        return;
    }
    // Has to be worked out before the rows change. It is true for any difference in length or in
    // the id at a position, not only for a reorder.
    const bool idsMoved = !std::equal(m_rows.cbegin(), m_rows.cend(), rows.cbegin(), rows.cend(),
                                      [](const DownloadEntity& a, const DownloadEntity& b) { return a.id == b.id; });
    // Filling an empty list is always one run, so it needs no comparison and views see an
    // insertion, not a reset.
    if (m_rows.isEmpty() && !rows.isEmpty()) {
        beginInsertRows({}, 0, int(rows.size()) - 1);
        m_rows = rows;
        endInsertRows();
    } else if (!applyInPlace(rows, !idsMoved)) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    } else if (m_rows.size() == rows.size()) {
        // The rows now hold what `rows` holds: keep that list, shared with
        // the caller, rather than a copy of every record.
        m_rows = rows;
    }
    reindex(idsMoved);
    // Sent last, when the rows are in place and the index is marked, so a listener can look up ids
    // at once.
    if (before != count())
        Q_EMIT countChanged();
}

void DownloadListModel::onProgress() {
    if (!watched())
        return;
    // The list was taken while nobody watched, so the baseline is made now, before the first
    // comparison.
    if (m_progressStale)
        indexProgress(false);
    for (auto it = m_shownProgress.begin(); it != m_shownProgress.end(); ++it) {
        const int at = indexOfId(it.key());
        if (at < 0)
            continue;
        const Progress now = progressOf(m_rows.at(at));
        if (now == it.value())
            continue;
        // The baseline moves along with each signal, so the same numbers are not signalled twice.
        it.value() = now;
        const QModelIndex changed = index(at);
        Q_EMIT dataChanged(changed, changed, progressRoles);
    }
}

} // namespace korvel
