/*
 * Plays the user's part in the intake flows: what they show is logged in members a test reads
 * afterwards, and the dialogs' answers come from members it sets beforehand. An answer left unset
 * acts like a dialog closed without a choice: no config, no folder, no sign-in, no submission.
 * Hooks run inside a sheet or picker once its opening is logged, so a test can change state while
 * the flow waits for the answer.
 */
#pragma once

#include "core/platform/timer_source.h"
#include "features/url_intake/presentation/intake_prompter.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

namespace korvel::test {

// Remembers what the flows showed and answers the dialogs from scripts.
class RecordingPrompter final : public IntakePrompter {
public:
    struct Shown {
        ToastKind kind;
        QString key;
        Arguments arguments;
    };
    struct Progress {
        QString key;
        Arguments arguments;
        double fraction;
    };
    QList<Shown> toasts;
    QList<Progress> progress;
    // Completed progress toasts land here and not in `toasts`, with a success flag of false kept
    // as a warning.
    QList<Shown> summaries;
    QStringList batchImports;
    QStringList searches;
    int attention = 0;
    int dismissed = 0;
    int sheetsOpened = 0;
    // Gains one entry per opened config sheet, so entry 0 belongs to the first sheet and the size
    // equals sheetsOpened.
    QList<int> remainingCounts;
    std::optional<QString> clipboard;
    std::function<std::optional<DownloadConfig>(const VideoInfo&)> chooser;
    std::function<bool(VideoPlatform)> signIn;
    // When set, the sign-in dialog stays open for a second of this virtual time.
    std::shared_ptr<TimerSource> signInTimers;
    int signInDialogs = 0;
    std::function<std::optional<TikTokDownloadOptions>(const QString& url)> tiktokPostChooser;
    int tiktokPostDialogs = 0;

    // The toasts with an action, and their actions by key.
    QHash<QString, std::function<void()>> toastActions;
    void actionToast(ToastKind kind, const QString& key, const Arguments& arguments, const QString&,
                     std::function<void()> action, std::chrono::milliseconds) override {
        toasts.append({kind, key, arguments});
        // Kept, not run: a test calls it to press the button. A second toast with the same key
        // replaces the stored action, while `toasts` holds both entries.
        toastActions.insert(key, std::move(action));
    }
    void progressToast(const QString&, const QString& key, const Arguments& arguments,
                       double fraction) override {
        progress.append({key, arguments, fraction});
    }
    void completeProgressToast(const QString&, const QString& key, const Arguments& arguments,
                               bool success) override {
        summaries.append({success ? ToastKind::success : ToastKind::warning, key, arguments});
    }
    void dismissToast() override { ++dismissed; }
    void requestUrlAttention() override { ++attention; }
    void openBatchImport(const QString& text) override { batchImports.append(text); }
    // What the sheet's user does while it shows, and the callbacks of the last sheet.
    std::function<void(const SearchSheetCallbacks&)> searchPick;
    SearchSheetCallbacks searchCallbacks;
    QCoro::Task<> showSearchSheet(QString text, SearchSheetCallbacks callbacks) override {
        searches.append(text);
        // Stored before searchPick runs, so a test can still call them after the sheet's task has
        // finished, which happens as soon as searchPick returns.
        searchCallbacks = callbacks;
        if (searchPick)
            searchPick(callbacks);
        co_return;
    }
    // The source pickers and the playlist sheet opened, by kind and URL.
    QStringList sourceDialogs;
    // Overwritten by each search dialog. It is empty both before the first one and after one
    // opened without an initial result; `sourceDialogs` tells the two apart.
    std::optional<SourceBrowseResult> sourceSearchInitial;
    QList<bool> acceptedFromDialogs;
    // When set, the source pickers hand this to their accept callback.
    std::optional<SourceBrowseDownloadSubmission> sourceSubmission;
    QCoro::Task<> showSourceChannelDialog(QString url, std::optional<TikTokDownloadOptions>,
                                          SourceAccept accept) override {
        // A channel URL `u` is logged as "channel u", so one list gives the order across the
        // source pickers and the playlist sheet.
        sourceDialogs.append(QStringLiteral("channel ") + url);
        co_await offer(std::move(accept));
    }
    QCoro::Task<> showSourceAuthorDialog(QString url, std::optional<TikTokDownloadOptions>,
                                         SourceAccept accept) override {
        sourceDialogs.append(QStringLiteral("author ") + url);
        co_await offer(std::move(accept));
    }
    QCoro::Task<> showSourceSearchDialog(QString url, std::optional<TikTokDownloadOptions>,
                                         SourceAccept accept,
                                         std::optional<SourceBrowseResult> initial) override {
        sourceDialogs.append(QStringLiteral("search ") + url);
        sourceSearchInitial = std::move(initial);
        co_await offer(std::move(accept));
    }
    std::optional<PlaylistSingleVideoChoice> playlistSingleVideo;
    QList<bool> playlistDeferrals;
    // Runs while the playlist sheet is on screen.
    std::function<void()> whilePlaylistSheetShows;
    QCoro::Task<std::optional<PlaylistSingleVideoChoice>> showPlaylistSheet(QString url, bool defer,
                                                                            PlaylistAccept) override {
        sourceDialogs.append(QStringLiteral("playlist ") + url);
        playlistDeferrals.append(defer);
        if (whilePlaylistSheetShows) {
            whilePlaylistSheetShows();
        }
        // Read after the hook, so a choice the hook sets is the one returned. Being a copy, it
        // leaves the member set for the next sheet.
        co_return std::optional<PlaylistSingleVideoChoice>(playlistSingleVideo);
    }
    // Shared ending of the three source pickers. Without a submission the callback is not called
    // and acceptedFromDialogs gains no entry. `accept` is taken by value so that it lives in the
    // coroutine's frame until the awaited task has answered.
    QCoro::Task<> offer(SourceAccept accept) {
        if (sourceSubmission) {
            auto accepting = accept(*sourceSubmission);
            acceptedFromDialogs.append(co_await std::move(accepting));
        }
    }
    QCoro::Task<std::optional<DownloadConfig>> chooseDownloadConfig(VideoInfo info, VideoPlatform,
                                                                    std::optional<FormatPresetExtended>,
                                                                    int remainingCount) override {
        ++sheetsOpened;
        remainingCounts.append(remainingCount);
        // Tested first because calling an empty std::function throws std::bad_function_call.
        co_return chooser ? chooser(info) : std::nullopt;
    }
    QCoro::Task<bool> showPlatformLoginDialog(VideoPlatform platform, QString, bool) override {
        // Counted before the wait, so a test can see the dialog open while virtual time stands
        // still. With signInTimers set, the answer comes only after that time has moved on by one
        // second.
        ++signInDialogs;
        if (signInTimers) {
            auto open = signInTimers->delay(std::chrono::seconds(1));
            co_await std::move(open);
        }
        // Asked after the wait, so a signIn bound while the dialog is open still decides.
        co_return signIn&& signIn(platform);
    }
    // A copy: GCC 12 moves out of a member named in co_return.
    QCoro::Task<std::optional<QString>> readClipboardText() override {
        co_return std::optional<QString>(clipboard);
    }

    QCoro::Task<std::optional<TikTokDownloadOptions>>
    showTikTokPostDownloadDialog(QString url, std::optional<TikTokDownloadOptions>) override {
        ++tiktokPostDialogs;
        co_return tiktokPostChooser ? tiktokPostChooser(url) : std::nullopt;
    }

    // The folder picker: its titles and start folders, answered with `folderChoice`.
    QStringList folderPickerTitles;
    QList<std::optional<QString>> folderPickerStarts;
    std::optional<QString> folderChoice;
    // Runs while the folder picker is on screen.
    std::function<void()> whileFolderPickerShows;
    QCoro::Task<std::optional<QString>> chooseSaveFolder(QString title, std::optional<QString> start) override {
        folderPickerTitles.append(title);
        // An absent start folder is logged too, which keeps the entries matched by index with
        // folderPickerTitles.
        folderPickerStarts.append(start);
        if (whileFolderPickerShows) {
            whileFolderPickerShows();
        }
        co_return std::optional<QString>(folderChoice);
    }

    // Includes action toasts, as actionToast also appends to `toasts`; progress updates and
    // summaries are left out.
    QStringList toastKeys() const {
        QStringList keys;
        for (const auto& shown : toasts) {
            keys.append(shown.key);
        }
        return keys;
    }
};

} // namespace korvel::test
