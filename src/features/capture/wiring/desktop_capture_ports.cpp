/*
 * Connects the capture feature's ports to the running application: the main window, the
 * navigation, the desktop's browser, the notifications and what surrounds the popup. The classes
 * hold shared pointers or current values and keep no state of their own, so each answer reflects
 * the application at the moment of the call. The calls that show something are coroutines, which
 * copy the pointer they need before they wait.
 */
#include "features/capture/wiring/desktop_capture_ports.h"

#include "core/l10n/translation_service.h"
#include "core/navigation/navigation_notifier.h"
#include "core/services/notifications/notification_service.h"
#include "core/ui/main_window_host.h"
#include "core/utils/required_port.h"
#include "features/capture/domain/popup_placement.h"
#include "features/capture/presentation/capture_output_summary_notifier.h"
#include "features/settings/presentation/settings_notifier.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QWindow>

namespace korvel {

namespace {

// The check and the navigation below share this number, so settingsShown recognises the
// destination that navigateToSettings asks for.
constexpr int kSettingsDestination = 1000;

} // namespace

MainWindowHostFocus::MainWindowHostFocus(std::shared_ptr<MainWindowHost> host)
    : m_host(requiredPort(std::move(host), "MainWindowHostFocus", "MainWindowHost")) {}

bool MainWindowHostFocus::isFocused() const {
    // The host may have no window, which counts as not focused.
    const QQuickWindow* window = m_host->window();
    return window && window->isActive();
}

MainWindowCaptureShell::MainWindowCaptureShell(std::shared_ptr<MainWindowHost> host,
                                               std::shared_ptr<NavigationNotifier> navigation)
    : m_host(requiredPort(std::move(host), "MainWindowCaptureShell", "MainWindowHost"))
    , m_navigation(requiredPort(std::move(navigation), "MainWindowCaptureShell", "NavigationNotifier")) {}

QCoro::Task<> MainWindowCaptureShell::showMainWindow() {
    // The local copy keeps the host alive while show is awaited, even if this object is destroyed
    // meanwhile.
    const std::shared_ptr<MainWindowHost> host = m_host;
    co_await host->show();
}

bool MainWindowCaptureShell::settingsShown() const {
    return m_navigation->index() == kSettingsDestination;
}

void MainWindowCaptureShell::navigateToSettings() {
    m_navigation->navigateToTab(kSettingsDestination);
}

MainWindowCaptureDesktop::MainWindowCaptureDesktop(std::shared_ptr<MainWindowHost> host)
    : m_host(requiredPort(std::move(host), "MainWindowCaptureDesktop", "MainWindowHost")) {}

bool MainWindowCaptureDesktop::canOpenExternally(const QUrl& url) const {
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

// Does not look at the scheme itself, so canOpenExternally has to be asked first. Success means
// only that the desktop took the request, not that a page was shown.
void MainWindowCaptureDesktop::openExternally(const QUrl& url) {
    if (!QDesktopServices::openUrl(url))
        throw std::runtime_error("the desktop opened no browser for the link");
}

QCoro::Task<> MainWindowCaptureDesktop::showMainWindow() {
    const std::shared_ptr<MainWindowHost> host = m_host;
    co_await host->show();
}

SettingsCaptureNotices::SettingsCaptureNotices(std::shared_ptr<NotificationService> notifications,
                                               std::shared_ptr<SettingsNotifier> settings)
    : m_notifications(requiredPort(std::move(notifications), "SettingsCaptureNotices", "NotificationService"))
    , m_settings(requiredPort(std::move(settings), "SettingsCaptureNotices", "SettingsNotifier")) {}

bool SettingsCaptureNotices::enabled() const {
    // Read at each call, so a switch in the settings counts from the next notice on.
    return m_settings->state().notificationsEnabled;
}

// Does not ask enabled() itself; that is left to the caller. The texts come by value because a
// reference could dangle once the coroutine is suspended.
QCoro::Task<> SettingsCaptureNotices::show(QString title, QString body) {
    const std::shared_ptr<NotificationService> notifications = m_notifications;
    co_await notifications->show(std::move(title), std::move(body));
}

ApplicationPopupSurroundings::ApplicationPopupSurroundings(
    CurrentValue<CaptureOutputSummaryNotifier> summary, CurrentValue<l10n::TranslationService> translations)
    : m_summary(std::move(summary))
    , m_translations(std::move(translations)) {}

QString ApplicationPopupSurroundings::localeCode() const {
    return captureLocaleCode(m_translations()->currentLanguage());
}

// Gives the popup a rectangle to keep clear of: the first visible top-level window with the
// picture-in-picture name, measured with its frame. A hidden one does not count.
std::optional<QRectF> ApplicationPopupSurroundings::avoidRect() const {
    for (const QWindow* window : QGuiApplication::topLevelWindows())
        if (window->objectName() == kPictureInPictureName && window->isVisible())
            return QRectF(window->frameGeometry());
    return std::nullopt;
}

std::optional<Json> ApplicationPopupSurroundings::outputSummary() const {
    const std::optional<CaptureOutputSummary>& summary = m_summary()->summary();
    // A missing summary becomes an empty optional and not a JSON null, so the caller can tell that
    // there is none.
    return summary ? std::optional<Json>(summary->toWire()) : std::nullopt;
}

} // namespace korvel
