/*
 * Drives ExtractVideoInfoUseCase against scripted extractors and a clock moved by hand, so races,
 * grace periods and retries need no real waiting. A Rig wires the fakes to one use case; a test
 * scripts answers and delays, then either calls run, which pushes time forward until a result is
 * there, or calls start and moves the timers itself. Afterwards it reads the result and what the
 * fakes recorded, such as the URLs asked, breaker events and failure reports. Advancing the timers
 * is not enough on its own: drain has to follow, so that the coroutines waiting on them get to
 * continue.
 */
#include "extraction_fakes.h"
#include "features/ytdlp/domain/download_error_classifier.h"
#include "features/extraction/domain/usecases/extract_video_info_use_case.h"
#include "support/missing_port.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QTest>

using namespace korvel;
using namespace std::chrono_literals;
using korvel::test::FakeGalleryDl;
using korvel::test::FakeYtDlp;
using korvel::test::ManualClock;
using korvel::test::ManualTimerSource;
using korvel::test::RecordingBreaker;

// Declares both types to Qt's meta-type system, through which test data columns store and fetch
// their values.
Q_DECLARE_METATYPE(korvel::VideoPlatform)
Q_DECLARE_METATYPE(std::optional<korvel::VideoPlatform>)

namespace {

using Pending = AsyncValue<Result<VideoInfo>>;

// Signal waits resume through the event loop: let every queued step run.
void drain()
{
    // One resumed coroutine can queue the next, so a single pass may not be enough. The fixed
    // count keeps the helper from spinning forever, and a pass with nothing queued returns at
    // once.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}


// A single 1280x720 mp4 format that names both a video and an audio codec. It sets no duration, so
// a duration found in a result made from it must have come from elsewhere.
YtDlpVideoInfo muxedVideo(const QString& title = QStringLiteral("From yt-dlp"))
{
    YtDlpVideoInfo info;
    info.title = title;
    YtDlpFormat format;
    format.formatId = QStringLiteral("18");
    format.ext = QStringLiteral("mp4");
    format.width = 1280;
    format.height = 720;
    format.vcodec = QStringLiteral("avc1");
    format.acodec = QStringLiteral("mp4a.40.2");
    info.formats = {format};
    return info;
}

// Items are numbered from 1: images(2) holds 1.jpg and 2.jpg. A count of zero gives an item list
// that is empty.
GalleryDlInfo images(int count)
{
    GalleryDlInfo info;
    info.category = QStringLiteral("instagram");
    info.title = QStringLiteral("From gallery-dl");
    for (int i = 1; i <= count; ++i) {
        GalleryDlItem item;
        item.index = i;
        item.url = QStringLiteral("https://cdn.example.com/%1.jpg").arg(i);
        item.extension = QStringLiteral("jpg");
        info.items.append(item);
    }
    return info;
}

// The error is captured by value and copied at each throw, so one script can fail many calls.
// Taking E as a template parameter keeps the concrete exception type, which a handler that catches
// by type depends on.
template <class E> std::function<YtDlpVideoInfo(const QString&)> failWith(E error)
{
    return [error](const QString&) -> YtDlpVideoInfo { throw error; };
}

// Classifies failures as the download runtime does; no page context.
class ClassifyingPolicies final : public ports::ExtractionRuntimePolicies {
public:
    DownloadErrorCode classifyMessage(const QString& message) const override
    {
        return DownloadErrorClassifier::classifyMessage(message);
    }
    bool isMembershipRequired(const QString&) const override { return false; }
    bool isHlsManifest(const QString&) const override { return false; }
    std::optional<int> extractHttpStatusCode(const QString&) const override { return std::nullopt; }
    std::optional<QString> extractFormatProtocol(const QString&) const override { return std::nullopt; }
    void stampPageContext(const QString&, const QString&, const std::optional<QString>&, const std::optional<QString>&,
                          bool) override
    {
    }
};

// The initialisers run in declaration order, and later ones use earlier members: the timers take
// the clock, and both extractor fakes take the timers. Moving a member above one it uses would
// hand it a pointer not yet built.
struct Rig {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<FakeYtDlp> ytdlp = std::make_shared<FakeYtDlp>(timers);
    std::shared_ptr<FakeGalleryDl> gallery = std::make_shared<FakeGalleryDl>(timers);
    std::shared_ptr<RecordingBreaker> breaker = std::make_shared<RecordingBreaker>();
    std::shared_ptr<ExtractionCookieBrowsers> cookieBrowsers =
        std::make_shared<ExtractionCookieBrowsers>(clock);
    std::shared_ptr<test::RecordingFailureReports> failureReports = std::make_shared<test::RecordingFailureReports>();
    // An alias for the list inside the object failureReports holds, so failureReports has to stay
    // declared before it and must not be pointed at another object.
    QList<ports::ExtractionFailureReport>& reports = failureReports->reports;
    std::shared_ptr<test::ScriptedArticleMetadata> articles = std::make_shared<test::ScriptedArticleMetadata>();
    std::shared_ptr<ExtractVideoInfoUseCase> useCase;

    explicit Rig(std::shared_ptr<ports::ExtractionRuntimePolicies> policies =
                     std::make_shared<test::SilentRuntimePolicies>())
    {
        // Both extractors succeed by default, so a test scripts only the side whose behaviour it
        // is about. These answers can still be replaced after construction, because they are read
        // from the fake when a call is made.
        ytdlp->fallback.answer = [](const QString&) { return muxedVideo(); };
        gallery->script.answer = [](const QString&) { return images(2); };
        ExtractVideoInfoUseCase::Dependencies deps;
        deps.ytdlp = ytdlp;
        deps.galleryDl = gallery;
        deps.circuitBreaker = breaker;
        deps.policies = std::move(policies);
        deps.cookieSources = cookieBrowsers;
        deps.timers = timers;
        deps.failureReports = failureReports;
        deps.articleMetadata = articles;
        useCase = ExtractVideoInfoUseCase::create(deps);
    }
    // The side that lost a race still waits on the manual timers: it runs to
    // its end, so no coroutine is left suspended when the rig goes.
    ~Rig()
    {
        // The tests script delays of 5 s at most, so an hour per round outlasts them. The loop
        // repeats because a drained coroutine may set a new timer, and the bound of 100 stops a
        // timer that keeps renewing itself from hanging the test.
        for (int i = 0; i < 100 && timers->pendingCount() > 0; ++i) {
            timers->advance(1h);
            drain();
        }
    }

    // Returns while the extraction may still be loading, so the caller can start others beside it
    // or move time in its own steps. The adjustment runs after the URL is set and sees the
    // complete request.
    std::shared_ptr<Pending> start(const QString& url, std::function<void(ExtractionRequest&)> adjust = {})
    {
        ExtractionRequest request;
        request.url = url;
        if (adjust)
            adjust(request);
        return std::make_shared<Pending>(useCase->call(request));
    }
    Result<VideoInfo> run(const QString& url, std::function<void(ExtractionRequest&)> adjust = {})
    {
        auto pending = start(url, std::move(adjust));
        // Draining before any time passes lets an extraction without delays finish at time zero.
        // Only one still loading is then moved on, a second at a time for at most 100 seconds.
        drain();
        for (int i = 0; i < 100 && pending->isLoading(); ++i) {
            timers->advance(1s);
            drain();
        }
        // If no value has arrived when the steps run out, a default Result is returned in its
        // place, so the caller's own check is what has to notice a stall.
        return pending->value().value_or(Result<VideoInfo>());
    }
};

// Folds success and failure into one string, so a race can be compared in a single check against
// "ytdlp" or "gallerydl", with "failure" matching neither.
QString methodOf(const Result<VideoInfo>& result)
{
    const auto data = result.dataOrNull();
    return data ? data->downloadMethod : QStringLiteral("failure");
}

QString failureText(const Result<VideoInfo>& result) { return errorText(result.exceptionOrNull()); }

} // namespace

class ExtractVideoInfoUseCaseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A use case with a port left unset fails where it is built, naming the port.
    void namesTheMissingPort_data()
    {
        using Unset = void (*)(ExtractVideoInfoUseCase::Dependencies&);
        // Each row stores a plain function that clears one pointer. The lambdas capture nothing,
        // which is what lets them convert to this function type; the explicit Unset is needed
        // because the row's stream operator would not convert them.
        QTest::addColumn<Unset>("unset");
        QTest::addColumn<QString>("port");
        QTest::newRow("yt-dlp") << Unset([](auto& d) { d.ytdlp.reset(); }) << QStringLiteral("YtDlpDataSource");
        QTest::newRow("gallery-dl") << Unset([](auto& d) { d.galleryDl.reset(); })
                                    << QStringLiteral("GalleryDlExtractor");
        QTest::newRow("breaker") << Unset([](auto& d) { d.circuitBreaker.reset(); })
                                 << QStringLiteral("CircuitBreakerService");
        QTest::newRow("policies") << Unset([](auto& d) { d.policies.reset(); })
                                  << QStringLiteral("ExtractionRuntimePolicies");
        QTest::newRow("cookie sources")
            << Unset([](auto& d) { d.cookieSources.reset(); }) << QStringLiteral("ExtractionCookieSources");
        QTest::newRow("failure reports")
            << Unset([](auto& d) { d.failureReports.reset(); }) << QStringLiteral("ExtractionFailureReports");
        QTest::newRow("article metadata")
            << Unset([](auto& d) { d.articleMetadata.reset(); }) << QStringLiteral("ArticleMetadataSource");
        QTest::newRow("timers") << Unset([](auto& d) { d.timers.reset(); }) << QStringLiteral("TimerSource");
    }
    void namesTheMissingPort()
    {
        using Unset = void (*)(ExtractVideoInfoUseCase::Dependencies&);
        QFETCH(Unset, unset);
        QFETCH(QString, port);
        ExtractVideoInfoUseCase::Dependencies deps = test::scriptedDependencies();
        // Only the port of this row differs from the ready-made set, so the message can be tied to
        // that one port.
        unset(deps);
        const QString message = test::missingPortMessage([&deps] { ExtractVideoInfoUseCase::create(deps); });
        QVERIFY2(test::namesMissingPort(message, port), qPrintable(message));
    }

    // A successful extraction records the browser whose cookies served it;
    // a later one without a browser forgets it.
    void aSuccessRecordsItsCookieBrowser()
    {
        Rig rig;
        const QString url = QStringLiteral("https://vimeo.com/123");
        const auto withChrome = [](ExtractionRequest& r) { r.cookiesFromBrowser = QStringLiteral("chrome"); };
        QVERIFY(rig.run(url, withChrome).isSuccess());
        QCOMPARE(rig.cookieBrowsers->lookup(url), std::optional<QString>(QStringLiteral("chrome")));
        // Repeats the same URL on the same rig on purpose: the lookup goes by URL, and only a
        // second run of that URL can show that the stored browser is cleared and not merely
        // absent.
        QVERIFY(rig.run(url).isSuccess());
        QCOMPARE(rig.cookieBrowsers->lookup(url), std::nullopt);
    }

    void identicalRequestsShareOneExtraction()
    {
        Rig rig;
        // The delay keeps the first extraction in flight while the others start; with none, it
        // could finish before there was anything to share.
        rig.ytdlp->fallback.delay = 1s;
        const QString url = QStringLiteral("https://vimeo.com/123");
        auto first = rig.start(url);
        auto second = rig.start(QStringLiteral("  ") + url + QStringLiteral("\n"));
        auto otherThumbnail = rig.start(url, [](ExtractionRequest& r) { r.sourcePageThumbnail = "t.jpg"; });
        auto otherFallback = rig.start(url, [](ExtractionRequest& r) { r.cookiesFromBrowserFallback = "firefox"; });
        // Four starts make three extractions. The second differs from the first only in
        // surrounding whitespace, which is trimmed away, so it joins the first. A different
        // thumbnail or fallback browser is enough to make a request separate.
        QCOMPARE(rig.ytdlp->urls.size(), 3);
        QCOMPARE(rig.useCase->inFlightCount(), 3);
        rig.timers->advance(1s);
        drain();
        QVERIFY(!first->isLoading() && !second->isLoading());
        QCOMPARE(*first->value(), *second->value());
        QCOMPARE(rig.useCase->inFlightCount(), 0);

        // Sharing covers only extractions still in flight: the same URL asked again after the
        // first has ended reaches yt-dlp anew, taking the count from 3 to 4.
        rig.run(url);
        QCOMPARE(rig.ytdlp->urls.size(), 4);
    }

    void requestKeyJoinsTheFieldsInOrder()
    {
        ExtractionRequest request;
        request.url = QStringLiteral(" u ");
        request.cookiesFromBrowserFallbackChain = QStringList{"a", "b"};
        request.stopOnLoginRequired = true;
        const QString sep(QChar(1));
        // Fields are joined by character 1 and the entries of the chain by character 0. A field
        // that is not set still keeps its place as an empty string: the four separators after
        // "ytdlpOnly" enclose three empty fields before "a", and the three after "true" leave
        // three empty fields at the end. This way a value can't slide into a neighbour's place and
        // make two different requests look alike.
        QCOMPARE(request.key(), QStringLiteral("u") + sep + "ytdlpOnly" + sep + sep + sep + sep + "a" + QChar(0) + "b"
                                    + sep + sep + "true" + sep + sep + sep);
    }

    // Expected breaker events by failure type. Problems of the single video are noted as "parser",
    // a missing tool only releases the breaker, and a bot wall or timeout counts as a failure of
    // the platform. An already open breaker must record nothing, or its own refusal would feed
    // back into it.
    void breakerCountsOnlyPlatformFailures_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("event");
        QTest::newRow("not found") << int(YtDlpErrorType::notFound) << "parser:vimeo:notFound";
        QTest::newRow("login required") << int(YtDlpErrorType::loginRequired) << "parser:vimeo:loginRequired";
        QTest::newRow("breaker open") << int(YtDlpErrorType::circuitBreakerOpen) << "";
        QTest::newRow("missing tool") << int(YtDlpErrorType::binaryNotFound) << "release:vimeo";
        QTest::newRow("bot wall") << int(YtDlpErrorType::botWall) << "failure:vimeo";
        QTest::newRow("timeout") << int(YtDlpErrorType::timeout) << "failure:vimeo";
        QTest::newRow("unknown, private text") << int(YtDlpErrorType::unknown) << "release:vimeo";
        // -1 is not an error type but a marker for the test body: it stands for the unknown type
        // with the text "HTTP Error 500". Together with the row above it shows that for an unknown
        // error the text decides between release and failure.
        QTest::newRow("unknown, other text") << -1 << "failure:vimeo";
    }
    void breakerCountsOnlyPlatformFailures()
    {
        QFETCH(int, type);
        QFETCH(QString, event);
        Rig rig;
        // Rows of a known type carry the private text as well. The timeout row therefore also
        // shows that the type wins over the text: it expects a failure, where the unknown type
        // with the same text expects a release.
        const QString message = type == -1 ? QStringLiteral("HTTP Error 500") : QStringLiteral("Private video");
        rig.ytdlp->fallback.answer =
            failWith(YtDlpException(type == -1 ? YtDlpErrorType::unknown : YtDlpErrorType(type), message));
        const auto result = rig.run(QStringLiteral("https://vimeo.com/9"));
        QVERIFY(result.isFailure());
        QCOMPARE(rig.breaker->events, event.isEmpty() ? QStringList() : QStringList{event});
        // The failure is reported once in each row, even in the one where the breaker records no
        // event.
        QCOMPARE(rig.reports.size(), 1);
        QVERIFY(rig.gallery->urls.isEmpty());
    }

    // The last three columns count how often yt-dlp, gallery-dl and the resolver are asked. With
    // yt-dlp succeeding, 1 and 1 means the two were raced; with yt-dlp failing, a gallery-dl count
    // of 1 is the fallback and 0 means the site has none.
    void routing_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ytdlpFails");
        QTest::addColumn<int>("ytdlpRuns");
        QTest::addColumn<int>("galleryRuns");
        QTest::addColumn<int>("resolverRuns");
        QTest::newRow("facebook reel: yt-dlp alone") << "https://www.facebook.com/reel/123" << false << 1 << 0 << 0;
        QTest::newRow("facebook photo: raced") << "https://www.facebook.com/photo/?fbid=1" << false << 1 << 1 << 0;
        QTest::newRow("tiktok photo: gallery-dl alone") << "https://www.tiktok.com/@a/photo/7" << false << 0 << 1 << 0;
        QTest::newRow("tiktok video, resolver fails: raced") << "https://www.tiktok.com/@a/video/7" << false << 1 << 1
                                                              << 1;
        QTest::newRow("vimeo failure: no fallback") << "https://vimeo.com/1" << true << 1 << 0 << 0;
        QTest::newRow("linkedin failure: gallery-dl") << "https://www.linkedin.com/posts/x" << true << 1 << 1 << 0;
        QTest::newRow("unknown site failure: gallery-dl") << "https://media.example.org/v.mp4" << true << 1 << 1 << 0;
    }
    void routing()
    {
        QFETCH(QString, url);
        QFETCH(bool, ytdlpFails);
        QFETCH(int, ytdlpRuns);
        QFETCH(int, galleryRuns);
        QFETCH(int, resolverRuns);
        Rig rig;
        // Left alone, yt-dlp answers with a video, so a gallery-dl run in those rows can't be a
        // fallback after a failure.
        if (ytdlpFails)
            rig.ytdlp->fallback.answer = failWith(YtDlpException(YtDlpErrorType::unknown, "Unsupported URL"));
        rig.run(url);
        QCOMPARE(rig.ytdlp->urls.size(), ytdlpRuns);
        QCOMPARE(rig.gallery->urls.size(), galleryRuns);
        QCOMPARE(rig.gallery->resolverUrls.size(), resolverRuns);
    }

    // The site a caller carries on the request routes the extraction as it
    // stands (a page the URL does not name as Vimeo takes no gallery-dl
    // fallback when carried as Vimeo) and rides on the media made; a request
    // without one has it detected from its URL.
    void theRequestsPlatformRoutesAndRidesOnTheMedia_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<VideoPlatform>>("carried");
        QTest::addColumn<int>("galleryRunsOnFailure");
        QTest::addColumn<VideoPlatform>("onMedia");
        QTest::newRow("none carried: detected")
            << "https://media.example.org/v.mp4" << std::optional<VideoPlatform>() << 1
            << VideoPlatform::unknown;
        QTest::newRow("none carried on a named site")
            << "https://vimeo.com/1" << std::optional<VideoPlatform>() << 0 << VideoPlatform::vimeo;
        QTest::newRow("carried: read as it stands")
            << "https://media.example.org/v.mp4" << std::optional(VideoPlatform::vimeo) << 0
            << VideoPlatform::vimeo;
    }
    void theRequestsPlatformRoutesAndRidesOnTheMedia() {
        QFETCH(QString, url);
        QFETCH(std::optional<VideoPlatform>, carried);
        QFETCH(int, galleryRunsOnFailure);
        QFETCH(VideoPlatform, onMedia);
        // Assigns the optional as it is: a row without a platform leaves the request's field
        // empty, which is the case where detection from the URL has to step in.
        const auto carry = [carried](ExtractionRequest& request) { request.platform = carried; };
        {
            // The success case has a rig of its own, so nothing it asked of gallery-dl can enter
            // the count taken for the failing run below.
            Rig rig;
            const Result<VideoInfo> result = rig.run(url, carry);
            QVERIFY(result.isSuccess());
            QCOMPARE(result.dataOrThrow().urlPlatform, std::optional(onMedia));
        }
        Rig rig;
        rig.ytdlp->fallback.answer = failWith(YtDlpException(YtDlpErrorType::unknown, "Unsupported URL"));
        rig.run(url, carry);
        QCOMPARE(rig.gallery->urls.size(), galleryRunsOnFailure);
    }

    void loginWallEndsAtOnceWhenAsked()
    {
        Rig rig;
        rig.ytdlp->fallback.answer = failWith(YtDlpException(YtDlpErrorType::loginRequired, "Login required"));
        const auto result = rig.run(QStringLiteral("https://www.linkedin.com/posts/x"),
                                    [](ExtractionRequest& r) { r.stopOnLoginRequired = true; });
        QVERIFY(result.isFailure());
        QVERIFY(rig.gallery->urls.isEmpty());
        // The same failing URL without the flag does go on to gallery-dl. Both runs share a rig,
        // and the list was still empty after the first, so the count of 1 belongs to this run
        // alone.
        rig.run(QStringLiteral("https://www.linkedin.com/posts/x"));
        QCOMPARE(rig.gallery->urls.size(), 1);
    }

    // Either side may finish first, and the other then gets a grace period to take over. A gap of
    // 500 ms (100 against 600) is within it, and the later result wins in both directions; a gap
    // of 4900 ms (100 against 5000) is not, so the first result stands and the late side is
    // cancelled.
    void raceKeepsThePreferredExtractorWithinItsGrace_data()
    {
        QTest::addColumn<int>("galleryMs");
        QTest::addColumn<int>("ytdlpMs");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("ytdlpStopped");
        QTest::addColumn<bool>("galleryStopped");
        QTest::newRow("gallery first, yt-dlp within grace") << 100 << 600 << "ytdlp" << false << false;
        QTest::newRow("gallery first, yt-dlp too late") << 100 << 5000 << "gallerydl" << true << false;
        QTest::newRow("yt-dlp first, gallery images within grace") << 600 << 100 << "gallerydl" << false << false;
        QTest::newRow("yt-dlp first, gallery too late") << 5000 << 100 << "ytdlp" << false << true;
    }
    void raceKeepsThePreferredExtractorWithinItsGrace()
    {
        QFETCH(int, galleryMs);
        QFETCH(int, ytdlpMs);
        QFETCH(QString, method);
        QFETCH(bool, ytdlpStopped);
        QFETCH(bool, galleryStopped);
        Rig rig;
        rig.gallery->script.delay = std::chrono::milliseconds(galleryMs);
        rig.ytdlp->fallback.delay = std::chrono::milliseconds(ytdlpMs);
        auto pending = rig.start(QStringLiteral("https://www.instagram.com/p/abc/"));
        drain();
        // Steps of 50 ms, where run uses 1 s: a whole second would pass the 100 ms and 600 ms
        // marks in one move and blur which side came first. The 200 steps add up to 10 s, twice
        // the longest delay in the table.
        for (int i = 0; i < 200 && pending->isLoading(); ++i) {
            rig.timers->advance(50ms);
            drain();
        }
        QVERIFY(!pending->isLoading());
        QCOMPARE(methodOf(*pending->value()), method);
        // A completed cancellation means the use case told that side to stop. Both values are
        // checked, so a row also fails if the winner is cancelled or if a late loser is left
        // running.
        QCOMPARE(rig.ytdlp->cancellations.first()->isCompleted(), ytdlpStopped);
        QCOMPARE(rig.gallery->cancellations.first()->isCompleted(), galleryStopped);
    }

    // When both sides of a race fail, only one error can be shown. A login wall from gallery-dl is
    // chosen over yt-dlp's HTTP 502, since it tells the user what to do; a plain network error
    // from gallery-dl gives way to yt-dlp's message.
    void raceFailuresPreferGalleryLoginWall()
    {
        Rig rig;
        rig.ytdlp->fallback.answer = failWith(YtDlpException(YtDlpErrorType::networkError, "HTTP Error 502"));
        rig.gallery->script.answer = [](const QString&) -> GalleryDlInfo {
            throw GalleryDlException(GalleryDlErrorType::loginRequired, "Login required — add cookies");
        };
        QVERIFY(failureText(rig.run(QStringLiteral("https://www.instagram.com/p/abc/"))).contains("gallery-dl: Login"));
        rig.gallery->script.answer = [](const QString&) -> GalleryDlInfo {
            throw GalleryDlException(GalleryDlErrorType::networkError, "Network error: reset");
        };
        QVERIFY(failureText(rig.run(QStringLiteral("https://www.instagram.com/p/abc/"))).contains("HTTP Error 502"));
    }

    void youTubeRetryThatFailsUnclassifiedKeepsTheFirstFailure()
    {
        // A policy that signs in first; a refused format then retries anonymously.
        Rig rig(std::make_shared<ClassifyingPolicies>());
        rig.ytdlp->policy.startsAnonymous = false;
        const auto formatRefused = failWith(
            YtDlpException(YtDlpErrorType::formatNotAvailable, "ERROR: Requested format is not available"));
        // Scripts are used up in order, one for each call: the signed-in attempt gets the refused
        // format, the anonymous retry gets "boom". That second error has no yt-dlp type, so the
        // first one must survive as the reason shown.
        rig.ytdlp->scripts = {{0s, formatRefused}, {0s, failWith(std::runtime_error("boom"))}};
        const auto result = rig.run(QStringLiteral("https://www.youtube.com/watch?v=abc123def45"));
        QVERIFY(failureText(result).contains("Requested format is not available"));
        // Both attempts report their outcome, in the order they ran, even though only the first
        // one's error reaches the caller.
        QCOMPARE(rig.ytdlp->outcomes, (QStringList{"authenticated:failed", "anonymous:failed"}));
        QVERIFY(rig.ytdlp->attempts.first()->allowCookieSnapshot);
        QCOMPARE(rig.ytdlp->attempts.last()->stageIndex, 1);

        // The same refusal followed by a retry that works: the first failure must not outlive a
        // later success.
        rig.ytdlp->scripts = {{0s, formatRefused},
                              {0s, [](const QString&) { return muxedVideo(); }}};
        QVERIFY(rig.run(QStringLiteral("https://www.youtube.com/watch?v=abc123def45")).isSuccess());
    }

    void failureTelemetryCarriesItsFacts()
    {
        Rig rig;
        const QVariantMap engineFacts{{"yt_dlp_version", "engine-1"}, {"attempt", 2}};
        // The facts travel inside the exception, as an engine would attach them, and have to come
        // out in the report next to those the use case adds.
        rig.ytdlp->fallback.answer =
            failWith(YtDlpException(YtDlpErrorType::unknown, "ERROR: HTTP Error 403: Forbidden", engineFacts));
        rig.run(QStringLiteral("https://vimeo.com/5"), [](ExtractionRequest& r) {
            r.cookiesFromBrowser = "firefox";
            r.cookiesFromBrowserFallbackChain = QStringList{"chrome", "edge"};
        });
        QCOMPARE(rig.reports.size(), 1);
        const auto& report = rig.reports.first();
        QCOMPARE(report.platform, QStringLiteral("vimeo"));
        QCOMPARE(report.errorPhase, QStringLiteral("extraction"));
        // The exception's own text form, as every error text of the use case.
        QCOMPARE(report.errorMessage, QStringLiteral("unknown:YtDlpException(unknown): ERROR: HTTP Error 403: Forbidden"));
        // The first two values come from the exception's facts. The other four are worked out by
        // the use case: the chain length is 2 for chrome and edge, the 403 flag follows from the
        // error text, which shows no sign of a bot wall, and the browser is taken from the
        // request.
        QVERIFY(report.metadata["yt_dlp_version"] == Json("engine-1"));
        QVERIFY(report.metadata["attempt"] == Json(2));
        QVERIFY(report.metadata["fallback_chain_length"] == Json(2));
        QVERIFY(report.metadata["looks_like_http_403"] == Json(true));
        QVERIFY(report.metadata["looks_like_bot_wall"] == Json(false));
        QVERIFY(report.metadata["local_cookies_from_browser"] == Json("firefox"));
    }

    void facebookSignInWallAndTruncation()
    {
        // On a Facebook URL "Cannot parse data" counts as a sign-in wall when the last argument is
        // false. When it is true the same text no longer suffices, unless it also speaks of an
        // expired session. Off Facebook the text means nothing of the kind.
        QVERIFY(ExtractVideoInfoUseCase::isFacebookCookieRequiredFailure("https://www.facebook.com/watch?v=1",
                                                                         "Cannot parse data", false));
        QVERIFY(!ExtractVideoInfoUseCase::isFacebookCookieRequiredFailure("https://www.facebook.com/watch?v=1",
                                                                          "Cannot parse data", true));
        QVERIFY(ExtractVideoInfoUseCase::isFacebookCookieRequiredFailure(
            "https://www.facebook.com/watch?v=1", "Cannot parse data; session expired", true));
        QVERIFY(!ExtractVideoInfoUseCase::isFacebookCookieRequiredFailure("https://vimeo.com/1", "Cannot parse data",
                                                                          false));
        // The limit counts the characters kept. Six fit a limit of 6 and stay untouched; seven are
        // cut to six with an ellipsis added, so a shortened text is one character longer than the
        // limit.
        QCOMPARE(ExtractVideoInfoUseCase::truncateForTelemetry("abcdef", 6), QStringLiteral("abcdef"));
        QCOMPARE(ExtractVideoInfoUseCase::truncateForTelemetry("abcdefg", 6), QStringLiteral("abcdef") + QChar(0x2026));

        Rig rig;
        // The same rule seen through a whole extraction: the parse error comes back reworded as a
        // login request, and gallery-dl is not tried.
        rig.ytdlp->fallback.answer = failWith(YtDlpException(YtDlpErrorType::unknown, "Cannot parse data"));
        QVERIFY(failureText(rig.run("https://www.facebook.com/reel/1")).contains("Facebook login required"));
        QVERIFY(rig.gallery->urls.isEmpty());
    }

    void articlePageTriesItsPublishedMedia()
    {
        Rig rig;
        // The candidates differ on purpose: the first has a title of its own and no duration, the
        // second only a duration of 42000 ms.
        StructuredArticleMediaCandidate first{"https://cdn.example.net/a.mp4", "Clip A", std::nullopt, std::nullopt, {}};
        StructuredArticleMediaCandidate second{"https://cdn.example.net/b.mp4", std::nullopt, std::nullopt,
                                               std::nullopt, std::chrono::milliseconds(42000)};
        ExtractVideoInfoUseCase::Dependencies deps;
        deps.ytdlp = rig.ytdlp;
        deps.galleryDl = rig.gallery;
        deps.circuitBreaker = rig.breaker;
        deps.policies = std::make_shared<test::SilentRuntimePolicies>();
        deps.cookieSources = rig.cookieBrowsers;
        deps.timers = rig.timers;
        deps.failureReports = rig.failureReports;
        rig.articles->metadata.title = QStringLiteral("Page title");
        rig.articles->metadata.structuredMedia = {first, second};
        deps.articleMetadata = rig.articles;
        rig.useCase = ExtractVideoInfoUseCase::create(deps);
        // Only the first call is scripted to fail; with the list used up, the next one gets the
        // default answer and succeeds. So clip a.mp4 is lost and b.mp4 is served.
        rig.ytdlp->scripts = {{0s, failWith(YtDlpException(YtDlpErrorType::notFound, "404"))}};
        const auto result = rig.run(QStringLiteral("https://news.example.org/story"));
        QVERIFY(result.isSuccess());
        const VideoInfo info = result.dataOrThrow();
        // The result keeps the page as its URL and names the clip separately. Its title is the
        // page's, not the "From yt-dlp" of the extracted video, and its 42 seconds can only stem
        // from the candidate, as the extracted video has no duration.
        QCOMPARE(info.url, QStringLiteral("https://news.example.org/story"));
        QCOMPARE(info.resolvedMediaUrl, std::optional<QString>("https://cdn.example.net/b.mp4"));
        QCOMPARE(info.title, QStringLiteral("Page title"));
        QCOMPARE(info.duration, std::optional<std::chrono::seconds>(42));
        // The candidates are tried in the order the page lists them, and the page URL itself is
        // not handed to yt-dlp.
        QCOMPARE(rig.ytdlp->urls, (QStringList{"https://cdn.example.net/a.mp4", "https://cdn.example.net/b.mp4"}));

        // A caller that asks for one particular clip gets that clip or an error. The URL here is
        // not among the page's candidates, and another clip must not be put in its place.
        const auto refused = rig.run(QStringLiteral("https://news.example.org/story"), [](ExtractionRequest& r) {
            r.preferredResolvedMediaUrl = "https://cdn.example.net/other.mp4";
        });
        QVERIFY(failureText(refused).contains("The selected article media could not be refreshed"));
    }
};

// The moc file included below supplies the meta-object code for the Q_OBJECT class above. As that
// class is defined in a source file and not a header, the include has to come after it.
KORVEL_TEST_CLASS(ExtractVideoInfoUseCaseTest);
#include "tst_extract_video_info_use_case.moc"
