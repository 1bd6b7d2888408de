#pragma once

#include "core/errors/app_exception.h"
#include "features/download_model/domain/entities/download_config.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/settings/domain/format_preset.h"
#include "features/playlists/domain/playlist_execution_submission.h"
#include "features/source_browse/domain/source_browse_submission.h"
#include "features/download_model/domain/services/tiktok_download_options.h"
#include "features/download_submission/domain/start_notices.h"
#include "features/youtube_search/domain/search_sheet_callbacks.h"

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <optional>

namespace korvel {

// Everything the home flows show or ask through a view: the toasts that
// carry an action or a progress, the URL field's attention, and the
// dialogs; plain toasts go out through the road's own notices. The flows
// run headless over any implementation; the default shows nothing and
// answers every dialog as dismissed.
class IntakePrompter {
public:
    using Arguments = StartNotices::Arguments;
    virtual ~IntakePrompter() = default;

    // A toast with one action button, shown for the given time.
    virtual void actionToast(ToastKind /*kind*/, const QString& /*key*/, const Arguments& /*arguments*/,
                             const QString& /*actionKey*/, std::function<void()> /*action*/,
                             std::chrono::milliseconds /*duration*/) {}
    // A progress toast under its id, shown or updated; the fraction is 0..1.
    virtual void progressToast(const QString& /*id*/, const QString& /*key*/, const Arguments& /*arguments*/,
                               double /*fraction*/) {}
    // Turns the progress toast into the text at full progress, or shows it
    // as a success or warning toast when the progress toast is gone.
    virtual void completeProgressToast(const QString& /*id*/, const QString& /*key*/, const Arguments& /*arguments*/,
                                       bool /*success*/) {}
    virtual void dismissToast() {}
    virtual void requestUrlAttention() {}
    // The batch import dialog, opened with the text; it hands its URLs to
    // the batch flow itself.
    virtual void openBatchImport(const QString& /*initialText*/) {}
    // The search sheet, opened on the text; its picks reach the callbacks,
    // and it completes once it has closed.
    virtual QCoro::Task<> showSearchSheet(QString /*text*/, SearchSheetCallbacks /*callbacks*/) { co_return; }
    // The source pickers; each completes when it closes and closes only once
    // `accept` has taken a submission.
    using SourceAccept = std::function<QCoro::Task<bool>(SourceBrowseDownloadSubmission)>;
    virtual QCoro::Task<> showSourceChannelDialog(QString /*url*/,
                                                  std::optional<TikTokDownloadOptions> /*profile*/,
                                                  SourceAccept /*accept*/) {
        co_return;
    }
    virtual QCoro::Task<> showSourceAuthorDialog(QString /*url*/,
                                                 std::optional<TikTokDownloadOptions> /*profile*/,
                                                 SourceAccept /*accept*/) {
        co_return;
    }
    virtual QCoro::Task<> showSourceSearchDialog(QString /*url*/,
                                                 std::optional<TikTokDownloadOptions> /*profile*/,
                                                 SourceAccept /*accept*/,
                                                 std::optional<SourceBrowseResult> /*initialResult*/) {
        co_return;
    }
    // The YouTube playlist sheet; the single video its user chose to
    // download alone, none otherwise.
    using PlaylistAccept = std::function<QCoro::Task<bool>(PlaylistExecutionSubmission)>;
    virtual QCoro::Task<std::optional<PlaylistSingleVideoChoice>>
    showPlaylistSheet(QString /*url*/, bool /*deferPrimaryAnalysis*/, PlaylistAccept /*accept*/) {
        co_return std::nullopt;
    }
    // The quick download sheet; none when closed.
    virtual QCoro::Task<std::optional<DownloadConfig>>
    chooseDownloadConfig(VideoInfo /*info*/, VideoPlatform /*platform*/,
                         std::optional<FormatPresetExtended> /*presetOverride*/, int /*remainingCount*/) {
        co_return std::nullopt;
    }
    // The site's sign-in; true when the user signed in and cookies were captured.
    virtual QCoro::Task<bool> showPlatformLoginDialog(VideoPlatform /*platform*/, QString /*loginUrl*/,
                                                      bool /*explainFirst*/) {
        co_return false;
    }
    virtual QCoro::Task<std::optional<QString>> readClipboardText() { co_return std::nullopt; }
    // The folder picker under a title that says why it opened, at the start
    // folder when given; the chosen folder, none when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseSaveFolder(QString /*title*/,
                                                                 std::optional<QString> /*startFolder*/) {
        co_return std::nullopt;
    }
    // The TikTok post download dialog; the chosen outputs, none when closed.
    virtual QCoro::Task<std::optional<TikTokDownloadOptions>>
    showTikTokPostDownloadDialog(QString /*url*/, std::optional<TikTokDownloadOptions> /*initial*/) {
        co_return std::nullopt;
    }
};

} // namespace korvel
