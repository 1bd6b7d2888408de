#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace korvel {

class Clock;
class DownloadsNotifier;

// Exports every download of the downloads state as CSV, whatever the
// screen's filters, on a worker; the view reports the outcome.
class DownloadHistoryCsvExporter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the history screen")
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    // The platform's folders, and how a written file is shown to the user.
    struct Folders {
        std::function<std::optional<QString>()> downloads;
        std::function<QString()> documents;
        std::function<QString()> home;
        std::function<QCoro::Task<>(QString)> reveal;
    };

    DownloadHistoryCsvExporter(std::shared_ptr<DownloadsNotifier> downloads, std::shared_ptr<const Clock> clock,
                               QString brandName, Folders folders, QObject* parent = nullptr);

    bool busy() const { return m_busy; }
    Q_INVOKABLE void exportAll();
    // Where an export goes now.
    QString folder() const;

    // The platform's folders and file manager.
    static Folders systemFolders();

Q_SIGNALS:
    void busyChanged();
    void nothingToExport();
    void exported(const QString& path);
    void failed(const QString& reason);

private:
    QCoro::Task<> run();

    std::shared_ptr<DownloadsNotifier> m_downloads;
    std::shared_ptr<const Clock> m_clock;
    QString m_brandName;
    Folders m_folders;
    bool m_busy = false;
};

} // namespace korvel
