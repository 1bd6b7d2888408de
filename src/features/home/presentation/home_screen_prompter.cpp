#include "features/home/presentation/home_screen_prompter.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/hook_task.h"
#include "core/utils/required_port.h"
#include "features/url_intake/presentation/snack_bar_notices.h"

namespace korvel {

HomeScreenPrompter::HomeScreenPrompter(std::shared_ptr<const SnackBarHost> snackBars,
                                       std::shared_ptr<ClipboardTextSource> clipboard, QObject* parent)
    : QObject(parent)
    , m_snackBars(requiredPort(std::move(snackBars), "HomeScreenPrompter", "SnackBarHost"))
    , m_clipboard(requiredPort(std::move(clipboard), "HomeScreenPrompter", "ClipboardTextSource"))
{
}

void HomeScreenPrompter::toast(ToastKind kind, const QString& key, const Arguments& arguments)
{
    if (AppSnackBar* bar = snackBar())
        bar->show(SnackBarNotices::kindOf(kind), SnackBarNotices::text(key, arguments));
}

void HomeScreenPrompter::actionToast(ToastKind kind, const QString& key, const Arguments& arguments,
                                     const QString& actionKey, std::function<void()> action,
                                     std::chrono::milliseconds duration)
{
    if (AppSnackBar* bar = snackBar())
        bar->show(SnackBarNotices::kindOf(kind), SnackBarNotices::text(key, arguments),
                  SnackBarNotices::text(actionKey, {}), std::move(action), duration);
}

void HomeScreenPrompter::progressToast(const QString& id, const QString& key, const Arguments& arguments,
                                       double fraction)
{
    if (AppSnackBar* bar = snackBar())
        bar->progress(id, SnackBarNotices::text(key, arguments), fraction);
}

void HomeScreenPrompter::completeProgressToast(const QString& id, const QString& key, const Arguments& arguments,
                                               bool success)
{
    if (AppSnackBar* bar = snackBar())
        bar->completeProgress(id, SnackBarNotices::text(key, arguments), success);
}

QCoro::Task<std::optional<PlaylistSingleVideoChoice>>
HomeScreenPrompter::showPlaylistSheet(QString url, bool deferPrimaryAnalysis, PlaylistAccept accept)
{
    if (!m_playlistSheet) {
        appLogger().warning(QStringLiteral("[Home] Playlist sheet dropped: no sheet is bound to the window"));
        co_return std::nullopt;
    }
    auto showing = m_playlistSheet(std::move(url), deferPrimaryAnalysis, std::move(accept));
    co_return co_await std::move(showing);
}

QCoro::Task<std::optional<DownloadConfig>>
HomeScreenPrompter::chooseDownloadConfig(VideoInfo info, VideoPlatform platform,
                                         std::optional<FormatPresetExtended> presetOverride, int remainingCount)
{
    if (!m_quickDownloadSheet) {
        appLogger().warning(QStringLiteral("[Home] Quick download sheet dropped: no sheet is bound to the window"));
        co_return std::nullopt;
    }
    auto showing = m_quickDownloadSheet(std::move(info), platform, std::move(presetOverride), remainingCount);
    co_return co_await std::move(showing);
}

QCoro::Task<> HomeScreenPrompter::openSourcePicker(SourcePickerRequest request)
{
    if (!m_sourcePicker) {
        appLogger().warning(QStringLiteral("[Home] Source picker dropped: no picker is bound to the window"));
        co_return;
    }
    auto showing = m_sourcePicker(std::move(request));
    co_await std::move(showing);
}

QCoro::Task<> HomeScreenPrompter::showSearchSheet(QString text, SearchSheetCallbacks callbacks)
{
    if (!m_searchSheet) {
        appLogger().warning(QStringLiteral("[Home] Search sheet dropped: no sheet is bound to the window"));
        co_return;
    }
    auto showing = m_searchSheet(std::move(text), std::move(callbacks), m_searchResultActions);
    co_await std::move(showing);
}

QCoro::Task<> HomeScreenPrompter::showSourceChannelDialog(QString url, std::optional<TikTokDownloadOptions> profile,
                                                          SourceAccept accept)
{
    return openSourcePicker({SourcePickerRequest::Surface::channel, std::move(url), std::move(profile), std::move(accept),
                             std::nullopt});
}

QCoro::Task<> HomeScreenPrompter::showSourceAuthorDialog(QString url, std::optional<TikTokDownloadOptions> profile,
                                                         SourceAccept accept)
{
    return openSourcePicker({SourcePickerRequest::Surface::author, std::move(url), std::move(profile), std::move(accept),
                             std::nullopt});
}

QCoro::Task<> HomeScreenPrompter::showSourceSearchDialog(QString url, std::optional<TikTokDownloadOptions> profile,
                                                         SourceAccept accept,
                                                         std::optional<SourceBrowseResult> initialResult)
{
    return openSourcePicker({SourcePickerRequest::Surface::search, std::move(url), std::move(profile), std::move(accept),
                             std::move(initialResult)});
}

QCoro::Task<> HomeScreenPrompter::showBatchDraftSourcePicker(SourceBrowseDownloadSubmission initial,
                                                             std::optional<TikTokDownloadOptions> profile,
                                                             SourceAccept accept)
{
    using Surface = SourcePickerRequest::Surface;
    const SourceKind kind = initial.result.kind;
    const Surface surface = kind == SourceKind::channel  ? Surface::channel
                            : kind == SourceKind::author ? Surface::author
                                                         : Surface::search;
    SourcePickerRequest request{surface, initial.result.sourceUrl, std::move(profile), std::move(accept), std::nullopt};
    request.draftSubmission = std::move(initial);
    return openSourcePicker(std::move(request));
}

QCoro::Task<bool> HomeScreenPrompter::showPlatformLoginDialog(VideoPlatform platform, QString loginUrl,
                                                             bool explainFirst)
{
    if (!m_loginDialog) {
        appLogger().warning(QStringLiteral("[Home] Sign-in dropped: no sign-in dialog is bound"));
        co_return false;
    }
    auto signingIn = m_loginDialog(name(platform), std::move(loginUrl), explainFirst);
    co_return co_await std::move(signingIn);
}

QCoro::Task<std::optional<QString>> HomeScreenPrompter::chooseSaveFolder(QString title,
                                                                         std::optional<QString> startFolder)
{
    if (!m_saveFolderChooser)
        co_return std::nullopt;
    const auto chosen = co_await caught(hookTask(m_saveFolderChooser, std::move(title), std::move(startFolder)));
    if (chosen.isSuccess())
        co_return chosen.dataOrThrow();
    appLogger().warning(QStringLiteral("[Home] The folder picker could not open"), LogError(chosen.exceptionOrNull()));
    co_return std::nullopt;
}

QCoro::Task<std::optional<TikTokDownloadOptions>>
HomeScreenPrompter::showTikTokPostDownloadDialog(QString url, std::optional<TikTokDownloadOptions> initial)
{
    if (!m_tiktokDialog)
        co_return std::nullopt;
    auto showing = m_tiktokDialog(std::move(url), std::move(initial), false);
    co_return co_await std::move(showing);
}

QCoro::Task<std::optional<TikTokDownloadOptions>> HomeScreenPrompter::showTikTokDownloadProfileDialog(
    std::optional<QString> url)
{
    if (!m_tiktokDialog)
        co_return std::nullopt;
    auto showing = m_tiktokDialog(std::move(url), std::nullopt, true);
    co_return co_await std::move(showing);
}

void HomeScreenPrompter::dismissToast()
{
    if (AppSnackBar* bar = snackBar())
        bar->dismiss();
}

} // namespace korvel
