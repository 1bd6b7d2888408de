#include "features/capture/presentation/application_capture_actions.h"

#include "core/errors/result.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/platform/desktop/desktop_files.h"
#include "features/capture/presentation/floating_window.h"

#include <QFileInfo>
#include <stdexcept>

namespace korvel {

QCoro::Task<> openFloatingCaptureSettings(std::shared_ptr<CaptureShell> shell, std::shared_ptr<FloatingWindow> popup) {
    co_await shell->showMainWindow();
    if (!shell->settingsShown())
        shell->navigateToSettings();
    co_await popup->hide();
}

ApplicationCaptureActions::ApplicationCaptureActions(Parts parts) : m_parts(std::move(parts)) {
    if (!m_parts.downloads || !m_parts.openInApp || !m_parts.playSavedFile || !m_parts.shell || !m_parts.popup ||
        !m_parts.files || !m_parts.notices)
        throw std::invalid_argument("ApplicationCaptureActions needs its mailboxes, shell, popup, files and notices");
}

QCoro::Task<> ApplicationCaptureActions::download(CaptureDownloadRequest request) {
    m_parts.downloads->put(std::move(request));
    co_return;
}

QCoro::Task<> ApplicationCaptureActions::openInApp(QString url) {
    const std::shared_ptr<CaptureShell> shell = m_parts.shell;
    const std::shared_ptr<CaptureTextMailbox> mailbox = m_parts.openInApp;
    const Caught<void> shown = co_await caught(shell->showMainWindow());
    if (shown.isFailure())
        appLogger().error(QStringLiteral("[Capture] OpenInApp focus failed"), shown.exceptionOrNull());
    mailbox->put(std::move(url));
}

QCoro::Task<> ApplicationCaptureActions::openSettings() {
    const Caught<void> opened = co_await caught(openFloatingCaptureSettings(m_parts.shell, m_parts.popup));
    if (opened.isFailure()) {
        appLogger().error(QStringLiteral("[Capture] OpenSettings focus failed"), opened.exceptionOrNull());
        std::rethrow_exception(opened.exceptionOrNull());
    }
}

QCoro::Task<> ApplicationCaptureActions::playSavedFile(QString path) {
    m_parts.playSavedFile->put(std::move(path));
    co_return;
}

// The file goes to the file manager selected, never to the desktop's opener,
// which would play it; without the file its folder opens.
QCoro::Task<> ApplicationCaptureActions::openSavedFolder(QString path) {
    const std::shared_ptr<DesktopFiles> files = m_parts.files;
    const QFileInfo file(path);
    auto showing = file.isFile() ? files->reveal(path) : files->open(file.absolutePath());
    const Caught<DesktopLaunchResult> shown = co_await caught(std::move(showing));
    if (shown.isFailure() || !shown.dataOrThrow().ok)
        appLogger().warning(QStringLiteral("[Capture] OpenSavedFolder failed for ") + path,
                            shown.isFailure() ? LogError(shown.exceptionOrNull())
                                              : LogError(shown.dataOrThrow().errorOutput));
}

QCoro::Task<> ApplicationCaptureActions::notify(QString body, QString failureLog) {
    const std::shared_ptr<CaptureNotices> notices = m_parts.notices;
    if (!notices->enabled())
        co_return;
    const QString title =
        m_parts.productName + QStringLiteral(" — ") + AppLocalizations::tr(QStringLiteral("capture.notifySnoozedTitle"));
    const Caught<void> shown = co_await caught(notices->show(title, std::move(body)));
    if (shown.isFailure())
        appLogger().warning(failureLog, shown.exceptionOrNull());
}

QCoro::Task<> ApplicationCaptureActions::showSnoozeToast() {
    co_await notify(AppLocalizations::tr(QStringLiteral("capture.notifySnoozedBody")),
                    QStringLiteral("[Capture] snooze toast notification failed"));
}

QCoro::Task<> ApplicationCaptureActions::preferenceSaveFailed() {
    co_await notify(AppLocalizations::tr(QStringLiteral("floatingCapture.preferenceSessionOnly")),
                    QStringLiteral("[Capture] session-only notice failed"));
}

QCoro::Task<> ApplicationCaptureActions::notifyDeduplicated(QString) {
    co_await notify(AppLocalizations::tr(QStringLiteral("capture.notifyDeduplicatedBody")),
                    QStringLiteral("[Capture] NotifyUrlDeduplicated notification failed"));
}

} // namespace korvel
