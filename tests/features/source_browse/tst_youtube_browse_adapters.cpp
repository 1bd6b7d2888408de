/*
 * Runs the YouTube channel, playlist and search browse adapters against fake loaders whose answers
 * come from callbacks set by the tests. A test sets up the callbacks, builds an adapter around the
 * fakes, and drives probe to its end with waitTask. It then checks two things: the browse result,
 * and the recorded loader calls, which show the address, range, cookies file and proxy the adapter
 * asked for. The fakes are shared by pointer or reference with the adapter, so they are declared
 * before it and outlive it. Tests of later pages or of remembered listings send their requests
 * through one adapter instance.
 */
#include "browse_fakes.h"
#include "core/auth/cookie_lease_file.h"
#include "features/download_runtime/data/run_sources/cookie_leases.h"
#include "features/source_browse/data/legacy_youtube_channel_browse_adapter.h"
#include "features/source_browse/data/legacy_youtube_playlist_browse_adapter.h"
#include "features/source_browse/data/legacy_youtube_search_browse_adapter.h"
#include "features/source_browse/domain/source_browse_exception.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// A YouTube listing whose pages the test scripts.
class ScriptedSearchPages final : public YouTubeSearchPageLoader {
public:
    using Answer = std::function<Result<QList<YouTubeSearchResult>>(
        QString sourceUrl, int startIndex, int endIndex, std::optional<QString> proxyUrl)>;
    explicit ScriptedSearchPages(Answer answer)
        : m_answer(std::move(answer)) {}
    // Hands the arguments to the callback and returns its answer as it is. Strings are taken by
    // value, so the coroutine frame owns copies and doesn't depend on the caller's strings.
    QCoro::Task<Result<QList<YouTubeSearchResult>>> loadSearchPage(QString sourceUrl, int startIndex,
                                                                   int endIndex,
                                                                   std::optional<QString> proxyUrl) override {
        co_return m_answer(sourceUrl, startIndex, endIndex, proxyUrl);
    }

private:
    Answer m_answer;
};

// Has no tab in its path, so a test can see which tab the adapter adds.
const QString kListedChannel = u"https://www.youtube.com/@name"_s;
const QString kListedPlaylist = u"https://www.youtube.com/playlist?list=PLabcdefghijk"_s;
// A watch address that also names a list, here one whose id starts with RD. The adapter treats it
// differently from the playlist address above: it asks for the whole list and reports an
// invocation snapshot.
const QString kListedMix = u"https://www.youtube.com/watch?v=v1&list=RDv1"_s;

// A channel whose range listing the test scripts, and the cookie files it handed out.
struct FakeChannel {
    // The arguments of one loader call. Both indexes stay 0 for a metadata call, which has no
    // range.
    struct Call {
        QString url;
        int startIndex = 0;
        int endIndex = 0;
        std::optional<QString> cookiesFile;
        std::optional<QString> proxyUrl;
    };
    // Has to be set before a range is loaded, because calling an empty std::function throws
    // std::bad_function_call.
    std::function<Result<ChannelRangeLoad>(const Call&)> answer;
    // Calls of all three loader methods in the order they arrived, so a test can check the
    // sequence as well as the count.
    QList<Call> calls;
    // Holds the cookie files that leases create. The directory is removed when the FakeChannel is
    // destroyed.
    QTemporaryDir folder;
    // Decides whether a lease carries a cookies file or comes back empty.
    bool hasCookies = false;
    int refreshes = 0;

    // These two callbacks serve the playlists tab. The tests of video listings leave them empty,
    // so a stray metadata or playlists call there would throw instead of passing unnoticed.
    std::function<Result<ChannelInfo>(const Call&)> metadata;
    std::function<Result<QList<YouTubeSearchResult>>(const Call&)> playlists;

    // Builds a new adapter on each call. Its loader and cookie source keep a raw pointer to this
    // object, so the FakeChannel must stay at its address and outlive the adapter.
    std::shared_ptr<LegacyYouTubeChannelBrowseAdapter> adapter() {
        return std::make_shared<LegacyYouTubeChannelBrowseAdapter>(std::make_shared<Loader>(this),
                                                                   std::make_shared<Cookies>(this));
    }

private:
    // Writes each call into the owner's list before asking for the answer, so refused calls are
    // counted too. The retry tests depend on that.
    class Loader final : public YouTubeChannelLoader {
    public:
        explicit Loader(FakeChannel* channel)
            : m_channel(channel) {}
        QCoro::Task<Result<ChannelRangeLoad>> loadRange(YouTubeChannelCall loaded, int startIndex,
                                                        int endIndex) override {
            const Call call{loaded.url, startIndex, endIndex, loaded.cookiesFile, loaded.proxyUrl};
            m_channel->calls.append(call);
            co_return m_channel->answer(call);
        }
        QCoro::Task<Result<ChannelInfo>> loadMetadata(YouTubeChannelCall loaded) override {
            const Call call{loaded.url, 0, 0, loaded.cookiesFile, loaded.proxyUrl};
            m_channel->calls.append(call);
            co_return m_channel->metadata(call);
        }
        QCoro::Task<Result<QList<YouTubeSearchResult>>>
        loadPlaylistsPage(YouTubeChannelCall loaded, int startIndex, int endIndex) override {
            const Call call{loaded.url, startIndex, endIndex, loaded.cookiesFile, loaded.proxyUrl};
            m_channel->calls.append(call);
            co_return m_channel->playlists(call);
        }

    private:
        FakeChannel* m_channel;
    };
    class Cookies final : public FreshCookieLeases {
    public:
        explicit Cookies(FakeChannel* channel)
            : m_channel(channel) {}
        // Being const protects the pointer member but not the FakeChannel it points to, which is
        // why the counter can still be raised here.
        QCoro::Task<CookieLease> lease(QString) const override {
            ++m_channel->refreshes;
            // An empty lease stands for a user without cookies. The adapter is then expected to
            // give up after the first refusal rather than call the loader again.
            if (!m_channel->hasCookies)
                co_return CookieLease();
            // Creates a file that holds just the cookie file header. The scripted answers look at
            // whether a path was passed, not at what the file contains.
            co_return CookieLease(
                CookieLeaseFile::create(m_channel->folder.path(), u"# Netscape HTTP Cookie File\n"_s));
        }

    private:
        FakeChannel* m_channel;
    };
};

// Answers with the given number of videos counted from the start of the requested range, without
// looking at its end. For a call starting at 22 and 21 returned videos, the range passed on is 22
// to 42. An empty count means the channel reported no total.
Result<ChannelRangeLoad> channelRange(const FakeChannel::Call& call, int returned,
                                      std::optional<qint64> count) {
    ChannelRangeLoad load;
    load.channel.id = u"UCchannel"_s;
    load.channel.title = u"The Channel"_s;
    load.channel.webpageUrl = kListedChannel;
    load.channel.videoCount = count;
    // Both bounds are included, hence the minus one: start 1 with 15 returned gives 1 to 15.
    load.videos = browseVideos(call.startIndex, call.startIndex + returned - 1);
    return Result<ChannelRangeLoad>::success(load);
}

// Finds the failure kind by rethrowing, since the type held by an exception_ptr can't be inspected
// directly. Any exception other than SourceBrowseException gives an empty optional. The pointer
// must not be null, so callers first make sure that the result failed.
std::optional<SourceBrowseFailureKind> listedFailureKind(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const SourceBrowseException& failure) {
        return failure.kind();
    } catch (...) {
    }
    return std::nullopt;
}

// The playlist's own data without its videos. An empty count stands for a playlist of unknown
// size.
PlaylistInfo playlistHead(const QString& id, std::optional<qint64> count) {
    PlaylistInfo info;
    info.id = id;
    info.title = u"The list"_s;
    info.uploader = u"Owner"_s;
    info.videoCount = count;
    info.webpageUrl = kListedPlaylist;
    return info;
}

// Keeps the order of the entries, so tests can compare ids by place.
QStringList listedIds(const SourceBrowseResult& result) {
    QStringList ids;
    for (const SourceBrowseEntry& entry : result.page.entries)
        ids << entry.canonicalId;
    return ids;
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one the rows of the slot with the same
// name plus _data. A failed QCOMPARE or QVERIFY returns from the function it stands in, so later
// checks may rely on earlier ones. The class uses Q_OBJECT inside a .cpp file, so the generated
// .moc file is included after it.
class YouTubeBrowseAdaptersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A page shows 20 entries, but the adapter asks for 21: the extra row proves that another page
    // exists. That row isn't lost, as it becomes the first entry of page 2.
    void channelPagesThroughItsCursor() {
        FakeChannel channel;
        channel.answer = [](const FakeChannel::Call& call) { return channelRange(call, 21, 100); };
        const auto adapter = channel.adapter();
        const Result<SourceBrowseResult> first = waitTask(adapter->probe(browseRequest(kListedChannel)));
        QVERIFY(first.isSuccess());
        const SourceBrowseResult& page1 = first.dataOrThrow();
        // An address without a tab is listed through the channel's videos tab.
        QCOMPARE(channel.calls.first().url, u"https://www.youtube.com/@name/videos"_s);
        QCOMPARE(channel.calls.first().endIndex, 21);
        QCOMPARE(page1.page.entries.size(), 20);
        QCOMPARE(page1.page.entries.last().position, 20);
        QCOMPARE(page1.page.entries.first().publisher,
                 std::optional<SourcePublisher>(SourcePublisher{u"The Channel"_s}));
        QCOMPARE(toString(page1.kind), toString(SourceKind::channel));
        // Expected even though the channel reports 100 videos: its count isn't taken as the exact
        // total of the listing.
        QVERIFY(page1.supports(SourceCapability::unknownTotal));
        QVERIFY(!page1.supports(SourceCapability::watchLive));

        // Continues with the cursor of page 1 on the same adapter. Video 21 was already loaded
        // with page 1, so the next range starts at 22, and 20 more rows up to 41 again give one
        // page plus one extra row.
        const Result<SourceBrowseResult> second =
            waitTask(adapter->probe(browseRequest(kListedChannel, 2, page1.page.nextCursor)));
        QCOMPARE(channel.calls.last().startIndex, 22);
        QCOMPARE(channel.calls.last().endIndex, 41);
        QCOMPARE(second.dataOrThrow().page.entries.first().canonicalId, u"v21"_s);
        QCOMPARE(second.dataOrThrow().page.pageNumber, 2);
    }

    // A short answer of a channel that reports more videos leaves the next page unknown.
    void channelEndsByItsReportedCount_data() {
        // A count of -1 stands for a channel that reports none. The loader returns 15 rows for the
        // 21 asked for. With 100 reported, 15 rows don't explain the rest, so hasMore stays empty.
        // With 10 or no count, nothing speaks against the short answer being the end, so it is
        // false.
        QTest::addColumn<int>("count");
        QTest::addColumn<std::optional<bool>>("hasMore");
        QTest::newRow("reports 100") << 100 << std::optional<bool>();
        QTest::newRow("reports 10") << 10 << std::optional<bool>(false);
        QTest::newRow("reports none") << -1 << std::optional<bool>(false);
    }
    void channelEndsByItsReportedCount() {
        QFETCH(int, count);
        QFETCH(std::optional<bool>, hasMore);
        FakeChannel channel;
        channel.answer = [count](const FakeChannel::Call& call) {
            return channelRange(call, 15, count < 0 ? std::nullopt : std::optional<qint64>(count));
        };
        // The adapter is a temporary that lives to the end of this statement. Waiting inside the
        // same statement is what keeps it alive while the task runs.
        const auto result = waitTask(channel.adapter()->probe(browseRequest(kListedChannel)));
        QCOMPARE(result.dataOrThrow().page.hasMore, hasMore);
    }

    void channelTabsNameTheirListing_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<SourceInputScope>("scope");
        QTest::addColumn<QString>("listed");
        QTest::newRow("shorts") << kListedChannel << SourceInputScope::shorts
                                << u"https://www.youtube.com/@name/shorts"_s;
        QTest::newRow("streams tab url")
            << u"https://www.youtube.com/@name/streams"_s << SourceInputScope::streams
            << u"https://www.youtube.com/@name/streams"_s;
        // The live address must not be rewritten to the streams tab, although both concern live
        // content.
        QTest::newRow("live alias unchanged")
            << u"https://www.youtube.com/@name/live"_s << SourceInputScope::liveAlias
            << u"https://www.youtube.com/@name/live"_s;
    }
    void channelTabsNameTheirListing() {
        QFETCH(QString, input);
        QFETCH(SourceInputScope, scope);
        QFETCH(QString, listed);
        FakeChannel channel;
        // Three rows with a reported count of three make a complete listing, so one call is enough
        // and its address is the one to check.
        channel.answer = [](const FakeChannel::Call& call) { return channelRange(call, 3, 3); };
        SourceBrowseRequest request = browseRequest(input);
        request.hint.scopeOverride = scope;
        QVERIFY(waitTask(channel.adapter()->probe(request)).isSuccess());
        QCOMPARE(channel.calls.first().url, listed);
    }

    // Refusals that a sign-in can lift are tried once more with fresh cookies.
    void channelRetriesRefusalsWithCookies_data() {
        // The calls column is the expected number of loader calls: 2 means one retry with cookies.
        // signInFailure tells whether the error must arrive as a SourceBrowseException with a kind
        // or must keep the text of the refusal.
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("hasCookies");
        QTest::addColumn<int>("calls");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<bool>("signInFailure");
        QTest::newRow("age, with cookies")
            << u"ERROR: Sign in to confirm your age. This video may be inappropriate for some users."_s
            << true << 2 << true << false;
        QTest::newRow("age, no cookies")
            << u"ERROR: Sign in to confirm your age. This video may be inappropriate for some users."_s
            << false << 1 << false << true;
        // Without cookies this refusal keeps its own text, whereas the age check above turns into
        // a typed failure.
        QTest::newRow("members only, no cookies")
            << u"ERROR: Join this channel to get access to members-only content like this video"_s << false
            << 1 << false << false;
        // Cookies are at hand here, yet one call is expected, because signing in can't cure this
        // error.
        QTest::newRow("not a sign-in matter") << u"yt-dlp binary not found"_s << true << 1 << false << false;
    }
    void channelRetriesRefusalsWithCookies() {
        QFETCH(QString, refusal);
        QFETCH(bool, hasCookies);
        QFETCH(int, calls);
        QFETCH(bool, succeeds);
        QFETCH(bool, signInFailure);
        FakeChannel channel;
        channel.hasCookies = hasCookies;
        channel.answer = [refusal](const FakeChannel::Call& call) {
            // Refuses as long as no cookies file is passed. The second call can therefore succeed
            // only if the leased file really reaches the loader.
            if (!call.cookiesFile)
                return Result<ChannelRangeLoad>::failure(PlainException(refusal));
            return channelRange(call, 2, 2);
        };
        const Result<SourceBrowseResult> result = waitTask(channel.adapter()->probe(browseRequest(kListedChannel)));
        QCOMPARE(channel.calls.size(), calls);
        QCOMPARE(result.isSuccess(), succeeds);
        if (calls == 2)
            QVERIFY(channel.calls.last().cookiesFile);
        if (!succeeds) {
            // Checks that a kind is present, not which one it is.
            QCOMPARE(listedFailureKind(result.exceptionOrNull()).has_value(), signInFailure);
            if (!signInFailure)
                QCOMPARE(browseFailureMessage(result.exceptionOrNull()), refusal);
        }
    }

    // The playlists tab lists only playlist rows, reads the channel once per
    // chain of pages and retries a sign-in wall with cookies.
    void channelPlaylistsTabListsPlaylists() {
        FakeChannel channel;
        channel.hasCookies = true;
        channel.metadata = [](const FakeChannel::Call&) {
            ChannelInfo info;
            info.id = u"UCchannel"_s;
            info.title = u"The Channel"_s;
            info.webpageUrl = kListedChannel;
            return Result<ChannelInfo>::success(info);
        };
        channel.playlists = [](const FakeChannel::Call& call) {
            // The listing is refused without cookies while the metadata call isn't, so the first
            // page needs three calls in this order: metadata, refused listing, listing with
            // cookies.
            if (!call.cookiesFile)
                return Result<QList<YouTubeSearchResult>>::failure(PlainException(
                    u"ERROR: Sign in to confirm your age. This video may be inappropriate for some users."_s));
            QList<YouTubeSearchResult> rows;
            for (int position = call.startIndex; position <= call.endIndex; ++position) {
                YouTubeSearchResult row;
                row.id = u"PL%1"_s.arg(position);
                row.title = u"List %1"_s.arg(position);
                row.url = u"https://www.youtube.com/playlist?list=PL%1"_s.arg(position);
                // Positions 2 and 3 become a video and a channel. Neither is a playlist, so the
                // adapter has to leave both out.
                if (position == 2)
                    row.url = u"https://www.youtube.com/watch?v=video2"_s;
                if (position == 3)
                    row.url = u"https://www.youtube.com/@other"_s;
                rows.append(row);
            }
            return Result<QList<YouTubeSearchResult>>::success(rows);
        };
        const auto adapter = channel.adapter();
        SourceBrowseRequest request = browseRequest(kListedChannel);
        request.hint.scopeOverride = SourceInputScope::playlists;
        // The proxy has to reach each loader call, including the metadata call and the retry,
        // which the loop further down checks.
        request.proxyUrl = u"http://127.0.0.1:3128"_s;
        const Result<SourceBrowseResult> first = waitTask(adapter->probe(request));
        QVERIFY(first.isSuccess());
        const SourceBrowseResult& page = first.dataOrThrow();
        // Of the 21 rows loaded, the last is the extra one that announces page 2. The other 20
        // lose the video and the channel, which leaves 18.
        QCOMPARE(page.page.entries.size(), 18);
        QCOMPARE(page.page.entries.first().position, 1);
        // Positions count the rows of the listing, not the entries kept. After row 1, rows 2 and 3
        // are dropped, so the second entry is at position 4.
        QCOMPARE(page.page.entries.at(1).position, 4);
        QCOMPARE(toString(page.page.entries.first().kind), toString(SourceEntryKind::collection));
        // The rows name no channel, so this name must come from the metadata.
        QCOMPARE(page.page.entries.first().publisher->name, u"The Channel"_s);
        QCOMPARE(page.title, u"The Channel"_s);
        QVERIFY(page.capabilities.contains(SourceCapability::openChild));
        QVERIFY(!page.capabilities.contains(SourceCapability::select));
        QVERIFY(page.page.nextCursor);
        // Metadata, the refused listing, then the listing with cookies.
        QCOMPARE(channel.calls.size(), 3);
        QCOMPARE(channel.calls.at(1).url, u"https://www.youtube.com/@name/playlists"_s);
        QCOMPARE(channel.calls.at(1).startIndex, 1);
        QCOMPARE(channel.calls.at(1).endIndex, 21);
        QVERIFY(channel.calls.at(2).cookiesFile);
        for (const FakeChannel::Call& call : std::as_const(channel.calls))
            QCOMPARE(call.proxyUrl, request.proxyUrl);

        // Emptied so that first() means the first call of page 2. That call is already a listing,
        // which shows that the metadata wasn't read again.
        channel.calls.clear();
        // A copy keeps the scope and the proxy of the first request. Only the page number and the
        // cursor change.
        SourceBrowseRequest next = request;
        next.pageNumber = 2;
        next.cursor = page.page.nextCursor;
        QVERIFY(waitTask(adapter->probe(next)).isSuccess());
        QCOMPARE(channel.calls.first().url, u"https://www.youtube.com/@name/playlists"_s);
        QCOMPARE(channel.calls.first().startIndex, 22);
    }

    void playlistPagesByItsCount_data() {
        // A count of -1 means an unknown size. A full page of 20 then leaves hasMore empty, while
        // 19 rows end the list. With a known size the page's end decides: page 2 ends at 40, so 40
        // videos leave nothing and 41 leave one more. The cursor column is true just where another
        // page is certain.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<int>("returned");
        QTest::addColumn<std::optional<bool>>("hasMore");
        QTest::addColumn<bool>("cursor");
        QTest::newRow("unknown size, full page") << -1 << 1 << 20 << std::optional<bool>() << false;
        QTest::newRow("unknown size, short page") << -1 << 1 << 19 << std::optional<bool>(false) << false;
        QTest::newRow("40, page 2") << 40 << 2 << 20 << std::optional<bool>(false) << false;
        QTest::newRow("41, page 2") << 41 << 2 << 20 << std::optional<bool>(true) << true;
    }
    void playlistPagesByItsCount() {
        QFETCH(int, count);
        QFETCH(int, pageNumber);
        QFETCH(int, returned);
        QFETCH(std::optional<bool>, hasMore);
        QFETCH(bool, cursor);
        FakeListing listing;
        listing.answer = [&](const FakeListing::Call& call) {
            return PlaylistListingResult::success(
                {playlistHead(u"PLabcdefghijk"_s, count < 0 ? std::nullopt : std::optional<qint64>(count)),
                 browseVideos(call.startIndex, call.startIndex + returned - 1)});
        };
        FakeExtractor extractor;
        const auto adapter =
            std::make_shared<LegacyYouTubePlaylistBrowseAdapter>(listing.loader(), extractor.extractor());
        // Held by value, because the Result returned by waitTask is gone after this statement and
        // a reference into it would dangle.
        const SourceBrowseResult result =
            waitTask(adapter->probe(browseRequest(kListedPlaylist, pageNumber))).dataOrThrow();
        // Unlike the channel adapter, this one asks for exactly one page without an extra row:
        // page 2 is 21 to 40.
        QCOMPARE(listing.calls.first().startIndex, (pageNumber - 1) * 20 + 1);
        QCOMPARE(listing.calls.first().endIndex, pageNumber * 20);
        QCOMPARE(result.page.hasMore, hasMore);
        QCOMPARE(result.page.nextCursor.has_value(), cursor);
        QCOMPARE(result.supports(SourceCapability::unknownTotal), count < 0);
        QCOMPARE(result.page.entries.first().position, (pageNumber - 1) * 20 + 1);
        QCOMPARE(toString(result.kind), toString(SourceKind::fixedCollection));
        // The address names no video, so page 1 reports the list as unanchored. Later pages say
        // nothing about an anchor.
        QVERIFY(result.anchorReconciliation ==
                (pageNumber == 1 ? std::optional(PlaylistAnchorReconciliation::unanchored) : std::nullopt));
    }

    // A mix is listed whole once; its later pages are cut from memory.
    void mixIsListedOnceAndPagedFromMemory() {
        FakeListing listing;
        listing.answer = [](const FakeListing::Call& call) {
            return listedRange(call, 50, playlistHead(u"RDv1"_s, 50));
        };
        FakeExtractor extractor;
        const auto adapter =
            std::make_shared<LegacyYouTubePlaylistBrowseAdapter>(listing.loader(), extractor.extractor());
        const SourceBrowseResult page1 = waitTask(adapter->probe(browseRequest(kListedMix))).dataOrThrow();
        // Carries no cursor, so the rows of page 2 must come from what this adapter instance
        // remembered of page 1.
        const SourceBrowseResult page2 = waitTask(adapter->probe(browseRequest(kListedMix, 2))).dataOrThrow();
        QCOMPARE(listing.calls.size(), 1);
        // A range of 0 to 0 asks for the whole list instead of one page.
        QCOMPARE(listing.calls.first().startIndex, 0);
        QCOMPARE(listing.calls.first().endIndex, 0);
        QCOMPARE(toString(page1.kind), toString(SourceKind::invocationSnapshot));
        QCOMPARE(toString(page1.stability), toString(SourceStability::invocationSnapshot));
        QCOMPARE(listedIds(page2).first(), u"v21"_s);
        QCOMPARE(page2.page.entries.last().position, 40);
        QCOMPARE(page2.totalCount, std::optional<int>(50));
        // The cursor is the number of the next page as text. Page 2 ends at 40 of 50, so page 3
        // exists.
        QCOMPARE(page2.page.nextCursor, std::optional<QString>(u"3"_s));
    }

    // Page 3 of a playlist opened at index 45 that shows another video there.
    void pinnedAnchorIsResolvedOnItsOwn_data() {
        // An empty extractedId makes the extraction fail, and an empty reason means that the entry
        // must carry none.
        QTest::addColumn<QString>("extractedId");
        QTest::addColumn<SourceEntryKind>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("confirmed") << u"anchorVid01"_s << SourceEntryKind::media << QString();
        QTest::newRow("another id") << u"otherVid001"_s << SourceEntryKind::unavailable
                                    << u"anchor_identity_mismatch"_s;
        QTest::newRow("extraction fails")
            << QString() << SourceEntryKind::unavailable << u"anchor_metadata_unavailable"_s;
    }
    void pinnedAnchorIsResolvedOnItsOwn() {
        QFETCH(QString, extractedId);
        QFETCH(SourceEntryKind, kind);
        QFETCH(QString, reason);
        FakeListing listing;
        listing.answer = [](const FakeListing::Call& call) {
            return listedRange(call, 100, playlistHead(u"PLabcdefghijk"_s, 100));
        };
        FakeExtractor extractor;
        extractor.answer = [&extractedId](const QString&) -> std::optional<YtDlpVideoInfo> {
            return extractedId.isEmpty() ? std::nullopt : std::optional(extractedVideo(extractedId));
        };
        const auto adapter =
            std::make_shared<LegacyYouTubePlaylistBrowseAdapter>(listing.loader(), extractor.extractor());
        // Index 45 lies on page 3, which covers positions 41 to 60. That is the page requested
        // here, so the anchor has to be reconciled with the listing.
        const QString url = kListedPlaylist + u"&v=anchorVid01&index=45"_s;
        const SourceBrowseResult result = waitTask(adapter->probe(browseRequest(url, 3))).dataOrThrow();
        QCOMPARE(listing.calls.first().startIndex, 41);
        QVERIFY(result.anchorReconciliation == PlaylistAnchorReconciliation::pinnedAnchorRequired);
        QVERIFY(result.anchorEntry);
        // The video is extracted once, by a plain watch address without the list and the index.
        QCOMPARE(extractor.calls, QStringList{u"https://www.youtube.com/watch?v=anchorVid01"_s});
        QCOMPARE(toString(result.anchorEntry->kind), toString(kind));
        // After a mismatch the entry keeps the id the address asked for, not the id that the
        // extraction returned.
        QCOMPARE(result.anchorEntry->canonicalId,
                 kind == SourceEntryKind::media ? extractedId : u"anchorVid01"_s);
        QCOMPARE(result.anchorEntry->position, 45);
        QCOMPARE(result.anchorEntry->unavailableReason,
                 reason.isEmpty() ? std::nullopt : std::optional(reason));
        QCOMPARE(result.anchor->videoId, u"anchorVid01"_s);
    }

    // A failed listing falls back to the anchored video on the anchor's page only.
    void failedListingFallsBackToTheAnchor_data() {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<bool>("single");
        QTest::newRow("anchor's page") << 3 << true;
        QTest::newRow("page 1") << 1 << false;
    }
    void failedListingFallsBackToTheAnchor() {
        QFETCH(int, pageNumber);
        QFETCH(bool, single);
        FakeListing listing;
        listing.answer = [](const FakeListing::Call&) {
            return PlaylistListingResult::failure(PlainException(u"Playlist fetch failed: 404"_s));
        };
        FakeExtractor extractor;
        // Extraction would succeed on either page. The failure on page 1 therefore comes from the
        // adapter's choice not to try, which the empty call list confirms.
        extractor.answer = [](const QString&) { return std::optional(extractedVideo(u"anchorVid01"_s)); };
        const auto adapter =
            std::make_shared<LegacyYouTubePlaylistBrowseAdapter>(listing.loader(), extractor.extractor());
        const Result<SourceBrowseResult> result =
            waitTask(adapter->probe(browseRequest(kListedPlaylist + u"&v=anchorVid01&index=45"_s, pageNumber)));
        QCOMPARE(result.isSuccess(), single);
        if (!single) {
            QCOMPARE(browseFailureMessage(result.exceptionOrNull()), u"Playlist fetch failed: 404"_s);
            QVERIFY(extractor.calls.isEmpty());
            return;
        }
        const SourceBrowseResult& one = result.dataOrThrow();
        QCOMPARE(toString(one.kind), toString(SourceKind::singleMedia));
        QCOMPARE(listedIds(one), QStringList{u"anchorVid01"_s});
        // The fallback is a listing of one video, so its position is 1 and its total is 1. Index
        // 45 of the playlist no longer applies.
        QCOMPARE(one.page.entries.first().position, 1);
        QCOMPARE(one.totalCount, std::optional<int>(1));
        QVERIFY(!one.anchorReconciliation);
    }

    void searchListsItsResultsPage_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<std::optional<QString>>("searchText");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("failure");
        // Is a results address but holds no search_query, so the probe must fail before any page
        // is loaded.
        QTest::newRow("results url without query")
            << u"https://www.youtube.com/results?sp=EgIQAQ"_s << std::optional<QString>() << QString()
            << u"A YouTube search query is required"_s;
        QTest::newRow("free text") << u"cats and dogs"_s << std::optional<QString>()
                                   << u"https://www.youtube.com/results?search_query=cats%20and%20dogs"_s
                                   << QString();
        QTest::newRow("results url with query")
            << u"https://www.youtube.com/results?search_query=cats"_s << std::optional<QString>()
            << u"https://www.youtube.com/results?search_query=cats"_s << QString();
        // The text of the hint wins over the input, and its outer spaces are kept: each becomes
        // %20.
        QTest::newRow("search text taken unchanged")
            << u"lofi"_s << std::optional<QString>(u" lofi beats "_s)
            << u"https://www.youtube.com/results?search_query=%20lofi%20beats%20"_s << QString();
        // The text ends up as an encoded query value, so the loader receives an address that
        // starts with https and not with dashes.
        QTest::newRow("text that looks like an option")
            << u"--exec rm"_s << std::optional<QString>()
            << u"https://www.youtube.com/results?search_query=--exec%20rm"_s << QString();
    }
    void searchListsItsResultsPage() {
        QFETCH(QString, input);
        QFETCH(std::optional<QString>, searchText);
        QFETCH(QString, listed);
        QFETCH(QString, failure);
        SourceBrowseRequest request = browseRequest(input);
        request.hint.searchText = searchText;
        request.hint.inputKind = SourceInputKind::search;
        request.proxyUrl = u"http://127.0.0.1:3128"_s;
        // Filled by the callback through a reference, so it has to be declared before the adapter.
        QStringList calls;
        LegacyYouTubeSearchBrowseAdapter adapter(std::make_shared<ScriptedSearchPages>(
            [&calls](QString url, int startIndex, int endIndex, std::optional<QString> proxyUrl) {
                // The address goes in first and may contain %20, which arg() reads as marker 20.
                // Since arg() replaces the lowest marker left, the numbers and the proxy still
                // land in 2, 3 and 4, and the encoded spaces survive.
                calls << u"%1 %2-%3 %4"_s.arg(url).arg(startIndex).arg(endIndex).arg(proxyUrl.value_or(u"-"_s));
                QList<YouTubeSearchResult> rows;
                const QStringList urls{u"https://www.youtube.com/watch?v=a"_s, u"https://www.youtube.com/@chan"_s,
                                       u"https://www.youtube.com/playlist?list=PLx"_s,
                                       u"https://www.youtube.com/watch?v=a"_s};
                for (int i = 0; i < urls.size(); ++i) {
                    YouTubeSearchResult row;
                    // The fourth row repeats the id and the address of the first, so four rows
                    // must give three entries.
                    row.id = i == 3 ? u"r0"_s : u"r%1"_s.arg(i);
                    row.url = urls.at(i);
                    row.channel = u"Someone"_s;
                    row.durationSeconds = i == 0 ? std::optional<qint64>(61) : std::nullopt;
                    rows.append(row);
                }
                return Result<QList<YouTubeSearchResult>>::success(rows);
            }));
        // Support depends on the hint, so it holds for the address without a query too. The
        // missing query is reported by probe.
        QVERIFY(adapter.supports(request.hint));
        const Result<SourceBrowseResult> result = waitTask(adapter.probe(request));
        if (!failure.isEmpty()) {
            QCOMPARE(browseFailureMessage(result.exceptionOrNull()), failure);
            QVERIFY(calls.isEmpty());
            return;
        }
        // One call for rows 1 to 21: a page of 20 plus one extra row. The four rows returned don't
        // reach that extra row, which is why hasMore is false below.
        QCOMPARE(calls, QStringList{listed + u" 1-21 http://127.0.0.1:3128"_s});
        const SourceBrowseResult& page = result.dataOrThrow();
        QCOMPARE(toString(page.kind), toString(SourceKind::search));
        // The title is the hint's text as given, or else the query read from the input, be it an
        // address or free text.
        QCOMPARE(page.title, searchText.value_or(LegacyYouTubeSearchBrowseAdapter::searchQuery(input)));
        QCOMPARE(page.page.hasMore, std::optional<bool>(false));
        QCOMPARE(page.page.entries.size(), 3); // the repeated id is dropped
        QCOMPARE(toString(page.page.entries.at(0).kind), toString(SourceEntryKind::media));
        QCOMPARE(toString(page.page.entries.at(1).kind), toString(SourceEntryKind::publisher));
        QCOMPARE(toString(page.page.entries.at(2).kind), toString(SourceEntryKind::collection));
        QCOMPARE(page.page.entries.at(0).publisher->name, u"Someone"_s);
        QVERIFY(page.capabilities.contains(SourceCapability::openChild));
    }

    // The loader's error text must reach the caller without a prefix or a replacement, as callers
    // may show it.
    void searchFailuresPassUnchanged() {
        SourceBrowseRequest request = browseRequest(u"cats"_s);
        request.hint.inputKind = SourceInputKind::search;
        LegacyYouTubeSearchBrowseAdapter adapter(
            std::make_shared<ScriptedSearchPages>([](QString, int, int, std::optional<QString>) {
                return Result<QList<YouTubeSearchResult>>::failure(
                    PlainException(u"Search page failed: boom"_s));
            }));
        QCOMPARE(browseFailureMessage(waitTask(adapter.probe(request)).exceptionOrNull()),
                 u"Search page failed: boom"_s);
    }
};

KORVEL_TEST_CLASS(YouTubeBrowseAdaptersTest);
#include "tst_youtube_browse_adapters.moc"
