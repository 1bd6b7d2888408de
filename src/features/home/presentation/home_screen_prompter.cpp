/*
 * Answers the home flows' requests through three shared ports: the window's snack bar, the
 * clipboard and the dialogs. The toast methods ask for the snack bar at each call and do nothing
 * while there is none, so a flow may report its progress whether or not a window is up. The dialog
 * methods hand their arguments on and return the dialog's own task, so its result or failure
 * reaches the flow unchanged. Choosing a save folder is different: it waits here, so that a
 * failing dialog can be logged and answered with none.
 */
#include "features/home/presentation/home_screen_prompter.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/required_port.h"
#include "features/url_intake/presentation/snack_bar_notices.h"

namespace korvel {

namespace {

using SourcePickerRequest = HomeDialogs::SourcePickerRequest;

// The folder dialog inside a coroutine of its own, so that a dialog failing
// before it hands out its task fails this task instead of the caller.
QCoro::Task<std::optional<QString>> folderChosen(std::shared_ptr<HomeDialogs> dialogs, QString title,
                                                 std::optional<QString> startFolder)
{
    // The dialogs come in by value, so the coroutine frame keeps them alive until the choice is
    // made, even if the prompter goes first.
    auto choosing = dialogs->chooseFolder(std::move(title), std::move(startFolder));
    co_return co_await std::move(choosing);
}

} // namespace

HomeScreenPrompter::HomeScreenPrompter(std::shared_ptr<const SnackBarHost> snackBars,
                                       std::shared_ptr<ClipboardTextSource> clipboard,
                                       std::shared_ptr<HomeDialogs> dialogs, QObject* parent)
    : QObject(parent)
    , m_snackBars(requiredPort(std::move(snackBars), "HomeScreenPrompter", "SnackBarHost"))
    , m_clipboard(requiredPort(std::move(clipboard), "HomeScreenPrompter", "ClipboardTextSource"))
    , m_dialogs(requiredPort(std::move(dialogs), "HomeScreenPrompter", "HomeDialogs"))
{
}

void HomeScreenPrompter::toast(ToastKind kind, const QString& key, const Arguments& arguments)
{
    // Looked up for each toast and not kept, because the window can go between two calls; the
    // toast is then dropped.
    if (AppSnackBar* bar = snackBar())
        bar->show(SnackBarNotices::kindOf(kind), SnackBarNotices::text(key, arguments));
}

void HomeScreenPrompter::actionToast(ToastKind kind, const QString& key, const Arguments& arguments,
                                     const QString& actionKey, std::function<void()> action,
                                     std::chrono::milliseconds duration)
{
    // The action is moved on only when there is a bar. Without one it is destroyed unrun together
    // with the toast, so a flow can't count on it being offered.
    if (AppSnackBar* bar = snackBar())
        bar->show(SnackBarNotices::kindOf(kind), SnackBarNotices::text(key, arguments),
                  SnackBarNotices::text(actionKey, {}), std::move(action), duration);
}

void HomeScreenPrompter::progressToast(const QString& id, const QString& key, const Arguments& arguments,
                                       double fraction)
{
    // The id goes to the bar as it came, here and in completeProgressToast, so a flow has to use
    // the same id for both.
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
    // This method is no coroutine: an exception thrown by the call itself goes straight to the
    // caller and not into the task.
    return m_dialogs->openPlaylistSheet(std::move(url), deferPrimaryAnalysis, std::move(accept));
}

QCoro::Task<std::optional<DownloadConfig>>
HomeScreenPrompter::chooseDownloadConfig(VideoInfo info, VideoPlatform platform,
                                         std::optional<FormatPresetExtended> presetOverride, int remainingCount)
{
    return m_dialogs->openQuickDownloadSheet(std::move(info), platform, std::move(presetOverride), remainingCount);
}

QCoro::Task<> HomeScreenPrompter::showSearchSheet(QString text, SearchSheetCallbacks callbacks)
{
    return m_dialogs->openSearchSheet(std::move(text), std::move(callbacks));
}

QCoro::Task<> HomeScreenPrompter::showSourceChannelDialog(QString url, std::optional<TikTokDownloadOptions> profile,
                                                          SourceAccept accept)
{
    return m_dialogs->openSourcePicker({SourcePickerRequest::Surface::channel, std::move(url), std::move(profile),
                                        std::move(accept), std::nullopt});
}

QCoro::Task<> HomeScreenPrompter::showSourceAuthorDialog(QString url, std::optional<TikTokDownloadOptions> profile,
                                                         SourceAccept accept)
{
    return m_dialogs->openSourcePicker({SourcePickerRequest::Surface::author, std::move(url), std::move(profile),
                                        std::move(accept), std::nullopt});
}

QCoro::Task<> HomeScreenPrompter::showSourceSearchDialog(QString url, std::optional<TikTokDownloadOptions> profile,
                                                         SourceAccept accept,
                                                         std::optional<SourceBrowseResult> initialResult)
{
    // Of the three dialogs opened by an address, the search alone can start from a result found
    // earlier; the channel and author dialogs pass none in that place.
    return m_dialogs->openSourcePicker({SourcePickerRequest::Surface::search, std::move(url), std::move(profile),
                                        std::move(accept), std::move(initialResult)});
}

QCoro::Task<> HomeScreenPrompter::showBatchDraftSourcePicker(SourceBrowseDownloadSubmission initial,
                                                             std::optional<TikTokDownloadOptions> profile,
                                                             SourceAccept accept)
{
    using Surface = SourcePickerRequest::Surface;
    // The kind and, below, the source address are read before the submission is moved into the
    // request; after the move they could be gone.
    const SourceKind kind = initial.result.kind;
    const Surface surface = kind == SourceKind::channel  ? Surface::channel
                            : kind == SourceKind::author ? Surface::author
                                                         : Surface::search;
    // The address is copied, since the submission that holds it still has to travel whole as the
    // draft. For an author entry this gives the author surface, that entry's address and no
    // initial result.
    SourcePickerRequest request{surface, initial.result.sourceUrl, std::move(profile), std::move(accept), std::nullopt};
    request.draftSubmission = std::move(initial);
    return m_dialogs->openSourcePicker(std::move(request));
}

QCoro::Task<bool> HomeScreenPrompter::showPlatformLoginDialog(VideoPlatform platform, QString loginUrl,
                                                             bool explainFirst)
{
    return m_dialogs->signIn(platform, std::move(loginUrl), explainFirst);
}

QCoro::Task<std::optional<QString>> HomeScreenPrompter::chooseSaveFolder(QString title,
                                                                         std::optional<QString> startFolder)
{
    // Nothing after this wait uses a member, so the prompter may be destroyed while the folder
    // dialog is open.
    const auto chosen = co_await caught(folderChosen(m_dialogs, std::move(title), std::move(startFolder)));
    // A success carries the dialog's own answer, which may itself be none. The caller therefore
    // can't tell that from a failure; just the log shows the difference.
    if (chosen.isSuccess())
        co_return chosen.dataOrThrow();
    appLogger().warning(QStringLiteral("[Home] The folder picker could not open"), LogError(chosen.exceptionOrNull()));
    co_return std::nullopt;
}

QCoro::Task<std::optional<TikTokDownloadOptions>>
HomeScreenPrompter::showTikTokPostDownloadDialog(QString url, std::optional<TikTokDownloadOptions> initial)
{
    return m_dialogs->openTikTokPostDialog(std::move(url), std::move(initial));
}

QCoro::Task<std::optional<TikTokDownloadOptions>> HomeScreenPrompter::showTikTokDownloadProfileDialog(
    std::optional<QString> url)
{
    return m_dialogs->openTikTokProfileDialog(std::move(url));
}

void HomeScreenPrompter::dismissToast()
{
    if (AppSnackBar* bar = snackBar())
        bar->dismiss();
}

} // namespace korvel
