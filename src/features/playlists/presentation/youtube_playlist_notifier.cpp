/*
 * Loads a YouTube link as a playlist, a mix or a single video into one YouTubePlaylistState and
 * keeps the user's selection in it. loadInitial shows a lone video for a link that names one and
 * otherwise goes to loadPlaylist; loadMore and loadPage then extend or replace the listed videos
 * through readFurther and fetchFurther. Changes are made on a copy of the state and published with
 * setState. Since a newer load can start while an older one waits, results are applied only while
 * the object lives and isCurrentRequest still matches the url and generation the load began with.
 */
#include "features/playlists/presentation/youtube_playlist_notifier.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/playlists/domain/youtube_playlist_links.h"
#include "features/playlists/domain/youtube_watch_url.h"
#include "features/download_model/domain/services/url_classifier_service.h"

#include <QPointer>
#include <QSet>

namespace korvel {

using namespace Qt::Literals::StringLiterals;
namespace Links = YouTubePlaylistLinks;

namespace {

constexpr int kPlaylistGrowingBatch = 100;
// Both the size of the range loadMore asks for and the cap on how many entries of a mix's answer
// it adds.
constexpr int kPlaylistMixBatch = 20;
// Entries loadPage lists at once; a page that lies inside the loaded window is then turned without
// another fetch.
constexpr int kPlaylistPageWindow = 100;

// Keeps the listing's order and the first entry of an id, so a, b, a, c becomes a, b, c. The
// result can be shorter than the listing, so positions in the playlist must be worked out before
// this runs.
QList<PlaylistVideo> firstOfEachPlaylistId(const QList<PlaylistVideo>& videos)
{
    QList<PlaylistVideo> kept;
    QSet<QString> seen;
    for (const PlaylistVideo& video : videos) {
        if (!seen.contains(video.id)) {
            seen.insert(video.id);
            kept.append(video);
        }
    }
    return kept;
}

// Stands in for a current video that could not be resolved, so that the pinned place still has an
// id and a link. It has no title.
PlaylistVideo unavailablePinnedVideo(const QString& id)
{
    PlaylistVideo video;
    video.id = id;
    video.url = youtubeWatchPageUrl(id);
    video.availability = u"unavailable"_s;
    return video;
}

// A mix's header says nothing of a total: it grows as long as it is listed.
PlaylistInfo boundedGeneratedMixInfo(PlaylistInfo info)
{
    info.videoCount.reset();
    return info;
}

// Replaces the snapshot where it stands, which keeps the order of selection and at most one entry
// per id; a new id goes to the end.
void setSelectedPlaylistSnapshot(YouTubePlaylistState& state, const QString& id, const PlaylistVideo& video)
{
    for (auto& entry : state.selectedVideosById) {
        if (entry.first == id) {
            entry.second = video;
            return;
        }
    }
    state.selectedVideosById.append({id, video});
}

// The ids and the snapshots are two separate lists, so both must drop the id together or a
// deselected video would keep its snapshot.
void removeSelectedPlaylistVideo(YouTubePlaylistState& state, const QString& id)
{
    state.selectedVideoIds.removeAll(id);
    state.selectedVideosById.removeIf([&id](const auto& entry) { return entry.first == id; });
}

QString playlistFailureText(const Result<PlaylistListing>& result)
{
    const std::exception_ptr failure = result.exceptionOrNull();
    return failure ? errorText(failure) : u"Unable to load playlist"_s;
}

} // namespace

YouTubePlaylistNotifier::YouTubePlaylistNotifier(std::shared_ptr<PlaylistListingSource> source, QObject* parent)
    : StateNotifier<YouTubePlaylistState>(YouTubePlaylistState{}, parent)
    , m_source(requiredPort(std::move(source), "YouTubePlaylistNotifier", "PlaylistListingSource"))
{
}

std::optional<QString> YouTubePlaylistNotifier::embeddedVideoId(const QString& url)
{
    return Links::embeddedVideoId(url);
}

// Both parts must match: the url alone would let an earlier load of the same link overwrite a
// later one. Call it again after every co_await and before touching the state.
bool YouTubePlaylistNotifier::isCurrentRequest(const QString& url, int generation) const
{
    return state().url == url && m_requestGeneration == generation;
}

// Raising the number makes isCurrentRequest fail for loads already running, so their results are
// dropped when they arrive.
int YouTubePlaylistNotifier::invalidatePendingRequests()
{
    return m_requestGeneration++;
}

// Missing cookies do not fail a load: when the cookie file cannot be had, the record goes out with
// the browser source alone. After the co_await only locals are used, so no Lifetime check is
// needed here.
QCoro::Task<YouTubePlaylistNotifier::LoadAuthentication> YouTubePlaylistNotifier::resolveAuthentication(QString url)
{
    LoadAuthentication authentication;
    authentication.record.cookiesFromBrowser = m_source->cookiesFromBrowser();
    bool failed = false;
    try {
        auto leasing = m_source->cookieFile(url);
        CookieFile file = co_await std::move(leasing);
        authentication.record.cookiesFile = file.path;
        // The hold travels with the path. Callers pass on only the record but keep the whole
        // LoadAuthentication as a local until their fetches are done.
        authentication.hold = std::move(file.hold);
    } catch (...) {
        failed = true;
    }
    if (failed) {
        appLogger().debug(u"[Playlist] Fresh in-app browser cookies are unavailable; continuing with the configured"
                          " browser source"_s);
    }
    co_return authentication;
}

QCoro::Task<> YouTubePlaylistNotifier::loadInitial(QString url, bool deferPlaylistPrimaryAnalysis)
{
    url = url.trimmed();
    const std::optional<QString> videoId = embeddedVideoId(url);
    if (!videoId) {
        auto listing = loadPlaylist(url);
        co_await std::move(listing);
        co_return;
    }
    const int generation = beginRequest();
    YouTubePlaylistState next;
    // The url must be in the state before the load below starts, because isCurrentRequest compares
    // against it.
    next.url = url;
    next.hasMore = false;
    next.playlistDeferred = true;
    // The deferred way shows a selected placeholder at once, with the id as its title, and fetches
    // only a preview. The other way shows a loading state until the video itself has been
    // extracted.
    if (deferPlaylistPrimaryAnalysis) {
        m_proxyUrl.reset();
        PlaylistVideo video;
        video.id = *videoId;
        video.title = *videoId;
        video.url = youtubeWatchPageUrl(*videoId);
        video.thumbnail = Links::hqThumbnailUrl(*videoId);
        next.videos = {video};
        next.selectedVideoIds = {*videoId};
        next.selectedVideosById = {{*videoId, video}};
        next.currentVideoId = *videoId;
        setState(std::move(next));
        auto previewing = previewDeferredVideo(url, *videoId, generation);
        co_await std::move(previewing);
        co_return;
    }
    m_proxyUrl = m_source->proxyUrl();
    next.isLoading = true;
    setState(std::move(next));
    auto loading = loadSingleVideo(url, *videoId, generation);
    co_await std::move(loading);
}

// Fills in the title and channel of the placeholder set by loadInitial. A failed or outdated
// preview changes nothing and shows no error, as the placeholder is already usable.
QCoro::Task<> YouTubePlaylistNotifier::previewDeferredVideo(QString url, QString videoId, int generation)
{
    const Lifetime life(this);
    std::optional<VideoPreview> preview;
    try {
        auto fetching = m_source->preview(youtubeWatchPageUrl(videoId));
        preview = co_await std::move(fetching);
    } catch (...) {
        preview.reset();
    }
    if (!life || !preview || !isCurrentRequest(url, generation) || state().videos.isEmpty())
        co_return;
    YouTubePlaylistState next = state();
    PlaylistVideo video = next.videos.first();
    const QString title = preview->title.value_or(QString());
    video.title = title.isEmpty() ? videoId : title;
    video.channel = preview->uploader;
    next.videos = {video};
    // The user may have deselected the video while the preview was under way, so the snapshot is
    // rebuilt only if the id is still selected.
    next.selectedVideosById.clear();
    if (next.isSelected(videoId))
        next.selectedVideosById = {{videoId, video}};
    setState(std::move(next));
}

// Takes two addresses: the source gets the plain watch page, while url stays the link as loaded,
// which is what isCurrentRequest must be asked with.
QCoro::Task<> YouTubePlaylistNotifier::loadSingleVideo(QString url, QString videoId, int generation)
{
    const Lifetime life(this);
    const QString watchUrl = youtubeWatchPageUrl(videoId);
    std::optional<QString> failure;
    std::optional<PlaylistVideo> video;
    try {
        auto authenticating = resolveAuthentication(watchUrl);
        const LoadAuthentication authentication = co_await std::move(authenticating);
        // life is tested first because isCurrentRequest reads members, which are gone once the
        // notifier is destroyed.
        if (!life || !isCurrentRequest(url, generation))
            co_return;
        auto extracting = m_source->extractVideo(watchUrl, authentication.record, m_proxyUrl);
        PlaylistVideo extracted = co_await std::move(extracting);
        if (!life || !isCurrentRequest(url, generation))
            co_return;
        // An answer with another id is refused, as is a video that cannot be selected; either one
        // ends as an error with no video listed.
        if (extracted.id.trimmed() != videoId)
            failure = u"Requested video was not returned"_s;
        else if (!isPlaylistVideoSelectable(extracted))
            failure = u"Requested video is unavailable"_s;
        else
            video = std::move(extracted);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // Repeated for the way through the catch block, which arrives here without having passed the
    // checks above.
    if (!life || !isCurrentRequest(url, generation))
        co_return;
    YouTubePlaylistState next = state();
    next.isLoading = false;
    if (failure) {
        next.error = failure;
    } else {
        next.videos = {*video};
        next.currentVideoId = videoId;
        next.selectedVideoIds = {videoId};
        next.selectedVideosById = {{videoId, *video}};
    }
    setState(std::move(next));
}

// Failures do not reach the caller: an error or an answer with another id yields the unavailable
// placeholder, so one missing video does not spoil a playlist that was listed well.
QCoro::Task<PlaylistVideo> YouTubePlaylistNotifier::resolvePinnedVideo(QString videoId,
                                                                        PlaylistListingAuthentication authentication,
                                                                        std::optional<QString> proxyUrl)
{
    auto extracting = m_source->extractVideo(youtubeWatchPageUrl(videoId), std::move(authentication), proxyUrl);
    Caught<PlaylistVideo> resolved = co_await caught(std::move(extracting));
    if (resolved.isFailure()) {
        appLogger().warning(u"[Playlist] Could not resolve current video "_s + videoId,
                            LogError(resolved.exceptionOrNull()));
        co_return unavailablePinnedVideo(videoId);
    }
    if (resolved.dataOrThrow().id.trimmed() != videoId)
        co_return unavailablePinnedVideo(videoId);
    co_return std::move(resolved).dataOrThrow();
}

// Lists the playlist, finds the video the link points at, and publishes everything in one setState
// at the end. Until then the state holds only the url and the loading flag.
QCoro::Task<> YouTubePlaylistNotifier::loadPlaylist(QString url)
{
    url = url.trimmed();
    if (url.isEmpty()) {
        beginRequest();
        m_proxyUrl.reset();
        // An empty link clears the sheet. The state's url becomes empty too, so loads still
        // running for an earlier link no longer match.
        setState(YouTubePlaylistState{});
        co_return;
    }
    const Lifetime life(this);
    const int generation = beginRequest();
    m_proxyUrl = m_source->proxyUrl();
    YouTubePlaylistState loading;
    loading.url = url;
    loading.isLoading = true;
    setState(std::move(loading));

    std::optional<QString> failure;
    try {
        auto authenticating = resolveAuthentication(url);
        const LoadAuthentication authentication = co_await std::move(authenticating);
        if (!life || !isCurrentRequest(url, generation))
            co_return;
        const std::optional<SourceAnchor> anchor = UrlClassifierService().classifySource(url).anchor;
        std::optional<QString> anchorId;
        if (anchor && !anchor->videoId.trimmed().isEmpty())
            anchorId = anchor->videoId.trimmed();
        // A link that gives the anchor's index may allow listing just the window around it. The
        // index is only a claim until the listing confirms it below.
        const std::optional<Links::AnchoredPageWindow> plan =
            anchor ? Links::trustedIndexCandidate(url, anchor->index) : std::nullopt;
        const int limit = Links::initialFetchLimit(url);

        auto listing = m_source->list(url, plan ? plan->startIndex : 0, plan ? plan->endIndex : limit,
                                   authentication.record, m_proxyUrl);
        Result<PlaylistListing> result = co_await std::move(listing);
        if (!life || !isCurrentRequest(url, generation))
            co_return;
        bool pageWindow = false;
        if (plan && result.isSuccess()) {
            const QList<PlaylistVideo> listed = result.dataOrThrow().second;
            // The offset is the anchor's place inside the window: index 37 in a window starting at
            // 21 is entry 16, counted from 0. It is looked up in the raw listing, since removing
            // duplicates would shift the entries.
            const qsizetype offset = plan->index - plan->startIndex;
            pageWindow = anchorId && offset >= 0 && offset < listed.size() && listed.at(offset).id == *anchorId;
            if (!pageWindow) {
                // The index did not lead to the anchor, so the playlist is listed again from its
                // beginning and treated as an ordinary one. A failed first listing is not retried
                // but reported.
                auto relisting = m_source->list(url, 0, limit, authentication.record, m_proxyUrl);
                result = co_await std::move(relisting);
                if (!life || !isCurrentRequest(url, generation))
                    co_return;
            }
        }
        if (result.isFailure()) {
            failure = playlistFailureText(result);
        } else {
            const PlaylistInfo header = result.dataOrThrow().first;
            const QList<PlaylistVideo> listed = result.dataOrThrow().second;
            const QList<PlaylistVideo> videos = firstOfEachPlaylistId(listed);
            QStringList selection;
            QList<std::pair<QString, PlaylistVideo>> snapshots;
            std::optional<PlaylistVideo> pinned;
            // Without an anchor, the link's own video is selected if it is listed, but it does not
            // become the current video.
            if (!anchorId) {
                const std::optional<QString> own = embeddedVideoId(url);
                for (const PlaylistVideo& video : videos) {
                    if (own && video.id == *own) {
                        selection = {video.id};
                        snapshots = {{video.id, video}};
                        break;
                    }
                }
            } else {
                const auto found = std::find_if(videos.begin(), videos.end(),
                                                [&anchorId](const PlaylistVideo& video) { return video.id == *anchorId; });
                if (found != videos.end()) {
                    selection = {*anchorId};
                    snapshots = {{*anchorId, *found}};
                } else {
                    // The anchor lies outside what was listed, so it is fetched by itself and
                    // pinned. It stays pinned even if it cannot be selected; then the selection is
                    // empty.
                    auto resolving = resolvePinnedVideo(*anchorId, authentication.record, m_proxyUrl);
                    pinned = co_await std::move(resolving);
                    if (!life || !isCurrentRequest(url, generation))
                        co_return;
                    if (isPlaylistVideoSelectable(*pinned)) {
                        selection = {*anchorId};
                        snapshots = {{*anchorId, *pinned}};
                    }
                }
            }
            const bool listedMix = Links::isGeneratedMix(header, url);
            const PlaylistInfo bounded = listedMix ? boundedGeneratedMixInfo(header) : header;
            const bool mix = Links::isGeneratedMix(bounded, url);
            const qsizetype count = videos.size();
            // A window compares its last index with the total, so one ending at 40 of 45 has more.
            // A list from the start compares its count. Where the total is unknown, a full answer
            // is taken to mean that more follows. A mix is continued through nextMixIndex instead.
            bool hasMore = false;
            if (mix)
                hasMore = false;
            else if (pageWindow)
                hasMore = bounded.videoCount ? plan->endIndex < *bounded.videoCount : count >= Links::kPageSize;
            else
                hasMore = bounded.videoCount ? count < *bounded.videoCount : count >= limit;
            appLogger().info(u"[Playlist] Loaded "_s + QString::number(count) + u" videos, hasMore: "_s
                             + (hasMore ? u"true"_s : u"false"_s));

            YouTubePlaylistState next = state();
            next.playlist = bounded;
            next.videos = videos;
            // The next range of a mix starts right after the first one: with a limit of 20 it is
            // 21. An empty listing leaves no index, which stops loadMore.
            next.nextMixIndex = mix && !listed.isEmpty() ? std::optional<int>(limit + 1) : std::nullopt;
            next.selectedVideoIds = selection;
            next.selectedVideosById = snapshots;
            next.isLoading = false;
            next.hasMore = hasMore;
            next.currentPage = pageWindow ? plan->page : 1;
            next.pageStartIndex = pageWindow ? plan->startIndex : 1;
            next.isPageWindow = pageWindow;
            next.currentVideoId = anchorId;
            next.pinnedCurrentVideo = pinned;
            next.error.reset();
            setState(std::move(next));
            co_return;
        }
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (life && isCurrentRequest(url, generation) && failure)
        failCurrent(*failure, false);
}

// Lowers the flag of the load that failed, isLoadingMore when more is true and isLoading
// otherwise. The videos and the selection stay as they were.
void YouTubePlaylistNotifier::failCurrent(const QString& text, bool more)
{
    YouTubePlaylistState next = state();
    (more ? next.isLoadingMore : next.isLoading) = false;
    next.error = text;
    setState(std::move(next));
}

// Returns no value when the notifier is gone or a newer load has taken over, which callers must
// treat as silence; a failed listing comes back as a Result instead. Authentication is resolved
// anew for each range, while the proxy is the one chosen when the playlist was loaded.
QCoro::Task<std::optional<Result<PlaylistListing>>>
YouTubePlaylistNotifier::fetchFurther(QString url, int generation, int startIndex, int endIndex)
{
    const Lifetime life(this);
    auto authenticating = resolveAuthentication(url);
    const LoadAuthentication authentication = co_await std::move(authenticating);
    if (!life || !isCurrentRequest(url, generation))
        co_return std::nullopt;
    auto listing = m_source->list(url, startIndex, endIndex, authentication.record, m_proxyUrl);
    Result<PlaylistListing> result = co_await std::move(listing);
    if (!life || !isCurrentRequest(url, generation))
        co_return std::nullopt;
    co_return result;
}

QCoro::Task<> YouTubePlaylistNotifier::loadMore(bool extendMix)
{
    const YouTubePlaylistState start = state();
    const bool mix = start.playlist && Links::isGeneratedMix(start.playlist, start.url);
    if (start.isLoading || start.isLoadingMore || start.url.isEmpty())
        co_return;
    // A mix grows only on an explicit extendMix, and only while it has a next index; other
    // playlists go by hasMore.
    if (mix ? !(extendMix && start.nextMixIndex) : !start.hasMore)
        co_return;
    const QString url = start.url;
    // The generation is read, not renewed: this fetch belongs to the load that is shown, and a new
    // load outdates it.
    const int generation = m_requestGeneration;
    // Indexes are 1-based and inclusive. With 100 videos shown the next range is 101 to 200; a mix
    // whose next index is 21 asks for 21 to 40.
    const int startIndex = mix ? *start.nextMixIndex : int(start.videos.size()) + 1;
    const int endIndex = startIndex + (mix ? kPlaylistMixBatch : kPlaylistGrowingBatch) - 1;
    YouTubePlaylistState loading = start;
    // Raised before the first co_await, so a second call made meanwhile returns at the guard
    // above.
    loading.isLoadingMore = true;
    loading.error.reset();
    setState(std::move(loading));

    // Runs after the wait, so it starts from the state of that moment; using the copy taken at the
    // start would undo selections made in between.
    const auto apply = [this, mix, endIndex](const QList<PlaylistVideo>& listed) {
        const QList<PlaylistVideo> added = mix ? listed.mid(0, kPlaylistMixBatch) : listed;
        YouTubePlaylistState next = state();
        next.videos = firstOfEachPlaylistId(next.videos + added);
        // Once the current video turns up in the list, its pinned copy is dropped so that it is
        // not shown twice, and a selected one gets the listed entry as its snapshot.
        if (next.currentVideoId) {
            const QString current = *next.currentVideoId;
            for (const PlaylistVideo& video : std::as_const(next.videos)) {
                if (video.id != current)
                    continue;
                next.pinnedCurrentVideo.reset();
                if (next.isSelected(current))
                    setSelectedPlaylistSnapshot(next, current, video);
                break;
            }
        }
        if (mix || !next.playlist)
            next.hasMore = false;
        else if (next.playlist->videoCount)
            next.hasMore = next.videos.size() < *next.playlist->videoCount;
        else
            next.hasMore = listed.size() >= kPlaylistGrowingBatch;
        if (mix) {
            next.playlist = boundedGeneratedMixInfo(*next.playlist);
            // After 21 to 40 the next index is 41. An empty answer clears it and so ends the mix.
            next.nextMixIndex = added.isEmpty() ? std::nullopt : std::optional<int>(endIndex + 1);
        }
        next.isLoadingMore = false;
        next.error.reset();
        setState(std::move(next));
    };
    auto reading = readFurther(url, generation, startIndex, endIndex, apply);
    co_await std::move(reading);
}

// Turns pages only in a playlist that was opened as a window. Pages count from 1, and asking for
// the current page does nothing.
QCoro::Task<> YouTubePlaylistNotifier::loadPage(int page)
{
    const YouTubePlaylistState start = state();
    if (!start.isPageWindow || start.isLoadingMore || start.url.isEmpty() || page < 1 || page == start.currentPage)
        co_return;
    const std::optional<qint64> total = start.playlist ? start.playlist->videoCount : std::nullopt;
    // Rounds up to count a last, partly filled page: with 45 videos and pages of 20 there are 3,
    // so page 4 is refused.
    if (total && page > (*total + Links::kPageSize - 1) / Links::kPageSize)
        co_return;
    const int first = (page - 1) * Links::kPageSize + 1;
    int last = page * Links::kPageSize;
    if (total && *total < last)
        last = int(*total);
    // The whole page is already among the loaded videos, so only the page number and its flags
    // change and nothing is fetched.
    if (first >= start.pageStartIndex && last <= start.pageStartIndex + start.videos.size() - 1) {
        YouTubePlaylistState next = start;
        next.currentPage = page;
        next.hasMore = !total || last < *total;
        next.error.reset();
        setState(std::move(next));
        co_return;
    }
    const QString url = start.url;
    const int generation = m_requestGeneration;
    // Windows lie on a fixed grid of 100: a page starting at 141 gives (140 / 100) * 100 + 1 =
    // 101, so 101 to 200 is listed.
    const int windowStart = ((first - 1) / kPlaylistPageWindow) * kPlaylistPageWindow + 1;
    const int windowEnd = windowStart + kPlaylistPageWindow - 1;
    YouTubePlaylistState loading = start;
    loading.isLoadingMore = true;
    setState(std::move(loading));

    const auto apply = [this, total, windowStart, windowEnd, page](const QList<PlaylistVideo>& listed) {
        YouTubePlaylistState next = state();
        // Replaces the list instead of extending it. Selected videos that drop out of it live on
        // in selectedVideosById.
        next.videos = firstOfEachPlaylistId(listed);
        next.hasMore = total ? windowEnd < *total : listed.size() >= kPlaylistPageWindow;
        next.currentPage = page;
        next.pageStartIndex = windowStart;
        next.isLoadingMore = false;
        next.error.reset();
        setState(std::move(next));
    };
    auto reading = readFurther(url, generation, windowStart, windowEnd, apply);
    co_await std::move(reading);
}

// Shared end of loadMore and loadPage: fetches the range and hands it to apply only when it is
// still wanted. There is no wait between that check and apply, so apply may use the notifier
// without checking again.
QCoro::Task<> YouTubePlaylistNotifier::readFurther(QString url, int generation, int startIndex, int endIndex,
                                                   std::function<void(const QList<PlaylistVideo>&)> apply)
{
    const Lifetime life(this);
    std::optional<QString> failure;
    try {
        auto fetching = fetchFurther(url, generation, startIndex, endIndex);
        const std::optional<Result<PlaylistListing>> result = co_await std::move(fetching);
        if (!life || !result)
            co_return;
        if (result->isFailure()) {
            failure = playlistFailureText(*result);
        } else {
            apply(result->dataOrThrow().second);
            co_return;
        }
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (life && isCurrentRequest(url, generation) && failure)
        failCurrent(*failure, true);
}

void YouTubePlaylistNotifier::toggleSelection(const QString& videoId)
{
    YouTubePlaylistState next = state();
    // Deselecting comes first and needs no lookup, so it also works for a video that is not on the
    // loaded pages.
    if (next.isSelected(videoId)) {
        removeSelectedPlaylistVideo(next, videoId);
        setState(std::move(next));
        return;
    }
    std::optional<PlaylistVideo> found;
    for (const PlaylistVideo& video : std::as_const(next.videos)) {
        if (video.id == videoId) {
            found = video;
            break;
        }
    }
    // The pinned video is not in the list, so it is looked up separately.
    if (!found && next.pinnedCurrentVideo && next.pinnedCurrentVideo->id == videoId)
        found = next.pinnedCurrentVideo;
    // A video known to be unselectable is refused. An id found nowhere is still selected, but
    // without a snapshot.
    if (found && !isPlaylistVideoSelectable(*found))
        return;
    next.selectedVideoIds.append(videoId);
    if (found)
        setSelectedPlaylistSnapshot(next, videoId, *found);
    setState(std::move(next));
}

// Applies the whole batch to one copy and publishes it once. Unselectable videos are passed over
// in both directions, and selecting an already selected video only renews its snapshot.
void YouTubePlaylistNotifier::setSelectionForVideos(const QList<PlaylistVideo>& videos, bool selected)
{
    YouTubePlaylistState next = state();
    for (const PlaylistVideo& video : videos) {
        if (!isPlaylistVideoSelectable(video))
            continue;
        if (selected) {
            if (!next.isSelected(video.id))
                next.selectedVideoIds.append(video.id);
            setSelectedPlaylistSnapshot(next, video.id, video);
        } else {
            removeSelectedPlaylistVideo(next, video.id);
        }
    }
    setState(std::move(next));
}

void YouTubePlaylistNotifier::clearError()
{
    YouTubePlaylistState next = state();
    next.error.reset();
    setState(std::move(next));
}

} // namespace korvel
