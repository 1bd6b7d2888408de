#pragma once

#include "core/services/notifications/app_notification.h"

#include <QList>
#include <QObject>
#include <memory>

namespace korvel {

class PreferenceStore;

// The application's own list of notifications, newest first, kept in the
// preferences across runs and capped at 50 entries. UI loop only.
class NotificationCenterService final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 50;
    static inline const QString kStorageKey = QStringLiteral("notification_center_data");

    // Loads the stored list; a stored value that does not read gives an empty list.
    NotificationCenterService(std::shared_ptr<PreferenceStore> preferences,
                              std::shared_ptr<const Clock> clock, QObject* parent = nullptr);

    // A given id replaces every entry that has it; the list is saved (not
    // awaited) and published.
    void add(AppNotificationType type, const QString& title, const QString& body,
             const std::optional<QString>& id = std::nullopt,
             const std::optional<QMap<QString, QString>>& metadata = std::nullopt);
    const QList<AppNotification>& notifications() const { return m_notifications; }
    // Ends publishing.
    void dispose();

Q_SIGNALS:
    // The whole list after every change.
    void notificationsChanged(const QList<AppNotification>& notifications);

private:
    void load();
    void save();

    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<const Clock> m_clock;
    QList<AppNotification> m_notifications;
    // Silences the signal only: entries are still kept and saved.
    bool m_disposed = false;
};

} // namespace korvel
