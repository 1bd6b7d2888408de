#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include <QList>
#include <QString>

namespace korvel {

struct DownloadEntity;

// The CSV text of the download history export.
namespace DownloadHistoryExportService {
// A header line, then one line per download in the given order, each ending
// with a line feed.
QString generateCsv(const DownloadRecords& downloads);
// Quotes a value holding a comma, a quote or a line break, doubling its quotes;
// a value that starts with "=", "+", "-", "@", a tab or a carriage return
// first gets a leading "'".
QString escapeCsv(const QString& value);
} // namespace DownloadHistoryExportService

} // namespace korvel
