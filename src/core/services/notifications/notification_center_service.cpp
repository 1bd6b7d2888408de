#include "core/services/notifications/notification_center_service.h"

#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"

#include <QUuid>

namespace korvel {
namespace {

QCoro::Task<> store(std::shared_ptr<PreferenceStore> preferences, QString text) {
    try {
        auto writing = preferences->setString(NotificationCenterService::kStorageKey, std::move(text));
        co_await std::move(writing);
    } catch (...) {
        // The list stays in memory; the next change writes it again.
    }
}

} // namespace

NotificationCenterService::NotificationCenterService(std::shared_ptr<PreferenceStore> preferences,
                                                     std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent)
    , m_preferences(std::move(preferences))
    , m_clock(std::move(clock)) {
    load();
}

void NotificationCenterService::load() {
    std::optional<QString> stored;
    try {
        stored = m_preferences->getString(kStorageKey);
    } catch (...) {
        return;
    }
    if (!stored)
        return;
    const Json json = parseJsonLenient(stored->toUtf8());
    if (!json.is_array())
        return;
    QList<AppNotification> entries;
    try {
        for (const Json& element : json)
            entries.append(AppNotification::fromJson(element));
    } catch (const std::exception&) {
        // One bad entry discards the list; the stored text stays until the next save.
        return;
    }
    m_notifications = std::move(entries);
}

void NotificationCenterService::add(AppNotificationType type, const QString& title, const QString& body,
                                    const std::optional<QString>& id,
                                    const std::optional<QMap<QString, QString>>& metadata) {
    AppNotification entry;
    entry.id = id.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
    entry.type = type;
    entry.title = title;
    entry.body = body;
    entry.timestamp = m_clock->now();
    entry.metadata = metadata;
    if (id)
        m_notifications.removeIf([&](const AppNotification& existing) { return existing.id == *id; });
    m_notifications.prepend(std::move(entry));
    if (m_notifications.size() > kMaxEntries)
        m_notifications.resize(kMaxEntries);
    save();
    if (!m_disposed)
        Q_EMIT notificationsChanged(m_notifications);
}

void NotificationCenterService::save() {
    Json list = Json::array();
    for (const AppNotification& entry : std::as_const(m_notifications))
        list.push_back(entry.toJson());
    detach(store(m_preferences, QString::fromStdString(list.dump())), this);
}

void NotificationCenterService::dispose() {
    m_disposed = true;
}

} // namespace korvel
