/*
 * Drives the playlist sheet by turning the notifier's listing state, together with local choices
 * such as page, presets and options, into values for QML, and by turning clicks into coroutines.
 * The getters compute from listing() when called, and a notifier state change or a local update()
 * emits changed so that bindings read them again. Tasks that touch the sheet after suspending take
 * a Lifetime first and test it afterwards, because the sheet can be destroyed while a dialog or
 * request is open. Both download paths raise a busy flag, meet in submitOrganized and close the
 * sheet only when the submission is accepted. A single video goes into m_singleVideo instead,
 * which showPlaylistSheet returns once the dialog has closed.
 */
#include "features/playlists/presentation/playlist_sheet_model.h"

#include "core/errors/result.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/enum_names.h"
#include "core/utils/url/platform_detector.h"
#include "features/ytdlp/domain/download_error_classifier.h"
#include "features/playlists/domain/playlist_preset_choices.h"
#include "features/playlists/domain/youtube_playlist_links.h"
#include "features/playlists/domain/youtube_watch_url.h"
#include "features/playlists/presentation/playlist_preset_selector_model.h"
#include "features/playlists/presentation/playlist_sheet_organization.h"
#include "features/playlists/presentation/playlist_sheet_submission.h"
#include "features/playlists/presentation/youtube_playlist_notifier.h"
#include "features/site_sign_in/domain/site_login.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;
using namespace PlaylistSheetRules;
namespace Choices = PlaylistPresetChoices;
namespace Links = YouTubePlaylistLinks;

namespace {

// These strings are what mode() hands to QML, so a changed name also changes the values that
// bindings on mode see.
constexpr EnumNameTable<SheetMode, 4> sheetModeNames{"initialLoading", "search", "quick", "playlist"};

// Gives a translation key, not a finished text. It is meant for videos that cannot be selected:
// whatever is not gone counts as restricted, so a selectable video would get the restricted key
// too. rowOf checks that first.
QString unavailableReasonKey(const PlaylistVideo& video)
{
    return isPlaylistVideoGone(video) ? u"youtubePlaylist.rowGone"_s : u"youtubePlaylist.rowRestricted"_s;
}

} // namespace

// m_urlText copies m_initialUrl, which works because m_initialUrl is declared before it in the
// class. The body has to read m_deps, since deps has already been moved from.
PlaylistSheetModel::PlaylistSheetModel(QString initialUrl, bool deferPlaylistPrimaryAnalysis, Deps deps)
    : m_deps(std::move(deps))
    , m_initialUrl(initialUrl.trimmed())
    , m_defer(deferPlaylistPrimaryAnalysis)
    , m_urlText(m_initialUrl)
{
    // These four ports are used later without a null check. The other pointers and callables in
    // Deps may be empty and are tested where they are used.
    requiredPort(m_deps.notifier, "PlaylistSheetModel", "playlist listing");
    requiredPort(m_deps.choices, "PlaylistSheetModel", "sheet choices");
    requiredPort(m_deps.submission, "PlaylistSheetModel", "execution submission");
    requiredPort(m_deps.signIn, "PlaylistSheetModel", "YouTube sign-in");
    if (m_deps.openSheets)
        m_openLease = m_deps.openSheets->open();
    m_presets.defaultPreset = m_deps.defaultPreset;
    // One signal serves the whole listing: each notifier change is passed on as changed, so the
    // getters need no cached copy that could go stale.
    connect(m_deps.notifier.get(), &StateNotifierBase::stateChanged, this, &PlaylistSheetModel::changed);
}

PlaylistSheetModel::~PlaylistSheetModel()
{
    // The notifier is shared and running tasks may hold it beyond the sheet's life, so its pending
    // requests are invalidated explicitly instead of relying on its destruction.
    m_openLease.reset();
    m_deps.notifier->invalidatePendingRequests();
}

const YouTubePlaylistState& PlaylistSheetModel::listing() const
{
    return m_deps.notifier->state();
}

// Without a translator the key itself is returned and the arguments are dropped, so a label shows
// its key instead of staying empty.
QString PlaylistSheetModel::text(const QString& key, const QVariantMap& arguments) const
{
    return m_deps.tr ? m_deps.tr(key, arguments) : key;
}

// Starts the first load at most once. With no initial link it only asks for focus on the URL field
// and leaves m_initialLoadStarted false, so sheetMode() does not take a load as begun.
void PlaylistSheetModel::begin()
{
    if (isFinished() || m_initialLoadStarted)
        return;
    if (m_initialUrl.isEmpty()) {
        // A counter rather than a flag: each request changes the value, so a second request is
        // noticed even when nothing reset the first.
        ++m_focusRequest;
        update();
        return;
    }
    // Set and announced before the load starts, because sheetMode() feeds this flag into the
    // choice of view.
    m_initialLoadStarted = true;
    update();
    detach(m_deps.notifier->loadInitial(m_initialUrl, m_defer), m_deps.notifier.get());
}

SheetMode PlaylistSheetModel::sheetMode() const
{
    return chooseMode(listing(), SheetFlags{!m_initialUrl.isEmpty(), m_initialLoadStarted, m_showPlaylist});
}

QString PlaylistSheetModel::mode() const
{
    SheetMode chosen = sheetMode();
    // A quick mode with no video to present falls back to the search.
    if (chosen == SheetMode::quick && !heroVideo(listing()))
        chosen = SheetMode::search;
    return enumName(sheetModeNames, chosen);
}

bool PlaylistSheetModel::loading() const
{
    return listing().isLoading;
}

bool PlaylistSheetModel::loadingMore() const
{
    return listing().isLoadingMore;
}

bool PlaylistSheetModel::failed() const
{
    return listing().error.has_value();
}

// Only the error's text is available here, so it is classified again on each read to decide
// whether the sign-in button is offered. No error means no button.
bool PlaylistSheetModel::authenticationFailure() const
{
    const std::optional<QString>& error = listing().error;
    if (!error)
        return false;
    const DownloadErrorCode code = DownloadErrorClassifier::classifyMessage(*error);
    return DownloadErrorClassifier::offersSignInButton(code, *error, true);
}

void PlaylistSheetModel::setUrlText(const QString& text)
{
    if (m_urlText == text)
        return;
    m_urlText = text;
    update();
}

// Loads the typed link as a fresh source. Blank input is ignored and leaves the present listing
// alone; otherwise the table view, the page and the per-video presets of the previous link are
// dropped, while the default preset stays.
void PlaylistSheetModel::submitUrl()
{
    const QString url = m_urlText.trimmed();
    if (url.isEmpty())
        return;
    m_showPlaylist = false;
    m_presets.byVideoUrl.clear();
    m_pageIndex = 0;
    update();
    detach(m_deps.notifier->loadInitial(url, m_defer), m_deps.notifier.get());
}

// Repeats the kind of load that suits the current view: once the user has opened the table the
// playlist itself is loaded, before that the initial analysis with the same deferral choice.
void PlaylistSheetModel::reloadSource(const QString& url)
{
    if (m_showPlaylist)
        detach(m_deps.notifier->loadPlaylist(url), m_deps.notifier.get());
    else
        detach(m_deps.notifier->loadInitial(url, m_defer), m_deps.notifier.get());
}

// With a known link the source is loaded again. Without one there is nothing to repeat, so the
// error is cleared and the URL field gets the focus.
void PlaylistSheetModel::retry()
{
    const QString url = listing().url;
    if (!url.isEmpty()) {
        reloadSource(url);
        return;
    }
    m_deps.notifier->clearError();
    ++m_focusRequest;
    update();
}

void PlaylistSheetModel::signInAndRetry()
{
    detach(signInAndRetryTask(listing().url), this);
}

// The link is taken by value, so the reload uses the one that failed even if the listing changes
// during the sign-in. m_signingIn blocks a second flow until this one has ended.
QCoro::Task<> PlaylistSheetModel::signInAndRetryTask(QString url)
{
    if (m_signingIn || url.isEmpty())
        co_return;
    const Lifetime life(this);
    m_signingIn = true;
    update();
    bool signedIn = false;
    bool failed = false;
    try {
        const std::optional<QString> loginUrl = PlatformDetector::getLoginUrl(VideoPlatform::youtube);
        if (loginUrl) {
            const std::shared_ptr<SiteLogin> login = m_deps.signIn;
            auto signingIn = login->showLogin(VideoPlatform::youtube, *loginUrl);
            signedIn = co_await std::move(signingIn);
        }
    } catch (...) {
        // A flow that throws is treated like one that was cancelled: signedIn stays false, nothing
        // is reloaded, and the code below still lowers m_signingIn.
        failed = true;
    }
    if (failed)
        appLogger().warning(u"[Playlist] The YouTube sign-in flow could not open"_s);
    // Tested before any member is touched, since the sheet may have been destroyed while the
    // sign-in was open.
    if (!life)
        co_return;
    if (signedIn && !isFinished())
        reloadSource(url);
    m_signingIn = false;
    update();
}

PlaylistSheetHero PlaylistSheetModel::hero() const
{
    const std::optional<PlaylistVideo> video = heroVideo(listing());
    if (!video)
        return {};
    return {video->id, video->title, video->channel.value_or(QString()), formattedPlaylistViewCount(*video)};
}

// Takes at most the first three videos; mid() simply returns fewer when the listing is shorter,
// and none when it is empty.
QList<PlaylistSheetLayer> PlaylistSheetModel::stack() const
{
    QList<PlaylistSheetLayer> layers;
    for (const PlaylistVideo& video : listing().videos.mid(0, 3))
        layers.append({video.highQualityThumbnail().value_or(QString()), formattedPlaylistDuration(video)});
    return layers;
}

QString PlaylistSheetModel::showPlaylistLabel() const
{
    if (listing().playlistDeferred)
        return text(u"smartCta.viewPlaylist"_s);
    return text(u"youtubePlaylistSurface.showPlaylist"_s, {{u"count"_s, playlistCountText(listing(), m_deps.tr)}});
}

QString PlaylistSheetModel::presetLabel() const
{
    return Choices::compactLabel(m_presets.defaultPreset, m_deps.tr);
}

QString PlaylistSheetModel::presetMenuLine() const
{
    return Choices::menuLine(m_presets.defaultPreset, m_deps.tr);
}

// A save location in the default preset wins over the settings' folder. One that is only spaces
// counts as unset, but a real one is returned untrimmed.
QString PlaylistSheetModel::folderPath() const
{
    const QString own = m_presets.defaultPreset.saveLocation.value_or(QString());
    if (!own.trimmed().isEmpty())
        return own;
    return m_deps.choices->downloadPath();
}

QString PlaylistSheetModel::folderLabel() const
{
    return Choices::shortPath(folderPath());
}

// m_showPlaylist is set before the load so that a later retry reloads the playlist rather than the
// initial link. Only a deferred playlist needs loading here; otherwise the listing is already at
// hand.
void PlaylistSheetModel::openPlaylistMode()
{
    m_showPlaylist = true;
    m_pageIndex = 0;
    update();
    if (listing().playlistDeferred)
        detach(m_deps.notifier->loadPlaylist(listing().url), m_deps.notifier.get());
}

void PlaylistSheetModel::downloadPrimaryVideo()
{
    if (m_downloadingSelected || isFinished())
        return;
    const std::optional<PlaylistVideo> video = heroVideo(listing());
    if (!video)
        return;
    // Stored before dismiss(), because runPlaylistSheetModel reads singleVideo() as soon as the
    // dialog has closed. The preset is the video's own choice, resolved now.
    m_singleVideo = PlaylistSingleVideoChoice{youtubeWatchPageUrl(video->id), m_presets.choiceFor(*video)};
    dismiss();
}

bool PlaylistSheetModel::mix() const
{
    return isGeneratedMix(listing());
}

// Zero-based. Read the page through this method rather than m_pageIndex: with a page-window
// listing goToPageTask moves the notifier's page and leaves m_pageIndex as it was.
int PlaylistSheetModel::currentPageIndex() const
{
    return pageIndex(listing(), m_pageIndex);
}

QList<PlaylistVideo> PlaylistSheetModel::currentPageVideos() const
{
    return pageVideos(listing(), currentPageIndex());
}

// The count has three sources: a mix shows how many videos are loaded, a playlist of unknown size
// gets the text of playlistCountText, and a known size is shown as it is. A mix with 25 loaded
// videos therefore reports 25. The selected count covers only videos that can be selected.
PlaylistSheetHeader PlaylistSheetModel::header() const
{
    const YouTubePlaylistState& state = listing();
    QString count;
    if (mix())
        count = text(u"youtubePlaylist.videosShown"_s, {{u"count"_s, state.videos.size()}});
    else if (!state.playlist || !state.playlist->videoCount)
        count = text(u"youtubePlaylistSurface.playlistCount"_s, {{u"count"_s, playlistCountText(state, m_deps.tr)}});
    else
        count = text(u"playlistExecution.videosInPlaylist"_s, {{u"count"_s, *state.playlist->videoCount}});
    const QString selected =
        text(u"youtubePlaylist.selectedCount"_s, {{u"count"_s, selectedSelectableVideos(state).size()}});
    const QString title = state.playlist ? state.playlist->title.trimmed() : QString();
    const std::optional<QString> cover =
        state.playlist ? highQualityPlaylistThumbnail(*state.playlist) : std::optional<QString>();
    PlaylistSheetHeader header;
    header.title = title.isEmpty() ? text(u"youtubePlaylist.title"_s) : title;
    header.uploader = state.playlist ? state.playlist->uploader.value_or(QString()).trimmed() : QString();
    header.cover = cover.value_or(QString());
    header.fallbackThumbnail =
        state.videos.isEmpty() ? QString() : state.videos.first().highQualityThumbnail().value_or(QString());
    header.summary = count + u" · "_s + selected;
    return header;
}

// The position is the one-based number shown in the row; pinned() passes 0, as its video has no
// known place. A reason is filled in only when the row cannot be selected.
PlaylistSheetRow PlaylistSheetModel::rowOf(const PlaylistVideo& video, int position) const
{
    PlaylistSheetRow row;
    row.shown = true;
    row.id = video.id;
    row.position = position;
    row.title = video.title;
    row.channel = video.channel.value_or(QString());
    row.thumbnail = video.highQualityThumbnail().value_or(QString());
    row.selected = listing().isSelected(video.id);
    row.selectable = isPlaylistVideoSelectable(video);
    row.current = listing().currentVideoId == video.id;
    row.reason = row.selectable ? QString() : text(unavailableReasonKey(video));
    row.preset = Choices::compactLabel(m_presets.choiceFor(video), m_deps.tr);
    return row;
}

QList<PlaylistSheetRow> PlaylistSheetModel::rows() const
{
    QList<PlaylistSheetRow> rows;
    // Numbering runs on across pages: the first row of page index 2 gets 2 * kPageSize + 1, not 1.
    const int first = currentPageIndex() * Links::kPageSize;
    const QList<PlaylistVideo> page = currentPageVideos();
    for (qsizetype i = 0; i < page.size(); ++i)
        rows.append(rowOf(page.at(i), first + int(i) + 1));
    return rows;
}

// Builds the row for the current video that is kept apart from the pages, then replaces a blank
// title and adds a second line: the unknown position if it can be selected, otherwise the reason
// it cannot.
PlaylistSheetRow PlaylistSheetModel::pinned() const
{
    const std::optional<PlaylistVideo>& video = listing().pinnedCurrentVideo;
    if (!video)
        return {};
    PlaylistSheetRow row = rowOf(*video, 0);
    const QString title = video->title.trimmed();
    row.title = title.isEmpty() ? text(u"youtubePlaylist.currentVideoUnavailable"_s) : title;
    row.secondLine = row.selectable ? text(u"youtubePlaylist.playlistPositionUnavailable"_s) : row.reason;
    return row;
}

int PlaylistSheetModel::pageSelection() const
{
    // The qualification is needed, because the member of the same name hides the free function.
    // The result is a Qt::CheckState as an int.
    return int(PlaylistSheetRules::pageSelection(listing(), currentPageVideos()));
}

bool PlaylistSheetModel::pageSelectable() const
{
    const QList<PlaylistVideo> page = currentPageVideos();
    return std::any_of(page.begin(), page.end(), &isPlaylistVideoSelectable);
}

// A mix counts the selectable videos of everything loaded, while a playlist names the action and
// the page. Page index 0 with everything checked reads as deselect all, page 1.
QString PlaylistSheetModel::pageSelectionTip() const
{
    if (mix()) {
        const auto selectable = std::count_if(listing().videos.begin(), listing().videos.end(), &isPlaylistVideoSelectable);
        return text(u"youtubePlaylist.selectLoaded"_s, {{u"count"_s, qint64(selectable)}});
    }
    const QString action = text(pageSelection() == Qt::Checked ? u"youtubePlaylist.deselectAll"_s
                                                               : u"youtubePlaylist.selectAll"_s);
    return action + u" · "_s + text(u"libraryExplorer.page"_s, {{u"page"_s, currentPageIndex() + 1}});
}

QString PlaylistSheetModel::titleColumn() const
{
    return mix() ? pageSelectionTip() : text(u"advancedOptions.filenameVarTitle"_s);
}

// Paging counts as busy both while more videos load and while a download is being handed over.
// When the total is unknown the label gives only the page, so index 2 reads as page 3 without an
// "of" part.
PlaylistSheetPagination PlaylistSheetModel::pagination() const
{
    const YouTubePlaylistState& state = listing();
    const int page = currentPageIndex();
    const bool busy = state.isLoadingMore || submitting();
    const PaginationBar bar = paginationBar(page, state.error.has_value(),
                                            state.playlist ? state.playlist->videoCount : std::nullopt,
                                            lastLoadedPosition(state), state.hasMore, busy);
    const QString label = bar.totalPages
                              ? text(u"libraryExplorer.pageOf"_s, {{u"page"_s, page + 1}, {u"pages"_s, *bar.totalPages}})
                              : text(u"libraryExplorer.page"_s, {{u"page"_s, page + 1}});
    return {label, bar.previousEnabled, bar.nextEnabled, busy, bar.showsError};
}

// Only a mix with a further index gets this button. Loading takes precedence over an error in the
// label, so a retry in progress shows as loading rather than as try again.
PlaylistSheetLoadMore PlaylistSheetModel::loadMore() const
{
    const YouTubePlaylistState& state = listing();
    if (!mix() || !state.nextMixIndex)
        return {};
    QString label = text(u"youtubePlaylist.tryAgain"_s);
    if (state.isLoadingMore)
        label = text(u"youtubePlaylist.loading"_s);
    else if (!state.error)
        label = text(u"youtubePlaylist.showMore"_s);
    return {true, label, !state.isLoadingMore && !m_downloadingSelected};
}

PlaylistSheetDownloadBar PlaylistSheetModel::downloadBar() const
{
    const YouTubePlaylistState& state = listing();
    const qsizetype selected = selectedSelectableVideos(state).size();
    // Loading more blocks both download buttons for a playlist but not for a mix, where the user
    // may download what is already listed.
    const bool allBusy = m_downloadingAll || (!mix() && state.isLoadingMore);
    const bool anySelectable = std::any_of(state.videos.begin(), state.videos.end(), &isPlaylistVideoSelectable);
    PlaylistSheetDownloadBar bar;
    bar.allShown = !mix();
    bar.allLabel = text(allBusy ? u"youtubePlaylist.loading"_s : u"youtubePlaylistSurface.downloadAll"_s);
    bar.allEnabled = anySelectable && !allBusy && !m_downloadingSelected;
    bar.selectedLabel = text(u"youtubePlaylist.downloadSelected"_s, {{u"count"_s, qint64(selected)}});
    bar.selectedEnabled = selected > 0 && !allBusy && !m_downloadingSelected;
    bar.selectedBusy = m_downloadingSelected;
    return bar;
}

QString PlaylistSheetModel::createPlayerPlaylistLabel() const
{
    return text(u"playlistExecution.createPlayerPlaylist"_s, {{u"appName"_s, AppLocalizations::appName()}});
}

void PlaylistSheetModel::setCreateFolder(bool value)
{
    if (m_options.createFolder == value)
        return;
    m_options.createFolder = value;
    update();
}

void PlaylistSheetModel::setCreatePlayerPlaylist(bool value)
{
    if (m_options.createPlayerPlaylist == value)
        return;
    m_options.createPlayerPlaylist = value;
    update();
}

// Searches the loaded videos first and then the pinned one, which need not be among them. It
// returns a copy, so a caller can keep the video across a suspension while the listing changes.
std::optional<PlaylistVideo> PlaylistSheetModel::videoById(const QString& id) const
{
    for (const PlaylistVideo& video : listing().videos) {
        if (video.id == id)
            return video;
    }
    const std::optional<PlaylistVideo>& pinned = listing().pinnedCurrentVideo;
    return pinned && pinned->id == id ? pinned : std::nullopt;
}

// Ids that are unknown or belong to a video that cannot be selected are ignored, so the selection
// only changes for rows that allow it.
void PlaylistSheetModel::toggleVideo(const QString& videoId)
{
    const std::optional<PlaylistVideo> video = videoById(videoId);
    if (video && isPlaylistVideoSelectable(*video))
        m_deps.notifier->toggleSelection(videoId);
}

// Anything short of fully checked selects the page; only a fully checked page is cleared. With 3
// of 10 selectable videos chosen, the first click selects the rest and the next clears them.
void PlaylistSheetModel::togglePageSelection()
{
    if (!pageSelectable())
        return;
    m_deps.notifier->setSelectionForVideos(currentPageVideos(), pageSelection() != Qt::Checked);
}

void PlaylistSheetModel::goToPage(int pageIndex)
{
    detach(goToPageTask(pageIndex), this);
}

// Takes a zero-based page. previousPage() on the first page asks for -1, which ends here. A
// page-window listing fetches just that page; otherwise batches are appended until the page's
// first video is loaded.
QCoro::Task<> PlaylistSheetModel::goToPageTask(int page)
{
    if (page < 0 || submitting())
        co_return;
    const Lifetime life(this);
    const std::shared_ptr<YouTubePlaylistNotifier> notifier = m_deps.notifier;
    if (notifier->state().isPageWindow) {
        // The notifier counts pages from 1, hence page + 1. The table scrolls up only if the
        // notifier really ended on that page, so a failed request or one overtaken by another page
        // leaves it where it is.
        auto paging = notifier->loadPage(page + 1);
        co_await std::move(paging);
        if (life && !isFinished() && !notifier->state().error && notifier->state().currentPage == page + 1)
            Q_EMIT scrollToTop();
        co_return;
    }
    const qsizetype start = qsizetype(page) * Links::kPageSize;
    // Loads while the page's first index is not yet covered. With 100 videos loaded and a start of
    // 100, the last valid index is 99, so another batch is needed; one more video is enough to
    // stop.
    while (start >= notifier->state().videos.size() && notifier->state().hasMore) {
        const qsizetype before = notifier->state().videos.size();
        auto more = notifier->loadMore();
        co_await std::move(more);
        if (!life || isFinished() || notifier->state().error)
            co_return;
        // A batch that added nothing would ask again for ever.
        if (notifier->state().videos.size() == before)
            break;
    }
    // If the listing ended before reaching the page, the current page stays as it is instead of
    // switching to an empty one.
    if (!life || isFinished() || start >= notifier->state().videos.size())
        co_return;
    m_pageIndex = page;
    update();
    Q_EMIT scrollToTop();
}

void PlaylistSheetModel::loadMoreMix()
{
    detach(loadMoreMixTask(), this);
}

QCoro::Task<> PlaylistSheetModel::loadMoreMixTask()
{
    if (listing().isLoadingMore || submitting())
        co_return;
    const Lifetime life(this);
    const std::shared_ptr<YouTubePlaylistNotifier> notifier = m_deps.notifier;
    // Remembered so that a failure is reported only while the same link is still listed; an error
    // belonging to a link loaded in the meantime raises no toast here.
    const QString url = notifier->state().url;
    auto more = notifier->loadMore(true);
    co_await std::move(more);
    if (life && !isFinished() && notifier->state().url == url && notifier->state().error)
        Q_EMIT toastRequested(text(u"youtubePlaylist.loadFailed"_s));
}

void PlaylistSheetModel::downloadSelected()
{
    detach(downloadVideosTask(selectedSelectableVideos(listing())), this);
}

QCoro::Task<> PlaylistSheetModel::downloadVideosTask(QList<PlaylistVideo> videos)
{
    // Only m_downloadingSelected may be tested here. For a mix, downloadAllTask has already raised
    // m_downloadingAll before it arrives through submitAll, so testing submitting() would make
    // that download do nothing.
    if (videos.isEmpty() || m_downloadingSelected)
        co_return;
    const Lifetime life(this);
    m_downloadingSelected = true;
    update();
    // The submission and the links are built before the first suspension, so later changes to the
    // selection, presets or options do not alter what is handed over.
    const PlaylistExecutionSubmission submission = selectedSubmission(listing(), videos, m_presets, m_options, m_deps.tr);
    QStringList urls;
    for (const PlaylistVideo& video : videos)
        urls.append(video.url);
    auto submitting = submitOrganized(submission, urls);
    // caught() turns an exception into a value, so the busy flag is lowered before the failure is
    // thrown on below. A refused or cancelled submission keeps the sheet open.
    const Caught<bool> accepted = co_await caught(std::move(submitting));
    if (life) {
        m_downloadingSelected = false;
        update();
        if (accepted.isSuccess() && accepted.dataOrThrow())
            dismiss();
    }
    if (accepted.isFailure())
        std::rethrow_exception(accepted.exceptionOrNull());
}

void PlaylistSheetModel::downloadAll()
{
    detach(downloadAllTask(), this);
}

// Either busy flag blocks the start, so this download cannot overlap one of the selected videos.
// The flag is lowered on success and failure alike, and a failure is then rethrown.
QCoro::Task<> PlaylistSheetModel::downloadAllTask()
{
    if (m_downloadingAll || m_downloadingSelected)
        co_return;
    const Lifetime life(this);
    m_downloadingAll = true;
    update();
    const Caught<void> submitted = co_await caught(submitAll());
    if (life) {
        m_downloadingAll = false;
        update();
    }
    if (submitted.isFailure())
        std::rethrow_exception(submitted.exceptionOrNull());
}

// A mix is handed over as its loaded selectable videos, and downloadVideosTask closes the sheet
// for it. A playlist is submitted as a whole and closes the sheet here.
QCoro::Task<> PlaylistSheetModel::submitAll()
{
    if (mix()) {
        QList<PlaylistVideo> selectable;
        for (const PlaylistVideo& video : listing().videos) {
            if (isPlaylistVideoSelectable(video))
                selectable.append(video);
        }
        auto downloading = downloadVideosTask(selectable);
        co_await std::move(downloading);
        co_return;
    }
    const Lifetime life(this);
    const PlaylistExecutionSubmission submission = entireSubmission(listing(), m_presets, m_options, m_deps.tr);
    QStringList urls;
    for (const PlaylistVideo& video : listing().videos)
        urls.append(video.url);
    auto submitting = submitOrganized(submission, urls);
    const bool accepted = co_await std::move(submitting);
    if (life && accepted)
        dismiss();
}

QCoro::Task<bool> PlaylistSheetModel::submitOrganized(PlaylistExecutionSubmission submission, QStringList videoUrls)
{
    const Lifetime life(this);
    // Held locally because the sheet, and m_deps with it, may be destroyed while the question or
    // the submission is pending.
    const std::shared_ptr<PlaylistSheetSubmission> handOver = m_deps.submission;
    const std::shared_ptr<PlaylistSheetOrganization> organization = m_deps.organization;
    // The question is asked only when neither a folder nor a player playlist will be made and the
    // port suggests it. An empty answer, or a sheet destroyed meanwhile, ends with false and
    // nothing is submitted.
    if (organization && !submission.createFolder && !submission.createPlayerPlaylist && organization->suggests()) {
        auto asking = organization->ask(std::move(videoUrls), submission.title);
        submission.organization = co_await std::move(asking);
        if (!life || !submission.organization)
            co_return false;
    }
    auto submitting = handOver->submit(std::move(submission));
    co_return co_await std::move(submitting);
}

void PlaylistSheetModel::chooseFolder()
{
    detach(chooseFolderTask(), this);
}

// The picker starts at the folder in effect. The result goes only into the default preset, so the
// settings are not changed here and presets set for single videos stay; a cancelled or blank
// choice changes nothing.
QCoro::Task<> PlaylistSheetModel::chooseFolderTask()
{
    const Lifetime life(this);
    auto picking = m_deps.choices->pickFolder(folderPath());
    const std::optional<QString> chosen = co_await std::move(picking);
    if (!life || isFinished() || !chosen || chosen->trimmed().isEmpty())
        co_return;
    m_presets.defaultPreset.saveLocation = *chosen;
    update();
}

void PlaylistSheetModel::showAdvancedOptions(QObject* view)
{
    detach(showAdvancedOptionsTask(View(view)), this);
}

// Accepting replaces the default preset and also drops the presets set for single videos, unlike
// chooseDefaultPresetTask, which keeps them.
QCoro::Task<> PlaylistSheetModel::showAdvancedOptionsTask(View view)
{
    const Lifetime life(this);
    auto showing = m_deps.choices->advancedDefaults(view, m_presets.defaultPreset);
    const std::optional<FormatPresetExtended> chosen = co_await std::move(showing);
    if (!life || isFinished() || !chosen)
        co_return;
    m_presets.defaultPreset = *chosen;
    m_presets.byVideoUrl.clear();
    update();
}

PlaylistSheetModel::PresetPick PlaylistSheetModel::presetPicker() const
{
    if (m_deps.pickPreset)
        return m_deps.pickPreset;
    // Captures the shared choices rather than this, so the folder button of an open selector still
    // has its port if the sheet is destroyed first.
    const auto pickFolder = [choices = m_deps.choices](QString start) { return choices->pickFolder(std::move(start)); };
    return [pickFolder](View view, QString downloadPath, FormatPresetExtended preset) {
        return showPlaylistPresetSelector(std::move(view), std::move(downloadPath), std::move(preset), pickFolder);
    };
}

void PlaylistSheetModel::chooseDefaultPreset(QObject* view)
{
    detach(chooseDefaultPresetTask(View(view)), this);
}

QCoro::Task<> PlaylistSheetModel::chooseDefaultPresetTask(View view)
{
    const Lifetime life(this);
    // Kept in a local so that the callable and its captures live until the await has finished,
    // even if the sheet does not.
    const PresetPick pick = presetPicker();
    auto picking = pick(view, m_deps.choices->downloadPath(), m_presets.defaultPreset);
    const std::optional<FormatPresetExtended> chosen = co_await std::move(picking);
    if (!life || isFinished() || !chosen)
        co_return;
    m_presets.defaultPreset = *chosen;
    update();
}

void PlaylistSheetModel::chooseVideoPreset(const QString& videoId, QObject* view)
{
    detach(chooseVideoPresetTask(videoId, View(view)), this);
}

// Stores the preset under the video's URL, not its id, and for this video only. The picker opens
// with the preset in effect for it, which choiceFor resolves.
QCoro::Task<> PlaylistSheetModel::chooseVideoPresetTask(QString videoId, View view)
{
    const std::optional<PlaylistVideo> video = videoById(videoId);
    if (!video)
        co_return;
    // The pinned row's picker opens only while its video can be picked.
    const std::optional<PlaylistVideo>& pinned = listing().pinnedCurrentVideo;
    if (pinned && pinned->id == videoId && !isPlaylistVideoSelectable(*pinned))
        co_return;
    const Lifetime life(this);
    const PresetPick pick = presetPicker();
    auto picking = pick(view, m_deps.choices->downloadPath(), m_presets.choiceFor(*video));
    const std::optional<FormatPresetExtended> chosen = co_await std::move(picking);
    if (!life || isFinished() || !chosen)
        co_return;
    m_presets.byVideoUrl.insert(video->url, *chosen);
    update();
}

namespace {

// The coroutine owns the model through its parameter, so the model is still there when
// singleVideo() is read after the dialog. The result is empty unless downloadPrimaryVideo() stored
// a choice.
QCoro::Task<std::optional<PlaylistSingleVideoChoice>> runPlaylistSheetModel(DialogModelPtr<PlaylistSheetModel> model,
                                                                            QPointer<QObject> view)
{
    const QUrl source(u"qrc:/qt/qml/Korvel/Playlists/YouTubePlaylistSheet.qml"_s);
    co_await runDialogFrom(std::move(view), source, model.get());
    co_return model->singleVideo();
}

} // namespace

QCoro::Task<std::optional<PlaylistSingleVideoChoice>> showPlaylistSheet(QPointer<QObject> view,
                                                                        DialogModelPtr<PlaylistSheetModel> model)
{
    return runPlaylistSheetModel(std::move(model), std::move(view));
}

} // namespace korvel
