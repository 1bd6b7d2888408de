#pragma once

#include "core/providers/current_value.h"
#include "features/capture/presentation/application_capture_actions.h"
#include "features/capture/presentation/capture_service.h"
#include "features/capture/presentation/desktop_multi_window_floating_window.h"

#include <memory>

namespace korvel {

namespace l10n {
class TranslationService;
}

class CaptureOutputSummaryNotifier;
class MainWindowHost;
class NavigationNotifier;
class NotificationService;
class SettingsNotifier;

// The main window has the focus while it is the active window.
class MainWindowHostFocus final : public MainWindowFocus {
public:
    explicit MainWindowHostFocus(std::shared_ptr<MainWindowHost> host);
    bool isFocused() const override;

private:
    std::shared_ptr<MainWindowHost> m_host;
};

// The main window brought to the front, and its settings destination.
class MainWindowCaptureShell final : public CaptureShell {
public:
    MainWindowCaptureShell(std::shared_ptr<MainWindowHost> host,
                           std::shared_ptr<NavigationNotifier> navigation);
    QCoro::Task<> showMainWindow() override;
    bool settingsShown() const override;
    void navigateToSettings() override;

private:
    std::shared_ptr<MainWindowHost> m_host;
    std::shared_ptr<NavigationNotifier> m_navigation;
};

// The desktop's web browser for the links the popup cannot take, and the
// main window for the rest.
class MainWindowCaptureDesktop final : public CaptureDesktop {
public:
    explicit MainWindowCaptureDesktop(std::shared_ptr<MainWindowHost> host);
    bool canOpenExternally(const QUrl& url) const override;
    void openExternally(const QUrl& url) override;
    QCoro::Task<> showMainWindow() override;

private:
    std::shared_ptr<MainWindowHost> m_host;
};

// Freedesktop notifications while the user keeps the application's on.
class SettingsCaptureNotices final : public CaptureNotices {
public:
    SettingsCaptureNotices(std::shared_ptr<NotificationService> notifications,
                           std::shared_ptr<SettingsNotifier> settings);
    bool enabled() const override;
    QCoro::Task<> show(QString title, QString body) override;

private:
    std::shared_ptr<NotificationService> m_notifications;
    std::shared_ptr<SettingsNotifier> m_settings;
};

// The popup keeps off the picture-in-picture window, which is a window of
// this process, and shows the summary the settings give at the time.
class ApplicationPopupSurroundings final : public CapturePopupSurroundings {
public:
    static inline const QString kPictureInPictureName = QStringLiteral("picture_in_picture_window");
    // The interface's language is read at each launch: the process entry
    // makes the translation service, so nothing reads it before then.
    ApplicationPopupSurroundings(CurrentValue<CaptureOutputSummaryNotifier> summary,
                                 CurrentValue<l10n::TranslationService> translations);
    std::optional<QRectF> avoidRect() const override;
    std::optional<Json> outputSummary() const override;
    QString localeCode() const override;

private:
    CurrentValue<CaptureOutputSummaryNotifier> m_summary;
    CurrentValue<l10n::TranslationService> m_translations;
};

} // namespace korvel
