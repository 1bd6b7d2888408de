#pragma once

#include "core/platform/timer_source.h"
#include "core/services/notifications/app_notification.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/format/formatters.h"
#include "features/download_model/domain/entities/download_records.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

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

// What the coordinator needs of the rest of the system.
struct DownloadNotificationOperations {
    // The download belongs to a source execution that announces it itself.
    std::function<QCoro::Task<bool>(qint64 id)> isGroupedSourceExecution;
    std::function<bool(qint64 id)> hasPendingRecovery;
    std::function<bool()> notificationsEnabled;
    std::function<QCoro::Task<bool>()> isWindowFocused;
    std::function<QCoro::Task<>(DownloadNotificationMessage)> deliverSystem;
    std::function<QCoro::Task<>(DownloadNotificationMessage)> deliverInApp;
    std::function<QCoro::Task<>(QString id)> dismissSystem;
    NamedTextLookup tr;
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

    DownloadNotificationCoordinator(DownloadNotificationOperations operations, std::shared_ptr<TimerSource> timers,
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
    QString text(const QString& key, const QMap<QString, QString>& arguments = {}) const;

    DownloadNotificationOperations m_ops;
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
