#pragma once

#include "features/playlists/domain/playlist_execution_submission.h"
#include "features/playlists/domain/youtube_playlist_state.h"

#include <QHash>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace korvel {

// The playlist sheet's choices over its listing: which view shows, which
// video the quick mode offers, the table's pages and the hand-overs.
namespace PlaylistSheetRules {

using Translate = std::function<QString(const QString& key, const QVariantMap& arguments)>;

enum class SheetMode { initialLoading, search, quick, playlist };

struct SheetFlags {
    bool hasInitialUrl = false;
    bool initialLoadStarted = false;
    bool showPlaylist = false;
};
SheetMode chooseMode(const YouTubePlaylistState& state, const SheetFlags& flags);

// The URL's own video when listed, else the first selected, else the first.
std::optional<PlaylistVideo> heroVideo(const YouTubePlaylistState& state);
QString playlistCountText(const YouTubePlaylistState& state, const Translate& tr);
bool isGeneratedMix(const YouTubePlaylistState& state);

// The 0-based page the table shows: always 0 for a mix, the listing's page
// in a page window, else the sheet's own.
int pageIndex(const YouTubePlaylistState& state, int sheetPageIndex);
QList<PlaylistVideo> pageVideos(const YouTubePlaylistState& state, int pageIndex);
// The selection that would be downloaded: selectable entries only, other
// pages and the pinned video included.
QList<PlaylistVideo> selectedSelectableVideos(const YouTubePlaylistState& state);
// Unchecked, partly or fully checked, over the page's selectable entries.
Qt::CheckState pageSelection(const YouTubePlaylistState& state, const QList<PlaylistVideo>& page);
// 1-based playlist position of the last loaded entry.
int lastLoadedPosition(const YouTubePlaylistState& state);

struct PaginationBar {
    std::optional<int> totalPages;
    bool previousEnabled = false;
    bool nextEnabled = false;
    bool showsError = false;
};
PaginationBar paginationBar(int pageIndex, bool error, std::optional<qint64> reportedTotal, int lastLoadedPosition,
                            bool hasMore, bool busy);

// The default preset and the presets chosen per video, keyed by the video's URL.
struct SheetPresets {
    FormatPresetExtended defaultPreset;
    QHash<QString, FormatPresetExtended> byVideoUrl;
    FormatPresetExtended choiceFor(const PlaylistVideo& video) const;
};
struct SheetOptions {
    bool createFolder = true;
    bool createPlayerPlaylist = true;
};

// Loaded entries in listing order, then the pinned video, then the rest in
// their own order; each id once.
QList<PlaylistVideo> downloadOrder(const YouTubePlaylistState& state, const QList<PlaylistVideo>& chosen);
// An explicit execution of the chosen videos.
PlaylistExecutionSubmission selectedSubmission(const YouTubePlaylistState& state, const QList<PlaylistVideo>& chosen,
                                               const SheetPresets& presets, const SheetOptions& options,
                                               const Translate& tr);
// The entire playlist, with the presets of loaded entries that have their own.
PlaylistExecutionSubmission entireSubmission(const YouTubePlaylistState& state, const SheetPresets& presets,
                                             const SheetOptions& options, const Translate& tr);

} // namespace PlaylistSheetRules
} // namespace korvel
