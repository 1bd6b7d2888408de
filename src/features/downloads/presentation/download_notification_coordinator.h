#pragma once

#include "core/platform/timer_source.h"
#include "core/services/notifications/app_notification.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/format/formatters.h"
#include "features/download_model/domain/entities/download_records.h"
#include "features/downloads/domain/source_execution_announcements.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <memory>
#include <optional>

namespace korvel {

class DownloadSystemNotifications;
class DownloadTexts;

// One announcement of a finished download or group. A later message with the
// same id replaces the earlier in-app entry and toast.
struct DownloadNotificationMessage {
    QString id;
    AppNotificationType type = AppNotificationType::downloadComplete;
    QString title;
    QString body;
    QMap<QString, QString> metadata;
    std::optional<QString> folderPath; // the toast's open-folder button
    bool succeeded = false;            // the toast plays the completion sound

    QString fingerprint() const;
    bool operator==(const DownloadNotificationMessage&) const = default;
};

// Where an announcement goes inside the app: the notification centre.
class DownloadInAppNotifications {
public:
    virtual ~DownloadInAppNotifications() = default;
    virtual QCoro::Task<> add(DownloadNotificationMessage message) = 0;
};

// What the downloads answer at each announcement: whether the user keeps
// notifications on, and whether a download still waits for its automatic
// retry or recovery.
class DownloadNotificationConditions {
public:
    virtual ~DownloadNotificationConditions() = default;
    virtual bool notificationsEnabled() const = 0;
    virtual bool hasPendingRecovery(qint64 id) const = 0;
};

// What the coordinator needs of the rest of the system.
struct DownloadNotificationPorts {
    std::shared_ptr<const DownloadTexts> texts;
    std::shared_ptr<DownloadInAppNotifications> inApp;
    // The desktop's toasts, and whether the main window has the focus.
    std::shared_ptr<DownloadSystemNotifications> desktop;
    std::shared_ptr<const DownloadNotificationConditions> conditions;
    // Optional: a process without the source executions announces every download.
    std::shared_ptr<SourceExecutionAnnouncements> sourceExecutions;
};

// Tells the user once per finished download, or once per group of downloads
// that belong together (a playlist or batch, the items of one TikTok post):
// a group speaks 3 s after its membership or a member's status last changed,
// and only when every member is final and none still recovers. The same
// message is never delivered twice while it is remembered.
class DownloadNotificationCoordinator final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds groupDelay{3};
    static constexpr int fingerprintCapacity = 256;

    DownloadNotificationCoordinator(DownloadNotificationPorts ports, std::shared_ptr<TimerSource> timers,
                                    QObject* parent = nullptr);
    ~DownloadNotificationCoordinator() override;

    // The group a download is announced with, or none when it stands alone.
    static std::optional<QString> logicalGroupKey(const DownloadEntity& row);

    // A row reached its final state.
    QCoro::Task<> handleTerminal(DownloadEntity row);
    // Every new list of rows, before anything else of the batch.
    void updateSnapshot(const DownloadRecords& rows);
    void dispose();

private:
    void scheduleGroup(const QString& key);
    QString signatureFor(const QString& key) const;
    QCoro::Task<> deliverGroup(QString key);
    QCoro::Task<> deliverSingle(DownloadEntity row);
    QCoro::Task<> deliver(DownloadNotificationMessage message);
    DownloadNotificationMessage groupMessage(const QString& key, const DownloadRecords& members) const;
    DownloadNotificationMessage singleMessage(const DownloadEntity& row) const;
    bool enabled() const;
    // Whether a source execution announces the download itself.
    QCoro::Task<bool> announcedBySourceExecution(qint64 id) const;
    QString text(const QString& key, const QMap<QString, QString>& arguments = {}) const;

    std::shared_ptr<const DownloadTexts> m_texts;
    std::shared_ptr<DownloadInAppNotifications> m_inApp;
    std::shared_ptr<DownloadSystemNotifications> m_desktop;
    std::shared_ptr<const DownloadNotificationConditions> m_conditions;
    std::shared_ptr<SourceExecutionAnnouncements> m_sourceExecutions;
    std::shared_ptr<TimerSource> m_timers;
    DownloadRecords m_snapshot;
    QHash<QString, std::shared_ptr<TimerSource::Handle>> m_groupTimers;
    QHash<QString, QString> m_groupSignatures;
    QHash<QString, QString> m_fingerprints;
    QList<QString> m_fingerprintOrder; // oldest first
    // Ends at dispose(): nothing is delivered after it.
    LifetimeScope m_scope;
};

} // namespace korvel
