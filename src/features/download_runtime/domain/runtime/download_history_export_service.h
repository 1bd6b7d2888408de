#pragma once

#include <QString>

namespace korvel {

struct DownloadEntity;

// The CSV text of the download history export.
namespace DownloadHistoryExportService {
// The export is a header line, then one line per download, each ending with
// a line feed.
QString csvHeader();
QString csvLine(const DownloadEntity& download);
// Quotes a value holding a comma, a quote or a line break, doubling its quotes;
// a value that starts with "=", "+", "-", "@", a tab or a carriage return
// first gets a leading "'".
QString escapeCsv(const QString& value);
} // namespace DownloadHistoryExportService

} // namespace korvel
