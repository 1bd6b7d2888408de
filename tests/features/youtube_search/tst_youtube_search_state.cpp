/*
 * Checks the search feature at two levels: the pure rules that recognise channel addresses, put a
 * channel entry first and filter or sort a list, and the notifier that turns searches, further
 * pages and filter changes into one state. The notifier runs against scripted sources that record
 * each call and can hold or fail a query by its text. A test sets up those sources, waits for the
 * notifier's task, then compares the state and the recorded calls. Holding a query is what lets a
 * test start a second search, or dispose the notifier, while the first is still unanswered.
 */
#include "core/errors/app_exception.h"
#include "core/platform/clock.h"
#include "features/youtube_search/domain/youtube_search_rules.h"
#include "features/youtube_search/presentation/youtube_search_notifier.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QCoroTimer>
#include <QSet>
#include <QTest>
#include <QTimer>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;
namespace Rules = YouTubeSearchRules;

namespace {

using Results = QList<YouTubeSearchResult>;

// The default of 100 seconds passes the short duration filter, which filtersChangeWithoutAsking
// needs to keep all its videos.
YouTubeSearchResult numberedVideo(int n, std::optional<qint64> duration = 100) {
    YouTubeSearchResult result;
    result.id = u"vid%1"_s.arg(n);
    result.title = u"Video %1"_s.arg(n);
    result.url = u"https://www.youtube.com/watch?v=vid%1"_s.arg(n);
    result.durationSeconds = duration;
    return result;
}

YouTubeSearchResult channel(const QString& id, const QString& url) {
    YouTubeSearchResult result;
    result.id = id;
    result.title = id;
    result.channelId = id;
    result.url = url;
    return result;
}

// Both ends are included, so videos(1, 20) has 20 entries, and a `to` below `from` gives an empty
// list.
Results videos(int from, int to) {
    Results list;
    for (int n = from; n <= to; ++n)
        list.append(numberedVideo(n));
    return list;
}

QStringList idsOf(const Results& results) {
    QStringList ids;
    for (const YouTubeSearchResult& result : results)
        ids.append(result.id);
    return ids;
}

// A listing of `available` videos per query; the answers of held queries
// wait until the test lets them go.
class ScriptedSources final : public YouTubeSearchSources {
public:
    // One recorded request. `channels` tells which of the two search methods was used, and `proxy`
    // is what the caller passed in, not what proxyUrl() returned.
    struct Call {
        QString query;
        int count = 0;
        bool channels = false;
        std::optional<QString> proxy;
    };
    QList<Call> calls;
    // Query texts whose answers are held back, matched exactly as the notifier passes them on.
    // Taking a text out frees its answer at the next tick.
    QSet<QString> held;
    QSet<QString> failing;
    int available = 50;
    // Left empty, a channel lookup fails with "no channel", so tests that search for a handle
    // without setting this keep the entry built from the query.
    std::optional<ChannelInfo> metadata;
    QString proxy = u"http://proxy.local:8080"_s;

    std::optional<QString> proxyUrl() override { return proxy; }
    QCoro::Task<Result<Results>> search(QString query, int count, std::optional<QString> proxyUrl) override {
        return answer(this, {query, count, false, proxyUrl});
    }
    QCoro::Task<Result<Results>> searchChannels(QString query, int count,
                                                std::optional<QString> proxyUrl) override {
        return answer(this, {query, count, true, proxyUrl});
    }
    QCoro::Task<Result<ChannelInfo>> channelMetadata(QString, std::optional<QString>) override {
        return metadataAnswer(metadata);
    }

private:
    // A static coroutine with `call` by value keeps the request in its own frame across the waits.
    // `self` is a bare pointer, so the sources must outlive a held task.
    static QCoro::Task<Result<Results>> answer(ScriptedSources* self, Call call) {
        // QCoro tasks run at once up to their first suspension, so a held query is already in
        // `calls` when search() returns to the test.
        self->calls.append(call);
        // Looks again every 2 ms and hands control back to the event loop in between, so the test
        // can go on and change `held` while this waits.
        while (self->held.contains(call.query)) {
            QTimer tick;
            tick.start(2);
            co_await qCoro(tick).waitForTimeout();
        }
        // Checked after the hold, so a query that is both held and failing waits first and fails
        // when it is let go.
        if (self->failing.contains(call.query))
            co_return Result<Results>::failure(PlainException(u"Search failed: no network"_s));
        // The repository clamps every request to 50 entries.
        co_return Result<Results>::success(videos(1, std::min({call.count, self->available, 50})));
    }
    // The optional is copied into the coroutine, so a later change to `metadata` doesn't touch a
    // lookup that has already started.
    static QCoro::Task<Result<ChannelInfo>> metadataAnswer(std::optional<ChannelInfo> metadata) {
        if (!metadata)
            co_return Result<ChannelInfo>::failure(PlainException(u"no channel"_s));
        co_return Result<ChannelInfo>::success(*metadata);
    }
};

// Members are built in the order they are declared, so the notifier must stay last: its
// initialiser reads the sources and the clock. It is also destroyed first, while both still exist.
struct Fixture {
    std::shared_ptr<ScriptedSources> sources = std::make_shared<ScriptedSources>();
    std::shared_ptr<test::ManualClock> clock =
        std::make_shared<test::ManualClock>(fromDateTime(QDateTime(QDate(2026, 12, 30), QTime(12, 0))));
    YouTubeSearchNotifier notifier{sources, clock};
};

} // namespace

class YouTubeSearchStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the _data function first and then runs the test once per row. An empty
    // expected text stands for a query that names no channel.
    void queriesNamingAChannel_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("handle") << u" @maker "_s << u"https://www.youtube.com/@maker"_s;
        QTest::newRow("lone at") << u"@"_s << QString();
        QTest::newRow("bare domain") << u"youtube.com/@maker?si=x"_s << u"https://youtube.com/@maker"_s;
        QTest::newRow("www, channel id, query and fragment")
            << u"https://www.youtube.com/channel/UC123?view=0#top"_s
            << u"https://www.youtube.com/channel/UC123"_s;
        QTest::newRow("subdomain, custom name")
            << u"https://m.youtube.com/c/Maker"_s << u"https://m.youtube.com/c/Maker"_s;
        QTest::newRow("user") << u"www.youtube.com/user/old"_s << u"https://www.youtube.com/user/old"_s;
        QTest::newRow("a video") << u"https://www.youtube.com/watch?v=abc"_s << QString();
        QTest::newRow("host only") << u"https://www.youtube.com/"_s << QString();
        // The host ends in the same letters as youtube.com without being a subdomain of it, so a
        // plain suffix comparison would wrongly accept this row.
        QTest::newRow("another site ending alike") << u"https://notyoutube.com/@maker"_s << QString();
        QTest::newRow("words") << u"lo fi beats"_s << QString();
        QTest::newRow("blank") << u"   "_s << QString();
    }
    void queriesNamingAChannel() {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        // value_or turns "no value" into an empty string, so a single text column can describe
        // both outcomes.
        QCOMPARE(Rules::channelSearchUrlForQuery(query).value_or(QString()), expected);
    }

    void channelTokensAndTitles_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("title");
        // The token is the path part that names the channel: the @ is removed, and so is whatever
        // follows it, be it another path part, a query or a fragment.
        QTest::newRow("handle") << u"https://www.youtube.com/@maker/videos"_s << u"maker"_s << u"maker"_s;
        QTest::newRow("channel") << u"https://www.youtube.com/channel/UC1?x"_s << u"UC1"_s << u"UC1"_s;
        QTest::newRow("custom") << u"https://www.youtube.com/c/Name#f"_s << u"Name"_s << u"Name"_s;
        QTest::newRow("none") << u"https://www.youtube.com/watch?v=1"_s << QString() << QString();
    }
    void channelTokensAndTitles() {
        QFETCH(QString, url);
        QFETCH(QString, token);
        QFETCH(QString, title);
        QCOMPARE(Rules::channelTokenFromUrl(url).value_or(QString()), token);
        QCOMPARE(Rules::titleFromChannelUrl(url).value_or(QString()), title);
    }

    // An entry repeats the lead when its id or its address matches. `again` matches by id once
    // spaces, case and the closing slash are ignored, and `sameUrl` matches by address although
    // its id differs.
    void theLeadListsItsChannelOnce() {
        const YouTubeSearchResult lead = channel(u"UCmaker"_s, u"https://www.youtube.com/channel/UCmaker"_s);
        const YouTubeSearchResult again = channel(u" ucmaker/ "_s, u"https://www.youtube.com/@maker"_s);
        const YouTubeSearchResult sameUrl =
            channel(u"other"_s, u"https://www.youtube.com/channel/UCmaker/"_s);
        const YouTubeSearchResult another =
            channel(u"UCother"_s, u"https://www.youtube.com/channel/UCother"_s);
        // A video by the lead's own channel shares its channelId but is no repeat of the channel
        // entry, so it has to stay in the list.
        YouTubeSearchResult ownVideo = numberedVideo(1);
        ownVideo.channelId = u"UCmaker"_s;

        const Results listed = Rules::prependChannelLead(lead, {again, ownVideo, sameUrl, another});

        QCOMPARE(idsOf(listed), (QStringList{u"UCmaker"_s, u"vid1"_s, u"UCother"_s}));
        // Without a lead nothing is removed or added, not even the entry that would have been a
        // repeat above.
        QCOMPARE(Rules::prependChannelLead(std::nullopt, {again}), Results{again});
    }

    // The channel entry UClead has no duration, date or views, yet it is expected first under
    // every filter and sort order.
    void filtersShapeTheList_data() {
        QTest::addColumn<YouTubeSearchFilters>("filters");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << YouTubeSearchFilters{} << QStringList{u"UClead"_s, u"vid1"_s, u"vid2"_s,
                                                                       u"vid3"_s,   u"vid4"_s, u"vid5"_s};
        // 239 seconds is still short and 240 is not. vid3 has no known duration, so any duration
        // filter drops it.
        QTest::newRow("short keeps timed ones")
            << YouTubeSearchFilters{SearchSortBy::relevance, SearchDuration::short_,
                                    SearchUploadDate::anytime}
            << QStringList{u"UClead"_s, u"vid1"_s, u"vid4"_s};
        // Medium includes both ends: vid2 with 240 seconds and vid5 with 1200 both stay, which is
        // why the long row below keeps no video.
        QTest::newRow("medium, both bounds")
            << YouTubeSearchFilters{SearchSortBy::relevance, SearchDuration::medium,
                                    SearchUploadDate::anytime}
            << QStringList{u"UClead"_s, u"vid2"_s, u"vid5"_s};
        QTest::newRow("long") << YouTubeSearchFilters{SearchSortBy::relevance, SearchDuration::long_,
                                                      SearchUploadDate::anytime}
                              << QStringList{u"UClead"_s};
        // vid2, from 1 December, is 29 days old and goes, while vid4 is five days old and stays.
        // The date filter drops only entries with a readable date, so "3 days ago" and a missing
        // date remain, even under today.
        QTest::newRow("this week keeps relative ages")
            << YouTubeSearchFilters{SearchSortBy::relevance, SearchDuration::any, SearchUploadDate::thisWeek}
            << QStringList{u"UClead"_s, u"vid1"_s, u"vid3"_s, u"vid4"_s, u"vid5"_s};
        QTest::newRow("today") << YouTubeSearchFilters{SearchSortBy::relevance, SearchDuration::any,
                                                       SearchUploadDate::today}
                               << QStringList{u"UClead"_s, u"vid1"_s, u"vid3"_s, u"vid5"_s};
        // The relative age of vid3 is expected ahead of the dated entries, those follow from
        // newest to oldest, and vid5, which has no date, comes last.
        QTest::newRow("newest first, lead first")
            << YouTubeSearchFilters{SearchSortBy::uploadDate, SearchDuration::any, SearchUploadDate::anytime}
            << QStringList{u"UClead"_s, u"vid3"_s, u"vid1"_s, u"vid4"_s, u"vid2"_s, u"vid5"_s};
        // The views run 900, 500, 10 and 5, and the entry with no count goes to the end.
        QTest::newRow("most viewed, lead first")
            << YouTubeSearchFilters{SearchSortBy::viewCount, SearchDuration::any, SearchUploadDate::anytime}
            << QStringList{u"UClead"_s, u"vid4"_s, u"vid2"_s, u"vid1"_s, u"vid3"_s, u"vid5"_s};
    }
    void filtersShapeTheList() {
        QFETCH(YouTubeSearchFilters, filters);
        QFETCH(QStringList, expected);
        Results list{channel(u"UClead"_s, u"https://www.youtube.com/@lead"_s)};
        // Row i becomes the video numbered i + 1, so the first row is vid1. Changing the order or
        // values here changes the expected lists above.
        const struct {
            std::optional<qint64> duration;
            std::optional<QString> uploaded;
            std::optional<qint64> views;
        } rows[] = {{239, u"20261230"_s, 10},
                    {240, u"20261201"_s, 500},
                    {std::nullopt, u"3 days ago"_s, 5},
                    {30, u"20261225"_s, 900},
                    {1200, std::nullopt, std::nullopt}};
        for (int i = 0; i < 5; ++i) {
            YouTubeSearchResult entry = numberedVideo(i + 1, rows[i].duration);
            entry.uploadDate = rows[i].uploaded;
            entry.viewCount = rows[i].views;
            list.append(entry);
        }
        // The time is passed in, not read from the system, so the day and week limits give the
        // same result whenever the test runs.
        const QDateTime now(QDate(2026, 12, 30), QTime(18, 0));

        QCOMPARE(idsOf(Rules::applyFilters(list, filters, now)), expected);
    }

    // The first search fills the state, so the comparison with a default one shows that a query of
    // spaces clears it. The single recorded call belongs to "cats".
    void aBlankQueryResetsWithoutAsking() {
        Fixture f;
        test::waitTask(f.notifier.search(u"cats"_s));
        test::waitTask(f.notifier.search(u"  "_s));

        QCOMPARE(f.notifier.state(), YouTubeSearchState{});
        QCOMPARE(f.sources->calls.size(), 1);
    }

    // The first search is held until the second has finished, then let go. Waiting for its task
    // makes sure the late answer has arrived before the state is checked; otherwise the test could
    // pass too early.
    void onlyTheNewestSearchReachesTheState() {
        Fixture f;
        f.sources->held.insert(u"first"_s);
        QCoro::Task<> first = f.notifier.search(u"first"_s);
        test::waitTask(f.notifier.search(u"second"_s));
        f.sources->held.clear();
        test::waitTask(std::move(first));

        QCOMPARE(f.notifier.state().query, u"second"_s);
        // One page is 20 entries, though 50 are available.
        QCOMPARE(f.notifier.state().results.size(), 20);
        QCOMPARE(f.sources->calls.at(0).proxy, std::optional<QString>(f.sources->proxy));
    }

    // A page of 20 that comes back full is taken as a sign of more, even when the source has
    // exactly 20 and nothing follows. With 19 the end is certain.
    void aFullFirstPageMayHaveMore_data() {
        QTest::addColumn<int>("available");
        QTest::addColumn<bool>("hasMore");
        QTest::newRow("19") << 19 << false;
        QTest::newRow("20") << 20 << true;
    }
    void aFullFirstPageMayHaveMore() {
        QFETCH(int, available);
        QFETCH(bool, hasMore);
        Fixture f;
        f.sources->available = available;

        test::waitTask(f.notifier.search(u"cats"_s));

        const YouTubeSearchState& state = f.notifier.state();
        QCOMPARE(state.hasMore, hasMore);
        QCOMPARE(state.currentPage, 1);
        QCOMPARE(state.rawFetchedCount, available);
        QVERIFY(!state.isLoading);
    }

    // Each page asks again for the whole list from the start, with a count of 20, then 40, then
    // 60, and the longer answer replaces the shorter one. The third answer stops at 50, fewer than
    // the 60 asked for, so hasMore turns false although the source has 200.
    void pagesAskForLongerListsUntilTheClamp() {
        Fixture f;
        f.sources->available = 200;
        test::waitTask(f.notifier.search(u"cats"_s));
        test::waitTask(f.notifier.loadMore());
        QCOMPARE(f.sources->calls.last().count, 40);
        QCOMPARE(f.notifier.state().allResults.size(), 40);
        // Index 20 holds vid21, so the second answer wasn't appended behind the first, which would
        // have put vid1 here again.
        QCOMPARE(f.notifier.state().allResults.at(20).id, u"vid21"_s);
        QVERIFY(f.notifier.state().hasMore);

        test::waitTask(f.notifier.loadMore());
        QCOMPARE(f.sources->calls.last().count, 60);
        QCOMPARE(f.notifier.state().allResults.size(), 50);
        QCOMPARE(f.notifier.state().allResults.last().id, u"vid50"_s);
        QVERIFY(!f.notifier.state().hasMore);
        QCOMPARE(f.notifier.state().currentPage, 3);

        // With hasMore false the call returns without asking, so the count of requests stays at
        // three.
        test::waitTask(f.notifier.loadMore());
        QCOMPARE(f.sources->calls.size(), 3);
    }

    void aFailedPageKeepsWhatWasFound() {
        Fixture f;
        test::waitTask(f.notifier.search(u"cats"_s));
        // Set only after the first page has arrived, so that just the longer request fails.
        f.sources->failing.insert(u"cats"_s);

        test::waitTask(f.notifier.loadMore());

        const YouTubeSearchState& state = f.notifier.state();
        QCOMPARE(state.allResults.size(), 20);
        // hasMore stays true after the failure, so the same page can be asked for again.
        QVERIFY(state.hasMore);
        QVERIFY(!state.isLoadingMore);
        QCOMPARE(state.error, std::optional<QString>(u"Exception: Search failed: no network"_s));
        f.notifier.clearError();
        QVERIFY(!f.notifier.state().error);
    }

    void aFailedSearchShowsItsError() {
        Fixture f;
        f.sources->failing.insert(u"cats"_s);

        test::waitTask(f.notifier.search(u"cats"_s));

        const YouTubeSearchState& state = f.notifier.state();
        QCOMPARE(state.error, std::optional<QString>(u"Exception: Search failed: no network"_s));
        QVERIFY(!state.hasMore && !state.isLoading && state.results.isEmpty());
    }

    // The entries can't be fetched, but the query itself names a channel, so one entry is still
    // shown and the failure isn't reported as an error.
    void aFailedHandleSearchStillShowsTheChannel() {
        Fixture f;
        f.sources->failing.insert(u"@maker"_s);
        ChannelInfo info;
        info.id = u"UCmaker"_s;
        info.title = u"The Maker"_s;
        info.thumbnail = u"https://yt3.ggpht.com/a.jpg"_s;
        info.webpageUrl = u"https://www.youtube.com/@maker"_s;
        f.sources->metadata = info;

        test::waitTask(f.notifier.search(u"@maker"_s));

        const Results& shown = f.notifier.state().results;
        QCOMPARE(shown.size(), 1);
        // Polled because the channel's details may arrive after the search task has ended; until
        // then the entry carries a title made from the handle.
        QTRY_COMPARE(f.notifier.state().results.first().title, u"The Maker"_s);
        const YouTubeSearchResult lead = f.notifier.state().results.first();
        QCOMPARE(lead.id, u"UCmaker"_s);
        QCOMPARE(lead.thumbnail, info.thumbnail);
        QVERIFY(!f.notifier.state().error);
        QVERIFY(!f.notifier.state().hasMore);
    }

    // With nothing but the query to go on, the handle without its @ serves as id, channelId and
    // title, and the address is built from it.
    void theFallbackLeadComesFromTheHandle() {
        const YouTubeSearchResult lead = *Rules::channelLeadForQuery(u"@maker"_s, {});
        QCOMPARE(lead.id, u"maker"_s);
        QCOMPARE(lead.channelId, std::optional<QString>(u"maker"_s));
        QCOMPARE(lead.title, u"maker"_s);
        QCOMPARE(lead.url, u"https://www.youtube.com/@maker"_s);
        QVERIFY(lead.isChannel());
    }

    void aChannelAddressPutsItsChannelFirst() {
        Fixture f;

        test::waitTask(f.notifier.search(u"https://www.youtube.com/@maker?si=share"_s));

        const YouTubeSearchResult& lead = f.notifier.state().allResults.first();
        QCOMPARE(lead.url, u"https://www.youtube.com/@maker"_s);
        // 20 videos plus the channel entry. rawFetchedCount leaves that entry out, so it still
        // tells how many the source really returned.
        QCOMPARE(f.notifier.state().allResults.size(), 21);
        QCOMPARE(f.notifier.state().rawFetchedCount, 20);
    }

    // Filters are applied to the entries already held, so the call count stays at one. All 20
    // videos last 100 seconds and pass as short, and with the channel entry that makes 21.
    void filtersChangeWithoutAsking() {
        Fixture f;
        test::waitTask(f.notifier.search(u"@maker"_s));
        const YouTubeSearchFilters mostViewed{SearchSortBy::viewCount, SearchDuration::short_,
                                              SearchUploadDate::anytime};

        f.notifier.updateFilters(mostViewed);

        QCOMPARE(f.sources->calls.size(), 1);
        QCOMPARE(f.notifier.state().filters, mostViewed);
        QVERIFY(f.notifier.state().results.first().isChannel());
        QCOMPARE(f.notifier.state().results.size(), 21);
    }

    // The filters set beforehand would hide nearly everything, so a channel search puts them back
    // to the defaults before showing its answer.
    void channelSearchesStartFromDefaultFilters() {
        Fixture f;
        f.notifier.updateFilters({SearchSortBy::viewCount, SearchDuration::long_, SearchUploadDate::today});

        test::waitTask(f.notifier.search(u"maker"_s, true));

        QVERIFY(f.sources->calls.first().channels);
        QCOMPARE(f.notifier.state().filters, kDefaultSearchFilters);
        QVERIFY(f.notifier.state().channelsOnly);
    }

    // After dispose() the state is frozen as it was: the answer arrives, but isLoading stays true
    // and the results stay empty. A later loadMore() sends no request either.
    void aDisposedSearchIgnoresItsAnswer() {
        Fixture f;
        f.sources->held.insert(u"cats"_s);
        QCoro::Task<> running = f.notifier.search(u"cats"_s);
        f.notifier.dispose();
        f.sources->held.clear();
        test::waitTask(std::move(running));

        QVERIFY(f.notifier.state().isLoading);
        QVERIFY(f.notifier.state().results.isEmpty());
        test::waitTask(f.notifier.loadMore());
        QCOMPARE(f.sources->calls.size(), 1);
    }
};

KORVEL_TEST_CLASS(YouTubeSearchStateTest);
#include "tst_youtube_search_state.moc"
