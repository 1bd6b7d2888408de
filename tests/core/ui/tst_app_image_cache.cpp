/*
 * Runs AppImageCache against an HTTP server on loopback and checks what the callers are answered,
 * what lands on disk and how many requests reached the server. A test makes a cache, calls fetch()
 * and lets the event loop run until the shared Outcome is filled in. The handlers run on the
 * server's own threads, so the counters are atomic and the list of hosts has a lock. Bodies under
 * /held/ wait at a gate that init() renews and cleanup() opens. Days pass only when a test moves
 * the manual clock.
 */
#include "core/ui/app_image_cache.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/test_latch.h"
#include "support/test_registry.h"

#include <httplib.h>

#include <QMutex>
#include <QNetworkProxyFactory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <map>
#include <sys/stat.h>

using namespace korvel;
using namespace std::chrono_literals;

namespace {

// What one fetch was answered, and whether it was answered at all.
struct Outcome {
    // Tells a callback that has not come yet from one that came without a file; `file` is empty in
    // both cases.
    bool answered = false;
    std::optional<QString> file;
};

// Loopback stands for the open internet here; a name of the test's own
// resolves to loopback once and to a private address after, as a rebinding
// name server answers.
AddressPolicy loopbackIsPublic(std::shared_ptr<std::atomic<int>> lookups = std::make_shared<std::atomic<int>>()) {
    AddressPolicy policy;
    policy.isPublic = [](const QHostAddress& address) { return address.isLoopback(); };
    policy.resolve = [lookups](const QString& host) -> QList<QHostAddress> {
        // Other hosts go to resolveHostAddresses() and leave the count alone.
        if (host != QLatin1String("icons.invalid"))
            return resolveHostAddresses(host);
        return {(*lookups)++ == 0 ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QStringLiteral("10.0.0.1"))};
    };
    return policy;
}

// Every request through one HTTP proxy on loopback.
class OneProxy final : public QNetworkProxyFactory {
public:
    explicit OneProxy(int port) : m_port(port) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery&) override {
        // The query is ignored and the list has no direct entry, so there is no way around the
        // proxy to fall back on.
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(m_port))};
    }

private:
    int m_port;
};

} // namespace

// The shared cache of web images against a local server: one transfer per
// address, ten at a time, freshness on the injected clock, the most recent
// images kept, oversized answers refused, and a folder for this user alone.
class AppImageCacheTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_scratch;
    test::LocalHttpServer m_server;
    // Raised as soon as a handler runs, so answers that the cache refuses later are counted too.
    std::atomic<int> m_requests{0};
    // Bodies waiting at the gate now: written on the server's threads, polled by the tests.
    std::atomic<int> m_heldNow{0};
    // Replaced by init(), so each test has a gate of its own whatever the last one did with its
    // gate.
    std::unique_ptr<test::TestLatch> m_gate;
    // Shared by the caches that cache() makes, so one advance ages the images of all of them
    // alike.
    std::shared_ptr<test::ManualClock> m_clock = std::make_shared<test::ManualClock>();
    int m_folders = 0;
    QMutex m_hostsLock;
    QStringList m_hosts;

    QStringList hosts() {
        // The copy is made before the locker is destroyed, so the caller holds a list that no
        // handler can change.
        QMutexLocker locker(&m_hostsLock);
        return m_hosts;
    }

    QUrl web(const QString& path) const { return QUrl(m_server.baseUrl() + path); }

    // Static because it serves as the default argument of cache(), where a member function that
    // needs an object cannot be called.
    static AppImageCache::Settings loopback() {
        AppImageCache::Settings settings;
        settings.addresses = loopbackIsPublic();
        return settings;
    }

    // Names a path no earlier call has given: cache1/images, then cache2/images. Nothing is
    // created here; both levels are left for the cache to make.
    QString newFolder() { return m_scratch.filePath(QStringLiteral("cache%1/images").arg(++m_folders)); }

    // Loopback addresses are allowed unless the settings name their own rule.
    std::unique_ptr<AppImageCache> cache(const QString& folder, AppImageCache::Settings settings = loopback()) {
        return std::make_unique<AppImageCache>(folder, m_clock, settings);
    }

    // The callback shares ownership of the Outcome, so an answer that comes after the test has
    // left its scope still writes to live memory. An answer given inside cache.fetch() is already
    // there when this returns, which is how the tests tell a stored copy from a download.
    static std::shared_ptr<Outcome> fetch(AppImageCache& cache, const QUrl& address, QObject* receiver) {
        auto outcome = std::make_shared<Outcome>();
        cache.fetch(address, receiver, [outcome](std::optional<QString> file) {
            outcome->answered = true;
            outcome->file = std::move(file);
        });
        return outcome;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_scratch.isValid());
        // More handler threads than transfers can be held at once.
        m_server.server().new_task_queue = [] { return new httplib::ThreadPool(16); };
        // The number in the path comes back in the body, so different addresses give different
        // contents.
        m_server.server().Get(R"(/picture/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            ++m_requests;
            {
                // Handlers run side by side on pool threads. The inner block releases the lock
                // before the answer is built.
                QMutexLocker locker(&m_hostsLock);
                m_hosts << QString::fromStdString(req.get_header_value("Host"));
            }
            res.set_content("picture " + req.matches[1].str(), "image/png");
        });
        // The body waits at the gate while the client still listens.
        m_server.server().Get(R"(/held/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            // Counted on arrival, before the gate, so a held transfer already shows in m_requests.
            ++m_requests;
            const std::string body = "held " + req.matches[1].str();
            res.set_chunked_content_provider("image/png", [this, body](size_t, httplib::DataSink& sink) {
                ++m_heldNow;
                // The wait also ends when the client hangs up, so a dropped transfer does not keep
                // its pool thread.
                m_gate->waitWhile([&sink] { return sink.is_writable(); });
                // Lowered before the body is written: m_heldNow can be 0 while the client has
                // still to receive its picture.
                --m_heldNow;
                sink.write(body.data(), body.size());
                // Ends the chunked body; without it the server would call this provider again for
                // more data.
                sink.done();
                return true;
            });
        });
        m_server.server().Get("/to-private", [this](const httplib::Request&, httplib::Response& res) {
            ++m_requests;
            res.set_redirect("http://10.0.0.1/picture/1");
        });
        m_server.server().Get("/gone", [this](const httplib::Request&, httplib::Response& res) {
            ++m_requests;
            res.status = 404;
        });
        m_server.server().Get("/huge", [this](const httplib::Request&, httplib::Response& res) {
            ++m_requests;
            // One byte over the default limit. set_content() knows the whole body, so the answer
            // carries its length.
            res.set_content(std::string(size_t(AppImageCache::Settings{}.maxBytes) + 1, 'x'), "image/png");
        });
        // No length given: the limit is found while the body arrives.
        m_server.server().Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            ++m_requests;
            res.set_chunked_content_provider("image/png", [](size_t, httplib::DataSink& sink) {
                // Each call sends 64 KiB, so 512 calls make 32 MiB. The provider never says it is
                // done; the response ends when write() fails because the client has hung up.
                const std::string chunk(64 * 1024, 'y');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        // Started last, since the thread pool and the routes have to be in place before requests
        // are taken.
        m_server.start();
    }

    void init() {
        m_requests = 0;
        QMutexLocker locker(&m_hostsLock);
        m_hosts.clear();
        m_gate = std::make_unique<test::TestLatch>();
    }
    // Runs after a failed test too. The handlers must have left the gate before the next init()
    // replaces the latch they wait on.
    void cleanup() {
        m_gate->open();
        QTRY_COMPARE(m_heldNow.load(), 0);
    }

    void oneTransferServesEveryoneAskingForAnAddress() {
        const auto images = cache(newFolder());
        QObject receiver;
        std::vector<std::shared_ptr<Outcome>> outcomes;
        for (int i = 0; i < 5; ++i)
            outcomes.push_back(fetch(*images, web(QStringLiteral("/held/1")), &receiver));
        // The event loop first runs here, after all five calls. The held body keeps the transfer
        // running while activeDownloads() is read.
        QTRY_COMPARE(m_heldNow.load(), 1);
        QCOMPARE(images->activeDownloads(), 1);
        m_gate->open();
        for (const auto& outcome : outcomes) {
            QTRY_VERIFY(outcome->answered);
            QVERIFY(outcome->file);
            QCOMPARE(outcome->file, outcomes.front()->file);
        }
        // Read once all five have been answered, so a late second request would have been counted.
        QCOMPARE(m_requests.load(), 1);
        QFile stored(*outcomes.front()->file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), QByteArray("held 1"));
    }

    void atMostTenTransfersRunAtOnce() {
        const auto images = cache(newFolder());
        QObject receiver;
        std::vector<std::shared_ptr<Outcome>> outcomes;
        for (int i = 0; i < 12; ++i)
            outcomes.push_back(fetch(*images, web(QStringLiteral("/held/%1").arg(i)), &receiver));
        // Qt itself talks to one server over at most six connections, so the
        // server sees six at a time; the cache has started ten and holds two back.
        QTRY_COMPARE(m_heldNow.load(), 6);
        QCOMPARE(images->activeDownloads(), 10);
        m_gate->open();
        for (const auto& outcome : outcomes) {
            QTRY_VERIFY(outcome->answered);
            QVERIFY(outcome->file);
        }
        // Twelve requests mean that the two held back were started once others had finished.
        QCOMPARE(m_requests.load(), 12);
        QCOMPARE(images->activeDownloads(), 0);
    }

    // A fresh copy answers at once; after 30 days it is downloaded again.
    void aStoredImageIsFreshForThirtyDays() {
        // Kept in a variable because a second cache is opened over the same folder below.
        const QString folder = newFolder();
        const auto images = cache(folder);
        QObject receiver;
        const auto first = fetch(*images, web(QStringLiteral("/picture/7")), &receiver);
        QTRY_VERIFY(first->answered);
        QVERIFY(first->file);

        // One day short of the 30.
        m_clock->advance(std::chrono::days(29));
        const auto fresh = fetch(*images, web(QStringLiteral("/picture/7")), &receiver);
        // The event loop does not run between the call and this check, so the answer must come
        // from within fetch(). The same holds for the reopened cache below.
        QVERIFY(fresh->answered);
        QCOMPARE(fresh->file, first->file);
        QCOMPARE(m_requests.load(), 1);

        // A cache opened later over the same folder knows the stored image.
        const auto reopened = cache(folder);
        const auto known = fetch(*reopened, web(QStringLiteral("/picture/7")), &receiver);
        QVERIFY(known->answered);
        QCOMPARE(known->file, first->file);

        // Now 29 + 2 = 31 days since the download. Had the use on day 29 renewed the image's age,
        // it would be 2 days old here and would answer at once.
        m_clock->advance(std::chrono::days(2));
        const auto stale = fetch(*images, web(QStringLiteral("/picture/7")), &receiver);
        // The stale copy is not handed out while the new download runs.
        QVERIFY(!stale->answered);
        QTRY_VERIFY(stale->answered);
        // The new download takes the same path, so a path given out earlier still names this
        // address's image.
        QCOMPARE(stale->file, first->file);
        QCOMPARE(m_requests.load(), 2);
    }

    // A forgotten image is gone from disk and fetched anew when asked again.
    void aForgottenImageIsDeletedAndFetchedAgain() {
        const auto images = cache(newFolder());
        QObject receiver;
        const auto first = fetch(*images, web(QStringLiteral("/picture/8")), &receiver);
        QTRY_VERIFY(first->answered);
        QVERIFY(first->file && QFileInfo::exists(*first->file));
        images->forget(web(QStringLiteral("/picture/8")));
        // Checked with no wait: the file is deleted before forget() returns.
        QVERIFY(!QFileInfo::exists(*first->file));
        const auto again = fetch(*images, web(QStringLiteral("/picture/8")), &receiver);
        // No answer at once shows that the cache's record of the image went along with the file.
        QVERIFY(!again->answered);
        QTRY_VERIFY(again->answered);
        QCOMPARE(m_requests.load(), 2);
    }

    // Only the most recently used images stay on disk.
    void theLeastRecentlyUsedImagesAreDeleted() {
        AppImageCache::Settings three = loopback();
        three.maxObjects = 3;
        const auto images = cache(newFolder(), three);
        QObject receiver;
        std::map<int, QString> files;
        // Each fetch is awaited before the next, which fixes the order of use as 1, 2, 3. The
        // clock stands still throughout, so that order cannot be read from its time.
        for (int i : {1, 2, 3}) {
            const auto outcome = fetch(*images, web(QStringLiteral("/picture/%1").arg(i)), &receiver);
            QTRY_VERIFY(outcome->answered);
            files[i] = outcome->file.value();
        }
        // An answer from the stored copy counts as a use. The order becomes 2, 3, 1, so the fourth
        // image pushes out picture 2 and not picture 1, the oldest download.
        QVERIFY(fetch(*images, web(QStringLiteral("/picture/1")), &receiver)->answered);
        const auto fourth = fetch(*images, web(QStringLiteral("/picture/4")), &receiver);
        QTRY_VERIFY(fourth->answered);
        QVERIFY(QFile::exists(files[1]));
        QVERIFY(!QFile::exists(files[2]));
        QVERIFY(QFile::exists(files[3]));
        // The three images are the only visible files: nothing else is left beside them.
        QCOMPARE(QDir(images->folder()).entryList(QDir::Files).size(), 3);
        // One for each picture; the second fetch of picture 1 sent none.
        QCOMPARE(m_requests.load(), 4);
    }

    // Qt Test calls this after initTestCase(), so web() already knows the server's port.
    void nothingIsStoredWithoutAnImage_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("asksTheServer");
        QTest::newRow("not found") << web(QStringLiteral("/gone")).toString() << true;
        QTest::newRow("over 32 MiB by its length") << web(QStringLiteral("/huge")).toString() << true;
        QTest::newRow("over 32 MiB while it arrives") << web(QStringLiteral("/endless")).toString() << true;
        // A port other than the test server's, so the request count must stay at 0.
        QTest::newRow("closed port") << QStringLiteral("http://127.0.0.1:9/picture/1") << false;
        QTest::newRow("a local file") << QStringLiteral("file:///etc/hostname") << false;
        QTest::newRow("another scheme") << QStringLiteral("ftp://127.0.0.1/picture/1") << false;
        QTest::newRow("no host") << QStringLiteral("http:///picture/1") << false;
    }
    void nothingIsStoredWithoutAnImage() {
        QFETCH(QString, address);
        QFETCH(bool, asksTheServer);
        const auto images = cache(newFolder());
        QObject receiver;
        const auto outcome = fetch(*images, QUrl(address), &receiver);
        // Refusing a body that outgrows the limit means reading 32 MiB of it
        // first, which takes seconds on a loaded machine.
        QTRY_VERIFY_WITH_TIMEOUT(outcome->answered, 60000);
        QVERIFY(!outcome->file);
        // The server's count shows whether the failure came from an answer or without one. It asks
        // for at least one request, not exactly one.
        if (asksTheServer)
            QVERIFY(m_requests.load() > 0);
        else
            QCOMPARE(m_requests.load(), 0);
        // Hidden files are listed too, so a partly written file with a dotted name would be found.
        QVERIFY(QDir(images->folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void aReceiverThatIsGoneIsNotAnswered() {
        const auto images = cache(newFolder());
        auto receiver = std::make_unique<QObject>();
        const auto outcome = fetch(*images, web(QStringLiteral("/held/3")), receiver.get());
        QObject other;
        // Asks for the same address and so shares the transfer. Its answer marks the point by
        // which the first receiver would have been answered as well.
        const auto witness = fetch(*images, web(QStringLiteral("/held/3")), &other);
        QTRY_COMPARE(m_heldNow.load(), 1);
        // Destroyed while the body is held, so the transfer outlives one of the two that asked for
        // it.
        receiver.reset();
        m_gate->open();
        QTRY_VERIFY(witness->answered);
        QVERIFY(!outcome->answered);
    }

    void theFolderIsPrivate() {
        const auto images = cache(newFolder());
        QObject receiver;
        const auto outcome = fetch(*images, web(QStringLiteral("/picture/5")), &receiver);
        QTRY_VERIFY(outcome->answered);
        // The keyword `struct` is needed because `stat` is also the name of the function called
        // below.
        struct stat folder {};
        QCOMPARE(::stat(QFile::encodeName(images->folder()).constData(), &folder), 0);
        // The mask drops the file type bits. 0700 leaves group and others no access; the image
        // itself has 0600, read and write for its owner.
        QCOMPARE(folder.st_mode & 0777, 0700u);
        struct stat file {};
        QCOMPARE(::stat(QFile::encodeName(outcome->file.value()).constData(), &file), 0);
        QCOMPARE(file.st_mode & 0777, 0600u);
    }

    // A link in the folder's place may lead anywhere: nothing is fetched or stored.
    void aLinkInPlaceOfTheFolderIsRefused() {
        const QString target = m_scratch.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(target));
        const QString folder = m_scratch.filePath(QStringLiteral("linked"));
        QVERIFY(QFile::link(target, folder));
        const auto images = cache(folder);
        QObject receiver;
        const auto outcome = fetch(*images, web(QStringLiteral("/picture/6")), &receiver);
        // Answered within fetch(), without a turn of the event loop.
        QVERIFY(outcome->answered);
        QVERIFY(!outcome->file);
        QCOMPARE(m_requests.load(), 0);
        // A cache that followed the link would have left its file here.
        QVERIFY(QDir(target).isEmpty());
    }

    // A favicon's name that answers a private address the second time it is
    // asked is fetched from the address that was checked, under its own
    // name; a private address is never asked, nor is a redirect to one.
    void fetchesOnlyFromTheAddressThatWasChecked() {
        auto lookups = std::make_shared<std::atomic<int>>();
        AppImageCache::Settings settings;
        settings.addresses = loopbackIsPublic(lookups);
        const auto images = cache(newFolder(), settings);
        QObject receiver;
        // The top-level domain .invalid is reserved and has no DNS entries, so only the policy's
        // own resolve() can lead this name to the server.
        const QString icon = QStringLiteral("http://icons.invalid:%1/picture/7").arg(m_server.port());
        const auto outcome = fetch(*images, QUrl(icon), &receiver);
        QTRY_VERIFY(outcome->answered);
        QVERIFY(outcome->file);
        QCOMPARE(lookups->load(), 1);
        // The connection goes to an address, yet the Host header still carries the name and port
        // from the URL.
        QCOMPARE(hosts(), QStringList{QStringLiteral("icons.invalid:%1").arg(m_server.port())});

        // Default settings lack the loopback exception, so the test server's own address is
        // refused.
        const auto refused = cache(newFolder(), AppImageCache::Settings{});
        const auto local = fetch(*refused, web(QStringLiteral("/picture/8")), &receiver);
        const auto redirected = fetch(*images, web(QStringLiteral("/to-private")), &receiver);
        QTRY_VERIFY(local->answered && redirected->answered);
        QVERIFY(!local->file && !redirected->file);
        // One for the icon and one for /to-private; the cache with default settings sent none.
        QCOMPARE(m_requests.load(), 2);
    }

    // Images go the way the user's proxy routes them, still to the checked address.
    void fetchesThroughTheProxy() {
        test::LocalHttpServer proxy;
        std::atomic<int> proxied{0};
        // Plain HTTP reaches a proxy as an ordinary GET, without a tunnel, so a server with one
        // catch-all route can play the proxy.
        proxy.server().Get(R"(.*)", [&](const httplib::Request& req, httplib::Response& res) {
            // Counts only requests that still name the original host.
            if (req.get_header_value("Host") == "icons.invalid:" + std::to_string(m_server.port()))
                ++proxied;
            res.set_content("proxied picture", "image/png");
        });
        proxy.start();
        AppImageCache::Settings settings;
        settings.addresses = loopbackIsPublic();
        const int port = proxy.port();
        // The port is captured by value, so the factory refers to nothing in this test's scope.
        settings.proxyFactory = [port] { return new OneProxy(port); };
        const auto images = cache(newFolder(), settings);
        QObject receiver;
        const auto outcome =
            fetch(*images, QUrl(QStringLiteral("http://icons.invalid:%1/picture/9").arg(m_server.port())), &receiver);
        QTRY_VERIFY(outcome->answered);
        QFile stored(outcome->file.value());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), QByteArray("proxied picture"));
        QCOMPARE(proxied.load(), 1);
        // The server named in the URL saw no request, so the picture did not go around the proxy.
        QCOMPARE(m_requests.load(), 0);
    }
};

KORVEL_TEST_CLASS(AppImageCacheTest);
#include "tst_app_image_cache.moc"
