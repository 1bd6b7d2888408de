/*
 * Drives a dialog that browses a source, gathers ticked entries and hands them over as one
 * download submission. The navigation stack does the loading; applySnapshot stores what each step
 * leaves, and the const getters rebuild header, rows, options and footer from that snapshot and
 * the model's own fields. Actions that would conflict with a running step return early; longer
 * ones run as detached coroutines that raise a flag, await, and then show the stack's new state.
 * Root ticks are mirrored in m_rootSelection and added child ticks in m_savedChildSelections,
 * which combinedSelection merges. After an await, a coroutine checks its Lifetime before touching
 * the model again.
 */
#include "features/source_browse/presentation/picker/source_picker_model.h"

#include "core/errors/result.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"
#include "features/site_sign_in/domain/site_login.h"
#include "features/source_browse/domain/session/source_browse_session_controller.h"

#include <QUrl>
#include <algorithm>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Ties a channel tab's scope to the translation key of its label.
struct PickerTab {
    SourceInputScope scope;
    const char* key;
};
// tabs() shows the tabs in this order, and switchTab accepts only the scopes listed here, so a new
// tab needs nothing but a row in this table.
constexpr PickerTab kPickerTabs[] = {{SourceInputScope::videos, "sourcePicker.tabVideos"},
                                     {SourceInputScope::shorts, "sourcePicker.tabShorts"},
                                     {SourceInputScope::streams, "sourcePicker.tabStreams"},
                                     {SourceInputScope::playlists, "sourcePicker.tabPlaylists"}};

// Ties an output tile to the option it switches. The member pointer lets options() read the flag
// and setTikTokOutput() write it through the same row, so neither needs a case per output.
struct PickerOutputTile {
    const char* key;
    const char* title;
    const char* description;
    bool TikTokDownloadOptions::*flag;
};
// The first string of a row is its identifier: options() hands it out as the tile's output and
// setTikTokOutput() looks it up again. Keep the identifiers distinct, since the lookup stops at
// the first match.
constexpr PickerOutputTile kPickerOutputTiles[] = {
    {"hd-video", "tiktokDownload.hdVideo", "sourcePicker.tiktokBestAvailable", &TikTokDownloadOptions::hdVideo},
    {"sd-video", "tiktokDownload.sdVideo", "sourcePicker.tiktokNoWatermark", &TikTokDownloadOptions::sdVideo},
    {"watermarked-video", "tiktokDownload.watermarkedVideo", "tiktokDownload.watermarkedVideoDescription",
     &TikTokDownloadOptions::watermarkedVideo},
    {"mp3-audio", "tiktokDownload.mp3Audio", "sourcePicker.tiktokAudioTrack", &TikTokDownloadOptions::mp3Audio},
    {"photos", "tiktokDownload.photos", "tiktokDownload.photosDescription", &TikTokDownloadOptions::photos},
};

// A missing publisher or thumbnail becomes an empty string, so the view gets no optional values.
SourcePickerReviewRow pickerReviewRow(const SourceSelectedEntry& entry)
{
    return {.id = entry.key.canonicalMediaId,
            .title = entry.title,
            .publisher = entry.publisherName.value_or(QString()),
            .thumbnail = entry.thumbnail.value_or(QString())};
}

} // namespace

// Starts from the choices of an earlier submission if there is one, so reopening the picker shows
// what was chosen before. Without one it takes the active preset and the opening's TikTok options.
// Loading starts only with begin().
SourcePickerModel::SourcePickerModel(Opening opening, Ports ports, Submit submit)
    : m_opening(std::move(opening))
    , m_ports(std::move(ports))
    , m_submit(std::move(submit))
{
    // The ports are checked ahead of the state below, because the preset list is already read in
    // this constructor.
    requiredPort(m_ports.probes, "SourcePickerModel", "probe factory");
    requiredPort(m_ports.presets, "SourcePickerModel", "preset list");
    requiredPort(m_ports.cookies, "SourcePickerModel", "cookie source");
    requiredPort(m_ports.dialogs, "SourcePickerModel", "dialog opener");
    requiredPort(m_ports.signIn, "SourcePickerModel", "site sign-in");
    requiredPort(m_ports.text, "SourcePickerModel", "text lookup");
    if (!m_submit)
        throw std::invalid_argument("SourcePickerModel: the submission is required");
    // Refers into m_opening, the member, and not into the constructor's argument, which has been
    // moved from by now.
    const std::optional<SourceBrowseDownloadSubmission>& earlier = m_opening.initialSubmission;
    m_preset = earlier ? earlier->preset : m_ports.presets->active();
    m_tiktokOptions = earlier ? earlier->tiktokOptions : m_opening.initialTikTokOptions.value_or(TikTokDownloadOptions{});
    if (earlier) {
        m_createFolder = earlier->createFolder;
        m_createPlayerPlaylist = earlier->createPlayerPlaylist;
        m_folderName = earlier->folderName;
        m_playerPlaylistName = earlier->playerPlaylistName;
    } else if (m_opening.surface == SourcePickerSurface::author &&
               PlatformDetector::detectPlatform(m_opening.input) == VideoPlatform::tiktok) {
        // A TikTok creator's posts go where the TikTok profile puts them.
        m_preset.saveLocation = m_tiktokOptions.saveLocation;
        m_createFolder = m_tiktokOptions.createLibraryFolder;
    }
}

// Covers a model destroyed without closeNow(), for which the navigation has not been disposed yet.
SourcePickerModel::~SourcePickerModel()
{
    if (m_navigation)
        m_navigation->dispose();
}

// Gives 0 until the first snapshot arrives, 1 for the root and 2 for an opened child. The root
// checks below test for less than 2, so they also hold while the root is still loading or has
// failed to open.
int SourcePickerModel::depth() const
{
    return m_snapshot ? m_snapshot->depth : 0;
}

// The pointer leads into m_snapshot, so applySnapshot() and replaceNavigation() end its use. Fetch
// it again after an await and don't store it.
const SourceBrowseSessionSnapshot* SourcePickerModel::session() const
{
    return m_snapshot ? &m_snapshot->current : nullptr;
}

// Returns a copy, which stays usable after the snapshot is replaced. It is empty before the first
// snapshot and for a session that holds no result.
std::optional<SourceBrowseResult> SourcePickerModel::currentResult() const
{
    const SourceBrowseSessionSnapshot* current = session();
    return current ? current->result : std::nullopt;
}

// Asks the stack itself and not the snapshot, so it can give a session before applySnapshot has
// run. Null means there is no stack or an empty one; applySnapshot relies on this order to read
// the root's ticks.
std::shared_ptr<SourceBrowseSessionController> SourcePickerModel::currentSession() const
{
    return m_navigation && m_navigation->depth() > 0 ? m_navigation->current() : nullptr;
}

// Leaves out what is ticked in an open child until leaveChild(true) has saved it.
SourceExplicitSelection SourcePickerModel::combinedSelection() const
{
    return SourcePickerRules::combinedSelection(m_rootSelection, m_savedChildSelections);
}

bool SourcePickerModel::isChannelRoot() const
{
    return m_opening.surface == SourcePickerSurface::channel && depth() < 2;
}

bool SourcePickerModel::isAuthorRoot() const
{
    return m_opening.surface == SourcePickerSurface::author && depth() < 2;
}

// Needs a loaded root result, unlike isAuthorRoot(), which goes by the surface alone. Until the
// root has loaded, the options therefore take the general form and not the TikTok tiles.
bool SourcePickerModel::isTikTokAuthorRoot() const
{
    return isAuthorRoot() && m_rootResult && m_rootResult->platform == VideoPlatform::tiktok;
}

// Covers the two platforms for which submitTask never asks for a player playlist.
bool SourcePickerModel::isMixedMediaAuthorRoot() const
{
    return isAuthorRoot() && m_rootResult &&
           (m_rootResult->platform == VideoPlatform::tiktok || m_rootResult->platform == VideoPlatform::instagram);
}

bool SourcePickerModel::isProfileRoot() const
{
    return isChannelRoot() || isAuthorRoot();
}

bool SourcePickerModel::isChannelStreams() const
{
    const SourceBrowseSessionSnapshot* current = session();
    return isChannelRoot() && current && current->scope == SourceInputScope::streams;
}

// Covers submitting, navigating and recovering. Nearly every change of ticks or options is refused
// while this holds, so a running step works on choices that stay put.
bool SourcePickerModel::busy() const
{
    return m_submitting || navigationBusy() || m_recovering;
}

// Holds when the open child has nothing ticked now but was added with ticks before. The primary
// button then removes the saved choice: a playlist added with 3 videos and then unticked
// completely offers removal instead of adding 0 items.
bool SourcePickerModel::canRemoveSavedChildSelection() const
{
    const std::shared_ptr<SourceBrowseSessionController> child = currentSession();
    if (!isChild() || !m_activeChild || !child || !child->selection().entries().isEmpty())
        return false;
    const QString key = SourcePickerRules::childKey(*m_activeChild);
    return std::any_of(m_savedChildSelections.cbegin(), m_savedChildSelections.cend(), [&key](const auto& saved) {
        return saved.first == key && !saved.second.entries().isEmpty();
    });
}

// A page failed to load but the session still holds an earlier result. The picker then keeps
// showing that page with a retry line, instead of replacing it with a failure view.
bool SourcePickerModel::retainedPageFailure() const
{
    const SourceBrowseSessionSnapshot* current = session();
    return current && current->status == SourceBrowseSessionStatus::failed &&
           current->failureScope == SourceBrowseFailureScope::page && current->result;
}

// Before the root has loaded, the platform can only be told from the address that was typed or
// passed in.
VideoPlatform SourcePickerModel::authorPlatform() const
{
    return m_rootResult ? m_rootResult->platform : PlatformDetector::detectPlatform(m_opening.input);
}

// Picks the one view the dialog shows. The order matters: an opening error wins over the session,
// then a missing or first-loading session, then the session's status. The returned names are also
// compared in header(), tabsShown() and summary(), so change them together.
QString SourcePickerModel::view() const
{
    const SourceBrowseSessionSnapshot* current = session();
    // Sign-in recovery is offered only for an author's root. The session's error counts only in
    // the two statuses listed here, and an opening error takes its place when there is one.
    const bool authorRecovery = [&] {
        std::exception_ptr error = m_openError;
        if (!error && current &&
            (current->status == SourceBrowseSessionStatus::failed ||
             current->status == SourceBrowseSessionStatus::anchorFallbackRequired))
            error = current->error;
        return isAuthorRoot() && SourcePickerRules::isAuthenticationRequired(error);
    }();
    if (m_openError)
        return authorRecovery ? u"recovery"_s : u"failure"_s;
    if (!current || current->status == SourceBrowseSessionStatus::loadingInitial)
        return u"loading"_s;
    switch (current->status) {
    case SourceBrowseSessionStatus::failed:
        // Comes before the other failures, because a failed page with an older result still has
        // rows to show.
        if (retainedPageFailure())
            return u"ready"_s;
        // The profile itself loaded earlier and only the present tab failed, so the header and the
        // tabs stay and the user can switch to another tab.
        if (isProfileRoot() && m_rootResult)
            return u"profileFailure"_s;
        return authorRecovery ? u"recovery"_s : u"failure"_s;
    case SourceBrowseSessionStatus::unsupported: return u"failure"_s;
    case SourceBrowseSessionStatus::anchorFallbackRequired: return authorRecovery ? u"recovery"_s : u"failure"_s;
    default: return u"ready"_s;
    }
}

QString SourcePickerModel::title() const
{
    const std::optional<SourceBrowseResult> result = currentResult();
    return m_ports.text->text(SourcePickerRules::titleKey(m_opening.surface, m_opening.mode, isChild(),
                                                        result ? std::optional<SourceKind>(result->kind) : std::nullopt));
}

QString SourcePickerModel::backTip() const
{
    switch (m_opening.surface) {
    case SourcePickerSurface::author: return m_ports.text->text(u"sourcePicker.backToAuthor"_s);
    case SourcePickerSurface::channel: return m_ports.text->text(u"sourcePicker.backToChannel"_s);
    case SourcePickerSurface::search: break;
    }
    return m_ports.text->text(u"sourcePicker.backToSearch"_s);
}

// Sign-in is named first because it tells the user what to do; after that the wording follows the
// surface. An unsupported source skips the sign-in title even if its error would ask for one.
QString SourcePickerModel::failureTitle(const std::exception_ptr& error, bool unsupported) const
{
    if (!unsupported && SourcePickerRules::isAuthenticationRequired(error))
        return m_ports.text->text(u"sourcePicker.signInRequired"_s);
    if (isAuthorRoot())
        return m_ports.text->text(u"sourcePicker.authorLoadFailed"_s);
    if (isChannelRoot())
        return m_ports.text->text(u"sourcePicker.channelLoadFailed"_s);
    return m_ports.text->text(u"sourcePicker.searchLoadFailed"_s);
}

QString SourcePickerModel::failureMessage(const std::exception_ptr& error, bool unsupported) const
{
    if (unsupported)
        return m_ports.text->text(u"sourcePicker.unsupportedSource"_s);
    // Only errors that carry a browse failure kind get a specific message. Others fall through to
    // the advice to check the connection.
    if (const std::optional<SourceBrowseFailureKind> kind = SourcePickerRules::browseFailureKind(error)) {
        VideoPlatform platform = authorPlatform();
        // Outside an author's root, an address without a known platform, such as a plain search
        // text, is worded as YouTube. An unknown author keeps the unknown platform.
        if (platform == VideoPlatform::unknown && !isAuthorRoot())
            platform = VideoPlatform::youtube;
        return SourcePickerRules::browseFailureMessage(*kind, platform, isChannelRoot(), *m_ports.text);
    }
    return m_ports.text->text(u"sourcePicker.checkConnection"_s);
}

// Title, message and recovery flag are built from the same error, so they can't disagree. An
// opening error hides whatever the session reports, including its unsupported status.
SourcePickerFailure SourcePickerModel::failure() const
{
    const SourceBrowseSessionSnapshot* current = session();
    const bool unsupported = !m_openError && current && current->status == SourceBrowseSessionStatus::unsupported;
    const std::exception_ptr error = m_openError ? m_openError : (current ? current->error : nullptr);
    return {.title = failureTitle(error, unsupported),
            .message = failureMessage(error, unsupported),
            .recovery = !unsupported && isAuthorRoot() && SourcePickerRules::isAuthenticationRequired(error)};
}

// Instagram gets its own wording, since it can be signed in to right here as well as through a
// browser's cookies. Other platforms are offered only the browsers.
SourcePickerRecovery SourcePickerModel::recovery() const
{
    const VideoPlatform platform = authorPlatform();
    const bool instagram = platform == VideoPlatform::instagram;
    const QVariantMap named{{u"platform"_s, SourcePickerRules::platformName(platform, *m_ports.text)}};
    QList<SourcePickerBrowser> browsers;
    for (const auto& [value, display] : m_ports.cookies->browsers())
        browsers.append(SourcePickerBrowser{.value = value, .name = display});
    // The same two conditions stand in signInAndRetry(), so the button is shown just where
    // pressing it does something.
    const bool signIn = instagram && PlatformDetector::getLoginUrl(platform).has_value();
    return {.body = m_ports.text->text(instagram ? u"sourcePicker.signInBodyProfile"_s : u"sourcePicker.signInBodyAuthor"_s,
                                     named),
            .hint = m_ports.text->text(instagram ? u"sourcePicker.signInHereOrBrowser"_s
                                               : u"sourcePicker.chooseSignedInBrowser"_s),
            .signIn = signIn,
            .signInLabel = m_ports.text->text(u"sourcePicker.signInTo"_s, named),
            .browsers = browsers};
}

// Gives an empty header while there is no result to describe.
SourcePickerHeader SourcePickerModel::header() const
{
    // A failed tab has no result of its own, so the header falls back to the root's and the
    // profile's name and picture stay in place.
    const bool profileFailure = view() == u"profileFailure"_s;
    const std::optional<SourceBrowseResult> result = profileFailure ? m_rootResult : currentResult();
    if (!result)
        return {};
    const SourceBrowseSessionSnapshot* current = session();
    const SourceInputScope scope = current ? current->scope : SourceInputScope::defaultScope;
    const std::shared_ptr<SourceBrowseSessionController> controller = currentSession();
    const int loaded = controller ? controller->loadedEntryCountForScope(scope) : 0;
    // The search began from the input and was not handed a result, and the picker is still at its
    // root. The kind line is worded by this.
    const bool searchWithoutResult = !m_opening.initialResult && depth() <= 1;
    const QString more = SourcePickerRules::moreLine(result->page, *m_ports.text);
    return {.shown = true,
            .profile = isProfileRoot(),
            .showOptions = depth() <= 1,
            .title = result->title,
            .youtube = result->platform == VideoPlatform::youtube,
            .favicon = SourcePickerRules::faviconUrl(*result),
            .thumbnail = result->thumbnail.value_or(QString()),
            .handle = SourcePickerRules::handleOf(result->canonicalUrl),
            .kindLine = SourcePickerRules::kindLine(*result, searchWithoutResult, *m_ports.text),
            .countLine = SourcePickerRules::dotted(
                m_ports.text->count(u"sourcePicker.loadedResults"_s, result->page.entries.size()), more),
            .loadedLine = SourcePickerRules::dotted(
                SourcePickerRules::loadedLabel(isAuthorRoot(), scope, loaded, *m_ports.text), more)};
}

// Puts the surface in front of the name, for example channel-download-options,
// author-download-options or search-download-options. An opened child counts as search here,
// because the root checks fail at depth 2.
QString SourcePickerModel::optionsKey(const QString& what) const
{
    const QString surface = isChannelRoot() ? u"channel"_s : (isAuthorRoot() ? u"author"_s : u"search"_s);
    return surface + u'-' + what;
}

// Builds one of two forms: output tiles for a TikTok author, or the preset list with folder and
// playlist choices for the rest. Fields that the TikTok form doesn't set keep their defaults.
SourcePickerOptions SourcePickerModel::options() const
{
    SourcePickerOptions options{
        .enabled = !busy(),
        .title = m_ports.text->text(u"sourcePicker.downloadOptions"_s),
        .advancedLabel = m_ports.text->text(u"configDialog.advancedOptions"_s),
        .folderFieldLabel = m_ports.text->text(u"libraryExplorer.folder"_s),
        .createFolder = m_createFolder,
        .folderName = m_folderName,
    };
    if (isTikTokAuthorRoot()) {
        for (const PickerOutputTile& tile : kPickerOutputTiles)
            options.tiles.append(SourcePickerTile{
                .key = u"tiktok-output-"_s + QLatin1StringView(tile.key),
                .output = QLatin1StringView(tile.key).toString(),
                .title = m_ports.text->text(QLatin1StringView(tile.title).toString()),
                .description = m_ports.text->text(QLatin1StringView(tile.description).toString()),
                .checked = m_tiktokOptions.*tile.flag});
        // Returns before the presets are read, so this form carries no preset list and no player
        // playlist choice.
        options.tiktok = true;
        options.key = u"author-download-options"_s;
        options.createFolderKey = u"author-create-folder"_s;
        options.createFolderLabel = m_ports.text->text(u"tiktokDownload.createLibraryFolder"_s);
        return options;
    }
    const QList<FormatPresetExtended> presets = m_ports.presets->available();
    for (qsizetype i = 0; i < presets.size(); ++i) {
        options.presets.append(SourcePickerRules::presetSummary(presets.at(i), *m_ports.text));
        // The first preset with the current id wins. With ids a, b, c and b in use, the index
        // becomes 1. If none matches, for instance because the preset of an earlier submission is
        // gone from the list, the index stays negative.
        if (options.presetIndex < 0 && presets.at(i).id == m_preset.id)
            options.presetIndex = int(i);
    }
    // Prefers the root's result, so the folder label doesn't change when a child is opened.
    const std::optional<SourceBrowseResult> result = m_rootResult ? m_rootResult : currentResult();
    const bool libraryFolder = isProfileRoot() || (result && result->kind == SourceKind::fixedCollection);
    options.key = optionsKey(u"download-options"_s);
    options.createFolderKey = optionsKey(u"create-folder"_s);
    options.createFolderLabel = m_ports.text->text(libraryFolder ? u"tiktokDownload.createLibraryFolder"_s
                                                               : u"sourcePicker.createFolderNamedAfterSearch"_s);
    // Hidden for an Instagram author, in step with submitTask, which sends false for that case.
    options.showPlayerPlaylist = !(isAuthorRoot() && authorPlatform() == VideoPlatform::instagram);
    options.playerPlaylistKey = optionsKey(u"create-player-playlist"_s);
    options.playerPlaylistLabel = m_ports.text->text(u"playlistExecution.createPlayerPlaylist"_s);
    options.playerPlaylistFieldLabel = m_ports.text->text(u"playlist.coverLabel"_s);
    options.createPlayerPlaylist = m_createPlayerPlaylist;
    options.playerPlaylistName = m_playerPlaylistName;
    return options;
}

// The tabs stay visible when one tab fails, which is how the user gets away from it.
bool SourcePickerModel::tabsShown() const
{
    return isChannelRoot() && (view() == u"ready"_s || view() == u"profileFailure"_s);
}

QList<SourcePickerTab> SourcePickerModel::tabs() const
{
    const std::shared_ptr<SourceBrowseSessionController> controller = currentSession();
    const SourceBrowseSessionSnapshot* current = session();
    if (!tabsShown() || !controller || !current)
        return {};
    QList<SourcePickerTab> tabs;
    for (const PickerTab& tab : kPickerTabs) {
        const bool selected = current->scope == tab.scope;
        // The selected tab reports 0, as its ticks are already visible in the rows. The others
        // report theirs, so ticks on a hidden tab aren't forgotten.
        const int count = selected ? 0 : controller->selectedCountForScope(tab.scope);
        tabs.append(SourcePickerTab{.scope = toString(tab.scope),
                                    .key = u"channel-tab-"_s + toString(tab.scope),
                                    .label = m_ports.text->text(QLatin1StringView(tab.key).toString()),
                                    .selected = selected,
                                    .count = count});
    }
    return tabs;
}

// At the root the numbers cover the whole choice, saved children included; inside a child they
// cover that child alone. Review and undo are offered only at the root for the same reason.
SourcePickerSummary SourcePickerModel::summary() const
{
    const std::shared_ptr<SourceBrowseSessionController> controller = currentSession();
    const std::optional<SourceBrowseResult> result = currentResult();
    const bool root = !isChild();
    // With 2 entries ticked at the root and 3 different ones saved from a playlist, the root shows
    // 5, while the reopened playlist shows 3.
    const int count =
        root ? int(combinedSelection().entries().size()) : (controller ? int(controller->selection().entries().size()) : 0);
    // A page made up only of entries that can't be ticked, such as playlists to open, would leave
    // the page box without effect, so it is disabled.
    const bool anySelectable =
        result && std::any_of(result->page.entries.cbegin(), result->page.entries.cend(), &SourceBrowseMemory::isSelectable);
    const SourcePageSelectionState state =
        controller ? controller->currentPageSelectionState() : SourcePageSelectionState::none;
    return {.showPageCheck = !(isAuthorRoot() && result && result->page.entries.isEmpty()) && view() == u"ready"_s,
            .pageCheck = int(state),
            .pageCheckEnabled = !busy() && anySelectable,
            .selectedText = m_ports.text->text(u"youtubeChannel.selectedCount"_s, {{u"count"_s, count}}),
            .showReviewToggle = root && count > 0,
            .reviewLabel = m_reviewing ? m_ports.text->text(u"sourcePicker.backToResults"_s)
                                       : m_ports.text->count(u"sourcePicker.viewSelected"_s, count),
            .clearLabel = m_ports.text->text(u"sourcePicker.clearAll"_s),
            .canUndo = root && m_clearedRootSelection.has_value(),
            .undoLabel = m_ports.text->text(u"common.undo"_s)};
}

SourcePickerTable SourcePickerModel::table() const
{
    const std::optional<SourceBrowseResult> result = currentResult();
    const bool streams = isChannelStreams();
    // This choice of heading must follow the same order as the choice of cell text in rowOf():
    // stream status first, then the published date, then the entry type.
    QString column = u"sourcePicker.columnTypeChannel"_s;
    if (streams)
        column = u"sort.status"_s;
    else if (isProfileRoot())
        column = u"sourcePicker.columnPublished"_s;
    const bool authorEmpty = isAuthorRoot() && result && result->page.entries.isEmpty();
    return {.titleColumn = m_ports.text->text(u"advancedOptions.filenameVarTitle"_s),
            .column = m_ports.text->text(column),
            .columnWidth = streams ? 340 : 190,
            .authorEmpty = authorEmpty,
            .emptyTitle = m_ports.text->text(u"sourcePicker.noPostsFound"_s),
            .emptyBody = m_ports.text->text(u"sourcePicker.noPublicPosts"_s)};
}

// Turns one entry into display data using the model's present state, so the same entry gives a
// different row after a tick, a tab switch or a change of depth.
SourcePickerRow SourcePickerModel::rowOf(const SourceBrowseEntry& entry) const
{
    const std::shared_ptr<SourceBrowseSessionController> controller = currentSession();
    const bool selectable = SourceBrowseMemory::isSelectable(entry);
    const bool openable = SourcePickerRules::isOpenable(entry);
    const bool upcoming = SourcePickerRules::isUpcoming(entry.liveStatus);
    const bool streams = isChannelStreams();
    QString column;
    QString columnIcon;
    if (streams) {
        const auto [icon, text] = SourcePickerRules::streamStatus(entry, *m_ports.text);
        column = text;
        columnIcon = icon;
    } else if (isProfileRoot()) {
        column = SourcePickerRules::publishedLabel(entry, *m_ports.text);
    } else {
        column = SourcePickerRules::entryTypeLabel(entry, *m_ports.text);
    }
    // The button for a single download disappears once something is in the combined selection, so
    // it can't be mistaken for downloading the whole choice. It exists only in download mode.
    const bool single =
        selectable && m_opening.mode == SourcePickerMode::download && combinedSelection().entries().isEmpty();
    QString action;
    QString actionTip;
    // Opening comes before downloading, so an entry that can do both gets the open action;
    // activateRow() uses the same order.
    if (openable) {
        action = u"open"_s;
        actionTip = m_ports.text->text(entry.kind == SourceEntryKind::publisher ? u"sourcePicker.openChannel"_s
                                                                               : u"sourcePicker.openPlaylist"_s);
    } else if (single) {
        action = upcoming ? u"bell"_s : u"download"_s;
        actionTip = m_ports.text->text(upcoming ? u"sourcePicker.downloadWhenLive"_s : u"sourcePicker.downloadThisVideo"_s);
    }
    return {.key = u"source-row-"_s + toString(entry.kind) + u'-' + entry.canonicalId,
            .id = entry.canonicalId,
            .title = entry.title.isEmpty() ? m_ports.text->text(u"sourcePicker.unavailableMedia"_s) : entry.title,
            .dimmed = entry.availability == SourceEntryAvailability::unavailable,
            .secondLine = streams ? QString() : SourcePickerRules::secondLine(entry, *m_ports.text),
            .column = column,
            .columnIcon = columnIcon,
            .thumbnail = entry.thumbnail.value_or(QString()).trimmed(),
            .round = entry.kind == SourceEntryKind::publisher,
            .selectable = selectable,
            .selected = selectable && controller && controller->isSelected(SourceBrowseMemory::selectionKey(entry)),
            .action = action,
            .actionTip = actionTip};
}

QList<SourcePickerRow> SourcePickerModel::rows() const
{
    const std::optional<SourceBrowseResult> result = currentResult();
    QList<SourcePickerRow> rows;
    if (result)
        for (const SourceBrowseEntry& entry : result->page.entries)
            rows.append(rowOf(entry));
    return rows;
}

// The position of a row here is the index removeReviewed() expects, so both must read
// combinedSelection() in the same order.
QList<SourcePickerReviewRow> SourcePickerModel::reviewRows() const
{
    QList<SourcePickerReviewRow> rows;
    const SourceExplicitSelection selection = combinedSelection();
    for (const SourceSelectedEntry& entry : selection.entries())
        rows.append(pickerReviewRow(entry));
    return rows;
}

SourcePickerPageFailure SourcePickerModel::pageFailure() const
{
    if (!retainedPageFailure())
        return {};
    const SourceBrowseSessionSnapshot* current = session();
    const int shown = current->result->page.pageNumber;
    // The failed page and the page still shown can differ: if page 3 fails while page 2 is on
    // screen, the text names both and the retry button names 3. Without a recorded number the
    // shown page stands in.
    const int failed = current->failedPageNumber.value_or(shown);
    return {.shown = true,
            .text = m_ports.text->text(u"sourcePicker.pageLoadFailed"_s, {{u"failed"_s, failed}, {u"current"_s, shown}}),
            .retryLabel = m_ports.text->text(u"sourcePicker.retryPage"_s, {{u"page"_s, failed}})};
}

// Besides supplying the labels, this holds the rule for paging: previousPage() and nextPage() ask
// it before they load anything.
SourcePickerFooter SourcePickerModel::footer() const
{
    const std::optional<SourceBrowseResult> result = currentResult();
    const SourceBrowseSessionSnapshot* current = session();
    const int pageNumber = result ? result->page.pageNumber : 1;
    const bool pageLoading = m_loadingPage || (current && current->status == SourceBrowseSessionStatus::loadingPage);
    // After a failed page both directions are off and the retry line is the way on, so the page
    // that failed isn't silently skipped.
    const bool paging = !busy() && !pageLoading && !retainedPageFailure() && result;
    const bool child = isChild();
    const std::shared_ptr<SourceBrowseSessionController> controller = currentSession();
    const int childCount = controller && child ? int(controller->selection().entries().size()) : 0;
    const bool removing = canRemoveSavedChildSelection();
    const SourceExplicitSelection combined = combinedSelection();
    QString label;
    if (!child)
        label = SourcePickerRules::primaryLabel(combined, m_opening.mode, *m_ports.text);
    else if (removing)
        label = m_ports.text->text(u"sourcePicker.removePlaylistSelection"_s);
    else
        label = m_ports.text->count(u"sourcePicker.addItems"_s, childCount);
    // A child with nothing ticked still enables the button if ticks were saved for it, because
    // pressing it then removes them. A child with neither leaves the button off.
    const bool hasSelection = child ? (childCount > 0 || removing) : !combined.entries().isEmpty();
    return {.showPaging = !m_reviewing,
            .previousLabel = m_ports.text->text(u"sourcePicker.previous"_s),
            .nextLabel = m_ports.text->text(u"sourcePicker.next"_s),
            .pageLabel = m_ports.text->text(u"libraryExplorer.page"_s, {{u"page"_s, pageNumber}}),
            .previousEnabled = paging && pageNumber > 1,
            .nextEnabled = paging && result->page.hasMore != false,
            .primaryKey = child ? u"source-add-child"_s : u"source-download-selected"_s,
            .primaryLabel = label,
            .primaryEnabled = hasSelection && !busy()};
}

// The index comes from the view and may be out of date, so the range is checked here for the
// callers. The entry is returned as a copy and outlives a later snapshot.
std::optional<SourceBrowseEntry> SourcePickerModel::rowAt(int index) const
{
    const std::optional<SourceBrowseResult> result = currentResult();
    if (!result || index < 0 || index >= result->page.entries.size())
        return std::nullopt;
    return result->page.entries.at(index);
}

// Later calls do nothing, so the source is opened once however often the view asks.
void SourcePickerModel::begin()
{
    if (m_begun)
        return;
    m_begun = true;
    detach(openTask(), this);
}

// Keeps a failure in m_openError for view() to show and doesn't throw it on. The tasks that await
// this one rely on that to reach the line that clears m_recovering.
QCoro::Task<> SourcePickerModel::openTask()
{
    const Lifetime life(this);
    auto opening = openNavigation();
    const Caught<std::optional<SourceBrowseNavigationSnapshot>> opened = co_await caught(std::move(opening));
    if (!life || isFinished())
        co_return;
    if (opened.isFailure())
        m_openError = opened.exceptionOrNull();
    else if (const std::optional<SourceBrowseNavigationSnapshot>& snapshot = opened.dataOrThrow())
        applySnapshot(*snapshot);
    update();
}

// Gets the adapters, creates the stack and opens the root in one of three ways: from an earlier
// submission with its ticks and tab, from a result already at hand, or by loading the input. Only
// the last has to load the source.
QCoro::Task<std::optional<SourceBrowseNavigationSnapshot>> SourcePickerModel::openNavigation()
{
    const Lifetime life(this);
    auto reading = m_ports.probes->factory();
    const std::shared_ptr<SourceProbeCoordinatorFactory> factory = co_await std::move(reading);
    if (!life || isFinished())
        co_return std::nullopt;
    if (!factory)
        throw std::runtime_error("The source browse adapters are not ready");
    const auto stack = std::make_shared<SourceBrowseNavigationStack>(factory);
    // Stored before anything is opened, so closing the dialog during the first load can dispose
    // the stack that is doing it.
    m_navigation = stack;
    if (m_opening.initialSubmission) {
        const SourceBrowseDownloadSubmission& earlier = *m_opening.initialSubmission;
        co_return stack->openResolved(earlier.result, earlier.selection, earlier.scope);
    }
    if (m_opening.initialResult)
        co_return stack->openResolved(*m_opening.initialResult);
    // The stack exists now but its snapshot doesn't, so the view is refreshed once before the wait
    // for the source.
    update();
    auto opening = stack->open(m_opening.input);
    co_return co_await std::move(opening);
}

// The single place where a new navigation state enters the model. The root's ticks and the default
// names are settled first, then the snapshot is stored and announced, and the scroll position
// follows last.
void SourcePickerModel::applySnapshot(const SourceBrowseNavigationSnapshot& snapshot)
{
    if (snapshot.depth == 1 && snapshot.current.result) {
        if (const std::shared_ptr<SourceBrowseSessionController> root = currentSession())
            m_rootSelection = root->selection();
        const QString title = snapshot.current.result->title.trimmed();
        if (!title.isEmpty()) {
            // The names are filled only while blank. A title of My Mix becomes the folder name on
            // first load, but a name the user typed or one from an earlier submission stays.
            // Spaces alone count as blank.
            if (m_folderName.trimmed().isEmpty())
                m_folderName = title;
            if (m_playerPlaylistName.trimmed().isEmpty())
                m_playerPlaylistName = title;
        }
    }
    m_snapshot = snapshot;
    m_openError = nullptr;
    // Children leave m_rootResult alone: labels, platform checks and the submission still need the
    // root while a child is open. A root step without a result also keeps the previous one, which
    // the profile failure view draws on.
    if (snapshot.depth <= 1 && snapshot.current.result)
        m_rootResult = snapshot.current.result;
    update();
    // After the rows changed, so the list can reach the offset.
    if (const std::shared_ptr<SourceBrowseSessionController> controller = currentSession())
        Q_EMIT scrollRestored(controller->viewportForScope(snapshot.current.scope).scrollOffset);
}

// Call this before the stack moves to another page, tab or child, while the offset still belongs
// to the current session. applySnapshot() reads it back later.
void SourcePickerModel::rememberScroll()
{
    // A list pulled past its top can report a negative offset, for example -12, which is kept as
    // 0.
    if (const std::shared_ptr<SourceBrowseSessionController> controller = currentSession())
        controller->updateViewport(std::max(0.0, m_scrollOffset));
}

// Follows each direct change of ticks. Inside a child the root's copy is left alone, because the
// child's ticks count only once they are added.
void SourcePickerModel::selectionTouched()
{
    if (!isChild())
        if (const std::shared_ptr<SourceBrowseSessionController> controller = currentSession())
            m_rootSelection = controller->selection();
    m_selectionChanged = true;
    // A new tick ends the undo of an earlier clearing; restoring the old choice after it would
    // throw the new tick away.
    m_clearedRootSelection.reset();
    m_clearedChildSelections.reset();
    update();
}

void SourcePickerModel::optionsTouched()
{
    m_optionsChanged = true;
    update();
}

void SourcePickerModel::retry()
{
    if (m_recovering)
        return;
    detach(retryTask(), this);
}

// Raises m_recovering first, which makes busy() true and a second retry() return at once.
QCoro::Task<> SourcePickerModel::retryTask()
{
    const Lifetime life(this);
    m_recovering = true;
    update();
    // Without a stack there is no session to repeat, so the whole opening runs again, starting
    // with the adapters.
    if (!m_navigation) {
        m_openError = nullptr;
        auto opening = openTask();
        co_await std::move(opening);
        if (!life)
            co_return;
        m_recovering = false;
        update();
        co_return;
    }
    // The local copy keeps the stack alive during the wait and lets showStepOf() notice if another
    // stack has replaced it.
    const std::shared_ptr<SourceBrowseNavigationStack> stack = m_navigation;
    const auto retried = co_await caught(stack->current()->retry());
    if (!life)
        co_return;
    m_recovering = false;
    showStepOf(stack, retried.exceptionOrNull());
}

// Going back drops what was ticked or unticked in the child since it was opened; only primary()
// leaves with saving.
void SourcePickerModel::back()
{
    if (busy() || !isChild())
        return;
    leaveChild(false);
}

// Returns to the parent and, if asked, records the child's ticks under its key first. Callers must
// have checked that a child is open, as the session and the stack are used here without a test.
void SourcePickerModel::leaveChild(bool save)
{
    if (save && m_activeChild) {
        const QString key = SourcePickerRules::childKey(*m_activeChild);
        const SourceExplicitSelection chosen = currentSession()->selection();
        const auto saved = std::find_if(m_savedChildSelections.begin(), m_savedChildSelections.end(),
                                        [&key](const auto& entry) { return entry.first == key; });
        // An empty choice is never stored: it removes the child's earlier entry, which is how the
        // remove button takes effect. Otherwise the entry is replaced in place or added at the
        // end, so each child has at most one.
        if (chosen.entries().isEmpty()) {
            if (saved != m_savedChildSelections.end())
                m_savedChildSelections.erase(saved);
        } else if (saved != m_savedChildSelections.end()) {
            saved->second = chosen;
        } else {
            m_savedChildSelections.append({key, chosen});
        }
        m_selectionChanged = true;
    }
    // The ticks have to be read before this, since popping makes the parent the current session.
    m_navigation->pop();
    m_activeChild.reset();
    applySnapshot(m_navigation->snapshot());
}

// A click on an openable row opens it; on others it flips the tick. Rows that are neither do
// nothing.
void SourcePickerModel::activateRow(int index)
{
    const std::optional<SourceBrowseEntry> row = rowAt(index);
    if (!row || busy())
        return;
    if (SourcePickerRules::isOpenable(*row)) {
        openRow(index);
        return;
    }
    if (SourceBrowseMemory::isSelectable(*row))
        setRowSelected(index, !currentSession()->isSelected(SourceBrowseMemory::selectionKey(*row)));
}

// Checks everything again although activateRow() has done so, because the view's tick box can call
// it directly.
void SourcePickerModel::setRowSelected(int index, bool selected)
{
    const std::optional<SourceBrowseEntry> row = rowAt(index);
    const std::shared_ptr<SourceBrowseSessionController> controller = currentSession();
    if (!row || !controller || busy() || !SourceBrowseMemory::isSelectable(*row))
        return;
    controller->setSelected(*row, selected);
    selectionTouched();
}

void SourcePickerModel::openRow(int index)
{
    const std::optional<SourceBrowseEntry> row = rowAt(index);
    if (!row || busy() || !m_navigation || !SourcePickerRules::isOpenable(*row))
        return;
    detach(openChildTask(*row), this);
}

// Opens a row as a child with the ticks saved for it earlier. On failure the active child is
// cleared again, the parent stays on screen and the error is passed on.
QCoro::Task<> SourcePickerModel::openChildTask(SourceBrowseEntry row)
{
    const Lifetime life(this);
    const std::shared_ptr<SourceBrowseNavigationStack> stack = m_navigation;
    rememberScroll();
    // Read before the push, while the stack's current session is still the parent that holds these
    // ticks.
    m_rootSelection = stack->current()->selection();
    m_activeChild = row;
    m_openingChild = true;
    update();
    const QString key = SourcePickerRules::childKey(row);
    QList<SourceSelectedEntry> initial;
    // Reopening a playlist that was added with 3 videos shows those 3 ticked again. A child opened
    // for the first time starts with none.
    for (const auto& saved : std::as_const(m_savedChildSelections))
        if (saved.first == key)
            initial = saved.second.entries();
    const Caught<SourceBrowseNavigationSnapshot> pushed = co_await caught(stack->pushChild(row, initial));
    if (!life)
        co_return;
    m_openingChild = false;
    if (pushed.isFailure())
        m_activeChild.reset();
    if (pushed.isSuccess() && !isFinished() && m_navigation == stack)
        applySnapshot(pushed.dataOrThrow());
    update();
    if (pushed.isFailure())
        std::rethrow_exception(pushed.exceptionOrNull());
}

// Submits this one entry with the present options and leaves the ticks alone. The scope is stored
// with the entry, so it needs a session.
void SourcePickerModel::downloadRow(int index)
{
    const std::optional<SourceBrowseEntry> row = rowAt(index);
    const SourceBrowseSessionSnapshot* current = session();
    if (!row || busy() || !current || !SourceBrowseMemory::isSelectable(*row))
        return;
    detach(submitTask(SourceExplicitSelection({SourceSelectedEntry::fromEntry(*row, current->scope)})), this);
}

void SourcePickerModel::togglePage()
{
    const std::shared_ptr<SourceBrowseSessionController> controller = currentSession();
    if (!controller || busy())
        return;
    // A full page stays selected: the box has no "clear" step of its own.
    controller->setCurrentPageSelected(controller->currentPageSelectionState() != SourcePageSelectionState::partial);
    selectionTouched();
}

// Clears the root's and all saved children's ticks in one go, after copying both for undoClear().
// With nothing chosen it returns early, so an empty clearing can't overwrite the copies.
void SourcePickerModel::clearAll()
{
    const std::shared_ptr<SourceBrowseSessionController> controller = currentSession();
    if (!controller || busy() || combinedSelection().entries().isEmpty())
        return;
    m_clearedRootSelection = m_rootSelection;
    m_clearedChildSelections = m_savedChildSelections;
    controller->clearSelection();
    m_rootSelection = SourceExplicitSelection();
    m_savedChildSelections.clear();
    m_selectionChanged = true;
    update();
}

// Puts back the session's own ticks and the model's two copies together; restoring only one side
// would leave the rows and the counts at odds. The copies are dropped afterwards, so a clearing
// can be undone once.
void SourcePickerModel::undoClear()
{
    const std::shared_ptr<SourceBrowseSessionController> controller = currentSession();
    if (!controller || busy() || !m_clearedRootSelection || !m_clearedChildSelections)
        return;
    controller->undoClearSelection();
    m_rootSelection = *m_clearedRootSelection;
    m_savedChildSelections = *m_clearedChildSelections;
    m_clearedRootSelection.reset();
    m_clearedChildSelections.reset();
    m_selectionChanged = true;
    update();
}

// The entry may come from the current session, from the root's ticks or from one or more children,
// so it is removed from all of them. Missing one would bring it back through combinedSelection().
void SourcePickerModel::removeReviewed(int index)
{
    const QList<SourceSelectedEntry> entries = combinedSelection().entries();
    const std::shared_ptr<SourceBrowseSessionController> controller = currentSession();
    if (!controller || busy() || index < 0 || index >= entries.size())
        return;
    // Copied because the selections it is compared with are rebuilt below.
    const SourceSelectionKey key = entries.at(index).key;
    controller->removeSelected(key);
    const auto without = [&key](const SourceExplicitSelection& selection) {
        QList<SourceSelectedEntry> kept;
        for (const SourceSelectedEntry& entry : selection.entries())
            if (!(entry.key == key))
                kept.append(entry);
        return SourceExplicitSelection(kept);
    };
    m_rootSelection = without(m_rootSelection);
    // Erasing returns the next position, so the loop steps forward only when it keeps an entry.
    // Children left without ticks are removed, which keeps the rule that no saved choice is empty.
    for (auto it = m_savedChildSelections.begin(); it != m_savedChildSelections.end();) {
        it->second = without(it->second);
        it = it->second.entries().isEmpty() ? m_savedChildSelections.erase(it) : it + 1;
    }
    m_selectionChanged = true;
    update();
}

void SourcePickerModel::toggleReview()
{
    if (busy() || isChild())
        return;
    m_reviewing = !m_reviewing;
    update();
}

// Does nothing for a name that isn't in the tab table or for the tab already shown.
void SourcePickerModel::switchTab(const QString& scope)
{
    const SourceBrowseSessionSnapshot* current = session();
    if (!m_navigation || busy() || !current)
        return;
    for (const PickerTab& tab : kPickerTabs) {
        if (toString(tab.scope) == scope && tab.scope != current->scope) {
            detach(switchScopeTask(tab.scope), this);
            return;
        }
    }
}

// Loads another tab of the same session. The scroll offset is stored first, so each tab can come
// back to its own position.
QCoro::Task<> SourcePickerModel::switchScopeTask(SourceInputScope scope)
{
    const Lifetime life(this);
    const std::shared_ptr<SourceBrowseNavigationStack> stack = m_navigation;
    const std::shared_ptr<SourceBrowseSessionController> controller = stack->current();
    rememberScroll();
    m_switchingScope = true;
    update();
    const auto switched = co_await caught(controller->switchScope(scope));
    if (!life)
        co_return;
    m_switchingScope = false;
    if (!isFinished() && m_navigation == stack) {
        // Taken even if the switch failed, so that the root's copy matches the session in either
        // case. The review list closes because the user asked for the tab's rows.
        m_rootSelection = controller->selection();
        m_reviewing = false;
    }
    showStepOf(stack, switched.exceptionOrNull());
}

void SourcePickerModel::previousPage()
{
    const std::optional<SourceBrowseResult> result = currentResult();
    // Asks the footer, so a shortcut or a late click follows the same rule as the button.
    if (result && result->page.pageNumber > 1 && footer().previousEnabled)
        detach(loadPageTask(result->page.pageNumber - 1), this);
}

void SourcePickerModel::nextPage()
{
    const std::optional<SourceBrowseResult> result = currentResult();
    if (result && footer().nextEnabled)
        detach(loadPageTask(result->page.pageNumber + 1), this);
}

QCoro::Task<> SourcePickerModel::loadPageTask(int pageNumber)
{
    const Lifetime life(this);
    // Tested inside the task, before the flag goes up, so a page request never starts on top of
    // another step.
    if (!m_navigation || busy())
        co_return;
    const std::shared_ptr<SourceBrowseNavigationStack> stack = m_navigation;
    rememberScroll();
    m_loadingPage = true;
    update();
    const auto loaded = co_await caught(stack->current()->loadPage(pageNumber));
    if (!life)
        co_return;
    m_loadingPage = false;
    showStepOf(stack, loaded.exceptionOrNull());
}

// Common end of the steps that await the stack. The caller must clear its own flag first, as the
// error thrown here would skip any line after the call.
void SourcePickerModel::showStepOf(const std::shared_ptr<SourceBrowseNavigationStack>& stack,
                                   const std::exception_ptr& failure)
{
    // Applied after failures too, because the session's failed status is what makes view() show
    // the error. A step that belonged to a replaced stack or a finished dialog is ignored.
    if (!isFinished() && m_navigation == stack)
        applySnapshot(stack->snapshot());
    update();
    if (failure)
        std::rethrow_exception(failure);
}

// At the root this submits everything chosen, saved children included. In a child it only saves
// the choice and goes back; nothing is downloaded from there.
void SourcePickerModel::primary()
{
    if (busy())
        return;
    if (!isChild()) {
        detach(submitTask(combinedSelection()), this);
        return;
    }
    if (canRemoveSavedChildSelection() || !currentSession()->selection().entries().isEmpty())
        leaveChild(true);
}

// Sends the choice with a copy of all options and waits for the answer. Only true closes the
// picker; false or an error leaves it open with the ticks intact, and an error is passed on.
QCoro::Task<> SourcePickerModel::submitTask(SourceExplicitSelection selection)
{
    const Lifetime life(this);
    if (busy() || selection.entries().isEmpty())
        co_return;
    // A submission always describes the root. In a child, or on a root tab without a result, the
    // last root result is used; with neither there is nothing to submit.
    const std::optional<SourceBrowseResult> shown = depth() <= 1 ? currentResult() : std::nullopt;
    const std::optional<SourceBrowseResult> result = shown ? shown : m_rootResult;
    if (!result)
        co_return;
    m_submitting = true;
    update();
    SourceBrowseDownloadSubmission submission;
    submission.result = *result;
    submission.selection = selection.entries();
    submission.preset = m_preset;
    submission.createFolder = m_createFolder;
    // The TikTok and Instagram author forms show no playlist choice, so a value left over from an
    // earlier submission must not slip through here.
    submission.createPlayerPlaylist = isMixedMediaAuthorRoot() ? false : m_createPlayerPlaylist;
    submission.folderName = m_folderName.trimmed();
    submission.playerPlaylistName = m_playerPlaylistName.trimmed();
    const SourceBrowseSessionSnapshot* current = session();
    submission.scope = current ? current->scope : SourceInputScope::defaultScope;
    submission.tiktokOptions = m_tiktokOptions;
    // A copy in the coroutine, so the callback lasts through the wait even if the model is
    // destroyed meanwhile.
    const Submit submit = m_submit;
    const Caught<bool> accepted = co_await caught(submit(std::move(submission)));
    // If the dialog closed by other means during the wait, the answer is dropped, an error
    // included.
    if (!life || isFinished() || m_closing)
        co_return;
    m_submitting = false;
    if (accepted.dataOrNull().value_or(false)) {
        closeNow();
        co_return;
    }
    update();
    if (accepted.isFailure())
        std::rethrow_exception(accepted.exceptionOrNull());
}

// Refused while a submission runs, while closing, or while the question is already on screen,
// which prevents a second confirmation over the first.
void SourcePickerModel::requestClose(QObject* view)
{
    if (m_submitting || m_closing || m_confirmingClose)
        return;
    detach(requestCloseTask(View(view)), this);
}

// Closes at once if no ticks or options were marked as changed, and asks first otherwise.
// Cancelling, or a dialog that fails, keeps the picker open.
QCoro::Task<> SourcePickerModel::requestCloseTask(View view)
{
    const Lifetime life(this);
    if (!m_selectionChanged && !m_optionsChanged) {
        closeNow();
        co_return;
    }
    m_confirmingClose = true;
    update();
    const Caught<bool> discard = co_await caught(m_ports.dialogs->confirmDiscard(view));
    if (!life)
        co_return;
    m_confirmingClose = false;
    if (discard.dataOrNull().value_or(false))
        closeNow();
    update();
    if (discard.isFailure())
        std::rethrow_exception(discard.exceptionOrNull());
}

void SourcePickerModel::closeNow()
{
    if (isFinished() || m_closing)
        return;
    // Set before disposing and finishing, so a call that comes back in here meanwhile returns at
    // the check above.
    m_closing = true;
    if (m_navigation)
        m_navigation->dispose();
    finish();
}

// Replaces the whole working preset with the listed one, which also discards values set for it in
// the advanced dialog.
void SourcePickerModel::choosePreset(int index)
{
    const QList<FormatPresetExtended> presets = m_ports.presets->available();
    if (busy() || index < 0 || index >= presets.size())
        return;
    const QString id = presets.at(index).id;
    m_preset = *std::find_if(presets.cbegin(), presets.cend(), [&id](const auto& preset) { return preset.id == id; });
    optionsTouched();
}

void SourcePickerModel::setCreateFolder(bool value)
{
    if (busy())
        return;
    m_createFolder = value;
    optionsTouched();
}

void SourcePickerModel::setCreatePlayerPlaylist(bool value)
{
    if (busy())
        return;
    m_createPlayerPlaylist = value;
    optionsTouched();
}

void SourcePickerModel::setFolderName(const QString& name)
{
    // A text field that reports its unchanged text must not count as a change, or closing would
    // ask about choices nobody made.
    if (busy() || name == m_folderName)
        return;
    m_folderName = name;
    optionsTouched();
}

void SourcePickerModel::setPlayerPlaylistName(const QString& name)
{
    if (busy() || name == m_playerPlaylistName)
        return;
    m_playerPlaylistName = name;
    optionsTouched();
}

// Looks the tile up by its identifier; an unknown one changes nothing.
void SourcePickerModel::setTikTokOutput(const QString& key, bool value)
{
    if (busy())
        return;
    for (const PickerOutputTile& tile : kPickerOutputTiles) {
        if (key != QLatin1StringView(tile.key))
            continue;
        // Tried on a copy. If HD video is the only output on and is switched off, the copy has
        // none left, the method returns and the real options were never touched.
        TikTokDownloadOptions changed = m_tiktokOptions;
        changed.*tile.flag = value;
        // The last output stays on.
        if (!changed.hasAnyOutput())
            return;
        m_tiktokOptions = changed;
        optionsTouched();
        return;
    }
}

void SourcePickerModel::showAdvancedOptions(QObject* view)
{
    if (busy())
        return;
    detach(showAdvancedOptionsTask(View(view)), this);
}

// Opens the TikTok profile dialog for a TikTok author and the general defaults for everything
// else. Cancelling changes nothing.
QCoro::Task<> SourcePickerModel::showAdvancedOptionsTask(View view)
{
    const Lifetime life(this);
    if (isTikTokAuthorRoot()) {
        const QString url = m_rootResult->canonicalUrl.value_or(m_rootResult->sourceUrl);
        auto asking = m_ports.dialogs->tiktokProfile(view, url, m_tiktokOptions);
        const std::optional<TikTokDownloadOptions> chosen = co_await std::move(asking);
        if (!life || isFinished() || !chosen)
            co_return;
        m_tiktokOptions = *chosen;
        // The save location and the folder choice exist both in the TikTok options and in the
        // model's own fields, and submitTask sends both, so they are kept equal here as in the
        // constructor.
        m_preset.saveLocation = chosen->saveLocation;
        m_createFolder = chosen->createLibraryFolder;
        update();
        co_return;
    }
    auto asking = m_ports.dialogs->advancedDefaults(view, m_preset);
    const std::optional<FormatPresetExtended> chosen = co_await std::move(asking);
    if (!life || isFinished() || !chosen)
        co_return;
    m_preset = *chosen;
    update();
}

// Returns the model to its state before opening, with view() giving loading. m_rootResult, the
// options and the saved ticks stay, so the platform is still known and the choices survive a
// sign-in.
void SourcePickerModel::replaceNavigation()
{
    if (m_navigation)
        m_navigation->dispose();
    m_navigation.reset();
    m_snapshot.reset();
    m_openError = nullptr;
    m_activeChild.reset();
}

void SourcePickerModel::retryAuthentication()
{
    if (m_recovering)
        return;
    detach(recoverTask(nullptr), this);
}

// The callback holds its own reference to the cookie port and a copy of the name, so it doesn't
// depend on the model while it waits.
void SourcePickerModel::selectBrowserAndRetry(const QString& browser)
{
    if (m_recovering)
        return;
    const std::shared_ptr<SourcePickerCookies> cookies = m_ports.cookies;
    detach(recoverTask([cookies, browser]() -> QCoro::Task<> {
               auto choosing = cookies->chooseBrowser(browser);
               co_await std::move(choosing);
           }),
           this);
}

// Runs an optional preparation, then rebuilds adapters and navigation and opens the source anew.
// The callback is taken by value on purpose: a lambda coroutine reads its captures from the
// closure, which must live in this frame until the wait is over.
QCoro::Task<> SourcePickerModel::recoverTask(std::function<QCoro::Task<>()> before)
{
    const Lifetime life(this);
    m_recovering = true;
    update();
    if (before) {
        const Caught<void> prepared = co_await caught(before());
        if (!life)
            co_return;
        // If the preparation fails, the old navigation is kept and nothing is reopened, so the
        // recovery view remains with its error for another try.
        if (prepared.isFailure()) {
            m_recovering = false;
            update();
            std::rethrow_exception(prepared.exceptionOrNull());
        }
    }
    // Must come before the reopening, which asks for the adapters again and would otherwise run
    // with those made for the old cookies.
    m_ports.probes->invalidate();
    replaceNavigation();
    update();
    auto opening = openTask();
    co_await std::move(opening);
    if (!life)
        co_return;
    m_recovering = false;
    update();
}

void SourcePickerModel::signInAndRetry()
{
    if (m_recovering || authorPlatform() != VideoPlatform::instagram ||
        !PlatformDetector::getLoginUrl(VideoPlatform::instagram))
        return;
    detach(signInAndRetryTask(), this);
}

// Shows the site's sign-in and reopens the source only when it reports success. Cancelling ends
// the recovery quietly, while an error is passed on.
QCoro::Task<> SourcePickerModel::signInAndRetryTask()
{
    const Lifetime life(this);
    m_recovering = true;
    update();
    const std::shared_ptr<SiteLogin> login = m_ports.signIn;
    const Caught<bool> signedIn = co_await caught(
        login->showLogin(VideoPlatform::instagram, *PlatformDetector::getLoginUrl(VideoPlatform::instagram)));
    if (!life)
        co_return;
    if (!signedIn.dataOrNull().value_or(false) || isFinished()) {
        m_recovering = false;
        update();
        if (signedIn.isFailure())
            std::rethrow_exception(signedIn.exceptionOrNull());
        co_return;
    }
    // The next probe must write cookie files from the new sign-in.
    const std::shared_ptr<SourcePickerCookies> cookies = m_ports.cookies;
    const QString input = m_opening.input;
    // The source may have been probed under its canonical address as well as the one entered, so
    // both cookie files are dropped. Equal addresses are dropped once.
    const std::optional<QString> canonical = m_rootResult ? m_rootResult->canonicalUrl : std::nullopt;
    // Called directly and not through retryAuthentication(), which would return at once because
    // m_recovering is already set. recoverTask clears the flag at its end.
    auto recovering = recoverTask([cookies, input, canonical]() -> QCoro::Task<> {
        cookies->invalidateLease(input);
        if (canonical && *canonical != input)
            cookies->invalidateLease(*canonical);
        co_return;
    });
    co_await std::move(recovering);
}

namespace {

// Owns the model for as long as the dialog runs: the dialog gets only a raw pointer, and the
// parameter in this coroutine's frame keeps it valid until the wait ends.
QCoro::Task<> runSourcePickerModel(DialogModelPtr<SourcePickerModel> model, QPointer<QObject> view)
{
    const QUrl source(u"qrc:/qt/qml/Korvel/SourcePicker/SourcePickerDialog.qml"_s);
    co_await runDialogFrom(std::move(view), source, model.get());
}

} // namespace

// Both arguments are moved into the coroutine, so the caller hands over the model and keeps only
// the task to await.
QCoro::Task<> showSourcePicker(QPointer<QObject> view, DialogModelPtr<SourcePickerModel> model)
{
    return runSourcePickerModel(std::move(model), std::move(view));
}

} // namespace korvel
