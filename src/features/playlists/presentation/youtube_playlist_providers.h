#pragma once

#include "core/providers/provider.h"
#include "features/playlists/domain/playlist_execution_submission.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>

namespace korvel {

class ProviderContainer;
class YouTubePlaylistNotifier;

// The one playlist listing of the application. It outlives every sheet: the
// next sheet's first load replaces what the last one showed.
extern const Provider<YouTubePlaylistNotifier> youtubePlaylistProvider;

// What the home screen lends a playlist sheet.
struct YouTubePlaylistSheetHost {
    std::function<QCoro::Task<bool>(PlaylistExecutionSubmission)> accept;
    // YouTube's sign-in; true once signed in.
    std::function<QCoro::Task<bool>()> signIn;
};

// Shows the playlist sheet over the window of `view` until it closes; the
// single video its user chose to download alone, if any.
QCoro::Task<std::optional<PlaylistSingleVideoChoice>> runYouTubePlaylistSheet(ProviderContainer& container,
                                                                              QPointer<QObject> view, QString url,
                                                                              bool deferPlaylistPrimaryAnalysis,
                                                                              YouTubePlaylistSheetHost host);

} // namespace korvel
