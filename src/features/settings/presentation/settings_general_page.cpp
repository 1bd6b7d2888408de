/*
 * Reads the notification permission and mirrors the launch-at-login controller for one page.
 * Construction checks its sources, forwards the controller's stateChanged, then starts the first
 * permission read and, where launch at login is offered, a refresh. The coroutines here copy what
 * they need before their first wait and hold the page through a QPointer, so a page destroyed
 * meanwhile is noticed and not touched.
 */
#include "features/settings/presentation/settings_general_page.h"

#include "core/l10n/app_localizations.h"
#include "core/platform/timer_source.h"
#include "core/utils/async/detach.h"
#include "features/auto_launch/presentation/auto_launch_controller.h"

#include <QPointer>
#include <stdexcept>

namespace korvel {

SettingsGeneralPage::SettingsGeneralPage(SettingsGeneralSources sources, std::shared_ptr<TimerSource> timers,
                                         QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_timers(std::move(timers))
{
    // Checked before anything is connected or started, because the members below use these without
    // testing them again.
    if (!m_sources.checkPermission || !m_sources.openNotificationSettings || !m_sources.autoLaunch || !m_timers)
        throw std::invalid_argument(
            "SettingsGeneralPage needs the permission check, the settings opener, launch at login and timers");
    connect(m_sources.autoLaunch.get(), &AutoLaunchController::stateChanged, this,
            &SettingsGeneralPage::autoLaunchChanged);
    detach(checkPermission(), this);
    if (autoLaunchShown())
        refreshAutoLaunch();
}

SettingsGeneralPage::~SettingsGeneralPage() = default;

QString SettingsGeneralPage::autoLaunchTitleKey() const
{
    return m_sources.platform == DesktopAutoLaunchPlatform::windows ? QStringLiteral("floatingCapture.startWithWindows")
                                                                     : QStringLiteral("floatingCapture.startAtLogin");
}

QString SettingsGeneralPage::autoLaunchSubtitleKey() const
{
    return m_sources.platform == DesktopAutoLaunchPlatform::macos
               ? QStringLiteral("floatingCapture.startWithSystemSubtitleMac")
               : QStringLiteral("floatingCapture.startWithSystemSubtitle");
}

// An invalid QVariant reaches QML as undefined, and changeAutoLaunch reads it as nothing to
// switch.
QVariant SettingsGeneralPage::autoLaunchEnabled() const
{
    switch (m_sources.autoLaunch->state().status) {
    case AutoLaunchStatus::enabled:
        return true;
    case AutoLaunchStatus::disabled:
        return false;
    default:
        return {};
    }
}

bool SettingsGeneralPage::autoLaunchBusy() const
{
    const AutoLaunchState& state = m_sources.autoLaunch->state();
    return state.status == AutoLaunchStatus::loading || state.isChanging;
}

// Takes its arguments by value, so the coroutine owns the check and touches the page only after
// seeing that it still exists. An unchanged status emits nothing: m_permission starts as granted,
// so a first answer of granted is silent while denied emits permissionChanged.
QCoro::Task<> SettingsGeneralPage::readPermission(QPointer<SettingsGeneralPage> page, PermissionCheck check)
{
    auto checking = check();
    const NotificationPermissionStatus status = co_await std::move(checking);
    if (!page || status == page->m_permission)
        co_return;
    page->m_permission = status;
    Q_EMIT page->permissionChanged();
}

QCoro::Task<> SettingsGeneralPage::checkPermission()
{
    return readPermission(this, m_sources.checkPermission);
}

void SettingsGeneralPage::openSystemSettings()
{
    detach(openSettingsThenCheck(), this);
}

// The second check runs even when the page went meanwhile; only its result is dropped.
QCoro::Task<> SettingsGeneralPage::openSettingsThenCheck()
{
    // These copies must come before the first wait, since the page and its members may be gone
    // after it.
    QPointer<SettingsGeneralPage> self(this);
    const auto open = m_sources.openNotificationSettings;
    const PermissionCheck check = m_sources.checkPermission;
    const std::shared_ptr<TimerSource> timers = m_timers;
    auto opening = open();
    co_await std::move(opening);
    // The delay counts from the end of the opening task, not from its start. If opening throws,
    // there is no second check.
    auto waiting = timers->delay(recheckDelay);
    co_await std::move(waiting);
    auto reading = readPermission(self, check);
    co_await std::move(reading);
}

void SettingsGeneralPage::refreshAutoLaunch()
{
    detach(m_sources.autoLaunch->refresh(), this);
}

// Ignored while the status is loading or a change is running, and also when it is neither enabled
// nor disabled.
void SettingsGeneralPage::changeAutoLaunch(bool enabled)
{
    if (autoLaunchBusy() || !autoLaunchEnabled().isValid())
        return;
    detach(change(enabled), this);
}

QCoro::Task<> SettingsGeneralPage::change(bool enabled)
{
    QPointer<SettingsGeneralPage> self(this);
    // This shared pointer keeps the controller alive until the change has answered, even if the
    // page goes first.
    const std::shared_ptr<AutoLaunchController> controller = m_sources.autoLaunch;
    auto changing = controller->setEnabled(enabled);
    const bool done = co_await std::move(changing);
    if (done || !self)
        co_return;
    const char* key = m_sources.platform == DesktopAutoLaunchPlatform::macos     ? "floatingCapture.startupChangeFailedMac"
                      : m_sources.platform == DesktopAutoLaunchPlatform::windows ? "floatingCapture.startupChangeFailedWindows"
                                                                                 : "floatingCapture.startupChangeFailed";
    Q_EMIT notice(true, AppLocalizations::tr(QString::fromLatin1(key)));
}

} // namespace korvel
