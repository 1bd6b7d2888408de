#pragma once

#include "features/url_intake/presentation/intake_prompter.h"

#include <QCoroTask>
#include <optional>

namespace korvel {

// The dialogs and sheets the home flows open over the main window. Each
// completes once its dialog has closed; while there is no window to open one
// over, it answers none, false or nothing.
class HomeDialogs {
public:
    // One source picker to open: the kind of source it was opened for, the
    // text entered, the TikTok profile, the acceptance, a first page already
    // probed (search pickers only), and for a mixed batch's draft the
    // entry's submission, which opens it in batch draft mode.
    struct SourcePickerRequest {
        enum class Surface { search, channel, author };
        Surface surface = Surface::search;
        QString url;
        std::optional<TikTokDownloadOptions> profile;
        IntakePrompter::SourceAccept accept;
        std::optional<SourceBrowseResult> initialResult;
        std::optional<SourceBrowseDownloadSubmission> draftSubmission;
    };

    virtual ~HomeDialogs() = default;

    // The site's sign-in dialog, with the explanation first when asked;
    // true once the user signed in.
    virtual QCoro::Task<bool> signIn(VideoPlatform platform, QString loginUrl, bool explainFirst) = 0;
    virtual QCoro::Task<std::optional<PlaylistSingleVideoChoice>>
    openPlaylistSheet(QString url, bool deferPrimaryAnalysis, IntakePrompter::PlaylistAccept accept) = 0;
    // The quick download sheet for one extraction.
    virtual QCoro::Task<std::optional<DownloadConfig>>
    openQuickDownloadSheet(VideoInfo info, VideoPlatform platform, std::optional<FormatPresetExtended> presetOverride,
                           int remainingCount) = 0;
    virtual QCoro::Task<> openSourcePicker(SourcePickerRequest request) = 0;
    // The search sheet on the text; its rows act on the downloads they show
    // as the home list does.
    virtual QCoro::Task<> openSearchSheet(QString text, SearchSheetCallbacks callbacks) = 0;
    // The TikTok dialog for a post address, and the one that stores its
    // result as the download profile.
    virtual QCoro::Task<std::optional<TikTokDownloadOptions>>
    openTikTokPostDialog(QString url, std::optional<TikTokDownloadOptions> initial) = 0;
    virtual QCoro::Task<std::optional<TikTokDownloadOptions>> openTikTokProfileDialog(std::optional<QString> url) = 0;
    // The folder dialog under the title, at the start folder when given. May throw.
    virtual QCoro::Task<std::optional<QString>> chooseFolder(QString title, std::optional<QString> startFolder) = 0;
};

} // namespace korvel
