#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include <QCoroTask>
#include <QList>
#include <QSet>

namespace korvel {

// The completed rows a scan may look at: those unchanged for at least
// `settledFor`, and those whose update time lies in the future (a clock set
// back must not hide them forever).
DownloadRecords completedRowsReadyForFileScan(const DownloadRecords& rows, Instant now, Microseconds settledFor);

// The ids of completed rows whose file (save folder joined with file name) is
// gone. Checked on worker threads, 32 paths at a time, so a large library
// never opens thousands of handles at once; a check that fails counts as
// missing.
QCoro::Task<QSet<qint64>> findMissingCompletedDownloadFiles(DownloadRecords rows);

// The path of a row's file.
QString downloadFilePath(const QString& savePath, const QString& filename);

} // namespace korvel
