#include "core/utils/format/formatters.h"
#include "core/platform/clock.h"
#include "features/youtube_search/domain/channel_search_results.h"
#include "features/youtube_search/domain/youtube_search_filters.h"
#include "features/youtube_search/presentation/download_action_guard.h"
#include "features/youtube_search/presentation/search_filter_chips.h"
#include "support/manual_clock.h"
#include "features/youtube_search/domain/youtube_search_result.h"
#include "features/youtube_search/domain/youtube_urls.h"
#include "support/english_translations.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

YouTubeSearchResult video(std::optional<qint64> duration, const QString& url = u"https://www.youtube.com/watch?v=abc"_s)
{
    YouTubeSearchResult result;
    result.id = u"abc"_s;
    result.url = url;
    result.durationSeconds = duration;
    return result;
}

Formatters englishFormatters()
{
    return Formatters(QLocale(u"en_US"_s), [](const QString& key, const QMap<QString, QString>&) { return key; },
                      std::make_shared<SystemClock>());
}

} // namespace

class YouTubeSearchRecordsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::EnglishTranslations> m_english = std::make_unique<test::EnglishTranslations>();

private Q_SLOTS:
    void channelOrNot_data()
    {
        QTest::addColumn<std::optional<qint64>>("duration");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("channel");
        QTest::newRow("handle, no length") << std::optional<qint64>(0) << u"https://www.youtube.com/@name"_s << true;
        QTest::newRow("handle with a length") << std::optional<qint64>(212) << u"https://www.youtube.com/@name"_s << false;
        QTest::newRow("channel id") << std::optional<qint64>() << u"https://www.youtube.com/channel/UC1"_s << true;
        QTest::newRow("legacy user") << std::optional<qint64>() << u"https://www.youtube.com/user/x"_s << true;
        QTest::newRow("custom") << std::optional<qint64>() << u"https://www.youtube.com/c/x"_s << true;
        QTest::newRow("playlist") << std::optional<qint64>() << u"https://www.youtube.com/playlist?list=PL1"_s << false;
    }
    void channelOrNot()
    {
        QFETCH(std::optional<qint64>, duration);
        QFETCH(QString, url);
        QFETCH(bool, channel);
        QCOMPARE(video(duration, url).isChannel(), channel);
    }

    void durations_data()
    {
        QTest::addColumn<std::optional<qint64>>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("absent") << std::optional<qint64>() << QString();
        QTest::newRow("zero") << std::optional<qint64>(0) << u"00:00"_s;
        QTest::newRow("59") << std::optional<qint64>(59) << u"00:59"_s;
        QTest::newRow("247") << std::optional<qint64>(247) << u"04:07"_s;
        QTest::newRow("hour") << std::optional<qint64>(3600) << u"1:00:00"_s;
        QTest::newRow("1:02:05") << std::optional<qint64>(3725) << u"1:02:05"_s;
        QTest::newRow("ten hours") << std::optional<qint64>(36000) << u"10:00:00"_s;
    }
    void durations()
    {
        QFETCH(std::optional<qint64>, seconds);
        QFETCH(QString, text);
        QCOMPARE(video(seconds).formattedDuration(), text);
    }

    void viewCounts_data()
    {
        QTest::addColumn<qint64>("views");
        QTest::addColumn<QString>("text");
        QTest::newRow("999") << qint64(999) << u"999 views"_s;
        QTest::newRow("1000") << qint64(1000) << u"1.0K views"_s;
        QTest::newRow("999999") << qint64(999'999) << u"1000.0K views"_s;
        QTest::newRow("1.5 million") << qint64(1'500'000) << u"1.5M views"_s;
        QTest::newRow("2.5 billion") << qint64(2'500'000'000) << u"2.5B views"_s;
    }
    void viewCounts()
    {
        QFETCH(qint64, views);
        QFETCH(QString, text);
        YouTubeSearchResult result = video(10);
        result.viewCount = views;
        QCOMPARE(result.formattedViewCount(), text);
        QCOMPARE(video(10).formattedViewCount(), QString());
    }

    void uploadDates_data()
    {
        const QDateTime now(QDate(2026, 3, 29), QTime(12, 0));
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("upload");
        QTest::addColumn<QString>("text");
        const auto back = [&now](int days) { return now.date().addDays(-days).toString(u"yyyyMMdd"_s); };
        QTest::newRow("today") << now << back(0) << u"Today"_s;
        QTest::newRow("one day") << now << back(1) << u"1 day ago"_s;
        QTest::newRow("six days") << now << back(6) << u"6 days ago"_s;
        QTest::newRow("two weeks") << now << back(14) << u"2 weeks ago"_s;
        QTest::newRow("45 days") << now << back(45) << u"1 month ago"_s;
        QTest::newRow("400 days") << now << back(400) << u"1 year ago"_s;
        // Midnight to midnight across the spring change of clocks is still one day.
        QTest::newRow("across a clock change") << QDateTime(QDate(2026, 3, 30), QTime(0, 30)) << u"20260329"_s
                                               << u"1 day ago"_s;
        QTest::newRow("future") << now << u"20260410"_s << u"Apr 10, 2026"_s;
        QTest::newRow("not a date") << now << u"20261340"_s << u"20261340"_s;
        QTest::newRow("hours ago in a sentence") << now << u"Streamed 2 hours ago"_s << u"2 h ago"_s;
        QTest::newRow("seconds in capitals") << now << u"5 SECONDS AGO"_s << u"Just now"_s;
        QTest::newRow("weeks") << now << u"3 weeks ago"_s << u"3 weeks ago"_s;
        QTest::newRow("today in any case") << now << u" ToDaY "_s << u"Today"_s;
        QTest::newRow("seven digits") << now << u"2026032"_s << u"2026032"_s;
        QTest::newRow("other text") << now << u"Premiered"_s << u"Premiered"_s;
        QTest::newRow("blank") << now << u"  "_s << QString();
    }
    void uploadDates()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, upload);
        QFETCH(QString, text);
        YouTubeSearchResult result = video(10);
        result.uploadDate = upload;
        QCOMPARE(result.formattedUploadDate(englishFormatters(), now), text);
    }

    // Ages and plain view counts take the number's form in the language:
    // Arabic's two, few and many, Russian's few and many.
    void agesAndViewsAgreeWithTheirNumber_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("upload");
        QTest::addColumn<qint64>("views");
        QTest::addColumn<QString>("text");
        const QDate today(2026, 3, 29);
        const auto back = [&today](int days) { return today.addDays(-days).toString(u"yyyyMMdd"_s); };
        QTest::newRow("ar two days") << u"ar"_s << back(2) << qint64(-1) << u"منذ يومين"_s;
        QTest::newRow("ar three days") << u"ar"_s << back(3) << qint64(-1) << u"منذ 3 أيام"_s;
        QTest::newRow("ar eleven months") << u"ar"_s << back(335) << qint64(-1) << u"منذ 11 شهرًا"_s;
        QTest::newRow("ar five hours") << u"ar"_s << u"5 hours ago"_s << qint64(-1) << u"قبل 5 ساعات"_s;
        QTest::newRow("ar eleven minutes") << u"ar"_s << u"11 minutes ago"_s << qint64(-1) << u"قبل 11 دقيقة"_s;
        QTest::newRow("ar two views") << u"ar"_s << QString() << qint64(2) << u"مشاهدتان"_s;
        QTest::newRow("ar three views") << u"ar"_s << QString() << qint64(3) << u"3 مشاهدات"_s;
        QTest::newRow("ar 100 views") << u"ar"_s << QString() << qint64(100) << u"100 مشاهدة"_s;
        // Thousands and more carry a decimal, which takes no number form.
        QTest::newRow("ar 1,500 views") << u"ar"_s << QString() << qint64(1500) << u"1.5 ألف مشاهدة"_s;
        QTest::newRow("ar 2.5M views") << u"ar"_s << QString() << qint64(2'500'000) << u"2.5 مليون مشاهدة"_s;
        QTest::newRow("ru 1,500 views") << u"ru"_s << QString() << qint64(1500) << u"Просмотров: 1.5 тыс."_s;
        QTest::newRow("ru 3B views") << u"ru"_s << QString() << qint64(3'000'000'000) << u"Просмотров: 3.0 млрд"_s;
        QTest::newRow("ru two days") << u"ru"_s << back(2) << qint64(-1) << u"2 дня назад"_s;
        QTest::newRow("ru five days") << u"ru"_s << back(5) << qint64(-1) << u"5 дней назад"_s;
        QTest::newRow("ru three weeks") << u"ru"_s << back(21) << qint64(-1) << u"3 недели назад"_s;
        QTest::newRow("ru 21 views") << u"ru"_s << QString() << qint64(21) << u"21 просмотр"_s;
        QTest::newRow("ru 3 views") << u"ru"_s << QString() << qint64(3) << u"3 просмотра"_s;
        QTest::newRow("ru 11 views") << u"ru"_s << QString() << qint64(11) << u"11 просмотров"_s;
    }
    void agesAndViewsAgreeWithTheirNumber()
    {
        QFETCH(QString, language);
        QFETCH(QString, upload);
        QFETCH(qint64, views);
        QFETCH(QString, text);
        m_english.reset();
        QString shown;
        {
            const test::EnglishTranslations translations(language);
            YouTubeSearchResult result = video(10);
            if (views >= 0)
                result.viewCount = views;
            else
                result.uploadDate = upload;
            shown = views >= 0 ? result.formattedViewCount()
                               : result.formattedUploadDate(englishFormatters(), QDateTime(QDate(2026, 3, 29), QTime(12, 0)));
        }
        m_english = std::make_unique<test::EnglishTranslations>();
        QCOMPARE(shown, text);
    }

    void thumbnails_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("thumbnail");
        QTest::addColumn<QString>("high");
        QTest::newRow("youtube still")
            << u"abc"_s << u"https://www.youtube.com/watch?v=abc"_s << u"https://i.ytimg.com/vi/abc/default.jpg"_s
            << u"https://i.ytimg.com/vi/abc/mqdefault.jpg"_s;
        QTest::newRow("other host") << u"abc"_s << u"https://www.youtube.com/watch?v=abc"_s
                                    << u"https://cdn.example.com/a.jpg"_s << u"https://cdn.example.com/a.jpg"_s;
        QTest::newRow("channel") << u"UC1"_s << u"https://www.youtube.com/channel/UC1"_s
                                 << u"https://yt3.ggpht.com/a.jpg"_s << u"https://yt3.ggpht.com/a.jpg"_s;
        QTest::newRow("no id") << QString() << u"https://www.youtube.com/watch?v="_s
                               << u"https://i.ytimg.com/vi/x/default.jpg"_s << u"https://i.ytimg.com/vi/x/default.jpg"_s;
        QTest::newRow("empty") << u"abc"_s << u"https://www.youtube.com/watch?v=abc"_s << QString() << QString();
    }
    void thumbnails()
    {
        QFETCH(QString, id);
        QFETCH(QString, url);
        QFETCH(QString, thumbnail);
        QFETCH(QString, high);
        YouTubeSearchResult result = video(10, url);
        result.id = id;
        result.thumbnail = thumbnail;
        QCOMPARE(result.highQualityThumbnail().value_or(QString()), high);
        if (high.contains(u"mqdefault"_s))
            QCOMPARE(*result.maxResThumbnail(), u"https://i.ytimg.com/vi/abc/maxresdefault.jpg"_s);
    }

    void recordsCompareByValue()
    {
        YouTubeSearchResult a = video(10);
        YouTubeSearchResult b = video(10);
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(a == b);
        b.availability = u"public"_s;
        QVERIFY(a != b);
        QVERIFY(a.toString().startsWith(u"YouTubeSearchResult(id: abc, title: , channel: null"_s));

        const YouTubeSearchFilters one = YouTubeSearchFilters().copyWith(SearchSortBy::viewCount, SearchDuration::long_);
        const YouTubeSearchFilters two{SearchSortBy::viewCount, SearchDuration::long_, SearchUploadDate::anytime};
        QVERIFY(one == two);
        QCOMPARE(qHash(one), qHash(two));
        QVERIFY(one.copyWith(std::nullopt).sortBy == SearchSortBy::viewCount);
        QCOMPARE(label(SearchDuration::short_), u"Under 4 minutes"_s);
        QCOMPARE(label(SearchUploadDate::thisWeek), u"This week"_s);
        QCOMPARE(toString(SearchSortBy::uploadDate), u"SearchSortBy.uploadDate"_s);
    }

    void channelsAreGroupedOncePerChannel()
    {
        const auto row = [](QString id, QString url, std::optional<QString> channelId, std::optional<QString> channel,
                            std::optional<QString> thumbnail, std::optional<qint64> duration) {
            YouTubeSearchResult result;
            result.id = id;
            result.url = url;
            result.channelId = channelId;
            result.channel = channel;
            result.thumbnail = thumbnail;
            result.durationSeconds = duration;
            return result;
        };
        const QList<YouTubeSearchResult> input{
            row(u"v1"_s, u"https://www.youtube.com/watch?v=v1"_s, u"UCabc"_s, u" Maker "_s, {}, 30),
            row(u"UCABC"_s, u"https://www.youtube.com/channel/UCABC"_s, u"UCABC"_s, u"Maker"_s, u"https://t/m"_s, {}),
            row(u"v2"_s, u"https://www.youtube.com/watch?v=v2"_s, u"ucabc"_s, u"Maker"_s, {}, 40),
            row(u"v3"_s, u"https://www.youtube.com/watch?v=v3"_s, {}, u"Nobody"_s, {}, 40),
            row(u"v4"_s, u"https://www.youtube.com/watch?v=v4"_s, u"@handle"_s, u"Handle"_s, {}, 40),
            row(u"x"_s, u"https://www.youtube.com/@Name/videos"_s, {}, {}, {}, {}),
            row(u"fallback"_s, u"https://www.youtube.com/@"_s, {}, {}, {}, {}),
            row(u"dup"_s, u"https://www.youtube.com/@name"_s, {}, {}, u"https://t/n"_s, {}),
        };
        const QList<YouTubeSearchResult> channels = channelSearchResults(input);
        QStringList ids;
        for (const YouTubeSearchResult& channel : channels)
            ids << channel.id + u' ' + channel.url;
        QCOMPARE(ids, (QStringList{u"UCABC https://www.youtube.com/channel/UCABC"_s,
                                   u"@handle https://www.youtube.com/@handle"_s,
                                   u"dup https://www.youtube.com/@name"_s,
                                   u"fallback https://www.youtube.com/@"_s}));
        QVERIFY(channelSearchResults({}).isEmpty());
    }

    void downloadGuardRefusesWithinItsWindow()
    {
        const auto timers = std::make_shared<test::ManualTimerSource>(std::make_shared<test::ManualClock>());
        DownloadActionGuard guard(timers);
        int runs = 0;
        QList<bool> busy;
        const auto record = [&busy](bool value) { busy << value; };
        QVERIFY(guard.tryRun([&runs] { ++runs; }, record));
        timers->advance(std::chrono::milliseconds(100));
        QVERIFY(!guard.tryRun([&runs] { ++runs; }, record));
        QCOMPARE(runs, 1);
        QCOMPARE(busy, QList<bool>{true});
        timers->advance(std::chrono::milliseconds(1900));
        QCOMPARE(busy, (QList<bool>{true, false}));
        QVERIFY(guard.tryRun([&runs] { ++runs; }, record));
        QCOMPARE(runs, 2);

        guard.dispose();
        timers->advance(std::chrono::seconds(5));
        QCOMPARE(busy, (QList<bool>{true, false, true}));

        busy.clear();
        DownloadActionGuard failing(timers);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 failing.tryRun([] { throw std::runtime_error("no"); }, record));
        QCOMPARE(busy, (QList<bool>{true, false}));
        QVERIFY(failing.tryRun([&runs] { ++runs; }, record));
    }

    void filterChipsReplaceOnlyTheirOwnFilter_data() {
        QTest::addColumn<int>("chip");
        QTest::addColumn<int>("choice");
        QTest::addColumn<YouTubeSearchFilters>("after");
        QTest::addColumn<QStringList>("labels");
        const YouTubeSearchFilters start{SearchSortBy::viewCount, SearchDuration::any, SearchUploadDate::anytime};
        QTest::newRow("duration short") << 1 << 1
                                        << YouTubeSearchFilters{SearchSortBy::viewCount, SearchDuration::short_,
                                                                SearchUploadDate::anytime}
                                        << QStringList{u"youtubeSearch.sortViewCount"_s, u"youtubeSearch.durationShort"_s,
                                                       u"youtubeSearch.uploadAnytime"_s};
        QTest::newRow("upload this year") << 2 << 4
                                          << YouTubeSearchFilters{SearchSortBy::viewCount, SearchDuration::any,
                                                                  SearchUploadDate::thisYear}
                                          << QStringList{u"youtubeSearch.sortViewCount"_s, u"youtubeSearch.durationAny"_s,
                                                         u"youtubeSearch.uploadThisYear"_s};
        QTest::newRow("sort back to relevance") << 0 << 0 << kDefaultSearchFilters
                                                << QStringList{u"youtubeSearch.sortRelevance"_s,
                                                               u"youtubeSearch.durationAny"_s,
                                                               u"youtubeSearch.uploadAnytime"_s};
        QTest::newRow("choice out of range") << 1 << 4 << start
                                             << QStringList{u"youtubeSearch.sortViewCount"_s,
                                                            u"youtubeSearch.durationAny"_s,
                                                            u"youtubeSearch.uploadAnytime"_s};
        QTest::newRow("no such chip") << 3 << 0 << start
                                      << QStringList{u"youtubeSearch.sortViewCount"_s, u"youtubeSearch.durationAny"_s,
                                                     u"youtubeSearch.uploadAnytime"_s};
    }
    void filterChipsReplaceOnlyTheirOwnFilter() {
        QFETCH(int, chip);
        QFETCH(int, choice);
        QFETCH(YouTubeSearchFilters, after);
        QFETCH(QStringList, labels);
        const YouTubeSearchFilters start{SearchSortBy::viewCount, SearchDuration::any, SearchUploadDate::anytime};
        const YouTubeSearchFilters chosen = withFilterChoice(start, chip, choice);
        QCOMPARE(chosen, after);
        const QList<SearchFilterChip> chips = searchFilterChips(chosen);
        QCOMPARE(chips.size(), 3);
        QStringList shown;
        for (const SearchFilterChip& each : chips) {
            shown << each.labelKey;
            // A chip is lit exactly when it is off its first choice, which its dialog marks.
            QCOMPARE(each.active, each.selected != 0);
            QCOMPARE(each.choiceKeys.at(each.selected), each.labelKey);
        }
        QCOMPARE(shown, labels);
        QCOMPARE(anyFilterActive(chosen), chosen != kDefaultSearchFilters);
        QCOMPARE(chips.at(2).choiceKeys.size(), 5);
    }

    void thePreviewPlaysTheVideoItsAddressNames_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("video");
        const QString id = u"dQw4w9WgXcQ"_s;
        QTest::newRow("own id wins over the address") << id << u"https://example.org/page"_s << id;
        QTest::newRow("own id trimmed") << u"  dQw4w9WgXcQ "_s << QString() << id;
        QTest::newRow("short link") << u"x"_s << u"https://youtu.be/dQw4w9WgXcQ?t=3"_s << id;
        QTest::newRow("short link without an id") << QString() << u"https://youtu.be/short"_s << QString();
        QTest::newRow("watch page") << QString() << u"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=1"_s << id;
        QTest::newRow("upper-case host") << QString() << u"https://M.YOUTUBE.COM/watch?v=dQw4w9WgXcQ"_s << id;
        QTest::newRow("embed") << QString() << u"https://www.youtube.com/embed/dQw4w9WgXcQ"_s << id;
        QTest::newRow("shorts") << QString() << u"https://www.youtube.com/shorts/dQw4w9WgXcQ"_s << id;
        QTest::newRow("embed before a non-id ends the search")
            << QString() << u"https://www.youtube.com/embed/notanid/shorts/dQw4w9WgXcQ"_s << QString();
        QTest::newRow("embed last tries shorts")
            << QString() << u"https://www.youtube.com/shorts/dQw4w9WgXcQ/embed"_s << id;
        QTest::newRow("ten characters") << u"dQw4w9WgXc"_s << u"https://www.youtube.com/watch?v=dQw4w9WgXc"_s
                                        << QString();
        QTest::newRow("another host") << QString() << u"https://example.org/watch?v=dQw4w9WgXcQ"_s << QString();
        QTest::newRow("javascript") << QString() << u"javascript:alert(1)"_s << QString();
        QTest::newRow("10 KB address") << QString() << u"https://www.youtube.com/watch?v="_s + QString(10240, u'a')
                                       << QString();
    }
    void thePreviewPlaysTheVideoItsAddressNames() {
        QFETCH(QString, id);
        QFETCH(QString, url);
        QFETCH(QString, video);
        QCOMPARE(previewVideoId(id, url).value_or(QString()), video);
        QCOMPARE(previewAddress(id, url), video.isEmpty() ? url : youTubeWatchUrl(video));
    }
};

KORVEL_TEST_CLASS(YouTubeSearchRecordsTest);
#include "tst_youtube_search_records.moc"
