#pragma once

#include "core/ui/app_snack_bar.h"
#include "core/ui/snack_bar_host.h"
#include "features/home/presentation/home_dialogs.h"
#include "features/url_intake/domain/clipboard_text_source.h"
#include "features/url_intake/presentation/intake_prompter.h"

#include <QObject>
#include <functional>
#include <memory>

namespace korvel {

// What the home flows show and ask, answered by the main window: toasts in
// its snack bar, the clipboard, its dialogs, and the home screen's own
// reactions, which the screen's state takes from the signals.
class HomeScreenPrompter final : public QObject, public IntakePrompter {
    Q_OBJECT
public:
    // Throws std::invalid_argument without a snack bar host, a clipboard or the dialogs.
    HomeScreenPrompter(std::shared_ptr<const SnackBarHost> snackBars, std::shared_ptr<ClipboardTextSource> clipboard,
                       std::shared_ptr<HomeDialogs> dialogs, QObject* parent = nullptr);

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
    QCoro::Task<bool> showPlatformLoginDialog(VideoPlatform platform, QString loginUrl, bool explainFirst) override;
    QCoro::Task<std::optional<PlaylistSingleVideoChoice>> showPlaylistSheet(QString url, bool deferPrimaryAnalysis,
                                                                            PlaylistAccept accept) override;
    QCoro::Task<std::optional<DownloadConfig>> chooseDownloadConfig(VideoInfo info, VideoPlatform platform,
                                                                    std::optional<FormatPresetExtended> presetOverride,
                                                                    int remainingCount) override;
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
    QCoro::Task<> showSearchSheet(QString text, SearchSheetCallbacks callbacks) override;
    // None when the picker could not open, which the log records.
    QCoro::Task<std::optional<QString>> chooseSaveFolder(QString title, std::optional<QString> startFolder) override;
    QCoro::Task<std::optional<TikTokDownloadOptions>>
    showTikTokPostDownloadDialog(QString url, std::optional<TikTokDownloadOptions> initial) override;
    QCoro::Task<std::optional<TikTokDownloadOptions>> showTikTokDownloadProfileDialog(std::optional<QString> url);

    // The window's snack bar; none while there is no window.
    AppSnackBar* snackBar() const { return m_snackBars->snackBar(); }
    const std::shared_ptr<const SnackBarHost>& snackBarHost() const { return m_snackBars; }

Q_SIGNALS:
    void urlAttentionRequested();
    void batchImportRequested(const QString& initialText);

private:
    std::shared_ptr<const SnackBarHost> m_snackBars;
    std::shared_ptr<ClipboardTextSource> m_clipboard;
    std::shared_ptr<HomeDialogs> m_dialogs;
};

} // namespace korvel
