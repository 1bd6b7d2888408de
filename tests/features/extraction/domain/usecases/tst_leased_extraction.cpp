#include "core/auth/cookie_lease_file.h"
#include "core/errors/app_exception.h"
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/utils/url/platform_detector.h"
#include "features/extraction/domain/usecases/cookie_leases.h"
#include "features/extraction/domain/usecases/extraction_service.h"
#include "features/extraction/domain/usecases/leased_extraction.h"
#include "support/manual_clock.h"
#include "support/missing_port.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kUrl = u"https://www.youtube.com/watch?v=abc"_s;
constexpr auto kStep = std::chrono::seconds(1);

// A monotonic clock the test moves, so the breaker's cooldown can run out.
class SteppedMonotonic final : public MonotonicClock {
public:
    Microseconds elapsed() const override { return m_elapsed; }
    void advance(Microseconds by) { m_elapsed += by; }

private:
    Microseconds m_elapsed{std::chrono::hours(1)};
};

// Fresh lease files in a temporary folder, or an error when told to fail.
class FolderCookieLeases final : public CookieLeases {
public:
    QTemporaryDir folder;
    bool fails = false;
    int leases = 0;

    QCoro::Task<std::shared_ptr<const CookieLeaseFile>> leaseFor(QString) override {
        ++leases;
        if (fails)
            throw AppException::storage(u"the cookie folder is gone"_s);
        co_return std::shared_ptr<const CookieLeaseFile>(
            CookieLeaseFile::create(folder.path(), u"# Netscape HTTP Cookie File\n"_s));
    }
    std::optional<QString> fromBrowser() const override { return u"firefox"_s; }
    QStringList fromBrowserFallbackChain() const override { return {u"chromium"_s}; }
};

// An extraction that runs for a step of the test's timers, noting what it
// was handed and whether its cookie file was still there at the end of its run.
class SteppedExtraction final : public ExtractionService {
public:
    explicit SteppedExtraction(std::shared_ptr<TimerSource> timers)
        : m_timers(std::move(timers)) {}

    // What each run was handed, without the lease itself: only the
    // extraction that leased the cookies keeps them.
    QList<ExtractionRequest> requests;
    QList<bool> leaseHanded;
    std::optional<bool> cookieFileLasted;
    std::optional<QString> failure;

    QCoro::Task<Result<VideoInfo>> extract(ExtractionRequest request) override {
        const std::shared_ptr<TimerSource> timers = m_timers;
        leaseHanded << bool(request.cookiesFileLease);
        request.cookiesFileLease.reset();
        requests << request;
        const std::optional<QString> file = request.cookiesFile;
        request = {};
        auto running = timers->delay(Microseconds(kStep));
        co_await std::move(running);
        if (file)
            cookieFileLasted = QFile::exists(*file);
        if (failure)
            co_return Result<VideoInfo>::failure(AppException::download(*failure));
        VideoInfo info;
        info.title = u"Extracted"_s;
        co_return Result<VideoInfo>::success(info);
    }
    std::optional<VideoInfo> cached(const QString&) const override { return std::nullopt; }
    void remember(QString, VideoInfo) override {}

private:
    std::shared_ptr<TimerSource> m_timers;
};

struct Parts {
    std::shared_ptr<SteppedMonotonic> monotonic = std::make_shared<SteppedMonotonic>();
    std::shared_ptr<CircuitBreakerService> breaker = std::make_shared<CircuitBreakerService>(monotonic);
    std::shared_ptr<ManualTimerSource> timers =
        std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
    std::shared_ptr<FolderCookieLeases> cookies = std::make_shared<FolderCookieLeases>();
    std::shared_ptr<SteppedExtraction> extraction = std::make_shared<SteppedExtraction>(timers);
    const QString key = PlatformDetector::circuitKey(kUrl);

    LeasedExtraction::Ports ports() const { return {extraction, cookies, breaker, timers}; }
    void openBreaker() {
        for (int i = 0; i < 3; ++i)
            breaker->recordFailure(key);
        QVERIFY(breaker->getState(key) == CircuitBreakerState::open);
    }
    void step() { timers->advance(Microseconds(kStep)); }
    int leaseFiles() const {
        return int(QDir(cookies->folder.path()).entryList(QDir::Files | QDir::Hidden).size());
    }
};

ExtractionRequest requestFor(const QString& url) {
    ExtractionRequest request;
    request.url = url;
    return request;
}

} // namespace

class LeasedExtractionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesTheMissingPort_data() {
        QTest::addColumn<QString>("port");
        QTest::newRow("extraction") << u"ExtractionService"_s;
        QTest::newRow("cookies") << u"CookieLeases"_s;
        QTest::newRow("breaker") << u"CircuitBreakerService"_s;
        QTest::newRow("timers") << u"TimerSource"_s;
    }
    void namesTheMissingPort() {
        QFETCH(QString, port);
        const Parts parts;
        LeasedExtraction::Ports ports = parts.ports();
        if (port == u"ExtractionService"_s)
            ports.extraction.reset();
        else if (port == u"CookieLeases"_s)
            ports.cookies.reset();
        else if (port == u"CircuitBreakerService"_s)
            ports.breaker.reset();
        else
            ports.timers.reset();
        const QString message = missingPortMessage([&] { LeasedExtraction extraction(ports); });
        QVERIFY2(namesMissingPort(message, port), qPrintable(message));
    }

    // Nothing is leased while the site's breaker holds the extraction back;
    // once it lets go the URL's cookies are leased, handed to the extraction
    // with the chosen browsers, kept for its whole run and let go after.
    void theBreakerIsWaitedOutBeforeTheCookiesAreLeasedForTheRun() {
        Parts parts;
        parts.openBreaker();
        const LeasedExtraction leased(parts.ports());

        auto extracting = leased.extract(requestFor(kUrl), {});
        parts.step();
        QCOMPARE(parts.cookies->leases, 0);
        QVERIFY(parts.extraction->requests.isEmpty());

        parts.breaker->recordSuccess(parts.key);
        parts.step();
        QCOMPARE(parts.cookies->leases, 1);
        QCOMPARE(parts.extraction->requests.size(), 1);
        const ExtractionRequest& handed = parts.extraction->requests.first();
        QVERIFY(handed.cookiesFile);
        QVERIFY(handed.cookiesFile->startsWith(parts.cookies->folder.path()));
        QCOMPARE(handed.cookiesFromBrowser, std::optional<QString>(u"firefox"_s));
        QCOMPARE(handed.cookiesFromBrowserFallbackChain,
                 std::optional<QStringList>(QStringList{u"chromium"_s}));
        // Detected once and carried on to the extraction.
        QCOMPARE(handed.platform, std::optional<VideoPlatform>(VideoPlatform::youtube));
        QVERIFY(!extracting.isReady());

        QCOMPARE(parts.extraction->leaseHanded, QList<bool>{true});
        parts.step();
        QVERIFY(extracting.isReady());
        const std::optional<Result<VideoInfo>> answer = waitTask(std::move(extracting));
        QVERIFY(answer && answer->isSuccess());
        QCOMPARE(answer->dataOrNull()->title, u"Extracted"_s);
        QCOMPARE(parts.extraction->cookieFileLasted, std::optional<bool>(true));
        QCOMPARE(parts.leaseFiles(), 0);
    }

    // A test that fails before the extraction began gives no answer, and
    // nothing is leased or extracted: it is asked after each step of the
    // wait, and once more when the breaker lets go, held back or not.
    void aFailedTestBeforeTheExtractionGivesNone_data() {
        QTest::addColumn<bool>("breakerOpen");
        QTest::newRow("during the breaker's wait") << true;
        QTest::newRow("with the breaker closed") << false;
    }
    void aFailedTestBeforeTheExtractionGivesNone() {
        QFETCH(bool, breakerOpen);
        Parts parts;
        if (breakerOpen)
            parts.openBreaker();
        bool goesOn = breakerOpen;
        const LeasedExtraction leased(parts.ports());

        auto extracting = leased.extract(requestFor(kUrl), [&goesOn] { return goesOn; });
        if (breakerOpen) {
            parts.step();
            QVERIFY(!extracting.isReady());
            goesOn = false;
            parts.step();
        }
        QVERIFY(extracting.isReady());
        QVERIFY(!waitTask(std::move(extracting)));
        QCOMPARE(parts.cookies->leases, 0);
        QVERIFY(parts.extraction->requests.isEmpty());
    }

    // Cookies that could not be leased leave the extraction to run without a
    // file, still with the chosen browsers; a platform the caller named is
    // kept, and the extraction's failure is the answer.
    void anUnleasedExtractionRunsWithoutCookies() {
        Parts parts;
        parts.cookies->fails = true;
        parts.extraction->failure = u"ERROR: the site refused"_s;
        const LeasedExtraction leased(parts.ports());
        ExtractionRequest request = requestFor(kUrl);
        request.platform = VideoPlatform::unknown;

        auto extracting = leased.extract(request, {});
        QCOMPARE(parts.extraction->requests.size(), 1);
        const ExtractionRequest& handed = parts.extraction->requests.first();
        QVERIFY(!handed.cookiesFile);
        QCOMPARE(parts.extraction->leaseHanded, QList<bool>{false});
        QCOMPARE(handed.cookiesFromBrowser, std::optional<QString>(u"firefox"_s));
        QCOMPARE(handed.platform, std::optional<VideoPlatform>(VideoPlatform::unknown));
        parts.step();
        QVERIFY(extracting.isReady());
        const std::optional<Result<VideoInfo>> answer = waitTask(std::move(extracting));
        QVERIFY(answer && answer->isFailure());
        QVERIFY(
            AppExceptionX::readableMessage(answer->exceptionOrNull(), {}).contains(u"the site refused"_s));
    }

    // Each step of the wait hears how long the breaker still holds the site:
    // its cooldown and a second while open, five seconds while its probe is
    // out; the wait ends once the probe closes it.
    void theWaitHearsEachHold() {
        Parts parts;
        parts.openBreaker();
        const int cooldown = parts.breaker->getRemainingCooldownSeconds(parts.key);
        QVERIFY(cooldown > 0);
        const SiteBreakerWait breakerWait(parts.breaker, parts.timers);
        QList<int> holds;

        auto waiting = breakerWait.wait(kUrl, {}, [&holds](int seconds) { holds << seconds; });
        parts.monotonic->advance(Microseconds(std::chrono::seconds(cooldown)));
        QVERIFY(parts.breaker->isRequestAllowed(parts.key));
        parts.step();
        parts.breaker->recordSuccess(parts.key);
        parts.step();
        QVERIFY(waiting.isReady());
        QVERIFY(waitTask(std::move(waiting)));
        QCOMPARE(holds, (QList<int>{cooldown + 1, 5}));
    }
};

KORVEL_TEST_CLASS(LeasedExtractionTest);
#include "tst_leased_extraction.moc"
