#pragma once

#include "core/platform/clock.h"
#include "features/download_model/domain/entities/download_records.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// Writes the download history as CSV, off the UI thread.
namespace DownloadHistoryCsvExport {

// The Downloads folder when it is a folder, else the documents folder when it
// is one, else the home folder.
QString exportFolder(const std::optional<QString>& downloads, const QString& documents, const QString& home);
// "<brand>_history_<local time, ':' as '-', no fraction>.csv"
QString fileName(const QString& brandName, Instant now);
// Builds the text and writes it durably (temp, flush, rename) on a worker;
// a file of the same name is replaced. Returns the path; throws on failure.
QCoro::Task<QString> write(DownloadRecords downloads, QString folder, QString brandName, Instant now);

} // namespace DownloadHistoryCsvExport

} // namespace korvel
