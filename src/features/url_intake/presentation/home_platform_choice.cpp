/*
 * Lets the user correct an automatic choice after the fact, through a toast whose action opens the
 * download config dialog. One edit rewrites the saved platform preference, and the other replaces
 * a download started from a preset. Both wait on a dialog of unknown length, so they hold the
 * controller through a QPointer and check it again before using any member.
 */
#include "features/url_intake/presentation/home_download_controller.h"

#include "core/utils/async/detach.h"
#include "core/utils/url/platform_detector.h"

#include <QPointer>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The automatic starts' toasts stay long enough to reach their "Edit".
constexpr std::chrono::milliseconds kEditableToastDuration{5000};

} // namespace

void HomeDownloadController::editableToast(const QString& key,
                                           const HomeDownloadPrompter::Arguments& arguments,
                                           std::function<void(HomeDownloadController&)> edit) {
    if (m_disposed) {
        return;
    }
    // The toast may outlive the controller: its action finds it through a guard.
    QPointer<HomeDownloadController> self(this);
    // The edit receives the controller as an argument instead of capturing it, so it runs only
    // when the guard has just found it alive and not disposed.
    m_prompter->actionToast(
        ToastKind::success, key, arguments, u"common.edit"_s,
        [self, edit = std::move(edit)] {
            if (self && !self->m_disposed) {
                edit(*self);
            }
        },
        kEditableToastDuration);
}

QCoro::Task<> HomeDownloadController::editSavedPreference(VideoInfo info, VideoPlatform platform) {
    QPointer<HomeDownloadController> self(this);
    auto choosing = m_prompter->chooseDownloadConfig(info, platform, std::nullopt, 1);
    const std::optional<DownloadConfig> chosen = co_await std::move(choosing);
    // The guard must be tested first, since m_disposed can only be read on a live controller. The
    // empty list is refused here because first() below needs at least one quality.
    if (!self || m_disposed || !chosen || chosen->selectedQualities.isEmpty()) {
        co_return;
    }
    // Both texts are made before the save is awaited, so the toast names the choice that was
    // confirmed in the dialog.
    const QString platformName = VideoPlatformX::displayName(platform, m_road->translations());
    const QString qualityText = chosen->selectedQualities.first().qualityText;
    auto saving = m_road->keepPlatformPreference(DownloadRoad::preferenceFromConfig(*chosen, platform));
    const bool saved = co_await std::move(saving);
    if (!self) {
        co_return;
    }
    if (!saved) {
        log(LogLevel::error, u"Failed to update platform preference"_s);
        co_return;
    }
    toast(ToastKind::success, u"home.preferenceSaved"_s, DownloadRoad::preferenceSavedArguments(platformName, qualityText));
}

QCoro::Task<> HomeDownloadController::editPresetDownload(VideoInfo info,
                                                         std::optional<qint64> presetDownloadId,
                                                         ProxyRouteSnapshot proxyRoute,
                                                         SettingsState settings) {
    QPointer<HomeDownloadController> self(this);
    const VideoPlatform platform = PlatformDetector::detectPlatform(info.url);
    auto choosing = m_prompter->chooseDownloadConfig(info, platform, std::nullopt, 1);
    const std::optional<DownloadConfig> chosen = co_await std::move(choosing);
    if (!self || m_disposed || !chosen || chosen->selectedQualities.isEmpty()) {
        co_return;
    }
    // A finished file is the user's: only an unfinished preset download is replaced.
    std::optional<qint64> replaced;
    // The rows are read after the dialog closes, so the status is the current one. If download 42
    // finished while the dialog was open, it is kept and the new download runs beside it; if it is
    // still unfinished, it is discarded. Without an id nothing is replaced.
    for (const DownloadEntity& row : currentRows()) {
        if (presetDownloadId && row.id == *presetDownloadId && row.status != DownloadStatus::completed) {
            replaced = row.id;
        }
    }
    if (replaced) {
        // The discard is awaited before the new start, so the old download is dealt with before
        // its replacement begins. That wait is one more chance for the controller to go, hence the
        // second check.
        auto discarding = DownloadRoad::discardStartedDownloads(m_ports.rows, QList<qint64>{*replaced});
        co_await std::move(discarding);
        if (!self || m_disposed) {
            co_return;
        }
    }
    // Proxy route and settings are the ones passed in by the caller, not whatever is current after
    // the dialog.
    auto starting = m_road->startDownloadWithConfig(info, *chosen, {}, proxyRoute, settings);
    co_await std::move(starting);
}

} // namespace korvel
