#pragma once

#include "core/platform/clock.h"
#include "features/download_model/domain/entities/download_records.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

// One export's CSV file while it is written: its lines go out part by part,
// and the finished file is put in place. Each call throws on failure.
class DownloadHistoryCsvSink {
public:
    virtual ~DownloadHistoryCsvSink() = default;
    // One line per download, in their order.
    virtual QCoro::Task<> append(DownloadRecords downloads) = 0;
    // Puts the file in place and gives its path.
    virtual QCoro::Task<QString> finish() = 0;
};

// Where the download history's CSV exports are written.
class DownloadHistoryCsvFiles {
public:
    virtual ~DownloadHistoryCsvFiles() = default;
    // The Downloads folder when it is a folder, else the documents folder
    // when it is one, else the home folder.
    virtual QString folderFor(const std::optional<QString>& downloads, const QString& documents,
                              const QString& home) const = 0;
    // Starts a file in `folder` with its header line.
    virtual QCoro::Task<std::shared_ptr<DownloadHistoryCsvSink>> open(QString folder, QString brandName,
                                                                      Instant now) = 0;
};

} // namespace korvel
