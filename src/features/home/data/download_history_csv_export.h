#pragma once

#include "core/platform/clock.h"
#include "features/download_model/domain/entities/download_records.h"
#include "features/home/domain/download_history_csv_files.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class DurableFileWriter;

// Writes the download history as CSV, off the UI thread.
namespace DownloadHistoryCsvExport {

// The Downloads folder when it is a folder, else the documents folder when it
// is one, else the home folder.
QString exportFolder(const std::optional<QString>& downloads, const QString& documents, const QString& home);
// "<brand>_history_<local time, ':' as '-', no fraction>.csv"
QString fileName(const QString& brandName, Instant now);

} // namespace DownloadHistoryCsvExport

// The export's file while it is written: its lines go to a staging file on a
// worker, part by part, so a long history never stands in memory as one
// text, and the finished file is put in place durably (temp, flush, rename;
// a file of the same name is replaced). Dropped before `finish`, or after a
// failed write, it leaves nothing behind. One call at a time; each throws on
// failure.
class DownloadHistoryCsvFile final : public DownloadHistoryCsvSink,
                                     public std::enable_shared_from_this<DownloadHistoryCsvFile> {
public:
    // Starts the file in `folder` with its header line.
    static QCoro::Task<std::shared_ptr<DownloadHistoryCsvFile>> open(QString folder, QString brandName, Instant now);
    ~DownloadHistoryCsvFile();

    // One line per download, in their order.
    QCoro::Task<> append(DownloadRecords downloads) override;
    // Puts the file in place and gives its path.
    QCoro::Task<QString> finish() override;

private:
    explicit DownloadHistoryCsvFile(QString path);

    QString m_path;
    std::unique_ptr<DurableFileWriter> m_writer;
};

// The exports' files as the history screen writes them: in the folder the
// rules above pick, each written durably.
class DurableDownloadHistoryCsvFiles final : public DownloadHistoryCsvFiles {
public:
    QString folderFor(const std::optional<QString>& downloads, const QString& documents,
                      const QString& home) const override;
    QCoro::Task<std::shared_ptr<DownloadHistoryCsvSink>> open(QString folder, QString brandName, Instant now) override;
};

} // namespace korvel
