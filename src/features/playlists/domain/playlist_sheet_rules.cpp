/*
 * Derives what the playlist sheet shows and submits from the listing state, without changing that
 * state. chooseMode() picks the view; pageIndex() gives the page that pageVideos() cuts out, and
 * pageSelection() and paginationBar() describe that page. On the way out, downloadOrder() arranges
 * the chosen videos and selectedSubmission() or entireSubmission() fills a shared header frame
 * with ids and presets. Page indexes are 0-based here, while currentPage and pageStartIndex in the
 * state count from 1.
 */
#include "features/playlists/domain/playlist_sheet_rules.h"

#include "features/download_model/domain/entities/playlist_execution_session.h"
#include "features/playlists/domain/youtube_playlist_links.h"

#include <QSet>

namespace korvel::PlaylistSheetRules {

using namespace Qt::Literals::StringLiterals;
namespace Links = YouTubePlaylistLinks;

namespace {

// Shares the size used for page windows, so that a window fetched by page fills exactly one page
// of the table.
constexpr int kSheetPageSize = Links::kPageSize;

// The part of a submission that comes from the listing's header.
PlaylistExecutionSubmission sheetSubmissionFrame(const YouTubePlaylistState& state, const SheetPresets& presets,
                                                 const SheetOptions& options, const Translate& tr)
{
    PlaylistExecutionSubmission submission;
    submission.sourceUrl = state.url;
    const QString title = state.playlist ? state.playlist->title.trimmed() : QString();
    // A missing header and a blank title both end in the translated generic title.
    submission.title = title.isEmpty() ? tr(u"youtubePlaylist.title"_s, {}) : title;
    if (state.playlist) {
        const QString id = state.playlist->id.trimmed();
        // The id is stored with its source prefix, so "PL123" becomes "yt_PL123"; a blank id
        // leaves the field unset instead of storing a bare prefix.
        if (!id.isEmpty())
            submission.sourcePlaylistId = u"yt_"_s + id;
        submission.thumbnail = state.playlist->thumbnail;
        submission.uploader = state.playlist->uploader;
        if (state.playlist->videoCount)
            submission.reportedTotal = int(*state.playlist->videoCount);
    }
    submission.defaultPreset = presets.defaultPreset;
    submission.createFolder = options.createFolder;
    submission.createPlayerPlaylist = options.createPlayerPlaylist;
    return submission;
}

} // namespace

SheetMode chooseMode(const YouTubePlaylistState& state, const SheetFlags& flags)
{
    // Has to come before the empty-list test, which would show the search view while the initial
    // link is still waiting for or running its first load. Once that load ends with no videos, the
    // search view takes over.
    if (flags.hasInitialUrl && (!flags.initialLoadStarted || (state.isLoading && state.videos.isEmpty())))
        return SheetMode::initialLoading;
    if (state.videos.isEmpty())
        return SheetMode::search;
    // The quick view needs a link that names a video, so a pure playlist link goes straight to the
    // table, and so does a page window.
    if (flags.showPlaylist || !Links::embeddedVideoId(state.url) || state.isPageWindow)
        return SheetMode::playlist;
    // With a video link, quick is chosen when no pinned video is known or the pinned one can't be
    // selected; a selectable pinned video leads to the table.
    if (!state.pinnedCurrentVideo || !isPlaylistVideoSelectable(*state.pinnedCurrentVideo))
        return SheetMode::quick;
    return SheetMode::playlist;
}

std::optional<PlaylistVideo> heroVideo(const YouTubePlaylistState& state)
{
    if (state.videos.isEmpty())
        return std::nullopt;
    // A link can name a video that isn't among the loaded entries; the search then falls through
    // to the selection.
    if (const std::optional<QString> own = Links::embeddedVideoId(state.url)) {
        for (const PlaylistVideo& video : state.videos) {
            if (video.id == *own)
                return video;
        }
    }
    for (const PlaylistVideo& video : state.videos) {
        if (state.isSelected(video.id))
            return video;
    }
    return state.videos.first();
}

QString playlistCountText(const YouTubePlaylistState& state, const Translate& tr)
{
    // A reported count of 0 is treated like a missing one, so the loaded entries decide. With 40
    // loaded and more to come the text is "40+ video".
    if (state.playlist && state.playlist->videoCount && *state.playlist->videoCount > 0)
        return tr(u"youtubePlaylist.videosCount"_s, {{u"count"_s, *state.playlist->videoCount}});
    const qsizetype loaded = state.videos.size();
    if (loaded == 0)
        return u"0 video"_s;
    return QString::number(loaded) + (state.hasMore ? u"+ video"_s : u" video"_s);
}

bool isGeneratedMix(const YouTubePlaylistState& state)
{
    return Links::isGeneratedMix(state.playlist, state.url);
}

int pageIndex(const YouTubePlaylistState& state, int sheetPageIndex)
{
    if (isGeneratedMix(state))
        return 0;
    // Turns the 1-based currentPage into an index, so page 3 gives 2; the lower bound keeps a
    // currentPage of 0 from giving -1.
    if (state.isPageWindow)
        return std::max(0, state.currentPage - 1);
    return sheetPageIndex;
}

QList<PlaylistVideo> pageVideos(const YouTubePlaylistState& state, int pageIndex)
{
    if (isGeneratedMix(state))
        return state.videos;
    const qsizetype loaded = state.videos.size();
    // In a page window the loaded list starts at pageStartIndex, so the entries before it are
    // subtracted: index 2 with start 41 skips 2 * 20 - 40 = 0. Otherwise the list starts at
    // position 1, and index 2 of 45 loaded entries skips 40 and returns the last 5.
    const qsizetype skip = state.isPageWindow ? std::max<qsizetype>(0, qsizetype(pageIndex) * kSheetPageSize - (state.pageStartIndex - 1))
                                              : std::min<qsizetype>(qsizetype(pageIndex) * kSheetPageSize, loaded);
    // Capping the skip at the loaded size makes a page beyond the loaded entries come back empty.
    return state.videos.mid(std::min(skip, loaded), kSheetPageSize);
}

QList<PlaylistVideo> selectedSelectableVideos(const YouTubePlaylistState& state)
{
    QList<PlaylistVideo> selected;
    for (const PlaylistVideo& video : state.selectedVideos()) {
        if (isPlaylistVideoSelectable(video))
            selected.append(video);
    }
    return selected;
}

Qt::CheckState pageSelection(const YouTubePlaylistState& state, const QList<PlaylistVideo>& page)
{
    int selectable = 0;
    int selected = 0;
    for (const PlaylistVideo& video : page) {
        if (!isPlaylistVideoSelectable(video))
            continue;
        ++selectable;
        if (state.isSelected(video.id))
            ++selected;
    }
    // Tested before the comparison below, because a page with no selectable entry has 0 of 0
    // selected and would otherwise show as fully checked.
    if (selected == 0)
        return Qt::Unchecked;
    return selected == selectable ? Qt::Checked : Qt::PartiallyChecked;
}

int lastLoadedPosition(const YouTubePlaylistState& state)
{
    const int loaded = int(state.videos.size());
    // A window starting at 41 with 20 entries ends at 41 + 20 - 1 = 60.
    return state.isPageWindow ? state.pageStartIndex + loaded - 1 : loaded;
}

PaginationBar paginationBar(int pageIndex, bool error, std::optional<qint64> reportedTotal, int lastLoadedPosition,
                            bool hasMore, bool busy)
{
    PaginationBar bar;
    // Rounds up, so 45 entries make (45 + 19) / 20 = 3 pages. An unknown or zero total leaves
    // totalPages empty, and the bar then sets no upper limit.
    if (reportedTotal && *reportedTotal >= 1)
        bar.totalPages = int((*reportedTotal + kSheetPageSize - 1) / kSheetPageSize);
    bar.previousEnabled = pageIndex > 0 && !busy;
    // Another page exists when the listing has more or loaded entries lie past this page: at index
    // 1, 40 < 45 allows next. A known page count still has the last word, so index 2 of 3 stops
    // even when hasMore is set.
    bar.nextEnabled = !busy && (hasMore || (pageIndex + 1) * kSheetPageSize < lastLoadedPosition)
                      && (!bar.totalPages || pageIndex + 1 < *bar.totalPages);
    bar.showsError = error && !busy;
    return bar;
}

FormatPresetExtended SheetPresets::choiceFor(const PlaylistVideo& video) const
{
    // A video without a preset of its own gets the default. The key is the video's URL, while
    // submissions key their presets by video id.
    return byVideoUrl.value(video.url, defaultPreset);
}

QList<PlaylistVideo> downloadOrder(const YouTubePlaylistState& state, const QList<PlaylistVideo>& chosen)
{
    // Example: with A, B, C loaded, P pinned and X, P, C, A chosen, the passes add A and C, then
    // P, then X. The shared placed set is what lets the passes overlap without repeating an id.
    QSet<QString> wanted;
    for (const PlaylistVideo& video : chosen)
        wanted.insert(video.id);
    QList<PlaylistVideo> ordered;
    QSet<QString> placed;
    const auto place = [&](const PlaylistVideo& video) {
        if (wanted.contains(video.id) && !placed.contains(video.id)) {
            placed.insert(video.id);
            ordered.append(video);
        }
    };
    for (const PlaylistVideo& video : state.videos)
        place(video);
    // Walks the chosen list rather than adding the pinned video directly, so a pinned video that
    // wasn't chosen stays out.
    if (state.pinnedCurrentVideo) {
        for (const PlaylistVideo& video : chosen) {
            if (video.id == state.pinnedCurrentVideo->id)
                place(video);
        }
    }
    for (const PlaylistVideo& video : chosen)
        place(video);
    return ordered;
}

PlaylistExecutionSubmission selectedSubmission(const YouTubePlaylistState& state, const QList<PlaylistVideo>& chosen,
                                               const SheetPresets& presets, const SheetOptions& options,
                                               const Translate& tr)
{
    const QList<PlaylistVideo> ordered = downloadOrder(state, chosen);
    PlaylistExecutionSubmission submission = sheetSubmissionFrame(state, presets, options, tr);
    // While the playlist is deferred, the first video in download order supplies the URL and
    // title. The rest of the header frame stays as built.
    if (state.playlistDeferred && !ordered.isEmpty()) {
        submission.sourceUrl = ordered.first().url;
        submission.title = ordered.first().title;
    }
    submission.selectionMode = toWireName(PlaylistExecutionSelectionMode::explicitSelection);
    for (const PlaylistVideo& video : ordered) {
        submission.selectedVideoIds.append(video.id);
        // Every chosen video gets an entry, the default preset included, so the submission doesn't
        // depend on a later lookup by URL.
        submission.perVideoPresets.insert(video.id, presets.choiceFor(video));
    }
    return submission;
}

PlaylistExecutionSubmission entireSubmission(const YouTubePlaylistState& state, const SheetPresets& presets,
                                             const SheetOptions& options, const Translate& tr)
{
    PlaylistExecutionSubmission submission = sheetSubmissionFrame(state, presets, options, tr);
    submission.selectionMode = toWireName(PlaylistExecutionSelectionMode::entirePlaylist);
    // Unlike the explicit selection, just the loaded videos with their own preset are recorded; no
    // ids are listed, and the others are left to defaultPreset.
    for (const PlaylistVideo& video : state.videos) {
        const auto own = presets.byVideoUrl.constFind(video.url);
        if (own != presets.byVideoUrl.constEnd())
            submission.perVideoPresets.insert(video.id, *own);
    }
    return submission;
}

} // namespace korvel::PlaylistSheetRules
