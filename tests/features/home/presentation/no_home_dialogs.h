/*
 * Answers the HomeDialogs calls from coroutines that finish without opening anything, looking at
 * their arguments or keeping state. A flow that awaits one of them goes straight on to its
 * cancelled branch, so a test needs no window and no scripted user.
 */
#pragma once

#include "features/home/presentation/home_dialogs.h"

namespace korvel::test {

// A window without any of the home flows' dialogs: each answers as closed
// at once, with none, false or nothing.
class NoHomeDialogs : public HomeDialogs {
public:
    QCoro::Task<bool> signIn(VideoPlatform, QString, bool) override { co_return false; }
    QCoro::Task<std::optional<PlaylistSingleVideoChoice>>
    openPlaylistSheet(QString, bool, IntakePrompter::PlaylistAccept) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<DownloadConfig>> openQuickDownloadSheet(VideoInfo, VideoPlatform,
                                                                      std::optional<FormatPresetExtended>, int) override
    {
        co_return std::nullopt;
    }
    // The bare co_return has to stay: it is what makes the body a coroutine. An empty body would
    // be an ordinary function that ends without returning its Task, which is undefined behaviour.
    QCoro::Task<> openSourcePicker(SourcePickerRequest) override { co_return; }
    QCoro::Task<> openSearchSheet(QString, SearchSheetCallbacks) override { co_return; }
    QCoro::Task<std::optional<TikTokDownloadOptions>> openTikTokPostDialog(QString,
                                                                           std::optional<TikTokDownloadOptions>) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<TikTokDownloadOptions>> openTikTokProfileDialog(std::optional<QString>) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> chooseFolder(QString, std::optional<QString>) override
    {
        co_return std::nullopt;
    }
};

} // namespace korvel::test
