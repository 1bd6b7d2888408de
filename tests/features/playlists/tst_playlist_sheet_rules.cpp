/*
 * Exercises the rules behind the playlist sheet without any user interface: reading links,
 * choosing the sheet mode, paging, selection, building submissions and describing format presets.
 * Most tests build a YouTubePlaylistState with listedState, change the few fields under test and
 * pass it to a free function that returns the answer. Functions that produce text receive
 * keyWithArguments in place of a translator, so expectations name the text key and not a wording.
 * Page numbers need care, since some values count from zero and others from one.
 */
#include "features/playlists/domain/playlist_preset_choices.h"
#include "features/playlists/domain/playlist_sheet_rules.h"
#include "features/playlists/domain/youtube_playlist_links.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::PlaylistSheetRules;
namespace Links = korvel::YouTubePlaylistLinks;
namespace Choices = korvel::PlaylistPresetChoices;

namespace {

// Keys come back with their arguments, so a test sees which text and which count.
QString keyWithArguments(const QString& key, const QVariantMap& arguments)
{
    QString out = key;
    // QVariantMap iterates in key order, so the result does not depend on insertion order. The key
    // youtubePlaylist.videosCount with count 45 becomes "youtubePlaylist.videosCount|count=45".
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        out += u'|' + it.key() + u'=' + it.value().toString();
    return out;
}

PlaylistVideo sheetVideo(const QString& id, const QString& availability = {})
{
    PlaylistVideo video;
    video.id = id;
    video.title = u"Title "_qs + id;
    video.url = u"https://www.youtube.com/watch?v="_qs + id;
    if (!availability.isEmpty())
        video.availability = availability;
    return video;
}

// The number in an id doubles as the playlist position: sheetVideos(101, 100) yields v101 to v200.
// The paging tests rely on this to tell which position a page starts at.
QList<PlaylistVideo> sheetVideos(int first, int count)
{
    QList<PlaylistVideo> videos;
    for (int i = first; i < first + count; ++i)
        videos.append(sheetVideo(u"v%1"_qs.arg(i)));
    return videos;
}

// The header reports 3 videos however many are passed in, and its title is padded so that
// submissions have something to trim. Tests that depend on the count or on hasMore set them
// afterwards.
YouTubePlaylistState listedState(const QString& url, const QList<PlaylistVideo>& videos)
{
    YouTubePlaylistState state;
    state.url = url;
    state.videos = videos;
    state.hasMore = false;
    PlaylistInfo info;
    info.id = u"PL1"_qs;
    info.title = u"  Road trip  "_qs;
    info.uploader = u"Ada"_qs;
    info.videoCount = 3;
    state.playlist = info;
    return state;
}

} // namespace

class PlaylistSheetRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void embeddedVideoIdReadsEveryYouTubeForm_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("id");
        QTest::newRow("watch") << "https://www.youtube.com/watch?v=abc&list=PL1" << "abc";
        QTest::newRow("short link with a playlist") << "https://youtu.be/xyz?list=PL1" << "xyz";
        // The query value is decoded first and trimmed afterwards, so "%20abc%20" ends up as
        // "abc".
        QTest::newRow("encoded spaces around v") << "https://m.youtube.com/watch?v=%20abc%20" << "abc";
        QTest::newRow("shorts") << "https://www.youtube.com/shorts/s1" << "s1";
        QTest::newRow("live") << "https://youtube.com/live/l1" << "l1";
        QTest::newRow("embed") << "https://www.youtube.com/embed/e1" << "e1";
        QTest::newRow("embed without id") << "https://www.youtube.com/embed/" << "";
        // Path forms need exactly two segments; anything after the id makes the link unreadable,
        // it is not ignored.
        QTest::newRow("three segments") << "https://www.youtube.com/shorts/s1/extra" << "";
        QTest::newRow("another site") << "https://vimeo.com/watch?v=abc" << "";
        // This host ends with "youtube.com" but not at a dot, so a plain suffix check on the host
        // would wrongly accept it.
        QTest::newRow("look-alike host") << "https://notyoutube.com/watch?v=abc" << "";
        QTest::newRow("playlist only") << "https://www.youtube.com/playlist?list=PL1" << "";
        // %FF is not valid UTF-8 and decodes to U+FFFD, whose bytes are EF BF BD. The literal is
        // split before "c" because a hex escape takes in every following hex digit, and "c" is
        // one.
        QTest::newRow("undecodable query") << "https://www.youtube.com/watch?v=ab%FFc" << QString::fromUtf8("ab\xEF\xBF\xBD" "c");
    }
    void embeddedVideoIdReadsEveryYouTubeForm()
    {
        QFETCH(QString, url);
        QFETCH(QString, id);
        // value_or folds "no id" into an empty string, so rows with an empty expectation cover
        // links that yield no video.
        QCOMPARE(Links::embeddedVideoId(url).value_or(QString()), id);
    }

    void mixLinksListTwentyWithoutAPageWindow_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("headerId");
        QTest::addColumn<bool>("mix");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("candidate");
        // A list id that starts with RD is a generated mix: 20 entries are fetched and index=25 is
        // not turned into a page window.
        QTest::newRow("mix") << "https://www.youtube.com/watch?v=a&list=RDa&index=25" << "" << true << 20 << false;
        // The bare id "RD" does not settle the question, so the id in the loaded header decides:
        // RDXY makes it a mix and PL9 in the next row does not. Limit and candidate are computed
        // from the link alone, so they stay at 20 and none in both rows.
        QTest::newRow("bare RD: the header decides") << "https://www.youtube.com/watch?v=a&list=RD&index=25" << "RDXY"
                                                     << true << 20 << false;
        QTest::newRow("bare RD, plain header") << "https://www.youtube.com/watch?v=a&list=RD&index=25" << "PL9"
                                               << false << 20 << false;
        // The prefix is case-sensitive. "rdabc" counts as an ordinary playlist, with a limit of
        // 100 and a usable index.
        QTest::newRow("lower-case rd") << "https://www.youtube.com/watch?v=a&list=rdabc&index=25" << "" << false << 100
                                       << true;
        QTest::newRow("playlist") << "https://www.youtube.com/watch?v=a&list=PL1&index=25" << "" << false << 100 << true;
    }
    void mixLinksListTwentyWithoutAPageWindow()
    {
        QFETCH(QString, url);
        QFETCH(QString, headerId);
        QFETCH(bool, mix);
        QFETCH(int, limit);
        QFETCH(bool, candidate);
        std::optional<PlaylistInfo> header;
        // The braces fill PlaylistInfo by position, so this relies on the id being its first
        // member.
        if (!headerId.isEmpty())
            header = PlaylistInfo{headerId, {}, {}, {}, {}, {}, {}, {}};
        QCOMPARE(Links::isGeneratedMix(header, url), mix);
        QCOMPARE(Links::initialFetchLimit(url), limit);
        QCOMPARE(Links::trustedIndexCandidate(url, 25).has_value(), candidate);
    }

    void anchoredIndexOpensItsPage()
    {
        const auto window = Links::trustedIndexCandidate(u"https://www.youtube.com/watch?v=a&list=PL1"_qs, 25);
        QVERIFY(window);
        // Index 25 lies between 21 and 40, the second block of twenty. The page in this window
        // therefore counts from one, as do both of its bounds, unlike the page argument of
        // pageVideos.
        QCOMPARE(window->page, 2);
        QCOMPARE(window->startIndex, 21);
        QCOMPARE(window->endIndex, 40);
        QVERIFY(!Links::trustedIndexCandidate(u"https://www.youtube.com/watch?v=a&list=PL1"_qs, std::nullopt));
    }

    void modeFollowsTheListing_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("videos");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("showPlaylist");
        QTest::addColumn<bool>("pageWindow");
        QTest::addColumn<QString>("pinned");
        QTest::addColumn<bool>("initialUrl");
        QTest::addColumn<SheetMode>("mode");
        const QString watch = u"https://www.youtube.com/watch?v=v1&list=PL1"_qs;
        const QString playlist = u"https://www.youtube.com/playlist?list=PL1"_qs;
        // Nothing is loading yet and the list is empty, but with an initial url and no load
        // started the sheet already counts as loading. Once a load has started and finished empty,
        // as in "loaded nothing", the same state means search.
        QTest::newRow("before the first load") << watch << 0 << false << false << false << false << "" << true
                                               << SheetMode::initialLoading;
        QTest::newRow("first load running") << watch << 0 << true << true << false << false << "" << true
                                            << SheetMode::initialLoading;
        QTest::newRow("no url, nothing loaded") << watch << 0 << false << false << false << false << "" << false
                                                << SheetMode::search;
        QTest::newRow("loaded nothing") << watch << 0 << false << true << false << false << "" << true
                                        << SheetMode::search;
        // A watch link with loaded videos gives the quick view by default. The rows after it
        // change one input at a time to show what switches to the table: an explicit request, a
        // playlist link, a page window or an available pinned video.
        QTest::newRow("a video of a playlist") << watch << 1 << false << true << false << false << "" << true
                                               << SheetMode::quick;
        QTest::newRow("asked for the table") << watch << 1 << false << true << true << false << "" << true
                                             << SheetMode::playlist;
        QTest::newRow("playlist link") << playlist << 3 << false << true << false << false << "" << true
                                       << SheetMode::playlist;
        QTest::newRow("page window") << watch << 20 << false << true << false << true << "" << true
                                     << SheetMode::playlist;
        QTest::newRow("pinned and available") << watch << 3 << false << true << false << false << "public" << true
                                              << SheetMode::playlist;
        // A pinned video opens the table only while it can be used; "unavailable" and "private"
        // both fall back to the quick view, although three videos are loaded.
        QTest::newRow("pinned and gone") << watch << 3 << false << true << false << false << "unavailable" << true
                                         << SheetMode::quick;
        QTest::newRow("pinned and private") << watch << 3 << false << true << false << false << "private" << true
                                            << SheetMode::quick;
        // Loading matters only while the list is empty. With three videos present the table stays
        // up during further fetches.
        QTest::newRow("more loading keeps the table") << playlist << 3 << true << true << false << false << "" << true
                                                      << SheetMode::playlist;
    }
    void modeFollowsTheListing()
    {
        QFETCH(QString, url);
        QFETCH(int, videos);
        QFETCH(bool, loading);
        QFETCH(bool, started);
        QFETCH(bool, showPlaylist);
        QFETCH(bool, pageWindow);
        QFETCH(QString, pinned);
        QFETCH(bool, initialUrl);
        QFETCH(SheetMode, mode);
        YouTubePlaylistState state = listedState(url, sheetVideos(1, videos));
        state.isLoading = loading;
        state.isPageWindow = pageWindow;
        if (!pinned.isEmpty())
            state.pinnedCurrentVideo = sheetVideo(u"v1"_qs, pinned);
        // SheetFlags is filled by position with three bools, so a swapped pair would still
        // compile; the order is initial url, load started, show playlist.
        QCOMPARE(chooseMode(state, SheetFlags{initialUrl, started, showPlaylist}), mode);
    }

    void heroPrefersTheLinksVideoThenTheSelection()
    {
        YouTubePlaylistState state = listedState(u"https://www.youtube.com/watch?v=v3&list=PL1"_qs, sheetVideos(1, 4));
        state.selectedVideoIds = {u"v2"_qs};
        QCOMPARE(heroVideo(state)->id, u"v3"_qs);
        // v9 is named by the link but is not among the loaded videos, so the choice falls through
        // to the selected v2. Without a selection it is the first loaded video, and with an empty
        // list there is none.
        state.url = u"https://www.youtube.com/watch?v=v9&list=PL1"_qs;
        QCOMPARE(heroVideo(state)->id, u"v2"_qs);
        state.selectedVideoIds.clear();
        QCOMPARE(heroVideo(state)->id, u"v1"_qs);
        state.videos.clear();
        QVERIFY(!heroVideo(state));
    }

    void countTextPrefersTheReportedCount_data()
    {
        QTest::addColumn<int>("loaded");
        QTest::addColumn<int>("reported");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<QString>("text");
        QTest::newRow("reported") << 3 << 45 << false << "youtubePlaylist.videosCount|count=45";
        // Zero loaded videos never get the "+", even though more could be listed; compare the 25
        // loaded in the next row.
        QTest::newRow("none at all") << 0 << -1 << true << "0 video";
        QTest::newRow("more to load") << 25 << -1 << true << "25+ video";
        QTest::newRow("all loaded") << 25 << -1 << false << "25 video";
        // A reported count of 0 is treated as unknown and the 7 loaded videos are counted instead.
        QTest::newRow("a reported 0 is ignored") << 7 << 0 << false << "7 video";
    }
    void countTextPrefersTheReportedCount()
    {
        QFETCH(int, loaded);
        QFETCH(int, reported);
        QFETCH(bool, hasMore);
        QFETCH(QString, text);
        YouTubePlaylistState state = listedState(u"https://www.youtube.com/playlist?list=PL1"_qs, sheetVideos(1, loaded));
        state.hasMore = hasMore;
        // A negative number in the table stands for a missing count, which keeps it distinct from
        // a reported 0.
        state.playlist->videoCount = reported < 0 ? std::nullopt : std::optional<qint64>(reported);
        QCOMPARE(playlistCountText(state, &keyWithArguments), text);
    }

    void pagesSliceTheLoadedVideos()
    {
        YouTubePlaylistState state = listedState(u"https://www.youtube.com/playlist?list=PL1"_qs, sheetVideos(1, 45));
        // The page argument counts from zero with 20 videos to a page: page 2 starts at position
        // 41 and holds the 5 left of 45. A page past the end is empty and not an error.
        QCOMPARE(pageVideos(state, 2).size(), 5);
        QCOMPARE(pageVideos(state, 2).first().id, u"v41"_qs);
        QCOMPARE(pageVideos(state, 7).size(), 0);
        // A window of the playlist from position 101, shown as page 6.
        state.videos = sheetVideos(101, 100);
        state.isPageWindow = true;
        state.pageStartIndex = 101;
        state.currentPage = 6;
        // currentPage counts from one and pageIndex from zero, so 6 becomes 5; the 0 passed as
        // second argument is ignored for a window. Pages keep their number within the whole
        // playlist, so index 5 starts at position 101 and index 6 at 121.
        QCOMPARE(pageIndex(state, 0), 5);
        QCOMPARE(pageVideos(state, 5).first().id, u"v101"_qs);
        QCOMPARE(pageVideos(state, 6).first().id, u"v121"_qs);
        // The last position follows from the start and the number of videos loaded: 101 + 100 - 1
        // = 200.
        QCOMPARE(lastLoadedPosition(state), 200);
        // A mix is one page of everything loaded.
        state = listedState(u"https://www.youtube.com/watch?v=v1&list=RDv1"_qs, sheetVideos(1, 45));
        // Page 3 is asked for, but a mix has only page 0. Assigning a fresh listedState also
        // resets the window fields that were set above.
        QCOMPARE(pageIndex(state, 3), 0);
        QCOMPARE(pageVideos(state, 0).size(), 45);
    }

    void paginationStopsAtTheLastPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("lastLoaded");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        // The page column counts from zero. 45 videos in pages of 20 round up to 3 pages, so index
        // 2 is the last one; the known total wins over hasMore, which is still true here.
        QTest::newRow("45 reported, page 3 of 3") << 2 << 45 << 40 << true << false << 3 << true << false;
        QTest::newRow("45 reported, page 2 of 3") << 1 << 45 << 40 << true << false << 3 << true << true;
        // Without a total the loaded range decides. Index 1 covers positions 21 to 40, and 40 is
        // the last one loaded with nothing more to list, so next is off.
        QTest::newRow("no total, 40 loaded, page 2") << 1 << 0 << 40 << false << false << 0 << true << false;
        QTest::newRow("no total, 40 loaded, page 1") << 0 << 0 << 40 << false << false << 0 << false << true;
        // The loaded range ends here as well, but hasMore keeps next enabled because going on can
        // list further videos.
        QTest::newRow("end of loaded, more to list") << 1 << 0 << 40 << true << false << 0 << true << true;
        // While busy both directions are off, although the 80 loaded videos would allow another
        // page.
        QTest::newRow("busy") << 1 << 0 << 80 << true << true << 0 << false << false;
    }
    void paginationStopsAtTheLastPage()
    {
        QFETCH(int, page);
        QFETCH(int, total);
        QFETCH(int, lastLoaded);
        QFETCH(bool, hasMore);
        QFETCH(bool, busy);
        QFETCH(int, pages);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        // A total of 0 in the table means that none is known. The second argument is true in every
        // row, so showsError depends on busy alone, as the last check states.
        const PaginationBar bar = paginationBar(page, true, total > 0 ? std::optional<qint64>(total) : std::nullopt,
                                                lastLoaded, hasMore, busy);
        QCOMPARE(bar.totalPages.value_or(0), pages);
        QCOMPARE(bar.previousEnabled, previous);
        QCOMPARE(bar.nextEnabled, next);
        QCOMPARE(bar.showsError, !busy);
    }

    void pageSelectionCountsOnlySelectableVideos()
    {
        // Only a and d can be selected: " Private " is recognised despite padding and case, and
        // "removed" is ruled out too.
        YouTubePlaylistState state = listedState(u"https://www.youtube.com/playlist?list=PL1"_qs,
                                                 {sheetVideo(u"a"_qs), sheetVideo(u"b"_qs, u" Private "_qs),
                                                  sheetVideo(u"c"_qs, u"removed"_qs), sheetVideo(u"d"_qs)});
        QCOMPARE(pageSelection(state, state.videos), Qt::Unchecked);
        state.selectedVideoIds = {u"a"_qs};
        QCOMPARE(pageSelection(state, state.videos), Qt::PartiallyChecked);
        // Selecting a and d is enough for Checked, since b and c are left out of the comparison.
        // Counting them would leave the box partially checked for good.
        state.selectedVideoIds = {u"a"_qs, u"d"_qs};
        QCOMPARE(pageSelection(state, state.videos), Qt::Checked);
        // With no selectable video on the page the answer must be Unchecked; a bare "all of them
        // are selected" test would be true for an empty set.
        const QList<PlaylistVideo> restricted{state.videos.at(1), state.videos.at(2)};
        QCOMPARE(pageSelection(state, restricted), Qt::Unchecked);
    }

    void downloadSelectedOrdersAcrossPages()
    {
        YouTubePlaylistState state = listedState(u"https://www.youtube.com/playlist?list=PL1"_qs, sheetVideos(1, 3));
        state.pinnedCurrentVideo = sheetVideo(u"pin"_qs);
        const PlaylistVideo unloaded = sheetVideo(u"gone-from-view"_qs);
        SheetPresets presets;
        presets.defaultPreset.containerFormat = u"mkv"_qs;
        FormatPresetExtended own;
        own.audioOnly = true;
        // Own presets are looked up by video url, whereas the submission lists its presets by
        // video id, so v3 is found through its url.
        presets.byVideoUrl.insert(state.videos.at(2).url, own);
        const QList<PlaylistVideo> chosen{unloaded, state.videos.at(2), *state.pinnedCurrentVideo, state.videos.at(0)};
        const PlaylistExecutionSubmission submission =
            selectedSubmission(state, chosen, presets, SheetOptions{false, true}, &keyWithArguments);
        // The order in which videos were picked is discarded. Loaded videos come first in listing
        // order, then the pinned one, then the one that is no longer loaded.
        QCOMPARE(submission.selectedVideoIds, (QStringList{u"v1"_qs, u"v3"_qs, u"pin"_qs, u"gone-from-view"_qs}));
        QCOMPARE(submission.selectionMode, u"explicit"_qs);
        QCOMPARE(submission.sourcePlaylistId, u"yt_PL1"_qs);
        QCOMPARE(submission.title, u"Road trip"_qs);
        QVERIFY(submission.uploader == u"Ada"_qs);
        QVERIFY(submission.reportedTotal == 3);
        // An explicit selection carries a preset for each chosen video, so the default is written
        // out for v1 as well. Sending the entire playlist leaves unchanged videos out, as
        // downloadAllSendsOnlyChangedPresets shows.
        QCOMPARE(submission.perVideoPresets.size(), 4);
        QVERIFY(submission.perVideoPresets.value(u"v3"_qs).audioOnly);
        QCOMPARE(submission.perVideoPresets.value(u"v1"_qs).containerFormat, u"mkv"_qs);
        // SheetOptions{false, true} is filled by position: the first value is createFolder and the
        // second createPlayerPlaylist.
        QVERIFY(!submission.createFolder);
        QVERIFY(submission.createPlayerPlaylist);
    }

    void singleVideoSubmitsItsOwnPage()
    {
        YouTubePlaylistState state = listedState(u"https://www.youtube.com/watch?v=v1&list=PL1"_qs, sheetVideos(1, 1));
        // With no header and playlistDeferred set, the submission describes the video itself: its
        // own url replaces the link containing the list, its title is used and no playlist id is
        // given.
        state.playlist.reset();
        state.playlistDeferred = true;
        const PlaylistExecutionSubmission submission =
            selectedSubmission(state, state.videos, SheetPresets{}, SheetOptions{}, &keyWithArguments);
        QCOMPARE(submission.sourceUrl, state.videos.first().url);
        QCOMPARE(submission.title, u"Title v1"_qs);
        QCOMPARE(submission.selectionMode, u"explicit"_qs);
        QVERIFY(submission.sourcePlaylistId.isEmpty());
    }

    void downloadAllSendsOnlyChangedPresets()
    {
        YouTubePlaylistState state = listedState(u"https://www.youtube.com/playlist?list=PL1"_qs, sheetVideos(1, 3));
        // Two entries of one URL share one preset.
        state.videos[1].url = state.videos[0].url;
        SheetPresets presets;
        FormatPresetExtended own;
        own.maxResolution = 720;
        presets.byVideoUrl.insert(state.videos.at(0).url, own);
        const PlaylistExecutionSubmission submission =
            entireSubmission(state, presets, SheetOptions{}, &keyWithArguments);
        QCOMPARE(submission.selectionMode, u"entire_playlist"_qs);
        QVERIFY(submission.selectedVideoIds.isEmpty());
        // v1 and v2 share the url that has its own preset, so both ids appear with 720. v3 uses
        // the default and is left out, and the empty id list leaves the choice of videos to the
        // entire_playlist mode.
        QCOMPARE(submission.perVideoPresets.keys().size(), 2);
        QCOMPARE(submission.perVideoPresets.value(u"v2"_qs).maxResolution, 720);
        // A title of spaces counts as missing once trimmed, so the generic text key takes its
        // place.
        state.playlist->title = u"   "_qs;
        QCOMPARE(entireSubmission(state, presets, SheetOptions{}, &keyWithArguments).title, u"youtubePlaylist.title"_qs);
    }

    void presetFormsForTheTwoTabs()
    {
        FormatPresetExtended audio;
        audio.audioOnly = true;
        audio.containerFormat = u"mp3"_qs;
        audio.playbackTarget = PlaybackPlatformTarget::ios;
        // mp3 is no video container, so the video form falls back to mp4, and the ios target set
        // on the audio preset is dropped.
        const FormatPresetExtended video = Choices::asVideoPreset(audio);
        QCOMPARE(video.containerFormat, u"mp4"_qs);
        QVERIFY(!video.audioOnly);
        QVERIFY(!video.playbackTarget);

        FormatPresetExtended mkv;
        mkv.containerFormat = u"MKV"_qs;
        mkv.maxResolution = 1080;
        mkv.playbackTarget = PlaybackPlatformTarget::android;
        // A preset that is already video keeps its target, and "MKV" is only normalised to lower
        // case.
        QVERIFY(Choices::asVideoPreset(mkv).playbackTarget == PlaybackPlatformTarget::android);
        QCOMPARE(Choices::asVideoPreset(mkv).containerFormat, u"mkv"_qs);
        // Going to audio replaces mkv with mp3 and clears both resolution and target, as neither
        // applies to sound. A container that is already audio survives: " M4A " becomes "m4a"
        // below.
        const FormatPresetExtended audioForm = Choices::asAudioPreset(mkv);
        QCOMPARE(audioForm.containerFormat, u"mp3"_qs);
        QVERIFY(audioForm.audioOnly);
        QCOMPARE(audioForm.maxResolution, 0);
        QVERIFY(!audioForm.playbackTarget);
        mkv.containerFormat = u" M4A "_qs;
        QCOMPARE(Choices::asAudioPreset(mkv).containerFormat, u"m4a"_qs);
    }

    void formatChoiceAndLabels_data()
    {
        QTest::addColumn<bool>("audioOnly");
        QTest::addColumn<QString>("container");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("compact");
        // Resolution 0 means no limit, so the label is the highest-quality text with the format
        // name as its argument. A concrete limit gives a short form such as "MKV 1080p".
        QTest::newRow("best webm") << false << "webm" << 0 << -1 << "video:webm"
                                   << "youtubePlaylistSurface.highestQuality|format=WebM";
        QTest::newRow("1080 mkv") << false << "mkv" << 1080 << -1 << "video:mkv" << "MKV 1080p";
        // "auto" and the unknown "ogv" in the next row both fall back to mp4, in the choice value
        // and in the label.
        QTest::newRow("auto container") << false << "auto" << 720 << -1 << "video:mp4" << "MP4 720p";
        QTest::newRow("unknown container") << false << "ogv" << 720 << -1 << "video:mp4" << "MP4 720p";
        // For video a playback target outranks the container, so mp4 is not mentioned in the
        // choice or the label.
        QTest::newRow("platform") << false << "mp4" << 480 << int(PlaybackPlatformTarget::macos) << "platform:macos"
                                  << "macOS 480p";
        // audioOnly outranks the target: ios is ignored and the container decides. In the next row
        // mp4 is no audio container, so mp3 is shown.
        QTest::newRow("audio with a target") << true << "flac" << 0 << int(PlaybackPlatformTarget::ios) << "audio:flac"
                                             << "FLAC home.advancedDefaults.automatic";
        QTest::newRow("audio in a video container") << true << "mp4" << 0 << -1 << "audio:mp3"
                                                    << "MP3 home.advancedDefaults.automatic";
    }
    void formatChoiceAndLabels()
    {
        QFETCH(bool, audioOnly);
        QFETCH(QString, container);
        QFETCH(int, resolution);
        QFETCH(int, target);
        QFETCH(QString, choice);
        QFETCH(QString, compact);
        FormatPresetExtended preset;
        preset.audioOnly = audioOnly;
        preset.containerFormat = container;
        preset.maxResolution = resolution;
        // The column holds an int so that -1 can mean "no target"; other values are the enum cast
        // to int.
        if (target >= 0)
            preset.playbackTarget = PlaybackPlatformTarget(target);
        QCOMPARE(Choices::formatChoiceFor(preset).value, choice);
        QCOMPARE(Choices::compactLabel(preset, &keyWithArguments), compact);
    }

    void applyingAFormatChoice()
    {
        FormatPresetExtended preset;
        preset.maxResolution = 1440;
        preset.videoCodec = u"h265"_qs;
        preset.fpsPreference = u"prefer60"_qs;
        preset.autoUseMkvForHighResolution = true;
        // Choices are picked by position in the list, here 8 for android, later 10 for mkv and 2
        // for opus. Inserting or moving an entry in formatChoices breaks this test even when the
        // entries themselves are right.
        const auto platform = Choices::formatChoices().at(8);
        const FormatPresetExtended android = platform.apply(preset);
        QVERIFY(android.playbackTarget == PlaybackPlatformTarget::android);
        QCOMPARE(android.maxResolution, 1440);
        // A platform choice keeps the resolution limit but resets codec, frame rate and the
        // automatic switch to MKV.
        QCOMPARE(android.videoCodec, u"auto"_qs);
        QCOMPARE(android.fpsPreference, u"auto"_qs);
        QVERIFY(!android.autoUseMkvForHighResolution);
        // Each apply works on the previous result, so this also proves that a container choice
        // clears the android target. The opus step then clears the 1440 limit that had survived so
        // far.
        const FormatPresetExtended mkv = Choices::formatChoices().at(10).apply(android);
        QCOMPARE(mkv.containerFormat, u"mkv"_qs);
        QVERIFY(!mkv.playbackTarget);
        const FormatPresetExtended opus = Choices::formatChoices().at(2).apply(mkv);
        QVERIFY(opus.audioOnly);
        QCOMPARE(opus.maxResolution, 0);
        QCOMPARE(Choices::formatChoices().size(), 16);
    }

    void shortPathKeepsTheLastFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("label");
        // Both kinds of slash separate folders and trailing ones are skipped, whichever platform
        // the test runs on. A lone "/" has no folder name, so it is returned as it is.
        QTest::newRow("windows path with a trailing backslash") << "C:\\Users\\ada\\Music\\" << "Music";
        QTest::newRow("lone slash") << "/" << "/";
        QTest::newRow("bare name") << "Videos" << "Videos";
        QTest::newRow("unix path") << "/home/ada/Downloads//" << "Downloads";
        QTest::newRow("empty") << "" << "";
    }
    void shortPathKeepsTheLastFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, label);
        QCOMPARE(Choices::shortPath(path), label);
    }

    void videoFactsAreFormatted_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qint64>("views");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("viewText");
        QTest::newRow("short") << qint64(65) << qint64(999) << "01:05" << "999 views";
        // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Hours appear only when there are some
        // and are not padded; minutes and seconds take two digits.
        QTest::newRow("hours") << qint64(3725) << qint64(1500) << "1:02:05" << "1.5K views";
        // The unit is picked before rounding: 999999 is below a million, so it is divided by 1000
        // and 999.999 rounds to "1000.0K", not "1.0M".
        QTest::newRow("just below a million") << qint64(0) << qint64(999'999) << "00:00" << "1000.0K views";
        QTest::newRow("millions") << qint64(59) << qint64(2'000'000) << "00:59" << "2.0M views";
        QTest::newRow("billions") << qint64(36000) << qint64(1'240'000'000) << "10:00:00" << "1.2B views";
    }
    void videoFactsAreFormatted()
    {
        QFETCH(qint64, seconds);
        QFETCH(qint64, views);
        QFETCH(QString, duration);
        QFETCH(QString, viewText);
        PlaylistVideo video;
        video.durationSeconds = seconds;
        video.viewCount = views;
        QCOMPARE(formattedPlaylistDuration(video), duration);
        QCOMPARE(formattedPlaylistViewCount(video), viewText);
        // An unset duration gives no text at all, unlike a duration of 0 seconds, which gives
        // "00:00".
        QVERIFY(formattedPlaylistDuration(PlaylistVideo{}).isEmpty());
    }
};

KORVEL_TEST_CLASS(PlaylistSheetRulesTest);
#include "tst_playlist_sheet_rules.moc"
