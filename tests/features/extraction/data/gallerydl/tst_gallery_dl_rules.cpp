#include "core/network/network_exceptions.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "features/extraction/data/gallerydl/gallery_dl_errors.h"
#include "features/extraction/data/gallerydl/gallery_dl_output_parser.h"
#include "features/extraction/data/gallerydl/gallery_dl_proxy_config.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace korvel;
namespace Parser = korvel::GalleryDlOutputParser;

Q_DECLARE_METATYPE(korvel::GalleryDlErrorType)

namespace {

GalleryDlInfo parse(const char* json) { return Parser::parse(QStringLiteral("https://site.example/p/1"), json); }

template <class F> QString parseFailure(F&& action)
{
    try {
        action();
    } catch (const GalleryDlException& e) {
        return e.toString();
    } catch (const GalleryDlQueueRedirect& e) {
        return QStringLiteral("redirect:") + e.url();
    }
    return QStringLiteral("none");
}

int modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

class GalleryDlRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void standardErrorMapsToTypes_data()
    {
        QTest::addColumn<QString>("stderrText");
        QTest::addColumn<bool>("photoWithoutCookies");
        QTest::addColumn<GalleryDlErrorType>("type");
        QTest::newRow("no results") << "[search][info] No results for query" << false << GalleryDlErrorType::noResults;
        QTest::newRow("unsupported") << "Unsupported URL 'x'" << false << GalleryDlErrorType::unsupportedUrl;
        QTest::newRow("401 beats network") << "HTTP Error 401: network said no" << false
                                           << GalleryDlErrorType::loginRequired;
        QTest::newRow("401 inside an id") << "[error] post 14015 could not be parsed" << false
                                          << GalleryDlErrorType::unknown;
        QTest::newRow("429 inside a link") << "[error] failed for https://cdn.example/429/login/a.jpg" << false
                                           << GalleryDlErrorType::unknown;
        QTest::newRow("connection error class") << "requests.exceptions.ConnectionError: reset" << false
                                                << GalleryDlErrorType::networkError;
        QTest::newRow("rate limit") << "HTTP Error 429: Too Many Requests" << false << GalleryDlErrorType::rateLimited;
        QTest::newRow("tiktok photo wall") << "HTTP Error 403: Forbidden" << true << GalleryDlErrorType::loginRequired;
        QTest::newRow("tiktok photo, cookies given") << "HTTP Error 403: Forbidden" << false
                                                     << GalleryDlErrorType::unknown;
    }
    void standardErrorMapsToTypes()
    {
        QFETCH(QString, stderrText);
        QFETCH(bool, photoWithoutCookies);
        QFETCH(GalleryDlErrorType, type);
        QCOMPARE(toString(GalleryDlErrors::parseError(stderrText, photoWithoutCookies).type()), toString(type));
    }

    void decisiveLineAndTruncation()
    {
        QCOMPARE(GalleryDlErrors::extractErrorMessage("warning one\nERROR: the cause\nwarning two"),
                 std::optional<QString>("ERROR: the cause"));
        QCOMPARE(GalleryDlErrors::extractErrorMessage("Solving a JavaScript Challenge"),
                 std::optional<QString>("Site challenge could not be completed"));
        QCOMPARE(GalleryDlErrors::extractErrorMessage(" \n "), std::nullopt);
        const QString exact(200, QLatin1Char('a'));
        QCOMPARE(GalleryDlErrors::truncate(exact, 200), exact);
        QCOMPARE(GalleryDlErrors::truncate(exact + "b", 200), QString(197, QLatin1Char('a')) + "...");
        QCOMPARE(GalleryDlErrors::parseError(QString(400, 'x')).message().size(), 300);
    }

    void cookieArgumentsPreferTheFile()
    {
        QCOMPARE(GalleryDlDataSource::cookieArguments(QStringLiteral("/c.txt"), QStringLiteral("firefox")),
                 (QStringList{"--cookies", "/c.txt"}));
        QCOMPARE(GalleryDlDataSource::cookieArguments(QStringLiteral("  "), QStringLiteral(" chrome ")),
                 (QStringList{"--cookies-from-browser", "chrome"}));
        QVERIFY(GalleryDlDataSource::cookieArguments(std::nullopt, std::nullopt).isEmpty());
        QCOMPARE(GalleryDlDataSource::extractionArguments(QStringLiteral("https://www.tiktok.com/@a/photo/1"), {}),
                 (QStringList{"--dump-json", "--no-download", "-o", "extractor.tiktok.user-agent=chrome", "--",
                              "https://www.tiktok.com/@a/photo/1"}));
        const auto environment = GalleryDlDataSource::buildEnvironment(QStringLiteral("/opt/tools/ffmpeg"));
        QCOMPARE(environment.value("PYTHONUTF8"), QStringLiteral("1"));
        QVERIFY(environment.value("PATH").startsWith("/opt/tools:"));
        QVERIFY(!GalleryDlDataSource::buildEnvironment(std::nullopt).contains("PATH"));
    }

    void proxyConfigurationIsPrivateAndRedacted()
    {
        QVERIFY(!GalleryDlProxyConfig::buildContents(QStringLiteral("   ")));
        QVERIFY_THROWS_EXCEPTION(TextFormatException, GalleryDlProxyConfig::buildContents(QStringLiteral("ftp://x")));
        const QString proxy = QStringLiteral("http://user:p%40ss@127.0.0.1:8080");
        QCOMPARE(*GalleryDlProxyConfig::buildContents(proxy),
                 QByteArray("{\"extractor\":{\"proxy\":\"http://user:p%40ss@127.0.0.1:8080\",\"proxy-env\":false},"
                            "\"downloader\":{\"proxy\":\"http://user:p%40ss@127.0.0.1:8080\"}}"));

        QTemporaryDir root;
        const QString privateFolder = root.filePath("private");
        QString folder;
        {
            const auto config = GalleryDlProxyConfig::write(proxy, privateFolder);
            QVERIFY(config);
            folder = config->directory();
            QVERIFY(QFileInfo(folder).fileName().startsWith(".dunvale-gallery-proxy-"));
            QCOMPARE(modeOf(privateFolder), 0700);
            QCOMPARE(modeOf(folder), 0700);
            QCOMPARE(modeOf(config->path()), 0600);
        }
        QVERIFY(!QFileInfo::exists(folder));

        const QString text = "failed via http://user:p%40ss@127.0.0.1:8080 and http://user:p@ss@127.0.0.1:8080 end";
        QCOMPARE(GalleryDlProxyConfig::redactCredentials(text, proxy),
                 QStringLiteral("failed via http://***@127.0.0.1:8080 and http://***@127.0.0.1:8080 end"));
        QCOMPARE(GalleryDlProxyConfig::redactCredentials(text, QStringLiteral("http://127.0.0.1:8080")), text);
    }

    void outputParsing()
    {
        const auto info = parse("[[2, {\"category\": \"instagram\", \"title\": \"T\", \"description\": \"Caption\"}],\n"
"            [3, \"https://cdn.example/a.JPG?x=1\", {\"filesize\": \"2048\", \"width\": 1080.7, \"height\": \"1350\",\n"
"              \"_http_headers\": {\"Host\": \"h\", \"Content-Length\": \"1\", \"Referer\": \" https://site.example/ \", \"X-Blank\": \" \"}}],\n"
"            [3, \"\", {}], [3, \"https://cdn.example/b\"], [3, \"https://cdn.example/c.mp4\", 5],\n"
"            [3, \"https://cdn.example/v\", {\"extension\": \"mp4\", \"filesize\": \"big\", \"content_length\": 99}]]");
        QCOMPARE(info.items.size(), 2);
        QCOMPARE(info.items[0].index, 1);
        QCOMPARE(info.items[0].extension, QStringLiteral("jpg"));
        QCOMPARE(info.items[0].filesize, std::optional<qint64>(2048));
        QCOMPARE(info.items[0].width, std::optional<int>(1080));
        QCOMPARE(info.items[0].height, std::optional<int>(1350));
        QCOMPARE(info.items[0].headers, (HttpHeaderList{{"Referer", "https://site.example/"}}));
        QCOMPARE(info.items[1].index, 2);
        QCOMPARE(info.items[1].filesize, std::optional<qint64>(99));
        QCOMPARE(info.title, std::optional<QString>("Caption"));
        QCOMPARE(info.category, QStringLiteral("instagram"));
        QCOMPARE(info.thumbnail, std::optional<QString>("https://cdn.example/a.JPG?x=1"));

        QCOMPARE(parse("[[3, \"https://c/v.mp4\", {\"username\": \"ann\"}]]").title, std::optional<QString>("Video by ann"));
        QCOMPARE(parse("[[3, \"https://c/v.mp4\", {}], [3, \"https://c/i.png\", {}]]").title,
                 std::optional<QString>("Media"));
        QCOMPARE(Parser::guessExtension("https://c/file"), QStringLiteral("jpg"));
        QCOMPARE(Parser::guessExtension("https://c/file.abcdef"), QStringLiteral("jpg"));
        QCOMPARE(Parser::guessExtension("https://c/file.webm?a.b"), QStringLiteral("webm"));
        QCOMPARE(Parser::truncateRunes(QString(250, 'x'), 200).size(), 200);
    }

    void outputDatesAndDurations()
    {
        QCOMPARE(Parser::parseDate(Json(1700000000))->toSecsSinceEpoch(), 1700000000);
        QCOMPARE(Parser::parseDate(Json(1700000000123LL))->toMSecsSinceEpoch(), 1700000000123LL);
        QCOMPARE(Parser::parseDate(Json(20240131))->date(), QDate(2024, 1, 31));
        QCOMPARE(Parser::parseDate(Json("2024-02-03 04:05:06"))->time(), QTime(4, 5, 6));
        QCOMPARE(Parser::parseDate(Json(20241399)), std::nullopt);
        QCOMPARE(Parser::parseDate(Json(1e300)), std::nullopt);
        QCOMPARE(Parser::extractDuration(Json::parse("{\"duration\": -3}")), std::nullopt);
        QCOMPARE(Parser::extractDuration(Json::parse("{\"video\": {\"duration\": \"12\"}}")),
                 std::optional<std::chrono::seconds>(12));
    }

    void outputFailures()
    {
        QVERIFY(parseFailure([] { parse("not json"); }).startsWith("GalleryDlException(GalleryDlErrorType.unknown): Failed to parse"));
        QCOMPARE(parseFailure([] { parse("{\"a\": 1}"); }),
                 QStringLiteral("GalleryDlException(GalleryDlErrorType.noResults): Unexpected output format from gallery-dl"));
        QCOMPARE(parseFailure([] { parse("[[6, \"https://next.example/x\", {}]]"); }),
                 QStringLiteral("redirect:https://next.example/x"));
        QCOMPARE(parseFailure([] { parse("[[-1, {\"message\": \"HTTP 401 Unauthorized\"}]]"); }),
                 QStringLiteral("GalleryDlException(GalleryDlErrorType.loginRequired): Login required: HTTP 401 Unauthorized"));
        QCOMPARE(parseFailure([] { parse("[[2, {\"category\": \"TikTok\", \"isContentClassified\": \"TRUE\"}]]"); }),
                 QStringLiteral("GalleryDlException(GalleryDlErrorType.loginRequired): TikTok login required to access "
                                "this classified post"));
        QCOMPARE(parseFailure([] { parse("[[2, {}], 7, [], [9, 1]]"); }),
                 QStringLiteral("GalleryDlException(GalleryDlErrorType.noResults): No downloadable content found"));
    }
};

KORVEL_TEST_CLASS(GalleryDlRulesTest);
#include "tst_gallery_dl_rules.moc"
