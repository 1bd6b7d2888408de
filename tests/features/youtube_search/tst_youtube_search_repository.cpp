#include "bridge/engine_lib_api.h"
#include "bridge/real_engine.h"
#include "core/errors/app_exception.h"
#include "core/platform/timer_source.h"
#include "features/youtube_search/data/youtube_search_repository.h"
#include "support/missing_port.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// Three flat entries as yt-dlp lists a results page: a video, a channel and a playlist.
const char* kListing = R"({"_type":"playlist","entries":[
 {"id":"vid00000001","title":"A clip","url":"https://www.youtube.com/watch?v=vid00000001","duration":61,
  "view_count":1200,"channel":"Maker","channel_id":"UCmaker","thumbnails":[{"url":"//i.ytimg.com/vi/vid00000001/hq.jpg"}]},
 {"id":"UCmaker","title":"Maker","url":"https://www.youtube.com/channel/UCmaker","ie_key":"YoutubeTab"},
 {"id":"PLlist","title":"A list","url":"https://www.youtube.com/playlist?list=PLlist","ie_key":"YoutubeTab"}]})";

// A yt-dlp stand-in that writes its arguments, one a line, and answers with the listing.
struct ScriptedYtdlp {
    QTemporaryDir folder;
    QString path() const { return folder.filePath(u"yt-dlp"_s); }
    QString argumentsFile() const { return folder.filePath(u"arguments"_s); }

    ScriptedYtdlp()
    {
        QFile script(path());
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nd=$(dirname \"$0\")\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/arguments\"\n"
                     "cat \"$d/listing\" || exit 1\n[ -f \"$d/stderr\" ] && cat \"$d/stderr\" >&2\n"
                     "exit $(cat \"$d/exitcode\" 2>/dev/null || echo 0)\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile listing(folder.filePath(u"listing"_s));
        listing.open(QIODevice::WriteOnly);
        listing.write(kListing);
    }
    // The next runs print `output`, write `error` and end with `exitCode`.
    void answer(const QByteArray& output, int exitCode = 0, const QByteArray& error = {}) const
    {
        write(u"listing"_s, output);
        write(u"exitcode"_s, QByteArray::number(exitCode));
        write(u"stderr"_s, error);
    }
    void write(const QString& name, const QByteArray& content) const
    {
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }
    // What the last run was given; empty when yt-dlp never ran.
    QStringList arguments() const
    {
        QFile file(argumentsFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        lines.removeLast();
        return lines;
    }
    YouTubeSearchRepository repository(std::optional<QString> cookiesFile = {},
                                       std::optional<QString> jsRuntimePath = {}) const
    {
        return YouTubeSearchRepository({path(), std::move(cookiesFile), std::move(jsRuntimePath), folder.path()},
                                       test::realEngineSource(), std::make_shared<QtTimerSource>());
    }
};

QString searchFailure(const Result<QList<YouTubeSearchResult>>& result)
{
    if (result.isSuccess())
        return {};
    return AppExceptionX::readableMessage(result.exceptionOrNull(), [](const QString& key) { return key; });
}

} // namespace

class YouTubeSearchRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void searchClampsItsCountAndKeepsTheQueryText_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("last");
        QTest::newRow("none asked") << 0 << u"lofi"_s << u"ytsearch1:lofi"_s;
        QTest::newRow("too many") << 80 << u"lofi"_s << u"ytsearch50:lofi"_s;
        QTest::newRow("looks like an option") << 20 << u"--exec id"_s << u"ytsearch20:--exec id"_s;
        const QString huge(10'000, u'a');
        QTest::newRow("10,000 characters") << 20 << huge << u"ytsearch20:"_s + huge;
    }
    void searchClampsItsCountAndKeepsTheQueryText()
    {
        QFETCH(int, asked);
        QFETCH(QString, query);
        QFETCH(QString, last);
        ScriptedYtdlp ytdlp;
        const Result<QList<YouTubeSearchResult>> result =
            test::waitTask(ytdlp.repository().search(query, asked, u"http://127.0.0.1:9/"_s));
        QVERIFY2(result.isSuccess(), qPrintable(searchFailure(result)));
        const QStringList arguments = ytdlp.arguments();
        QCOMPARE(arguments.last(), last);
        QCOMPARE(arguments.at(arguments.size() - 2), u"--"_s);
        QVERIFY(arguments.contains(u"--proxy"_s));
        const QList<YouTubeSearchResult> results = result.dataOrThrow();
        QCOMPARE(results.size(), 3);
        QCOMPARE(results.first().durationSeconds, std::optional<qint64>(61));
        QVERIFY(!results.first().isChannel());
        QVERIFY(results.at(1).isChannel());
    }

    void withoutAnEngineItFailsWhereItIsBuilt() {
        const QString message = test::missingPortMessage(
            [] { YouTubeSearchRepository({}, nullptr, std::make_shared<QtTimerSource>()); });
        QVERIFY2(test::namesMissingPort(message, QStringLiteral("EngineApiSource")), qPrintable(message));
    }

    void searchRefusesANul()
    {
        ScriptedYtdlp ytdlp;
        const auto result = test::waitTask(ytdlp.repository().search(u"a"_s + QChar(0) + u"b"_s));
        QVERIFY(searchFailure(result).startsWith(u"Search failed: "_s));
        QVERIFY(ytdlp.arguments().isEmpty());
    }

    void pageRangesAreCheckedFirst_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("valid");
        QTest::newRow("51 entries") << 1 << 51 << true;
        QTest::newRow("52 entries") << 1 << 52 << false;
        QTest::newRow("from zero") << 0 << 10 << false;
        QTest::newRow("backwards") << 10 << 9 << false;
    }
    void pageRangesAreCheckedFirst()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(bool, valid);
        ScriptedYtdlp ytdlp;
        const auto result = test::waitTask(
            ytdlp.repository().searchPage(u"https://www.youtube.com/results?search_query=x"_s, start, end));
        QCOMPARE(result.isSuccess(), valid);
        QCOMPARE(ytdlp.arguments().isEmpty(), !valid);
        if (!valid)
            QCOMPARE(searchFailure(result), u"Invalid YouTube search page range"_s);
        else
            QVERIFY(ytdlp.arguments().contains(u"%1:%2"_s.arg(start).arg(end)));
    }

    void channelSearchListsTheChannelFilteredPage()
    {
        ScriptedYtdlp ytdlp;
        QVERIFY(test::waitTask(ytdlp.repository().searchChannels(120, std::nullopt, u"lo fi"_s)).isSuccess());
        QCOMPARE(ytdlp.arguments().last(), u"https://www.youtube.com/results?search_query=lo%20fi&sp=EgIQAg%3D%3D"_s);
    }

    void engineFailuresCarryThePrefix()
    {
        ScriptedYtdlp ytdlp;
        QFile::remove(ytdlp.folder.filePath(u"listing"_s));
        const auto result = test::waitTask(ytdlp.repository().searchPage(u"https://www.youtube.com/@x"_s, 1, 21));
        QVERIFY2(searchFailure(result).startsWith(u"Search page failed: "_s), qPrintable(searchFailure(result)));
    }

    void trendingListsTheHashtagPageWithoutChannels()
    {
        ScriptedYtdlp ytdlp;
        ytdlp.answer(R"({"id":"vid1","title":"One"}
{"id":"UCchan","ie_key":"YoutubeTab"}
{"id":"vid2","title":"Two"})");
        const auto result = test::waitTask(
            ytdlp.repository(u"/c/cookies.txt"_s, u"/d/deno"_s).trending(u"http://127.0.0.1:9/"_s));
        QVERIFY2(result.isSuccess(), qPrintable(searchFailure(result)));
        const QStringList expected{u"--dump-json"_s,      u"--no-download"_s,
                                   u"--no-warnings"_s,    u"--flat-playlist"_s,
                                   u"--ignore-errors"_s,  u"--socket-timeout"_s,
                                   u"15"_s,               u"--extractor-retries"_s,
                                   u"2"_s,                u"--playlist-end"_s,
                                   u"30"_s,               u"--js-runtimes"_s,
                                   u"deno:/d/deno"_s,     u"--cookies"_s,
                                   u"/c/cookies.txt"_s,   u"--proxy"_s,
                                   u"http://127.0.0.1:9/"_s, u"https://www.youtube.com/hashtag/trending"_s};
        QCOMPARE(ytdlp.arguments(), expected);
        QStringList ids;
        for (const YouTubeSearchResult& video : result.dataOrThrow())
            ids << video.id;
        QCOMPARE(ids, (QStringList{u"vid1"_s, u"vid2"_s}));
    }

    void trendingKeepsProxyCredentialsOffTheCommandLine()
    {
        ScriptedYtdlp ytdlp;
        ytdlp.answer(R"({"id":"vid1"})");
        QVERIFY(test::waitTask(ytdlp.repository().trending(u"http://user:s3cret@127.0.0.1:9/"_s)).isSuccess());
        const QStringList arguments = ytdlp.arguments();
        QVERIFY(!arguments.join(u' ').contains(u"s3cret"_s));
        const qsizetype at = arguments.indexOf(u"--config-locations"_s);
        QVERIFY(at > 0);
        QCOMPARE(arguments.at(at - 1), u"--ignore-config"_s);
        QVERIFY(!arguments.contains(u"--proxy"_s));
    }

    void trendingOfAFailedRun_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("count");
        QTest::newRow("blank output") << QByteArray(" \n") << u"YouTube trending failed: blocked here"_s << 0;
        QTest::newRow("output anyway")
            << QByteArray("{\"id\":\"a\"}\n{\"id\":\"b\"}\n{\"id\":\"UCx\",\"ie_key\":\"YoutubeTab\"}\n") << QString()
            << 2;
    }
    void trendingOfAFailedRun()
    {
        QFETCH(QByteArray, output);
        QFETCH(QString, failure);
        QFETCH(int, count);
        ScriptedYtdlp ytdlp;
        ytdlp.answer(output, 1, "blocked here");
        const auto result = test::waitTask(ytdlp.repository().trending());
        QCOMPARE(searchFailure(result), failure);
        if (result.isSuccess())
            QCOMPARE(result.dataOrThrow().size(), count);
    }

    void trendingThatCannotRunCarriesThePrefix()
    {
        const YouTubeSearchRepository repository({u"/nonexistent/yt-dlp"_s, {}, {}, QDir::tempPath()},
                                                 test::realEngineSource(), std::make_shared<QtTimerSource>());
        const auto result = test::waitTask(repository.trending());
        QVERIFY2(searchFailure(result).startsWith(u"Trending failed: "_s), qPrintable(searchFailure(result)));
    }

    void outputLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("thumbnail");
        QTest::addColumn<std::optional<qint64>>("duration");
        QTest::newRow("channel tab") << uR"({"id":"UCabc","ie_key":"YoutubeTab"})"_s
                                     << u"https://www.youtube.com/channel/UCabc"_s << QString() << std::optional<qint64>();
        QTest::newRow("playlist tab") << uR"({"id":"PLabc","ie_key":"YoutubeTab"})"_s
                                      << u"https://www.youtube.com/playlist?list=PLabc"_s << QString()
                                      << std::optional<qint64>();
        QTest::newRow("video") << uR"({"id":"abc","duration":12.9})"_s << u"https://www.youtube.com/watch?v=abc"_s
                               << QString() << std::optional<qint64>(12);
        QTest::newRow("webpage url") << uR"({"id":"abc","webpage_url":"https://e.example/x"})"_s
                                     << u"https://e.example/x"_s << QString() << std::optional<qint64>();
        QTest::newRow("best thumbnail")
            << uR"({"id":"a","thumbnails":[{"url":"//t/1","preference":-10},{"url":"//t/2"},{"url":"//t/3","preference":5}]})"_s
            << u"https://www.youtube.com/watch?v=a"_s << u"https://t/3"_s << std::optional<qint64>();
        QTest::newRow("huge duration") << uR"({"id":"a","duration":1e300})"_s << QString() << QString()
                                       << std::optional<qint64>();
        QTest::newRow("negative duration") << uR"({"id":"a","duration":-5})"_s
                                           << u"https://www.youtube.com/watch?v=a"_s << QString()
                                           << std::optional<qint64>();
        QTest::newRow("mistyped title") << uR"({"id":"a","title":5})"_s << QString() << QString()
                                        << std::optional<qint64>();
        QTest::newRow("thumbnail entry not an object") << uR"({"id":"a","thumbnails":[1]})"_s << QString()
                                                       << QString() << std::optional<qint64>();
        QTest::newRow("no id") << uR"({"title":"x"})"_s << QString() << QString() << std::optional<qint64>();
        QTest::newRow("not json") << u"{oops"_s << QString() << QString() << std::optional<qint64>();
        QTest::newRow("an array") << u"[1]"_s << QString() << QString() << std::optional<qint64>();
    }
    void outputLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, url);
        QFETCH(QString, thumbnail);
        QFETCH(std::optional<qint64>, duration);
        const QString output = u"[download] noise\n"_s + line + u"\n  {\"id\":\"tail\"}\n"_s;
        const QList<YouTubeSearchResult> results = YouTubeSearchRepository::parseSearchOutput(output);
        QCOMPARE(results.last().id, u"tail"_s);
        QCOMPARE(results.size(), url.isEmpty() ? 1 : 2);
        if (url.isEmpty())
            return;
        QCOMPARE(results.first().url, url);
        QCOMPARE(results.first().thumbnail.value_or(QString()), thumbnail);
        QCOMPARE(results.first().durationSeconds, duration);
    }

    void engineRecordsMapFieldByField()
    {
        bridge::YouTubeSearchResultDto dto;
        dto.id = u"abc"_s;
        dto.thumbnail = u"//i.ytimg.com/x.jpg"_s;
        dto.durationSeconds = std::numeric_limits<uint64_t>::max();
        dto.viewCount = 42;
        dto.releaseTimestamp = 1'700'000'000;
        const YouTubeSearchResult result = YouTubeSearchRepository::mapNativeSearchDto(dto);
        QCOMPARE(*result.thumbnail, u"https://i.ytimg.com/x.jpg"_s);
        QVERIFY(!result.durationSeconds);
        QCOMPARE(result.viewCount, std::optional<qint64>(42));
        QCOMPARE(result.releaseTimestamp->toSecsSinceEpoch(), 1'700'000'000);
        QCOMPARE(result.releaseTimestamp->timeSpec(), Qt::UTC);
    }
};

KORVEL_TEST_CLASS(YouTubeSearchRepositoryTest);
#include "tst_youtube_search_repository.moc"
