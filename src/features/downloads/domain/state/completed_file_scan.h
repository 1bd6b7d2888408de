#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include <QCoroTask>
#include <QList>
#include <QSet>

namespace korvel {

// Whether a scan may look at a row: a completed one unchanged for at least
// `settledFor`, or one whose update time lies in the future (a clock set
// back must not hide it forever).
bool readyForFileScan(const DownloadEntity& row, Instant now, Microseconds settledFor);

// What one scan of completed rows found.
struct CompletedFileScan {
    // The rows looked at, in list order: the scanned list itself when it
    // held nothing else.
    DownloadRecords checked;
    // The ids of checked rows whose file is gone.
    QSet<qint64> missing;
    // Completed rows were too fresh for this scan.
    bool leftFresh = false;
};

// Looks at the rows of `rows` ready for a scan: whether each one's file
// (save folder joined with file name) is still there. The rows are read and
// their paths made on worker threads, 32 files at a time, so neither a large
// library's paths nor its checks hold the caller's thread, and it never
// opens thousands of handles at once; a check that fails counts as missing.
QCoro::Task<CompletedFileScan> scanCompletedDownloadFiles(DownloadRecords rows, Instant now,
                                                          Microseconds settledFor);

// The flags of missing files once `scan` ends over `current`, the list as it
// is now, flagged as `flagged` (completed rows of `current`). Only rows
// still listed with the record the scan looked at take its verdict; the
// others keep their flag, and only completed rows of `current` stay flagged.
QSet<qint64> flagsAfterFileScan(const DownloadRecords& current, const QSet<qint64>& flagged,
                                const CompletedFileScan& scan);

// The path of a row's file.
QString downloadFilePath(const QString& savePath, const QString& filename);

} // namespace korvel
