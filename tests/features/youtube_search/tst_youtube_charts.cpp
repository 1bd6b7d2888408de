/*
 * Runs the YouTube charts service against a small HTTP server in the same process and checks what
 * it sends, what it reads from the answers and what it gives when they are bad. ChartsEndpoint
 * answers both the chart request and the country trace from fields that a test fills in before
 * calling the service, and it keeps the last chart request for inspection. Parsing and the request
 * body are also tested directly, without a server. Failures are expected to come back as an empty
 * list or no region.
 */
#include "core/platform/timer_source.h"
#include "core/utils/json.h"
#include "features/youtube_search/data/youtube_charts_service.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QNetworkAccessManager>
#include <QTest>
#include <httplib.h>

#include <mutex>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// Asking nlohmann's JSON for a string throws when the value is of another type. Dumping other
// values instead makes a wrong type show up as a readable mismatch in QCOMPARE.
QString textOf(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump());
}

Json chartEntry(const std::string& id) {
    return Json{{"id", id}, {"title", "Video " + id}};
}

// A browse answer that hides the chart list a few levels down, after a
// list of another type.
std::string browseAnswer(const Json& views) {
    Json answer;
    // The first list has the same "videoViews" key and a well-formed entry, so a parser that took
    // the first match would return "aaaaaaaaaaa". The real chart sits one level deeper, inside
    // "perspective".
    answer["contents"]["sections"] =
        Json::array({Json{{"listType", "OTHER"}, {"videoViews", Json::array({chartEntry("aaaaaaaaaaa")})}},
                     Json{{"perspective", Json{{"listType", "TRENDING_CHART"}, {"videoViews", views}}}}});
    return answer.dump();
}

// The charts and trace endpoints' stand-in.
struct ChartsEndpoint {
    test::LocalHttpServer server;
    // httplib calls the handlers on its own threads, so they take this lock for the fields below.
    // A test that reads the stored request takes it as well.
    std::mutex lock;
    // Shared by both routes: a test that sets 404 gets it for the chart and the trace alike.
    int status = 200;
    std::string chart;
    std::string trace = "fl=1\nloc=DE\n";
    httplib::Request lastChartRequest;

    ChartsEndpoint() {
        server.server().Post("/youtubei/v1/browse",
                             [this](const httplib::Request& request, httplib::Response& reply) {
                                 std::lock_guard guard(lock);
                                 lastChartRequest = request;
                                 reply.status = status;
                                 reply.set_content(chart, "application/json");
                             });
        server.server().Get("/cdn-cgi/trace", [this](const httplib::Request&, httplib::Response& reply) {
            std::lock_guard guard(lock);
            reply.status = status;
            reply.set_content(trace, "text/plain");
        });
        // Started after both routes are registered, so no request can arrive before its handler is
        // there.
        server.start();
    }
    // The handlers use the fields through this. Members are destroyed in reverse order, the
    // strings and the lock before the server, so the server has to be stopped while they still
    // exist.
    ~ChartsEndpoint() { server.stop(); }
    // Both origins point to the one server; the request path decides which handler answers.
    YouTubeChartsService::Origins origins() const { return {QUrl(server.baseUrl()), QUrl(server.baseUrl())}; }
};

} // namespace

class YouTubeChartsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chartEntriesBecomeVideos() {
        Json runs = chartEntry("bbbbbbbbbbb");
        // A title can come as a list of text runs. The two texts are joined to "Two runs", and the
        // number between them is skipped without spoiling the title.
        runs["title"] = Json{{"runs", Json::array({Json{{"text", "Two "}}, 7, Json{{"text", "runs"}}})}};
        runs["channelName"] = "Maker";
        runs["externalChannelId"] = "UCmaker";
        runs["thumbnail"] =
            Json{{"thumbnails", Json::array({Json{{"url", "small"}}, Json{{"url", "large"}}})}};
        runs["videoDuration"] = 61.9;
        Json untitled{{"id", "ccccccccccc"}, {"title", 5}};
        // Of the four entries, the one with the five-letter id and the bare string are dropped.
        // The other two stay in their order.
        const Json views = Json::array({chartEntry("short"), runs, "not an object", untitled});

        const QList<YouTubeSearchResult> videos =
            YouTubeChartsService::parseChart(QByteArray::fromStdString(browseAnswer(views)));

        QCOMPARE(videos.size(), 2);
        const YouTubeSearchResult& first = videos.at(0);
        QCOMPARE(first.id, u"bbbbbbbbbbb"_s);
        QCOMPARE(first.title, u"Two runs"_s);
        QCOMPARE(first.url, u"https://www.youtube.com/watch?v=bbbbbbbbbbb"_s);
        QCOMPARE(first.channel, std::optional<QString>(u"Maker"_s));
        QCOMPARE(first.channelId, std::optional<QString>(u"UCmaker"_s));
        // The last thumbnail in the list is taken, and the duration of 61.9 seconds is cut to 61,
        // not rounded.
        QCOMPARE(first.thumbnail, std::optional<QString>(u"large"_s));
        QCOMPARE(first.durationSeconds, std::optional<qint64>(61));
        // The title was the number 5, which is no usable text, so the id stands in for it.
        QCOMPARE(videos.at(1).title, u"ccccccccccc"_s);
        QVERIFY(!videos.at(1).thumbnail && !videos.at(1).durationSeconds && !videos.at(1).channel);
    }

    void aLongChartKeepsThirty() {
        Json views = Json::array();
        for (int i = 0; i < 45; ++i)
            views.push_back(chartEntry(QString::number(10'000'000'000 + i).left(11).toStdString()));

        const QList<YouTubeSearchResult> videos =
            YouTubeChartsService::parseChart(QByteArray::fromStdString(browseAnswer(views)));

        QCOMPARE(videos.size(), 30);
        QCOMPARE(videos.last().id, u"10000000029"_s);
    }

    void theRequestNamesTheRegion() {
        ChartsEndpoint endpoint;
        endpoint.chart = browseAnswer(Json::array({chartEntry("bbbbbbbbbbb")}));
        QNetworkAccessManager client;
        YouTubeChartsService service(client, std::make_shared<QtTimerSource>(), endpoint.origins());

        // The padded lower-case region has to be trimmed, then appears in two forms: "DE" as the
        // client's gl and "de" inside the query.
        const QList<YouTubeSearchResult> videos = test::waitTask(service.trendingVideos(u" de "_s));

        QCOMPARE(videos.size(), 1);
        std::lock_guard guard(endpoint.lock);
        const httplib::Request& request = endpoint.lastChartRequest;
        QCOMPARE(request.get_param_value("alt"), std::string("json"));
        QCOMPARE(request.get_param_value("prettyPrint"), std::string("false"));
        QCOMPARE(request.get_header_value("Content-Type"), std::string("application/json"));
        QCOMPARE(QString::fromStdString(request.get_header_value("Origin")), endpoint.server.baseUrl());
        QVERIFY(request.get_header_value("User-Agent").starts_with("Mozilla/5.0 (Windows NT 10.0"));
        const Json body = Json::parse(request.body);
        // Checks that "context" is the first key of the body. An object with sorted keys would
        // begin with "browseId", so this also depends on Json keeping the order it parsed.
        QCOMPARE(body.begin().key(), std::string("context"));
        QCOMPARE(textOf(body["context"]["client"]["gl"]), QStringLiteral("DE"));
        QCOMPARE(textOf(body["context"]["client"]["clientName"]), QStringLiteral("WEB_MUSIC_ANALYTICS"));
        QCOMPARE(textOf(body["browseId"]), QStringLiteral("FEmusic_analytics_charts_home"));
        QCOMPARE(
            textOf(body["query"]),
            QStringLiteral("perspective=CHART_HOME&chart_params_country_code=de&chart_params_chart_type=VIDEO"
                           "&chart_params_period_type=WEEKLY"));
    }

    void aBlankRegionIsTheUnitedStates() {
        const Json body = Json::parse(YouTubeChartsService::chartRequestBody(u"  "_s).toStdString());
        QCOMPARE(textOf(body["context"]["client"]["gl"]), QStringLiteral("US"));
    }

    void aFaultGivesNoVideos_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The body is a valid chart, so the status alone must be what empties the result.
        QTest::newRow("server error")
            << 500 << QByteArray::fromStdString(browseAnswer(Json::array({chartEntry("bbbbbbbbbbb")})));
        QTest::newRow("not JSON") << 200 << QByteArray("<html>");
        QTest::newRow("an array") << 200 << QByteArray("[]");
        // A numeric channel is treated more strictly than the numeric title above: the title falls
        // back to the id, while here no video comes out at all.
        Json mistyped = chartEntry("bbbbbbbbbbb");
        mistyped["channelName"] = 3;
        QTest::newRow("mistyped channel")
            << 200 << QByteArray::fromStdString(browseAnswer(Json::array({mistyped})));
        QTest::newRow("no chart") << 200 << QByteArray(R"({"contents":{}})");
    }
    void aFaultGivesNoVideos() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ChartsEndpoint endpoint;
        endpoint.status = status;
        endpoint.chart = body.toStdString();
        QNetworkAccessManager client;
        YouTubeChartsService service(client, std::make_shared<QtTimerSource>(), endpoint.origins());

        QVERIFY(test::waitTask(service.trendingVideos(u"US"_s)).isEmpty());
    }

    void theTraceNamesTheCountry_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("trace");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << 200 << QByteArray("fl=1\nloc=DE\nvisit_scheme=https\n") << u"DE"_s;
        // Spaces and the carriage return around the value are stripped and the letters raised to
        // upper case.
        QTest::newRow("padded, lower case, CRLF") << 200 << QByteArray("ip=1\r\nloc= us \r\n") << u"US"_s;
        QTest::newRow("three letters only") << 200 << QByteArray("loc=USA\n") << QString();
        // A lone carriage return ends a line too. The three-letter value is passed over, not cut
        // to "US", and the search goes on to the next loc line, whose "fr" becomes "FR".
        QTest::newRow("three letters, then two") << 200 << QByteArray("loc=USA\rloc=fr") << u"FR"_s;
        QTest::newRow("no loc line") << 200 << QByteArray("fl=1\n") << QString();
        // The trace itself is well formed; the 404 is enough for it to be ignored.
        QTest::newRow("not found") << 404 << QByteArray("loc=DE\n") << QString();
    }
    void theTraceNamesTheCountry() {
        QFETCH(int, status);
        QFETCH(QByteArray, trace);
        QFETCH(QString, expected);
        ChartsEndpoint endpoint;
        endpoint.status = status;
        endpoint.trace = trace.toStdString();
        QNetworkAccessManager client;
        YouTubeChartsService service(client, std::make_shared<QtTimerSource>(), endpoint.origins());

        const std::optional<QString> region = test::waitTask(service.detectRegion());

        QCOMPARE(region.value_or(QString()), expected);
    }

    void anUnreachableTraceGivesNoCountry() {
        QNetworkAccessManager client;
        // Port 1 of the local machine is used as an address where no server is expected to answer.
        // Both calls still have to finish, one with no region and the other with an empty list.
        YouTubeChartsService service(client, std::make_shared<QtTimerSource>(),
                                     {QUrl(u"http://127.0.0.1:1"_s), QUrl(u"http://127.0.0.1:1"_s)});

        QVERIFY(!test::waitTask(service.detectRegion()));
        QVERIFY(test::waitTask(service.trendingVideos(u"US"_s)).isEmpty());
    }
};

KORVEL_TEST_CLASS(YouTubeChartsTest);
#include "tst_youtube_charts.moc"
