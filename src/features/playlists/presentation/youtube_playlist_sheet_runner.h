#pragma once

#include "core/providers/current_value.h"
#include "features/playlists/domain/playlist_execution_submission.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class ActivePresetController;
class AppFilePicker;
class PlaylistSheetOrganization;
class SettingsNotifier;
class SiteLogin;
class YouTubePlaylistNotifier;

// What the home screen lends a playlist sheet.
struct YouTubePlaylistSheetHost {
    std::function<QCoro::Task<bool>(PlaylistExecutionSubmission)> accept;
    // The site sign-in the sheet opens at YouTube's sign-in wall.
    std::shared_ptr<SiteLogin> signIn;
    // Where a plain start files its downloads, asked first; none for a
    // brand without a library.
    std::shared_ptr<PlaylistSheetOrganization> organization;
};

// What a playlist sheet reads, each when it opens: the active preset, the
// settings, the folder picker, the listing and the download folder. A caller
// that opens sheets later than it is made keeps these, not the container.
struct YouTubePlaylistSheetSources {
    CurrentValue<ActivePresetController> presets;
    CurrentValue<SettingsNotifier> settings;
    CurrentValue<AppFilePicker> files;
    CurrentValue<YouTubePlaylistNotifier> listing;
    CurrentValue<QString> downloadPath;
};

// Shows the playlist sheet over the window of `view` until it closes; the
// single video its user chose to download alone, if any.
QCoro::Task<std::optional<PlaylistSingleVideoChoice>> runYouTubePlaylistSheet(YouTubePlaylistSheetSources sources,
                                                                              QPointer<QObject> view, QString url,
                                                                              bool deferPlaylistPrimaryAnalysis,
                                                                              YouTubePlaylistSheetHost host);

} // namespace korvel
