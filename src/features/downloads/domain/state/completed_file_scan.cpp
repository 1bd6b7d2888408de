#include "features/downloads/domain/state/completed_file_scan.h"

#include "core/utils/files/worker.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <vector>

namespace korvel {

namespace {

constexpr qsizetype scanBatchSize = 32;
// How far ahead of its place the walk looks for a row the scan checked:
// rows removed above it shift it up by as many.
constexpr qsizetype matchReach = 8;

// One worker's share of a scan: the next ready rows from `start` on.
struct ScanStep {
    qsizetype end = 0; // where the next step starts
    std::vector<qsizetype> checked;
    QSet<qint64> gone;
    bool leftFresh = false;
};

// With `look` false nothing is looked at and every row taken counts as gone.
ScanStep takeStep(const DownloadRecords& rows, qsizetype start, Instant now, Microseconds settledFor,
                  bool look) {
    ScanStep step;
    qsizetype at = start;
    for (; at < rows.size() && qsizetype(step.checked.size()) < scanBatchSize; ++at) {
        const DownloadEntity& row = rows[at];
        if (row.status != DownloadStatus::completed)
            continue;
        if (!readyForFileScan(row, now, settledFor)) {
            step.leftFresh = true;
            continue;
        }
        step.checked.push_back(at);
        if (!look || !QFileInfo::exists(downloadFilePath(row.savePath, row.filename)))
            step.gone.insert(row.id);
    }
    step.end = at;
    return step;
}

} // namespace

bool readyForFileScan(const DownloadEntity& row, Instant now, Microseconds settledFor) {
    if (row.status != DownloadStatus::completed)
        return false;
    const Microseconds age = now - row.updatedAt;
    return age < Microseconds::zero() || age >= settledFor;
}

QString downloadFilePath(const QString& savePath, const QString& filename) {
    return QDir(savePath).filePath(filename);
}

QCoro::Task<CompletedFileScan> scanCompletedDownloadFiles(DownloadRecords rows, Instant now,
                                                          Microseconds settledFor) {
    CompletedFileScan scan;
    DownloadRecords checked;
    for (qsizetype start = 0; start < rows.size();) {
        auto look = [rows, start, now, settledFor] { return takeStep(rows, start, now, settledFor, true); };
        ScanStep step;
        try {
            step = co_await runInBackgroundScan(std::move(look));
        } catch (...) {
            step = takeStep(rows, start, now, settledFor, false);
        }
        for (const qsizetype at : step.checked)
            checked.append(rows.record(at));
        scan.missing.unite(step.gone);
        scan.leftFresh = scan.leftFresh || step.leftFresh;
        start = step.end;
    }
    scan.checked = checked.size() == rows.size() ? rows : std::move(checked);
    co_return scan;
}

namespace {

// Adds or drops one id, copying a shared set only when it changes.
void setFlag(QSet<qint64>& flags, qint64 id, bool flagged) {
    if (flags.contains(id) == flagged)
        return;
    if (flagged)
        flags.insert(id);
    else
        flags.remove(id);
}

bool sameRecord(const DownloadRecords& a, qsizetype i, const DownloadRecords& b, qsizetype j) {
    return a.record(i) == b.record(j) || a[i] == b[j];
}

// A scan of a few rows: their verdicts change the flags as they stand.
// Flagged rows are completed rows of `current` (the notifier keeps them so).
QSet<qint64> flagsAfterFewChecked(const DownloadRecords& current, const QSet<qint64>& flagged,
                                  const CompletedFileScan& scan) {
    QHash<qint64, qsizetype> checkedAt;
    checkedAt.reserve(scan.checked.size());
    for (qsizetype k = 0; k < scan.checked.size(); ++k)
        checkedAt.insert(scan.checked[k].id, k);
    QSet<qint64> result = flagged;
    for (qsizetype i = 0; i < current.size(); ++i) {
        const auto found = checkedAt.constFind(current[i].id);
        if (found != checkedAt.cend() && current[i].status == DownloadStatus::completed &&
            sameRecord(current, i, scan.checked, *found))
            setFlag(result, current[i].id, scan.missing.contains(current[i].id));
    }
    return result;
}

// A scan of most rows: its verdicts are the flags, except where rows
// changed, came or went. Both lists keep the order of the table, so they are
// walked side by side; the checked rows are indexed only when a completed
// row turns up far from its place or not at all.
QSet<qint64> flagsAfterMostChecked(const DownloadRecords& current, const QSet<qint64>& flagged,
                                   const CompletedFileScan& scan) {
    const DownloadRecords& checked = scan.checked;
    QSet<qint64> result = scan.missing;
    QHash<qint64, qsizetype> checkedAt;
    qsizetype next = 0;
    const auto locate = [&](qint64 id) -> qsizetype {
        const qsizetype reach = std::min(checked.size(), next + matchReach);
        for (qsizetype k = next; k < reach; ++k) {
            if (checked[k].id == id)
                return k;
        }
        if (checkedAt.isEmpty()) {
            checkedAt.reserve(checked.size());
            for (qsizetype k = 0; k < checked.size(); ++k)
                checkedAt.insert(checked[k].id, k);
        }
        return checkedAt.value(id, -1);
    };
    // Checked rows the walk passed by: gone, or met out of order.
    QList<qint64> unmet;
    for (qsizetype i = 0; i < current.size(); ++i) {
        const DownloadEntity& row = current[i];
        // Only completed rows are flagged.
        if (row.status != DownloadStatus::completed) {
            setFlag(result, row.id, false);
            continue;
        }
        const qsizetype found = locate(row.id);
        // A row the scan did not look at as it is now keeps its flag.
        if (found < 0 || !sameRecord(current, i, checked, found)) {
            setFlag(result, row.id, flagged.contains(row.id));
        } else if (found < next) {
            setFlag(result, row.id, scan.missing.contains(row.id));
        }
        if (found >= next) {
            for (qsizetype k = next; k < found; ++k)
                unmet.append(checked[k].id);
            next = found + 1;
        }
    }
    for (; next < checked.size(); ++next)
        unmet.append(checked[next].id);
    if (unmet.isEmpty())
        return result;
    // An unmet row still listed took its flag from the walk; one that left
    // has none.
    QSet<qint64> gone(unmet.cbegin(), unmet.cend());
    for (const DownloadEntity& row : current) {
        if (gone.contains(row.id))
            gone.remove(row.id);
    }
    for (const qint64 id : gone)
        setFlag(result, id, false);
    return result;
}

} // namespace

QSet<qint64> flagsAfterFileScan(const DownloadRecords& current, const QSet<qint64>& flagged,
                                const CompletedFileScan& scan) {
    // Every row was checked and none changed since.
    if (scan.checked.isSharedWith(current))
        return scan.missing;
    if (scan.checked.size() * 2 < current.size())
        return flagsAfterFewChecked(current, flagged, scan);
    return flagsAfterMostChecked(current, flagged, scan);
}

} // namespace korvel
