#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace korvel {

class DesktopNotifications;

enum class NotificationPermissionStatus { granted, denied };

// The application's system notifications: plain ones, ones under a stable
// identifier that replace and dismiss each other, ones with buttons, and
// the update-ready notification. Callers decide whether notifications are
// on; this shows what it is asked to. UI loop only.
class NotificationService final : public QObject {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<>()>;
    using Translate = std::function<QString(const QString& key, const QStringList& arguments)>;

    NotificationService(std::shared_ptr<DesktopNotifications> desktop, Translate translate,
                        std::function<void(const QString& folder)> openFolder, QObject* parent = nullptr);

    void initialize();

    QCoro::Task<> show(QString title, QString body, Action onOpen = {});
    QCoro::Task<bool> showIdentified(QString identifier, QString title, QString body, Action onClick = {},
                                     std::optional<QString> openFolderPath = {}, bool playCompletionSound = false);
    QCoro::Task<bool> showWithActions(QString identifier, QString title, QString body, QStringList buttons,
                                      std::function<void(int index)> onAction, Action onClick = {});
    QCoro::Task<bool> showUpdateReady(Action open, Action restart);
    void dismissIdentified(const QString& identifier);

    // Run before a notification's own click action: brings the window forward.
    Action onNotificationClick;

    static inline const QString kUpdateReadyId = QStringLiteral("app-update-ready");

private:
    struct Entry {
        quint32 serverId = 0;
        Action onClick;
        bool runsAppClick = true;
        std::function<void(int index)> onAction;
    };

    QCoro::Task<bool> present(QString identifier, QString title, QString body, QStringList buttons, Entry entry);
    void onActionInvoked(quint32 id, const QString& key);
    void onClosed(quint32 id);
    QCoro::Task<> runClick(Entry entry);

    std::shared_ptr<DesktopNotifications> m_desktop;
    Translate m_translate;
    std::function<void(const QString&)> m_openFolder;
    bool m_initialized = false;
    // Identified notifications by our identifier; plain ones by a generated key.
    QHash<QString, Entry> m_entries;
    quint64 m_plainCounter = 0;
};

} // namespace korvel
