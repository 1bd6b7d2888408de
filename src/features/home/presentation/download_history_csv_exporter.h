#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

class Clock;
class DownloadHistoryCsvFiles;
class DownloadsNotifier;
class StoredDownloadRows;

// The platform's folders an export goes to, and how a written file is shown to the user.
class ExportFolders {
public:
    virtual ~ExportFolders() = default;
    virtual std::optional<QString> downloads() const = 0;
    virtual QString documents() const = 0;
    virtual QString home() const = 0;
    virtual QCoro::Task<> reveal(QString path) = 0;
};

// Exports every download of the downloads state as CSV, whatever the
// screen's filters, on a worker, part by part; a row whose listed texts may
// be cut is read whole for it. The view reports the outcome.
class DownloadHistoryCsvExporter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the history screen")
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    // Throws std::invalid_argument naming a missing port.
    DownloadHistoryCsvExporter(std::shared_ptr<DownloadsNotifier> downloads, std::shared_ptr<StoredDownloadRows> rows,
                               std::shared_ptr<const Clock> clock, QString brandName,
                               std::shared_ptr<ExportFolders> folders, std::shared_ptr<DownloadHistoryCsvFiles> files,
                               QObject* parent = nullptr);

    bool busy() const { return m_busy; }
    Q_INVOKABLE void exportAll();
    // Where an export goes now.
    QString folder() const;

Q_SIGNALS:
    void busyChanged();
    void nothingToExport();
    void exported(const QString& path);
    void failed(const QString& reason);

private:
    QCoro::Task<> run();
    QCoro::Task<QString> write(DownloadRecords downloads);
    // The part of the records that starts at `from`, those that may hold
    // cut texts read whole.
    QCoro::Task<DownloadRecords> whole(DownloadRecords downloads, qsizetype from);

    std::shared_ptr<DownloadsNotifier> m_downloads;
    std::shared_ptr<StoredDownloadRows> m_rows;
    std::shared_ptr<const Clock> m_clock;
    QString m_brandName;
    std::shared_ptr<ExportFolders> m_folders;
    std::shared_ptr<DownloadHistoryCsvFiles> m_files;
    bool m_busy = false;
};

} // namespace korvel
