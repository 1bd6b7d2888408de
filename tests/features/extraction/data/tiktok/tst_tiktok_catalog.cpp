/*
 * Drives the TikTok catalog with a resolver that records its calls and a clock moved by hand, to
 * see when a resolution is shared, kept, renewed or dropped. Each resolved title holds a running
 * call number, so a title tells which resolution an answer came from. The tests read the recorded
 * calls and set the failure hook, and init() resets both along with the clock and the catalog. The
 * last test needs no catalog and converts a ready post directly.
 */
#include "core/network/network_exceptions.h"
#include "features/extraction/data/tiktok/tiktok_catalog_data_source.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QCoroTimer>
#include <QTest>

using namespace korvel;
using korvel::test::waitTask;

namespace {

// Builds a post with four variants and one receipt for each, added in the same step so that both
// lists keep the same order. The post ID is fixed, whatever URL is passed.
TikTokResolvedPost postFor(const QString& url, const QString& title)
{
    TikTokResolvedPost post;
    post.catalog.postId = QStringLiteral("7350000000000000001");
    post.catalog.url = url;
    post.catalog.title = title;
    post.catalog.author = QStringLiteral("owl");
    // The standard video comes before the HD one. The gallery items are expected in exactly this
    // order, so a change here must be matched in the last test.
    const QList<TikTokMediaSelector> order{TikTokMediaSelector::sdVideoNoWatermark,
                                           TikTokMediaSelector::hdVideoNoWatermark,
                                           TikTokMediaSelector::videoWithWatermark, TikTokMediaSelector::originalAudio};
    for (TikTokMediaSelector selector : order) {
        const bool audio = selector == TikTokMediaSelector::originalAudio;
        TikTokMediaVariant variant{{selector, QStringLiteral("field"), std::nullopt},
                                   audio ? QStringLiteral("mp3") : QStringLiteral("mp4"), 10, std::nullopt, std::nullopt};
        post.catalog.variants.append(variant);
        // The media address ends in the variant's replay selector, such as "tiktok:video:sd",
        // which makes it different for each receipt.
        post.receipts.append({variant, QStringLiteral("https://cdn.example/") + variant.identity.replaySelector(),
                              std::nullopt, {{QStringLiteral("Referer"), QStringLiteral("https://r.example/")}},
                              variant.identity.displayLabel()});
    }
    return post;
}

// Only the catalog's own exception gives its message. Anything else becomes one fixed text, so a
// failure that was not wrapped shows up as a mismatch.
QString catalogFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TikTokCatalogException& e) {
        return e.message();
    } catch (...) {
        return QStringLiteral("another failure");
    }
}

} // namespace

class TikTokCatalogTest : public QObject {
    Q_OBJECT

    std::shared_ptr<test::ManualClock> m_clock;
    // The URL and proxy of each call as the catalog passed them on, after its own clean-up. The
    // size is the number of resolutions asked for.
    QList<QPair<QString, std::optional<QString>>> m_calls;
    // Empty for success; otherwise it is called to throw the failure wanted.
    std::function<void()> m_fail;
    std::shared_ptr<TikTokCatalogDataSource> m_catalog;

    // The parameters are taken by value because the coroutine uses the URL after it has been
    // suspended, when a reference could point to something already gone.
    QCoro::Task<TikTokResolvedPost> resolve(QString url, std::optional<QString> proxy)
    {
        // Recorded before the suspension and before any failure, so failed calls are counted as
        // well.
        m_calls.append({url, proxy});
        // Answers on a later turn, so calls made together overlap.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (m_fail)
            m_fail();
        co_return postFor(url, QStringLiteral("call %1").arg(m_calls.size()));
    }

    std::shared_ptr<TikTokCatalogDataSource> catalog(qsizetype bound = 64)
    {
        TikTokCatalogDataSource::Options options;
        // The lambda goes through the test object, so a test may change m_fail after the catalog
        // has been built.
        options.resolve = [this](QString url, std::optional<QString> proxy) { return resolve(url, proxy); };
        options.clock = m_clock;
        options.maxCachedPosts = bound;
        return std::make_shared<TikTokCatalogDataSource>(std::move(options));
    }

private Q_SLOTS:
    // QTest runs this before each test function. The clock must come before the catalog, which
    // copies the pointer to it into its options.
    void init()
    {
        m_clock = std::make_shared<test::ManualClock>();
        m_calls.clear();
        m_fail = nullptr;
        m_catalog = catalog();
    }

    void identicalCallsShareOneResolution()
    {
        const QString url = QStringLiteral("https://www.tiktok.com/@owl/video/7350000000000000001");
        auto a = m_catalog->extractInfo(url, std::nullopt);
        // Started before the first call is waited for, so the two overlap. The blanks around the
        // URL are trimmed and a blank proxy counts as none, which makes both calls the same
        // request.
        auto b = m_catalog->extractInfo(QStringLiteral("  ") + url + QStringLiteral(" "), QStringLiteral(" "));
        const GalleryDlInfo first = waitTask(std::move(a));
        const GalleryDlInfo second = waitTask(std::move(b));
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls[0].first, url);
        QCOMPARE(m_calls[0].second, std::nullopt);
        QCOMPARE(first.title, second.title);

        // The proxy is part of what makes a request the same. Two different proxies add two calls
        // to the first one, three in all.
        waitTask(m_catalog->extractInfo(url, QStringLiteral("http://127.0.0.1:3128")));
        waitTask(m_catalog->extractInfo(url, QStringLiteral("http://127.0.0.1:3129")));
        QCOMPARE(m_calls.size(), 3);
        QCOMPARE(m_calls[2].second, QStringLiteral("http://127.0.0.1:3129"));
    }

    void resultsServeForThirtySeconds()
    {
        const QString url = QStringLiteral("https://www.tiktok.com/@owl/video/1");
        // A result kept by resolvePost also serves extractCatalog below, so the two share what is
        // kept.
        waitTask(m_catalog->resolvePost(url, std::nullopt));
        m_clock->advance(std::chrono::seconds(29));
        QCOMPARE(waitTask(m_catalog->extractCatalog(url, std::nullopt)).title, QStringLiteral("call 1"));
        QCOMPARE(m_calls.size(), 1);
        // 29 + 2 = 31 seconds have now passed, just over the limit, so the next request has to
        // resolve again.
        m_clock->advance(std::chrono::seconds(2));
        QCOMPARE(waitTask(m_catalog->extractCatalog(url, std::nullopt)).title, QStringLiteral("call 2"));

        // A refresh always asks again and renews what is kept.
        QCOMPARE(waitTask(m_catalog->refreshInfo(url, std::nullopt)).title, QStringLiteral("call 3"));
        // Still "call 3": the refresh replaced the kept result, and this request is served from it
        // without a fourth call.
        QCOMPARE(waitTask(m_catalog->extractInfo(url, std::nullopt)).title, QStringLiteral("call 3"));
        QCOMPARE(m_calls.size(), 3);
    }

    void failuresAreWrappedAndNotKept()
    {
        const QString url = QStringLiteral("https://www.tiktok.com/@owl/video/1");
        // The resolver's own failure keeps its message unchanged, while the unsupported operation
        // below gets a prefix that says the extraction failed.
        m_fail = [] { throw TikwmException(QStringLiteral("TikWM returned HTTP 500")); };
        QCOMPARE(catalogFailure(test::failureOf(m_catalog->extractInfo(url, std::nullopt))),
                 QStringLiteral("TikWM returned HTTP 500"));
        m_fail = [] { throw UnsupportedOperationException(QStringLiteral("http_client_proxy_scheme_unsupported")); };
        QCOMPARE(catalogFailure(test::failureOf(m_catalog->extractInfo(url, QStringLiteral("https://127.0.0.1:1")))),
                 QStringLiteral("TikTok extraction failed: Unsupported operation: http_client_proxy_scheme_unsupported"));
        m_fail = nullptr;
        // This is the same request as the first one that failed. It reaches the resolver as the
        // third call, so that failure was not kept.
        waitTask(m_catalog->extractInfo(url, std::nullopt));
        QCOMPARE(m_calls.size(), 3);
        QCOMPARE(m_catalog->cachedCount(), 1);
    }

    void keptResultsAreBounded()
    {
        // Replaces the catalog from init() with one that keeps two posts at most.
        m_catalog = catalog(2);
        for (int i = 1; i <= 3; ++i) {
            waitTask(m_catalog->resolvePost(QStringLiteral("https://www.tiktok.com/@o/video/%1").arg(i), std::nullopt));
            // Gives each result a different age, so it is clear which is the oldest. The three
            // seconds in total stay far below the time after which results expire.
            m_clock->advance(std::chrono::seconds(1));
        }
        QCOMPARE(m_catalog->cachedCount(), 2);
        // The oldest went; the newer two still answer without a call.
        waitTask(m_catalog->resolvePost(QStringLiteral("https://www.tiktok.com/@o/video/3"), std::nullopt));
        waitTask(m_catalog->resolvePost(QStringLiteral("https://www.tiktok.com/@o/video/2"), std::nullopt));
        QCOMPARE(m_calls.size(), 3);
        // Expired entries are pruned when the next result is kept.
        m_clock->advance(std::chrono::seconds(60));
        // Posts 2 and 3 are past their time by now and are removed when this one is kept. Without
        // the pruning the count would still be 2, as the bound alone allows.
        waitTask(m_catalog->resolvePost(QStringLiteral("https://www.tiktok.com/@o/video/4"), std::nullopt));
        QCOMPARE(m_catalog->cachedCount(), 1);
    }

    void postBecomesGalleryItemsInReceiptOrder()
    {
        const GalleryDlInfo info = postFor(QStringLiteral("https://www.tiktok.com/@o/video/1"), "t").toGalleryDlInfo();
        QCOMPARE(info.category, QStringLiteral("tiktok"));
        QCOMPARE(info.uploader, QStringLiteral("owl"));
        QCOMPARE(info.items.size(), 4);
        const QStringList selectors{"tiktok:video:sd", "tiktok:video:hd", "tiktok:video:watermark", "tiktok:audio"};
        for (int i = 0; i < 4; ++i) {
            // Item numbers start at 1, while the list itself is counted from 0.
            QCOMPARE(info.items[i].index, i + 1);
            // Each item carries its variant along, and the selector shows that the receipts were
            // neither reordered nor mixed up.
            QCOMPARE(info.items[i].tiktokVariant->replaySelector(), selectors[i]);
            QCOMPARE(info.items[i].filesize, 10);
        }
        QCOMPARE(info.items[3].extension, QStringLiteral("mp3"));
        QCOMPARE(info.items[1].label, QStringLiteral("HD video"));
    }
};

KORVEL_TEST_CLASS(TikTokCatalogTest);
#include "tst_tiktok_catalog.moc"
