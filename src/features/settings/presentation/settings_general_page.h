#pragma once

#include "core/services/notifications/notification_service.h"
#include "features/auto_launch/domain/auto_launch_status.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace korvel {

class AutoLaunchController;
class TimerSource;

// What the general page needs besides the settings: the desktop's
// notification permission and settings, and the launch-at-login controller.
using PermissionCheck = std::function<QCoro::Task<NotificationPermissionStatus>()>;

struct SettingsGeneralSources {
    PermissionCheck checkPermission;
    std::function<QCoro::Task<>()> openNotificationSettings;
    std::shared_ptr<AutoLaunchController> autoLaunch;
    DesktopAutoLaunchPlatform platform = DesktopAutoLaunchPlatform::unsupported;
};

// One visit of the general page: the permission note, read when the page
// opens and again 1 s after the desktop's settings were opened, and the
// launch-at-login row. Results that arrive after the page went are dropped.
class SettingsGeneralPage final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made for each general page by SettingsScreenServices")
    Q_PROPERTY(bool permissionDenied READ permissionDenied NOTIFY permissionChanged)
    Q_PROPERTY(bool autoLaunchShown READ autoLaunchShown CONSTANT)
    Q_PROPERTY(QString autoLaunchTitleKey READ autoLaunchTitleKey CONSTANT)
    Q_PROPERTY(QString autoLaunchSubtitleKey READ autoLaunchSubtitleKey CONSTANT)
    // True, false, or undefined while loading or unavailable.
    Q_PROPERTY(QVariant autoLaunchEnabled READ autoLaunchEnabled NOTIFY autoLaunchChanged)
    Q_PROPERTY(bool autoLaunchBusy READ autoLaunchBusy NOTIFY autoLaunchChanged)
public:
    static constexpr std::chrono::seconds recheckDelay{1};

    SettingsGeneralPage(SettingsGeneralSources sources, std::shared_ptr<TimerSource> timers, QObject* parent = nullptr);
    ~SettingsGeneralPage() override;

    bool permissionDenied() const { return m_permission == NotificationPermissionStatus::denied; }
    bool autoLaunchShown() const { return m_sources.platform != DesktopAutoLaunchPlatform::unsupported; }
    QString autoLaunchTitleKey() const;
    QString autoLaunchSubtitleKey() const;
    QVariant autoLaunchEnabled() const;
    bool autoLaunchBusy() const;

    Q_INVOKABLE void openSystemSettings();
    Q_INVOKABLE void refreshAutoLaunch();
    Q_INVOKABLE void changeAutoLaunch(bool enabled);
    QCoro::Task<> checkPermission();
    QCoro::Task<> openSettingsThenCheck();
    QCoro::Task<> change(bool enabled);

Q_SIGNALS:
    void permissionChanged();
    void autoLaunchChanged();
    void notice(bool error, const QString& text);

private:
    static QCoro::Task<> readPermission(QPointer<SettingsGeneralPage> page, PermissionCheck check);

    SettingsGeneralSources m_sources;
    std::shared_ptr<TimerSource> m_timers;
    NotificationPermissionStatus m_permission = NotificationPermissionStatus::granted;
};

} // namespace korvel
