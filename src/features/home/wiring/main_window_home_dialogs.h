#pragma once

#include "features/home/presentation/home_dialogs.h"

#include <memory>

namespace korvel {

class ProviderContainer;

// The home flows' dialogs over the main window, each made from what the
// application holds when it opens. The window is asked for at every opening
// through the main window host, so these can be made before the root view
// has loaded it; until then each answers as closed.
class MainWindowHomeDialogs final : public HomeDialogs, public std::enable_shared_from_this<MainWindowHomeDialogs> {
public:
    explicit MainWindowHomeDialogs(ProviderContainer& container);
    ~MainWindowHomeDialogs() override;

    QCoro::Task<bool> signIn(VideoPlatform platform, QString loginUrl, bool explainFirst) override;
    QCoro::Task<std::optional<PlaylistSingleVideoChoice>>
    openPlaylistSheet(QString url, bool deferPrimaryAnalysis, IntakePrompter::PlaylistAccept accept) override;
    QCoro::Task<std::optional<DownloadConfig>> openQuickDownloadSheet(VideoInfo info, VideoPlatform platform,
                                                                      std::optional<FormatPresetExtended> presetOverride,
                                                                      int remainingCount) override;
    QCoro::Task<> openSourcePicker(SourcePickerRequest request) override;
    QCoro::Task<> openSearchSheet(QString text, SearchSheetCallbacks callbacks) override;
    QCoro::Task<std::optional<TikTokDownloadOptions>>
    openTikTokPostDialog(QString url, std::optional<TikTokDownloadOptions> initial) override;
    QCoro::Task<std::optional<TikTokDownloadOptions>> openTikTokProfileDialog(std::optional<QString> url) override;
    QCoro::Task<std::optional<QString>> chooseFolder(QString title, std::optional<QString> startFolder) override;

private:
    struct Sources;
    std::unique_ptr<const Sources> m_sources;
};

} // namespace korvel
