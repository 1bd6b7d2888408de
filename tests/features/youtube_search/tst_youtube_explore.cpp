/*
 * Checks the explore rules, the notifiers behind them and the screen state on top, with scripted
 * in-memory sources instead of network, clipboard or yt-dlp. The sources record what they are
 * asked and answer from fields a test fills first. ExploreFixture joins a search and a detail
 * source to the real notifiers, and ScreenFixture wraps it with suggestions, recent terms and
 * usage events. Each test builds fixtures of its own, so rows share no state. Work that finishes
 * later is awaited with waitTask or the QTRY macros, while screen delays run on a manual clock
 * that moves only when a test advances it.
 */
#include "core/errors/app_exception.h"
#include "core/services/analytics/usage_events.h"
#include "core/utils/format/recent_searches_service.h"
#include "core/utils/process/process_cancellation.h"
#include "features/youtube_search/data/search_endpoints.h"
#include "features/youtube_search/domain/explore_topics.h"
#include "features/youtube_search/presentation/autocomplete_notifier.h"
#include "features/youtube_search/presentation/discovery_section.h"
#include "features/youtube_search/presentation/explore_feeds.h"
#include "features/youtube_search/presentation/explore_screen_state.h"
#include "features/youtube_search/presentation/recent_searches_notifier.h"
#include "features/youtube_search/presentation/youtube_explore_notifier.h"
#include "features/youtube_search/presentation/youtube_search_notifier.h"
#include "features/ytdlp/domain/ytdlp_exception.h"
#include "memory_list_store.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QCoroTimer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

using ExploreResults = QList<YouTubeSearchResult>;

// The id is the last part of the address, after the only equals sign, which lets ScriptedDetails
// recover it from the URL alone: "abc" goes in here and comes back as the id of the extracted
// video.
YouTubeSearchResult exploreVideo(const QString& id) {
    YouTubeSearchResult result;
    result.id = id;
    result.title = id;
    result.url = u"https://www.youtube.com/watch?v="_s + id;
    result.durationSeconds = 60;
    return result;
}

// A result whose channelId equals its id, the shape the tests use for a channel among videos. The
// feed tests expect such entries to be left out, and selecting one must not start an extraction.
YouTubeSearchResult channelEntry(const QString& id) {
    YouTubeSearchResult result;
    result.id = id;
    result.channelId = id;
    result.url = u"https://www.youtube.com/channel/"_s + id;
    return result;
}

// Reduces results to their ids in order, so that a failed comparison prints a short list and the
// order itself is checked.
QStringList exploreIds(const ExploreResults& results) {
    QStringList ids;
    for (const YouTubeSearchResult& result : results)
        ids.append(result.id);
    return ids;
}

// Suspends the caller for one 2 ms timeout and lets the event loop run meanwhile. The timer lives
// in this coroutine's frame and goes with it, so its repeating timeouts stop after the first.
QCoro::Task<> exploreTick() {
    QTimer timer;
    timer.start(2);
    co_await qCoro(timer).waitForTimeout();
}

// Searches that answer at once with what the test set for their query.
class AnsweringSearchSources final : public YouTubeSearchSources {
public:
    // Video and channel searches are both added here, so comparing the whole list also shows that
    // no search of the other kind ran.
    QStringList queries;
    std::optional<QString> proxyUrl() override { return std::nullopt; }
    QCoro::Task<Result<ExploreResults>> search(QString query, int, std::optional<QString>) override {
        queries << query;
        // Each search succeeds with the same single video, whatever the query. Tests can therefore
        // wait for a result count of 1 and then look at queries for what was asked.
        co_return Result<ExploreResults>::success(ExploreResults{exploreVideo(u"found"_s)});
    }
    QCoro::Task<Result<ExploreResults>> searchChannels(QString query, int, std::optional<QString>) override {
        queries << query;
        co_return Result<ExploreResults>::success(ExploreResults{});
    }
    QCoro::Task<Result<ChannelInfo>> channelMetadata(QString, std::optional<QString>) override {
        co_return Result<ChannelInfo>::failure(PlainException(u"none"_s));
    }
};

// Each extraction answers by the cookie browser and client it is asked
// with: a failure of the type set for that pair, else success. A held URL
// waits until it is let go or its run is cancelled.
class ScriptedDetails final : public ExploreDetailSource {
    // Counts a run as over when its coroutine leaves scope, by return or by exception alike. The
    // reference points into the source, so the source must outlive the runs it has started.
    struct Ended {
        int& count;
        ~Ended() { ++count; }
    };

public:
    // One recorded extraction. Browser and client are empty and seconds is 0 when the caller left
    // the option out. The shared cancellation lets a test see later whether that run was
    // cancelled.
    struct Call {
        QString url;
        QString browser;
        QString client;
        int seconds = 0;
        std::shared_ptr<ProcessCancellation> cancellation;
    };
    // The cookie browser set by the user, if there is one. When it is empty the notifier starts
    // without cookies and may go through the fallback list after that.
    std::optional<QString> configured;
    QStringList fallback{u"firefox"_s, u"chromium"_s};
    // Keyed exactly as answer() builds its key, with an empty half where the option is missing:
    // "|" is the plain first attempt, "firefox|" the one with Firefox cookies and the default
    // client.
    QHash<QString, YtDlpErrorType> failures; // "browser|client"
    std::optional<YtDlpErrorType> every;     // fails every attempt
    QSet<QString> held;
    // An entry is added as soon as a run starts, before any waiting, so calls.size() minus ended
    // is the number of runs still in progress.
    QList<Call> calls;
    // Runs that have answered or thrown.
    int ended = 0;

    std::optional<QString> cookiesFromBrowser() override { return configured; }
    QStringList cookiesFromBrowserFallbackChain() override { return fallback; }
    std::optional<QString> proxyUrl() override { return u"http://127.0.0.1:9"_s; }
    QCoro::Task<YtDlpVideoInfo> extractInfo(QString url, YtDlpExtractOptions options) override {
        // Hands over to a static coroutine that takes its arguments by value, so the address and
        // options stay alive in that coroutine's frame across suspensions.
        return answer(this, url, std::move(options));
    }

private:
    static QCoro::Task<YtDlpVideoInfo> answer(ScriptedDetails* self, QString url,
                                              YtDlpExtractOptions options) {
        // Kept as a local copy because a later run can append to calls while this one waits, and a
        // growing list may move its elements.
        const Call call{url, options.cookiesFromBrowser.value_or(QString()),
                        options.extractorClient.value_or(QString()), options.timeoutSecs.value_or(0),
                        options.cancellation};
        self->calls.append(call);
        // Created before the first suspension and before anything can throw, so a held, cancelled
        // or failed run is counted as well.
        const Ended end{self->ended};
        // Looks again after each tick whether the address is still held or the run was cancelled.
        // The cancellation pointer is used unchecked, so each extraction has to be given one.
        while (self->held.contains(url) && !call.cancellation->isCompleted())
            co_await exploreTick();
        // Comes after the wait, so a held run that was cancelled ends in an error and never in a
        // video. The error is botWall, a type after which the chain normally tries again, so only
        // the notifier's own look at the cancellation can stop further attempts.
        if (call.cancellation->isCompleted())
            throw YtDlpException(YtDlpErrorType::botWall, u"cancelled"_s);
        // With brave cookies and the client option "mweb,web" the key is "brave|mweb,web"; with
        // neither option it is just "|".
        const QString key = call.browser + u'|' + call.client;
        // Checked before the per-key failures, so a value in every wins over whatever failures
        // holds.
        if (self->every)
            throw YtDlpException(*self->every, u"failed with "_s + key);
        if (self->failures.contains(key))
            throw YtDlpException(self->failures.value(key), u"failed with "_s + key);
        YtDlpVideoInfo info;
        info.id = url.section(u'=', -1);
        // The title carries the key of the attempt that succeeded, which is how detailChains can
        // tell from the final state which step of the chain produced the detail.
        info.title = key;
        co_return info;
    }
};

// Members are initialised in the order they are declared, and the later ones take the earlier ones
// as arguments: searches and clock go into search, then search and details into owned. Moving a
// line up would pass on a pointer that is not set yet.
struct ExploreFixture {
    std::shared_ptr<AnsweringSearchSources> searches = std::make_shared<AnsweringSearchSources>();
    std::shared_ptr<test::ManualClock> clock =
        std::make_shared<test::ManualClock>(fromDateTime(QDateTime(QDate(2026, 12, 30), QTime(12, 0))));
    std::shared_ptr<YouTubeSearchNotifier> search = std::make_shared<YouTubeSearchNotifier>(searches, clock);
    std::shared_ptr<ScriptedDetails> details = std::make_shared<ScriptedDetails>();
    std::shared_ptr<YouTubeExploreNotifier> owned = std::make_shared<YouTubeExploreNotifier>(search, details);
    YouTubeExploreNotifier& notifier = *owned;

    // Reads only the loading flag of the current selection. A cancelled older run may still be
    // unwinding when this turns true, so tests that care also wait for details->ended to reach the
    // number of calls.
    bool settled() const { return !notifier.state().isLoadingDetail; }
    // Writes each run as browser|client|seconds in call order. An attempt without cookies or
    // client and with 30 seconds becomes "||30", one with the android client and 60 seconds
    // "|android|60".
    QStringList attempts() const {
        QStringList list;
        for (const ScriptedDetails::Call& call : details->calls)
            list << u"%1|%2|%3"_s.arg(call.browser, call.client).arg(call.seconds);
        return list;
    }
};

// Feeds whose searches answer after a tick with entries named after the
// query; the chart and the trending listing answer what the test set.
class ScriptedFeeds final : public ExploreFeedSources {
public:
    // Looked up by the exact query text. A query with no entry succeeds with an empty list, and
    // one that is also in failing fails whatever is stored here.
    QHash<QString, ExploreResults> answers;
    QSet<QString> failing;
    std::optional<QString> region;
    // The region of each chart request, in order, so a test can see what the choice between
    // detected, locale and default region came to.
    QStringList chartRegions;
    ExploreResults chart;
    // Left empty, the trending listing reports a failure; an empty list set here would be a
    // success without videos.
    std::optional<ExploreResults> trendingAnswer;
    bool toolsFail = false;
    int trendingRuns = 0;
    // Searches that have started but not answered, with the highest number seen at one time kept
    // in mostAtOnce.
    int running = 0;
    int mostAtOnce = 0;

    QCoro::Task<> toolsReady() override {
        // Throws instead of returning a failed Result, so this error reaches the caller of a feed
        // loader as an exception.
        if (toolsFail)
            throw PlainException(u"yt-dlp binary not found"_s);
        co_return;
    }
    std::optional<QString> proxyUrl() override { return std::nullopt; }
    QCoro::Task<Result<ExploreResults>> search(QString query, int, std::optional<QString>) override {
        return answer(this, query);
    }
    QCoro::Task<Result<ExploreResults>> trending(std::optional<QString>) override {
        ++trendingRuns;
        if (!trendingAnswer)
            co_return Result<ExploreResults>::failure(PlainException(u"Trending failed: no"_s));
        co_return Result<ExploreResults>::success(*trendingAnswer);
    }
    QCoro::Task<std::optional<QString>> detectRegion() override { co_return region; }
    QCoro::Task<ExploreResults> chartVideos(QString asked) override {
        chartRegions << asked;
        co_return chart;
    }

private:
    static QCoro::Task<Result<ExploreResults>> answer(ScriptedFeeds* self, QString query) {
        // Counted before the tick and released after it, so searches that overlap add up. Four
        // started together reach 4, while four run one after another would never pass 1.
        ++self->running;
        self->mostAtOnce = std::max(self->mostAtOnce, self->running);
        co_await exploreTick();
        --self->running;
        if (self->failing.contains(query))
            co_return Result<ExploreResults>::failure(PlainException(u"Search failed: no"_s));
        co_return Result<ExploreResults>::success(self->answers.value(query));
    }
};

// Keeps each event with its properties, so tests can compare the exact set of values sent and not
// just the event name.
class RecordedUsage final : public UsageEvents {
public:
    QList<QPair<QString, QVariantMap>> events;
    void track(const QString& name, const QVariantMap& properties) override {
        events.append({name, properties});
    }
};

// Records the sources asked for; the clipboard holds what the test put there.
class RecordedFinder final : public ExploreScreenServices {
public:
    QStringList queries;
    std::optional<QString> clipboard;
    void findSource(QString query, QPointer<QObject>) override { queries << query; }
    QCoro::Task<std::optional<QString>> clipboardText() override { co_return clipboard; }
};

// A free coroutine rather than a coroutine lambda with a capture: the parameter is copied into the
// coroutine's frame, so the service stays alive even if the lambda that called it is gone.
QCoro::Task<std::shared_ptr<RecentSearchesService>>
readyRecent(std::shared_ptr<RecentSearchesService> service) {
    co_return service;
}

// One Explore screen over real notifiers; suggestions answer from a list.
struct ScreenFixture {
    ExploreFixture explore;
    std::shared_ptr<test::ManualTimerSource> timers =
        std::make_shared<test::ManualTimerSource>(explore.clock);
    QStringList suggested;
    // The lambda holds the address of this fixture and writes into suggested, so the fixture must
    // stay where it was built for as long as suggestions can be asked for. The reply is the text
    // with " video" added.
    std::shared_ptr<AutocompleteNotifier> autocomplete = std::make_shared<AutocompleteNotifier>(
        [this](QString text) -> QCoro::Task<Result<QStringList>> {
            suggested << text;
            co_return Result<QStringList>::success(QStringList{text + u" video"_s});
        },
        timers);
    std::shared_ptr<RecentSearchesService> recentService =
        std::make_shared<RecentSearchesService>(std::make_shared<test::MemoryListStore>());
    std::shared_ptr<RecentSearchesNotifier> recent =
        std::make_shared<RecentSearchesNotifier>([service = recentService] { return readyRecent(service); });
    std::shared_ptr<RecordedUsage> usage = std::make_shared<RecordedUsage>();
    std::shared_ptr<StateCell<std::optional<qint64>>> selection =
        std::make_shared<StateCell<std::optional<qint64>>>();
    // Starts at 20 so that the rise to 50, which filtering the following tab causes, can be told
    // from the initial value.
    std::shared_ptr<StateCell<int>> feedLimit = std::make_shared<StateCell<int>>(20);
    std::shared_ptr<RecordedFinder> finder = std::make_shared<RecordedFinder>();

    // Builds a new screen over the same notifiers each time. Two screens opened from one fixture
    // share search mode and results, while the screen object itself is fresh. The two flags at the
    // end of the dependencies are always opposites, so turning explore off gives the screen that
    // stands on the following tab alone.
    std::unique_ptr<ExploreScreenState> open(ExploreScreenState::Section section,
                                             bool exploreEnabled = true) {
        ExploreScreenState::Deps deps{explore.owned, autocomplete, recent,
                                      usage,         selection,    feedLimit,
                                      finder,        timers,       {exploreEnabled, !exploreEnabled}};
        return std::make_unique<ExploreScreenState>(std::move(deps), section);
    }
    // Moves the manual clock by 300 ms, enough for a pending request for suggestions to go out.
    // Tests call it before reading suggested, both to see a request and to show that none was
    // waiting.
    void settle() { timers->advance(std::chrono::milliseconds(300)); }
};

} // namespace

// Test table columns pass through the meta-type system. The macro has to stand at global scope,
// where the using directive above makes the short type name visible.
Q_DECLARE_METATYPE(DiscoveryFeed)

class YouTubeExploreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the function with the _data suffix first and then runs the test once for each
    // row. The rows fit ten topics with a start that moves by four a day: two days on it is 8,
    // which gives the last two topics and then the first two; three days on it is 12, or 2 after
    // wrapping, so the list begins with Football.
    void topicsMoveOnByFourEachCalendarDay_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("topics");
        QTest::newRow("the first day")
            << QDate(2020, 1, 1) << QStringList{u"Music"_s, u"Gaming"_s, u"Football"_s, u"Tech"_s};
        QTest::newRow("two days on wraps")
            << QDate(2020, 1, 3) << QStringList{u"Workout"_s, u"Drawing"_s, u"Music"_s, u"Gaming"_s};
        QTest::newRow("after that") << QDate(2020, 1, 4)
                                    << QStringList{u"Football"_s, u"Tech"_s, u"Cooking"_s, u"Travel"_s};
    }
    void topicsMoveOnByFourEachCalendarDay() {
        QFETCH(QDate, day);
        QFETCH(QStringList, topics);
        QCOMPARE(mixedFeedTopics(day), topics);
    }

    // The detected region wins over the locale, and US is used when neither is known. The first
    // row sets both to different values, so it proves the order and not just that a value is
    // passed through.
    void chartRegions_data() {
        QTest::addColumn<std::optional<QString>>("detected");
        QTest::addColumn<std::optional<QString>>("locale");
        QTest::addColumn<QString>("region");
        QTest::newRow("detected") << std::optional<QString>(u"DE"_s) << std::optional<QString>(u"FR"_s)
                                  << u"DE"_s;
        QTest::newRow("locale") << std::optional<QString>() << std::optional<QString>(u"FR"_s) << u"FR"_s;
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>() << u"US"_s;
    }
    void chartRegions() {
        QFETCH(std::optional<QString>, detected);
        QFETCH(std::optional<QString>, locale);
        QFETCH(QString, region);
        QCOMPARE(chartRegion(detected, locale), region);
    }

    // Goes down the steps with one set of feeds: the chart, then the listing when the chart is
    // empty, then an empty list when the listing fails too. Only missing tools end in an
    // exception, which callers have to tell apart from an empty result.
    void trendingFallsBackFromTheChartToTheListing() {
        auto feeds = std::make_shared<ScriptedFeeds>();
        feeds->chart = {exploreVideo(u"chart1"_s)};
        QCOMPARE(exploreIds(test::waitTask(loadTrendingVideos(feeds, std::nullopt))),
                 QStringList{u"chart1"_s});
        // Neither a detected region nor a locale is given here, so the chart is asked for with the
        // last resort, US.
        QCOMPARE(feeds->chartRegions, QStringList{u"US"_s});
        // A chart with videos must be enough; the listing is not run as well.
        QCOMPARE(feeds->trendingRuns, 0);

        feeds->chart.clear();
        feeds->trendingAnswer = ExploreResults{exploreVideo(u"listed"_s)};
        QCOMPARE(exploreIds(test::waitTask(loadTrendingVideos(feeds, u"FR"_s))), QStringList{u"listed"_s});
        QCOMPARE(feeds->chartRegions.last(), u"FR"_s);

        feeds->trendingAnswer.reset();
        // Both steps come back with nothing, and the loader turns the listing's failure into an
        // empty list.
        QVERIFY(test::waitTask(loadTrendingVideos(feeds, std::nullopt)).isEmpty());

        feeds->toolsFail = true;
        QVERIFY_THROWS_EXCEPTION(PlainException, test::waitTask(loadTrendingVideos(feeds, std::nullopt)));
    }

    // Channels are dropped before the lists are interleaved, leaving Gaming with shared and g2.
    // Round one takes m1, shared and t1, round two skips the repeated shared and takes g2, round
    // three takes m3. Were the channel still holding its place, g2 would come after m3.
    void mixedFeedInterleavesTheDaysTopicsOnce() {
        auto feeds = std::make_shared<ScriptedFeeds>();
        // 1 January 2020: Music, Gaming, Football, Tech.
        feeds->answers[u"Music"_s] = {exploreVideo(u"m1"_s), exploreVideo(u"shared"_s),
                                      exploreVideo(u"m3"_s)};
        feeds->answers[u"Gaming"_s] = {exploreVideo(u"shared"_s), channelEntry(u"UCg"_s),
                                       exploreVideo(u"g2"_s)};
        // One failed topic must not spoil the feed; it adds nothing and the other three are still
        // merged.
        feeds->failing << u"Football"_s;
        feeds->answers[u"Tech"_s] = {exploreVideo(u"t1"_s)};
        const ExploreResults feed = test::waitTask(loadMixedFeed(feeds, QDate(2020, 1, 1)));
        QCOMPARE(exploreIds(feed), (QStringList{u"m1"_s, u"shared"_s, u"t1"_s, u"g2"_s, u"m3"_s}));
        // All four searches, the failing one included, have to be in progress together, so the
        // wait is that of the slowest and not the sum.
        QCOMPARE(feeds->mostAtOnce, 4);
    }

    // The ids run from t0n0 to t3n11 and are all different, so removing duplicates takes nothing
    // away and four lists of twelve give 48 entries.
    void mixedFeedHoldsAtMostFortyEight() {
        QList<ExploreResults> feeds;
        for (int topic = 0; topic < 4; ++topic) {
            ExploreResults list;
            for (int n = 0; n < 12; ++n)
                list << exploreVideo(u"t%1n%2"_s.arg(topic).arg(n));
            feeds << list;
        }
        QCOMPARE(interleaveFeeds(feeds).size(), 48);
    }

    // The channel between the two videos is left out and their order is kept. A failed search
    // gives an empty list instead of an exception, even though an answer is still stored for the
    // query.
    void categoryListsItsVideosOnly() {
        auto feeds = std::make_shared<ScriptedFeeds>();
        feeds->answers[u"K-Pop"_s] = {exploreVideo(u"k1"_s), channelEntry(u"UCk"_s), exploreVideo(u"k2"_s)};
        QCOMPARE(exploreIds(test::waitTask(loadCategoryVideos(feeds, u"K-Pop"_s))),
                 (QStringList{u"k1"_s, u"k2"_s}));
        feeds->failing << u"K-Pop"_s;
        QVERIFY(test::waitTask(loadCategoryVideos(feeds, u"K-Pop"_s)).isEmpty());
    }

    // Without a category the first feed with videos is shown, mixed before trending. If neither
    // has any, a feed still loading comes before a failed one, and a failed one before the list of
    // popular topics. With a category only the chosen feed counts.
    void discoverySections_data() {
        QTest::addColumn<std::optional<QString>>("category");
        QTest::addColumn<DiscoveryFeed>("mixed");
        QTest::addColumn<DiscoveryFeed>("trending");
        QTest::addColumn<DiscoveryFeed>("chosen");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("refreshing");
        // A default feed has no list and no failure, which the rows treat as still loading. The
        // empty feed differs in holding a list with nothing in it, meaning the load has finished.
        const DiscoveryFeed loading;
        const DiscoveryFeed empty{ExploreResults{}, false, false};
        const DiscoveryFeed failed{std::nullopt, false, true};
        const DiscoveryFeed mixedVideos{ExploreResults{exploreVideo(u"mix"_s)}, false, false};
        const DiscoveryFeed trendingVideos{ExploreResults{exploreVideo(u"trend"_s)}, false, false};
        // Has videos and is loading again at the same time: the list stays on screen and only the
        // refreshing flag is set.
        const DiscoveryFeed reloadingMixed{ExploreResults{exploreVideo(u"mix"_s)}, true, false};
        const std::optional<QString> none;
        const std::optional<QString> kpop(u"K-Pop"_s);
        QTest::newRow("mixed wins while trending loads")
            << none << mixedVideos << loading << loading << u"list"_s << u"mix"_s << false;
        QTest::newRow("empty mixed gives trending")
            << none << empty << trendingVideos << loading << u"list"_s << u"trend"_s << false;
        QTest::newRow("a shown list reloading")
            << none << reloadingMixed << empty << loading << u"list"_s << u"mix"_s << true;
        // The loading feed may still bring videos, so no error is shown while it is under way.
        QTest::newRow("one failed, one loading")
            << none << failed << loading << loading << u"loading"_s << QString() << false;
        QTest::newRow("both empty") << none << empty << empty << loading << u"topics"_s << QString() << false;
        QTest::newRow("one failed") << none << empty << failed << loading << u"error"_s << QString() << false;
        // Mixed and trending both have videos in the category rows, so a section that fell back to
        // them would show a list and fail the row.
        QTest::newRow("category without videos")
            << kpop << mixedVideos << trendingVideos << empty << u"noVideos"_s << QString() << false;
        QTest::newRow("category failed")
            << kpop << mixedVideos << trendingVideos << failed << u"error"_s << QString() << false;
        QTest::newRow("category loading")
            << kpop << mixedVideos << trendingVideos << loading << u"loading"_s << QString() << false;
    }
    void discoverySections() {
        QFETCH(std::optional<QString>, category);
        QFETCH(DiscoveryFeed, mixed);
        QFETCH(DiscoveryFeed, trending);
        QFETCH(DiscoveryFeed, chosen);
        QFETCH(QString, view);
        QFETCH(QString, first);
        QFETCH(bool, refreshing);
        const DiscoverySection section = discoverySection(category, mixed, trending, chosen);
        QCOMPARE(section.view, view);
        // An empty expected id stands for a section without videos, which also avoids calling
        // first() on an empty list.
        QCOMPARE(section.videos.isEmpty() ? QString() : section.videos.first().id, first);
        QCOMPARE(section.refreshing, refreshing);
        // A category name is shown as it is, while the other titles are translation keys; the flag
        // tells the view which of the two it has.
        QCOMPARE(section.titleIsKey, !category);
        QCOMPARE(section.title, category              ? *category
                                : view == u"topics"_s ? u"youtubeSearch.popularSearches"_s
                                                      : u"youtubeSearch.trendingTitle"_s);
    }

    // A stored endpoint is taken if it uses https, or http on the local machine. Anything else,
    // from other schemes to text that is not a JSON object, gives the public default. Each key
    // falls back by itself: setting suggest alone leaves charts at its default.
    void endpointsComeFromThePreference_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("suggest");
        QTest::addColumn<QString>("charts");
        const QString publicSuggest = SearchEndpoints::defaults().suggest.toString();
        const QString publicCharts = SearchEndpoints::defaults().charts.toString();
        QTest::newRow("none") << std::optional<QString>() << publicSuggest << publicCharts;
        // Addresses are put together: moc reads two slashes in a row in a raw string as a comment.
        const auto at = [](const QString& scheme, const QString& host) {
            return scheme + u":"_s + u"/"_s.repeated(2) + host;
        };
        const auto json = [](const QString& key, const QString& url) {
            // Both values are put in without escaping, so they must not contain quotes or
            // backslashes, or the text would no longer be valid JSON.
            return std::optional<QString>(u"{\"%1\":\"%2\"}"_s.arg(key, url));
        };
        QTest::newRow("loopback suggest") << json(u"suggest"_s, at(u"http"_s, u"127.0.0.1:8080"_s))
                                          << at(u"http"_s, u"127.0.0.1:8080"_s) << publicCharts;
        QTest::newRow("localhost charts") << json(u"charts"_s, at(u"http"_s, u"localhost:9"_s))
                                          << publicSuggest << at(u"http"_s, u"localhost:9"_s);
        QTest::newRow("another https host") << json(u"charts"_s, at(u"https"_s, u"charts.example"_s))
                                            << publicSuggest << at(u"https"_s, u"charts.example"_s);
        QTest::newRow("plain http elsewhere")
            << json(u"suggest"_s, at(u"http"_s, u"10.0.0.1"_s)) << publicSuggest << publicCharts;
        QTest::newRow("a file") << json(u"suggest"_s, at(u"file"_s, u"/etc/passwd"_s)) << publicSuggest
                                << publicCharts;
        QTest::newRow("not JSON") << std::optional<QString>(u"suggest=http://127.0.0.1"_s) << publicSuggest
                                  << publicCharts;
        // This is valid JSON but a list, so it has no keys to read and counts as no preference.
        QTest::newRow("a list") << std::optional<QString>(u"[1]"_s) << publicSuggest << publicCharts;
        // The host is 1,048,576 letters long. The scheme is https, which would be accepted
        // otherwise, so it is the size that makes this row fall back.
        QTest::newRow("a megabyte") << json(u"suggest"_s, at(u"https"_s, QString(1 << 20, u'a')))
                                    << publicSuggest << publicCharts;
    }
    void endpointsComeFromThePreference() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, suggest);
        QFETCH(QString, charts);
        const SearchEndpoints endpoints = SearchEndpoints::fromPreference(stored);
        QCOMPARE(endpoints.suggest.toString(), suggest);
        QCOMPARE(endpoints.charts.toString(), charts);
    }

    // Blank text must neither change the mode nor reach the sources. Going back has to reset two
    // notifiers, the explore state and the search results kept by the search notifier.
    void searchSwitchesPagesAndBackClearsIt() {
        ExploreFixture f;
        f.notifier.switchToSearch(u"   "_s, false);
        QCOMPARE(f.notifier.state().mode, ExploreMode::discovery);
        QVERIFY(f.searches->queries.isEmpty());

        f.notifier.switchToSearch(u"cats"_s, false);
        QCOMPARE(f.notifier.state().mode, ExploreMode::searchResults);
        QTRY_COMPARE(f.search->state().results.size(), 1);
        QCOMPARE(f.searches->queries, QStringList{u"cats"_s});

        f.notifier.backToDiscovery();
        QCOMPARE(f.notifier.state(), YouTubeExploreState{});
        QVERIFY(f.search->state().results.isEmpty());
    }

    void aChannelIsSelectedWithoutLoading() {
        ExploreFixture f;
        f.notifier.selectVideo(channelEntry(u"UCx"_s));
        QCOMPARE(f.notifier.state().selectedVideo->id, u"UCx"_s);
        QVERIFY(!f.notifier.state().isLoadingDetail);
        // A load the channel had started would run before the video's that follows it.
        f.notifier.selectVideo(exploreVideo(u"after"_s));
        // Waits for the run to end and not just to start, so that the call count below is read
        // once the video's load is through.
        QTRY_COMPARE(f.details->ended, 1);
        QCOMPARE(f.details->calls.size(), 1);
        QCOMPARE(f.details->calls.first().url, exploreVideo(u"after"_s).url);
    }

    // The chain starts with the configured browser or none, at 30 seconds. Without a configured
    // browser it goes through the fallback browsers, then drops cookies and tries other clients
    // with 45, 60, 75 and 90 seconds. A configured browser skips the fallback list and is kept for
    // the clients. A missing video or a time-out ends the chain at the first attempt.
    void detailChains_data() {
        QTest::addColumn<std::optional<QString>>("configured");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<std::optional<YtDlpErrorType>>("every");
        QTest::addColumn<QStringList>("attempts");
        QTest::addColumn<QString>("outcome");
        const std::optional<YtDlpErrorType> none;
        QTest::newRow("first attempt")
            << std::optional<QString>() << QStringList{} << none << QStringList{u"||30"_s} << u"detail |"_s;
        // The plain attempt and Firefox fail, so Chromium is the third and last call; no client is
        // tried once a browser has worked.
        QTest::newRow("second fallback browser")
            << std::optional<QString>() << QStringList{u"|"_s, u"firefox|"_s} << none
            << QStringList{u"||30"_s, u"firefox||30"_s, u"chromium||30"_s} << u"detail chromium|"_s;
        QTest::newRow("configured browser goes to the clients")
            << std::optional<QString>(u"brave"_s) << QStringList{u"brave|"_s} << none
            << QStringList{u"brave||30"_s, u"brave|mweb,web|45"_s} << u"detail brave|mweb,web"_s;
        // Seven attempts in all: one plain, two browsers and four clients. The error shown is that
        // of the last one, not of the first.
        QTest::newRow("every attempt fails")
            << std::optional<QString>() << QStringList{}
            << std::optional<YtDlpErrorType>(YtDlpErrorType::botWall)
            << QStringList{u"||30"_s,        u"firefox||30"_s,         u"chromium||30"_s,   u"|mweb,web|45"_s,
                           u"|android|60"_s, u"|android_creator|75"_s, u"|tv_embedded|90"_s}
            << u"error failed with |tv_embedded"_s;
        QTest::newRow("not found ends at once") << std::optional<QString>() << QStringList{}
                                                << std::optional<YtDlpErrorType>(YtDlpErrorType::notFound)
                                                << QStringList{u"||30"_s} << u"error failed with |"_s;
        QTest::newRow("a time-out ends at once") << std::optional<QString>() << QStringList{}
                                                 << std::optional<YtDlpErrorType>(YtDlpErrorType::timeout)
                                                 << QStringList{u"||30"_s} << u"error failed with |"_s;
    }
    void detailChains() {
        QFETCH(std::optional<QString>, configured);
        QFETCH(QStringList, failing);
        QFETCH(std::optional<YtDlpErrorType>, every);
        QFETCH(QStringList, attempts);
        QFETCH(QString, outcome);
        ExploreFixture f;
        f.details->configured = configured;
        f.details->every = every;
        // The listed keys fail with loginRequired, one of the errors after which the chain goes on
        // to its next attempt.
        for (const QString& key : failing)
            f.details->failures.insert(key, YtDlpErrorType::loginRequired);
        f.notifier.selectVideo(exploreVideo(u"abc"_s));
        QTRY_VERIFY(f.settled());
        // The whole list is compared, so an extra attempt, a different order or another time limit
        // fails the row as well.
        QCOMPARE(f.attempts(), attempts);
        const YouTubeExploreState& state = f.notifier.state();
        const QString seen = state.videoDetail ? u"detail "_s + state.videoDetail->title
                                               : u"error "_s + state.detailError.value_or(QString());
        // The expected outcome is compared as a beginning only, since a row gives no more of an
        // error text than the part that names the attempt.
        QVERIFY2(seen.startsWith(outcome), qPrintable(seen));
    }

    // The first load is held and then replaced. The plain attempt is set to fail, so the second
    // load needs two calls, plain and then Firefox, before it has a detail.
    void aNewerSelectionCancelsTheOlderLoad() {
        ExploreFixture f;
        f.details->held << exploreVideo(u"first"_s).url;
        f.details->failures.insert(u"|"_s, YtDlpErrorType::loginRequired);
        f.notifier.selectVideo(exploreVideo(u"first"_s));
        // The first run must have reached the source before it is replaced; otherwise there would
        // be no call whose cancellation could be checked.
        QTRY_COMPARE(f.details->calls.size(), 1);
        f.notifier.selectVideo(exploreVideo(u"second"_s));
        QTRY_VERIFY(f.settled());
        QCOMPARE(f.notifier.state().selectedVideo->id, u"second"_s);
        QCOMPARE(f.notifier.state().videoDetail->id, u"second"_s);
        // The cancelled run unwinds on a later tick. Only when each run has ended is it certain
        // that it can no longer change the state, so the detail is compared again after this.
        QTRY_COMPARE(f.details->ended, f.details->calls.size());
        // The first load ran once and gave up; only the second went down its chain.
        int firstRuns = 0;
        for (const ScriptedDetails::Call& call : f.details->calls)
            firstRuns += call.url.endsWith(u"first"_s) ? 1 : 0;
        // A second call for the first address would mean that the chain had taken the cancelled
        // run for an ordinary failure and moved on to the next browser.
        QCOMPARE(firstRuns, 1);
        QVERIFY(f.details->calls.first().cancellation->isCompleted());
        QCOMPARE(f.notifier.state().videoDetail->id, u"second"_s);

        f.details->held << exploreVideo(u"third"_s).url;
        f.notifier.selectVideo(exploreVideo(u"third"_s));
        // Until the third load reaches the source, the last call is still one for the second
        // video, so the address is waited for before that call's cancellation is read.
        QTRY_COMPARE(f.details->calls.last().url, exploreVideo(u"third"_s).url);
        f.notifier.clearSelection();
        // Checked without waiting: clearing the selection has to cancel the load before it
        // returns.
        QVERIFY(f.details->calls.last().cancellation->isCompleted());
        QTRY_COMPARE(f.details->ended, f.details->calls.size());
        // Compared after the run has ended, so an error left behind by the cancelled load would
        // show up here.
        QCOMPARE(f.notifier.state(), YouTubeExploreState{});
    }

    // With explore on, the section chosen by the destination decides the first tab. With it off,
    // the following list is shown even for the discovery section, and the tab header and preset
    // chip are gone.
    void theFirstTabFollowsTheDestinationAndTheBrand_data() {
        QTest::addColumn<int>("section");
        QTest::addColumn<bool>("exploreEnabled");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("hint");
        QTest::newRow("explore") << int(ExploreScreenState::Section::discovery) << true << u"discovery"_s
                                 << true << u"youtubeSearch.searchPlaceholder"_s;
        QTest::newRow("following") << int(ExploreScreenState::Section::subscriptions) << true
                                   << u"subscriptions"_s << true << u"followingWorkspace.searchVideos"_s;
        QTest::newRow("following on its own")
            << int(ExploreScreenState::Section::discovery) << false << u"subscriptions"_s << false
            << u"followingWorkspace.searchVideos"_s;
    }
    void theFirstTabFollowsTheDestinationAndTheBrand() {
        // The section travels through the table as an int, which needs no meta-type of its own,
        // and is cast back when the screen is opened.
        QFETCH(int, section);
        QFETCH(bool, exploreEnabled);
        QFETCH(QString, content);
        QFETCH(bool, header);
        QFETCH(QString, hint);
        ScreenFixture f;
        const auto screen = f.open(ExploreScreenState::Section(section), exploreEnabled);
        QCOMPARE(screen->contentId(), content);
        QCOMPARE(screen->showTabHeader(), header);
        QCOMPARE(screen->showPresetChip(), header);
        QCOMPARE(screen->hintKey(), hint);
        // With explore turned off, asking for the discovery tab must still leave the following
        // list on screen.
        screen->setActiveTab(ExploreScreenState::Tab::discovery);
        QCOMPARE(screen->contentId(), exploreEnabled ? u"discovery"_s : u"subscriptions"_s);
    }

    void aDiscoverSearchRecordsAndSearchesTheTrimmedText() {
        ScreenFixture f;
        // Loads the stored terms first, so the search below adds to a list that is ready.
        test::waitTask(f.recent->load());
        const auto screen = f.open(ExploreScreenState::Section::discovery);
        screen->textChanged(u"  cats "_s);
        QVERIFY(screen->overlayShown());
        f.settle();
        // The surrounding spaces are gone before suggestions are asked for, and only one request
        // goes out for the typed text.
        QCOMPARE(f.suggested, QStringList{u"cats"_s});
        QSignalSpy unfocus(screen.get(), &ExploreScreenState::unfocusFieldRequested);
        screen->performSearch(screen->fieldText());
        QVERIFY(!screen->overlayShown());
        QCOMPARE(unfocus.size(), 1);
        QCOMPARE(screen->contentId(), u"results"_s);
        QVERIFY(!screen->showTabHeader());
        QCOMPARE(f.explore.searches->queries, QStringList{u"cats"_s});
        // The term is stored by asynchronous work, so the list is waited for, while the search
        // itself has already been recorded one line earlier.
        QTRY_COMPARE(f.recent->state().terms, QStringList{u"cats"_s});
        QCOMPARE(f.usage->events.size(), 1);
        QCOMPARE(f.usage->events.first().first, u"search_performed"_s);
        // The properties are compared as a whole: the event names the platform and must not carry
        // the searched text.
        QCOMPARE(f.usage->events.first().second, (QVariantMap{{u"platform"_s, u"youtube"_s}}));

        // ExploreResults mode outlives the screen until back is pressed.
        const auto later = f.open(ExploreScreenState::Section::subscriptions);
        QCOMPARE(later->contentId(), u"results"_s);
        later->backToDiscovery();
        // Once the shared results mode is cleared, the second screen shows the tab it was opened
        // on, not the one the search came from.
        QCOMPARE(later->contentId(), u"subscriptions"_s);
        QVERIFY(f.explore.search->state().query.isEmpty());
    }

    // The clear button goes by the raw text and the overlay by the trimmed one, so three spaces
    // show the button but no suggestions. Searching for them changes no page and sends no event.
    void aBlankSearchDoesNothing() {
        ScreenFixture f;
        const auto screen = f.open(ExploreScreenState::Section::discovery);
        screen->textChanged(u"   "_s);
        QVERIFY(!screen->overlayShown());
        QVERIFY(screen->showsClearButton());
        screen->performSearch(u"   "_s);
        QCOMPARE(screen->contentId(), u"discovery"_s);
        QVERIFY(f.usage->events.isEmpty());
    }

    // Text on this tab filters the followed list in place. Whitespace alone leaves selection and
    // limit as they are; from the first real character the selection of 7 is dropped and the limit
    // goes from 20 to 50.
    void theFollowingTabFiltersAndNeverSearches() {
        ScreenFixture f;
        f.selection->set(7);
        const auto screen = f.open(ExploreScreenState::Section::subscriptions);
        screen->textChanged(u"  "_s);
        QCOMPARE(f.selection->state(), std::optional<qint64>(7));
        QCOMPARE(f.feedLimit->state(), 20);
        screen->textChanged(u" a"_s);
        // The filter keeps the text as typed, with its leading space, unlike the discover search,
        // which trims.
        QCOMPARE(screen->followingQuery(), u" a"_s);
        QCOMPARE(f.selection->state(), std::nullopt);
        QCOMPARE(f.feedLimit->state(), 50);
        QVERIFY(!screen->overlayShown());
        screen->performSearch(u" a"_s);
        QCOMPARE(screen->contentId(), u"subscriptions"_s);
        QVERIFY(f.explore.searches->queries.isEmpty());
        QVERIFY(f.usage->events.isEmpty());
        // Lets the delay for suggestions pass, so the empty list means that none were asked for
        // and not that a request was still waiting.
        f.settle();
        QVERIFY(f.suggested.isEmpty());

        // On this tab the call sets the filter text instead of starting a search on the results
        // page.
        screen->discoverySearch(u"Maker"_s);
        QCOMPARE(screen->followingQuery(), u"Maker"_s);
        screen->clearFollowingSearch();
        QVERIFY(screen->followingQuery().isEmpty());
        QVERIFY(screen->fieldText().isEmpty());
        // Looking for a source does trim its text, so the finder receives "maker".
        screen->findSource(u"  maker  "_s, nullptr);
        QCOMPARE(f.finder->queries, QStringList{u"maker"_s});
    }

    // Each tab has its own text, and the field shows that of the active one. Switching away closes
    // the overlay, and coming back brings the text and, for following, its filter.
    void eachTabKeepsItsOwnText() {
        ScreenFixture f;
        const auto screen = f.open(ExploreScreenState::Section::discovery);
        screen->textChanged(u"dogs"_s);
        screen->setActiveTab(ExploreScreenState::Tab::subscriptions);
        QVERIFY(screen->fieldText().isEmpty());
        QVERIFY(!screen->overlayShown());
        screen->textChanged(u"maker"_s);
        screen->setActiveTab(ExploreScreenState::Tab::discovery);
        QCOMPARE(screen->fieldText(), u"dogs"_s);
        // The restored text asks for suggestions again.
        QVERIFY(screen->overlayShown());
        screen->setActiveTab(ExploreScreenState::Tab::subscriptions);
        QCOMPARE(screen->fieldText(), u"maker"_s);
        QCOMPARE(screen->followingQuery(), u"maker"_s);
    }

    // The overlay closes 200 ms after the focus has gone. The first loss is undone after 150 ms,
    // and 100 ms later, at 250 ms, the overlay is still there, so the return of the focus stopped
    // the countdown. The second loss starts a full new one: open at 199 ms, closed at 200.
    void theOverlayClosesOnceTheFocusHasBeenGoneAWhile() {
        ScreenFixture f;
        const auto screen = f.open(ExploreScreenState::Section::discovery);
        screen->focusChanged(true);
        screen->textChanged(u"cats"_s);
        screen->focusChanged(false);
        f.timers->advance(std::chrono::milliseconds(150));
        screen->focusChanged(true);
        f.timers->advance(std::chrono::milliseconds(100));
        QVERIFY(screen->overlayShown());
        screen->focusChanged(false);
        f.timers->advance(std::chrono::milliseconds(199));
        QVERIFY(screen->overlayShown());
        f.timers->advance(std::chrono::milliseconds(1));
        QVERIFY(!screen->overlayShown());
    }

    // Spaces and line breaks around the text are removed, so blank text and a clipboard without
    // text both leave the field empty. The last row holds 1,048,576 characters, which must arrive
    // whole.
    void pastingTakesTheTrimmedTextWithoutSearching_data() {
        QTest::addColumn<std::optional<QString>>("clipboard");
        QTest::addColumn<QString>("field");
        QTest::newRow("text") << std::optional<QString>(u"  lofi beats \n"_s) << u"lofi beats"_s;
        QTest::newRow("blank") << std::optional<QString>(u" \n "_s) << QString();
        QTest::newRow("empty or secret") << std::optional<QString>() << QString();
        QTest::newRow("a megabyte") << std::optional<QString>(QString(1 << 20, u'x'))
                                    << QString(1 << 20, u'x');
    }
    void pastingTakesTheTrimmedTextWithoutSearching() {
        QFETCH(std::optional<QString>, clipboard);
        QFETCH(QString, field);
        ScreenFixture f;
        f.finder->clipboard = clipboard;
        const auto screen = f.open(ExploreScreenState::Section::discovery);
        screen->pasteFromClipboard();
        // The clipboard is read through a coroutine, so the field is waited for. The checks after
        // it show that pasting stays on the discovery page and sends no query.
        QTRY_COMPARE(screen->fieldText(), field);
        QCOMPARE(screen->contentId(), u"discovery"_s);
        QVERIFY(f.explore.searches->queries.isEmpty());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included at the end,
// after the class definition it refers to.
KORVEL_TEST_CLASS(YouTubeExploreTest);
#include "tst_youtube_explore.moc"
