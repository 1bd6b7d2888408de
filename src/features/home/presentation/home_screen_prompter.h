#pragma once

#include "core/ui/app_snack_bar.h"
#include "core/ui/snack_bar_host.h"
#include "features/url_intake/domain/clipboard_text_source.h"
#include "features/url_intake/presentation/home_download_prompter.h"
#include "features/youtube_search/presentation/search_result_download_actions.h"

#include <QObject>
#include <functional>
#include <memory>

namespace korvel {

// What the home flows show and ask, answered by the main window: toasts in
// its snack bar, the clipboard, and the home screen's own reactions, which
// the screen's state takes from the signals.
class HomeScreenPrompter final : public QObject, public HomeDownloadPrompter {
    Q_OBJECT
public:
    // The site sign-in dialog: platform name, sign-in page, explanation first.
    using LoginDialogOpener = std::function<QCoro::Task<bool>(QString platform, QString loginUrl, bool explainFirst)>;
    using PlaylistSheetOpener = std::function<QCoro::Task<std::optional<PlaylistSingleVideoChoice>>(
        QString url, bool deferPrimaryAnalysis, PlaylistAccept accept)>;
    // The quick download sheet for one extraction.
    using QuickDownloadSheetOpener = std::function<QCoro::Task<std::optional<DownloadConfig>>(
        VideoInfo info, VideoPlatform platform, std::optional<FormatPresetExtended> presetOverride,
        int remainingCount)>;
    // One source picker to open: the kind of source it was opened for, the
    // text entered, the TikTok profile, the acceptance, a first page already
    // probed (search pickers only), and for a mixed batch's draft the
    // entry's submission, which opens it in batch draft mode.
    struct SourcePickerRequest {
        enum class Surface { search, channel, author };
        Surface surface = Surface::search;
        QString url;
        std::optional<TikTokDownloadOptions> profile;
        SourceAccept accept;
        std::optional<SourceBrowseResult> initialResult;
        std::optional<SourceBrowseDownloadSubmission> draftSubmission;
    };
    using SourcePickerOpener = std::function<QCoro::Task<>(SourcePickerRequest request)>;
    using SearchSheetOpener = std::function<QCoro::Task<>(QString text, SearchSheetCallbacks callbacks,
                                                          SearchResultDownloadActions actions)>;
    using SaveFolderChooser =
        std::function<QCoro::Task<std::optional<QString>>(QString title, std::optional<QString> startFolder)>;
    // The TikTok profile dialog for a post address (or none); `profile` picks
    // the form that stores its result as the profile.
    using TikTokDialogOpener = std::function<QCoro::Task<std::optional<TikTokDownloadOptions>>(
        std::optional<QString> url, std::optional<TikTokDownloadOptions> initial, bool profile)>;

    // Throws std::invalid_argument without a snack bar host or a clipboard.
    HomeScreenPrompter(std::shared_ptr<const SnackBarHost> snackBars, std::shared_ptr<ClipboardTextSource> clipboard,
                       QObject* parent = nullptr);

    // A plain toast of the screen's own.
    void toast(ToastKind kind, const QString& key, const Arguments& arguments = {});
    void actionToast(ToastKind kind, const QString& key, const Arguments& arguments, const QString& actionKey,
                     std::function<void()> action, std::chrono::milliseconds duration) override;
    void progressToast(const QString& id, const QString& key, const Arguments& arguments, double fraction) override;
    void completeProgressToast(const QString& id, const QString& key, const Arguments& arguments,
                               bool success) override;
    void dismissToast() override;
    void requestUrlAttention() override { Q_EMIT urlAttentionRequested(); }
    void openBatchImport(const QString& initialText) override { Q_EMIT batchImportRequested(initialText); }
    QCoro::Task<std::optional<QString>> readClipboardText() override { return m_clipboard->readText(); }
    // False without an opener (a window without the sign-in dialog).
    QCoro::Task<bool> showPlatformLoginDialog(VideoPlatform platform, QString loginUrl, bool explainFirst) override;
    void setLoginDialogOpener(LoginDialogOpener opener) { m_loginDialog = std::move(opener); }
    // None without an opener (a window without the playlist sheet).
    QCoro::Task<std::optional<PlaylistSingleVideoChoice>> showPlaylistSheet(QString url, bool deferPrimaryAnalysis,
                                                                            PlaylistAccept accept) override;
    void setPlaylistSheetOpener(PlaylistSheetOpener opener) { m_playlistSheet = std::move(opener); }
    // None without an opener (a window without the quick download sheet).
    QCoro::Task<std::optional<DownloadConfig>> chooseDownloadConfig(VideoInfo info, VideoPlatform platform,
                                                                    std::optional<FormatPresetExtended> presetOverride,
                                                                    int remainingCount) override;
    void setQuickDownloadSheetOpener(QuickDownloadSheetOpener opener) { m_quickDownloadSheet = std::move(opener); }
    // Nothing shows without an opener (a window without the source picker).
    QCoro::Task<> showSourceChannelDialog(QString url, std::optional<TikTokDownloadOptions> profile,
                                          SourceAccept accept) override;
    QCoro::Task<> showSourceAuthorDialog(QString url, std::optional<TikTokDownloadOptions> profile,
                                         SourceAccept accept) override;
    QCoro::Task<> showSourceSearchDialog(QString url, std::optional<TikTokDownloadOptions> profile, SourceAccept accept,
                                         std::optional<SourceBrowseResult> initialResult) override;
    // The picker for a mixed batch's source entry, with the entry's submission:
    // a channel opens the channel picker, an author the author picker, any
    // other source the search picker.
    QCoro::Task<> showBatchDraftSourcePicker(SourceBrowseDownloadSubmission initial,
                                             std::optional<TikTokDownloadOptions> profile, SourceAccept accept);
    void setSourcePickerOpener(SourcePickerOpener opener) { m_sourcePicker = std::move(opener); }
    // Nothing shows without an opener (a window without the search sheet).
    QCoro::Task<> showSearchSheet(QString text, SearchSheetCallbacks callbacks) override;
    void setSearchSheetOpener(SearchSheetOpener opener) { m_searchSheet = std::move(opener); }
    // What the sheet's result rows do with the downloads they show: the home list's own operations.
    void setSearchResultActions(SearchResultDownloadActions actions) { m_searchResultActions = std::move(actions); }
    // None without a chooser (a window without folder dialogs), and none
    // when the picker could not open, which the log records.
    QCoro::Task<std::optional<QString>> chooseSaveFolder(QString title, std::optional<QString> startFolder) override;
    // None without an opener (a window without the TikTok dialogs).
    QCoro::Task<std::optional<TikTokDownloadOptions>>
    showTikTokPostDownloadDialog(QString url, std::optional<TikTokDownloadOptions> initial) override;
    QCoro::Task<std::optional<TikTokDownloadOptions>> showTikTokDownloadProfileDialog(std::optional<QString> url);
    void setTikTokDialogOpener(TikTokDialogOpener opener) { m_tiktokDialog = std::move(opener); }
    void setSaveFolderChooser(SaveFolderChooser chooser) { m_saveFolderChooser = std::move(chooser); }

    // The window's snack bar; none while there is no window.
    AppSnackBar* snackBar() const { return m_snackBars->snackBar(); }
    const std::shared_ptr<const SnackBarHost>& snackBarHost() const { return m_snackBars; }

Q_SIGNALS:
    void urlAttentionRequested();
    void batchImportRequested(const QString& initialText);

private:
    std::shared_ptr<const SnackBarHost> m_snackBars;
    std::shared_ptr<ClipboardTextSource> m_clipboard;
    LoginDialogOpener m_loginDialog;
    PlaylistSheetOpener m_playlistSheet;
    QuickDownloadSheetOpener m_quickDownloadSheet;
    SourcePickerOpener m_sourcePicker;
    SearchSheetOpener m_searchSheet;
    SearchResultDownloadActions m_searchResultActions;
    SaveFolderChooser m_saveFolderChooser;
    TikTokDialogOpener m_tiktokDialog;

    QCoro::Task<> openSourcePicker(SourcePickerRequest request);
};

} // namespace korvel
