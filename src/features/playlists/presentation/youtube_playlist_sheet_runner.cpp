#include "features/playlists/presentation/youtube_playlist_sheet_runner.h"

#include "features/playlists/presentation/app_playlist_sheet_choices.h"
#include "features/playlists/presentation/playlist_sheet_model.h"
#include "features/playlists/presentation/playlist_sheet_submission.h"
#include "features/playlists/presentation/playlist_sheet_text.h"
#include "features/playlists/presentation/youtube_playlist_notifier.h"
#include "features/settings/presentation/active_preset_controller.h"

#include <stdexcept>

namespace korvel {

namespace {

// The sheet's hand-over to the acceptance its opener lent for this one sheet.
class LentSubmission final : public PlaylistSheetSubmission {
public:
    explicit LentSubmission(std::function<QCoro::Task<bool>(PlaylistExecutionSubmission)> accept)
        : m_accept(std::move(accept))
    {
        if (!m_accept)
            throw std::invalid_argument("runYouTubePlaylistSheet: the playlist acceptance is required");
    }
    QCoro::Task<bool> submit(PlaylistExecutionSubmission submission) override
    {
        return m_accept(std::move(submission));
    }

private:
    std::function<QCoro::Task<bool>(PlaylistExecutionSubmission)> m_accept;
};

} // namespace

QCoro::Task<std::optional<PlaylistSingleVideoChoice>> runYouTubePlaylistSheet(YouTubePlaylistSheetSources sources,
                                                                              QPointer<QObject> view, QString url,
                                                                              bool deferPlaylistPrimaryAnalysis,
                                                                              YouTubePlaylistSheetHost host)
{
    const std::shared_ptr<ActivePresetController> presets = sources.presets();

    PlaylistSheetModel::Deps deps;
    deps.notifier = sources.listing();
    // The home flow counts the sheet while it shows.
    deps.defaultPreset = presets->state().currentConfig;
    deps.choices = std::make_shared<AppPlaylistSheetChoices>(presets, sources.settings(), sources.files(),
                                                             sources.downloadPath, view);
    deps.submission = std::make_shared<LentSubmission>(std::move(host.accept));
    deps.signIn = std::move(host.signIn);
    deps.organization = std::move(host.organization);
    deps.tr = &playlistSheetText;
    DialogModelPtr<PlaylistSheetModel> model(
        new PlaylistSheetModel(std::move(url), deferPlaylistPrimaryAnalysis, std::move(deps)));
    auto showing = showPlaylistSheet(std::move(view), std::move(model));
    co_return co_await std::move(showing);
}

} // namespace korvel
