#include "core/services/secret_storage/credential_store.h"
#include "features/browser/data/browser_direct_request_vault.h"
#include "support/manual_clock.h"
#include "support/memory_secrets.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;

namespace {

const QString pageUrl = QStringLiteral("https://files.example.com/get/clip.mp4?token=1");
const QString postBody = QStringLiteral("YT1iJmM9ZA==");

BrowserDirectRequest getWithHeaders(qint64 id, const QString& url = pageUrl) {
    BrowserDirectRequest request;
    request.downloadId = id;
    request.url = url;
    request.headers = {{QStringLiteral("Referer"), QStringLiteral("https://example.com/page")}};
    return request;
}

BrowserDirectRequest post(qint64 id) {
    BrowserDirectRequest request = getWithHeaders(id);
    request.requestMethod = QStringLiteral("POST");
    request.bodyBase64 = postBody;
    return request;
}

struct VaultFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<MemorySecrets> secrets = std::make_shared<MemorySecrets>();
    std::shared_ptr<BrowserDirectRequestVault> vault = std::make_shared<BrowserDirectRequestVault>(secrets, clock);

    bool write(BrowserDirectRequest request) { return waitTask(vault->write(std::move(request))); }
    std::optional<BrowserDirectRequestContext> read(qint64 id, const QString& url = pageUrl) {
        return waitTask(vault->read(id, url));
    }
    std::optional<BrowserDirectRequestContext> consume(qint64 id) {
        return waitTask(vault->consumeOneShotPost(id, pageUrl));
    }
    bool stored(qint64 id) const { return secrets->values.contains(BrowserDirectRequestVault::keyPrefix + QString::number(id)); }
};

} // namespace

class BrowserDirectRequestVaultTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headerSanitizing() {
        using namespace BrowserCredentialSanitizers;
        const HeaderMap clean = sanitizeSensitiveHeaders({{QStringLiteral(" Authorization "), QStringLiteral("  Bearer x ")},
                                                          {QStringLiteral("HOST"), QStringLiteral("a")},
                                                          {QStringLiteral("Range"), QStringLiteral("bytes=0-")},
                                                          {QStringLiteral("Sec-WebSocket-Key"), QStringLiteral("k")},
                                                          {QStringLiteral("Cookie"), QStringLiteral("a=1")},
                                                          {QStringLiteral("referer"), QStringLiteral("https://e/")},
                                                          {QStringLiteral("x-bad"), QStringLiteral("a\nb")}});
        QCOMPARE(clean.keys(), (QStringList{"authorization", "cookie", "referer"}));
        QCOMPARE(clean.value("authorization"), QStringLiteral("Bearer x"));

        const QString limit(4096, QLatin1Char('a'));
        QCOMPARE(sanitizeSensitiveHeaders({{"authorization", limit}}).size(), 1);
        QCOMPARE(sanitizeSensitiveHeaders({{"authorization", limit + "a"}}).size(), 0);

        HeaderEntries many;
        for (int i = 0; i < 129; ++i)
            many.append({QStringLiteral("x-%1").arg(i), QStringLiteral("v")});
        QVERIFY(sanitizeSensitiveHeaders(many).isEmpty());
        many.removeLast();
        QCOMPARE(sanitizeSensitiveHeaders(many).size(), 128);

        const QString big(65536, QLatin1Char('v'));
        QVERIFY(sanitizeSensitiveHeaders({{"a", big}, {"b", big}}).isEmpty());
    }

    void scopes_data() {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("valid");
        QTest::newRow("origin") << "https://cdn.example.com" << true;
        QTest::newRow("origin and port") << "https://cdn.example.com:8443" << true;
        QTest::newRow("full url") << "https://cdn.example.com/a/b?x=1" << true;
        QTest::newRow("origin and slash") << "https://cdn.example.com/" << true;
        QTest::newRow("upper-case host") << "https://CDN.example.com" << false;
        QTest::newRow("default port") << "https://cdn.example.com:443" << false;
        QTest::newRow("fragment") << "https://cdn.example.com/a#b" << false;
        QTest::newRow("user") << "https://u@cdn.example.com" << false;
        QTest::newRow("ftp") << "ftp://cdn.example.com" << false;
    }
    void scopes() {
        QFETCH(QString, scope);
        QFETCH(bool, valid);
        QCOMPARE(BrowserCredentialSanitizers::isValidRequestHeaderScope(scope), valid);
    }

    void scopedHeadersPreferTheExactUrl() {
        using namespace BrowserCredentialSanitizers;
        const HeaderScopes scopes = sanitizeRequestHeaderScopes(
            {{"https://cdn.example.com", {{"x-scope", "origin"}}}, {"https://cdn.example.com/a?b=1", {{"x-scope", "exact"}}}});
        QCOMPARE(scopes.size(), 2);
        QCOMPARE(requestHeadersForUrl(scopes, QUrl("https://cdn.example.com/a?b=1")).value("x-scope"), QStringLiteral("exact"));
        QCOMPARE(requestHeadersForUrl(scopes, QUrl("https://cdn.example.com/other")).value("x-scope"), QStringLiteral("origin"));
        QVERIFY(requestHeadersForUrl(scopes, QUrl("https://else.example.com/")).isEmpty());
        // One bad scope empties them all.
        QVERIFY(sanitizeRequestHeaderScopes({{"https://cdn.example.com", {{"a", "1"}}}, {"https://X.example.com", {{"a", "1"}}}})
                    .isEmpty());
        ScopeEntries many;
        for (int i = 0; i < 33; ++i)
            many.append({QStringLiteral("https://h%1.example.com").arg(i), {{"a", "1"}}});
        QVERIFY(sanitizeRequestHeaderScopes(many).isEmpty());
    }

    void postBodies() {
        const QByteArray mebibyte(1'048'576, 'x');
        QVERIFY(BrowserDirectRequestVault::sanitizePostBodyBase64(QString::fromLatin1(mebibyte.toBase64())));
        QVERIFY(!BrowserDirectRequestVault::sanitizePostBodyBase64(QString::fromLatin1((mebibyte + 'x').toBase64())));
        QVERIFY(!BrowserDirectRequestVault::sanitizePostBodyBase64(QStringLiteral("YT1iJmM9ZA")));
        QVERIFY(!BrowserDirectRequestVault::sanitizePostBodyBase64(QStringLiteral("-_8=")));
        QVERIFY(BrowserDirectRequestVault::sanitizePostBodyBase64(QStringLiteral("+/8=")));
    }

    void refusedWrites_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("scoped");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("post") << "POST" << postBody << false << true;
        QTest::newRow("post spelled loosely") << " post " << postBody << false << true;
        QTest::newRow("post with scopes") << "POST" << postBody << true << false;
        QTest::newRow("post without fill") << "POST" << "YT1iJmM9ZA" << false << false;
        QTest::newRow("post url-safe") << "POST" << "-_8=" << false << false;
        QTest::newRow("post without body") << "POST" << QString() << false << false;
        QTest::newRow("get with body") << "GET" << postBody << false << false;
        QTest::newRow("put") << "PUT" << QString() << false << false;
    }
    void refusedWrites() {
        QFETCH(QString, method);
        QFETCH(QString, body);
        QFETCH(bool, scoped);
        QFETCH(bool, accepted);
        VaultFixture f;
        BrowserDirectRequest request = getWithHeaders(7);
        request.requestMethod = method;
        if (!body.isNull())
            request.bodyBase64 = body;
        if (scoped)
            request.requestHeaderScopes = {{"https://files.example.com", {{"x-a", "1"}}}};
        QCOMPARE(f.write(request), accepted);
        QCOMPARE(f.stored(7), accepted);
    }

    void aGetWithNothingToSendStoresNothing() {
        VaultFixture f;
        BrowserDirectRequest bare;
        bare.downloadId = 3;
        bare.url = pageUrl;
        QVERIFY(f.write(bare));
        QVERIFY(f.secrets->values.isEmpty());
        QVERIFY(!f.read(3));
        bare.downloadId = 0;
        QVERIFY(!f.write(bare));
    }

    // A POST body is handed out once; a GET stays where it is.
    void aOneShotPostIsConsumedOnce() {
        VaultFixture f;
        QVERIFY(f.write(post(1)));
        QVERIFY(f.write(getWithHeaders(2)));
        const auto first = f.consume(1);
        QVERIFY(first);
        QVERIFY(first->isOneShotPost());
        QCOMPARE(first->bodyBase64, std::optional<QString>(postBody));
        QVERIFY(!f.consume(1));
        QVERIFY(!f.stored(1));
        QVERIFY(!f.secrets->values.value(BrowserDirectRequestVault::indexKey).contains("\"1\""));

        QVERIFY(!waitTask(f.vault->consumeOneShotPost(2, pageUrl)));
        const auto get = f.read(2);
        QVERIFY(get);
        QCOMPARE(get->headers.value("referer"), QStringLiteral("https://example.com/page"));
    }

    void anEntryBelongsToItsUrlAndItsDay() {
        VaultFixture f;
        QVERIFY(f.write(getWithHeaders(4)));
        QVERIFY(f.read(4, QStringLiteral("  ") + pageUrl + QStringLiteral(" ")));
        QVERIFY(!f.read(4, QStringLiteral("https://files.example.com/other")));
        QVERIFY(!f.stored(4));

        QVERIFY(f.write(getWithHeaders(5)));
        f.clock->advance(std::chrono::hours(24));
        QVERIFY(f.read(5));
        f.clock->advance(std::chrono::milliseconds(1));
        QVERIFY(!f.read(5));
        QVERIFY(!f.stored(5));

        // Tampered entries are dropped: an unknown key, a future date.
        QVERIFY(f.write(getWithHeaders(6)));
        const QString key = BrowserDirectRequestVault::keyPrefix + "6";
        f.secrets->values[key].replace("\"createdAt\"", "\"extra\":1,\"createdAt\"");
        QVERIFY(!f.read(6));
        QVERIFY(!f.stored(6));
    }

    void theOldestEntryMakesRoom() {
        VaultFixture f;
        for (qint64 id = 1; id <= 256; ++id) {
            QVERIFY(f.write(getWithHeaders(id)));
            f.clock->advance(std::chrono::milliseconds(1));
        }
        QVERIFY(f.write(getWithHeaders(200)));
        QVERIFY(f.stored(1));
        QVERIFY(f.write(getWithHeaders(257)));
        QVERIFY(!f.stored(1));
        QVERIFY(f.stored(2));
        QVERIFY(f.stored(257));
    }

    // Start-up's purge drops what is older than a day, stored or in memory, and keeps the rest.
    void thePurgeDropsOnlyExpiredEntries() {
        VaultFixture f;
        QVERIFY(f.write(getWithHeaders(1)));
        f.secrets->failWrites = true;
        BrowserDirectRequest ephemeral = getWithHeaders(3);
        ephemeral.allowEphemeralFallback = true;
        QVERIFY(f.write(ephemeral));
        f.secrets->failWrites = false;
        f.clock->advance(std::chrono::hours(12));
        QVERIFY(f.write(getWithHeaders(2)));
        f.clock->advance(std::chrono::hours(12) + std::chrono::milliseconds(1));
        waitTask(f.vault->purgeExpired());
        QVERIFY(!f.stored(1));
        QVERIFY(f.stored(2));
        QVERIFY(!f.read(3));
        const QString index = f.secrets->values.value(BrowserDirectRequestVault::indexKey);
        QVERIFY(!index.contains(QStringLiteral("\"1\"")));
        QVERIFY(index.contains(QStringLiteral("\"2\"")));
        QVERIFY(f.read(2));
    }

    void withoutStorageOnlyThisProcessRemembers() {
        VaultFixture f;
        f.secrets->failWrites = true;
        QVERIFY(!f.write(getWithHeaders(9)));
        BrowserDirectRequest ephemeral = getWithHeaders(9);
        ephemeral.allowEphemeralFallback = true;
        QVERIFY(f.write(ephemeral));
        QVERIFY(f.read(9));
        auto other = std::make_shared<BrowserDirectRequestVault>(f.secrets, f.clock);
        QVERIFY(!waitTask(other->read(9, pageUrl)));
        waitTask(f.vault->remove(9));
        QVERIFY(!f.read(9));
    }

    void aVaultResetForgetsTheRequestOrSaysItCouldNot() {
        VaultFixture f;
        QVERIFY(f.write(getWithHeaders(9)));
        QVERIFY(waitTask(f.vault->deleteForVaultReset(9)));
        QVERIFY(!f.stored(9));
        QVERIFY(!f.read(9));
        QVERIFY(!f.secrets->values.value(BrowserDirectRequestVault::indexKey).contains("\"9\""));
        QVERIFY(waitTask(f.vault->deleteForVaultReset(9)));
        QVERIFY(!waitTask(f.vault->deleteForVaultReset(0)));

        QVERIFY(f.write(getWithHeaders(9)));
        f.secrets->failWrites = true;
        QVERIFY(!waitTask(f.vault->deleteForVaultReset(9)));
    }

    void cookieHeaders_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("header");
        const QString now = QString::number(1'700'000'000);
        QTest::newRow("path prefix") << "https://a.example.com/a/b"
                                     << "a.example.com\tFALSE\t/a\tFALSE\t0\tp\t1\na.example.com\tFALSE\t/ab\tFALSE\t0\tq\t2"
                                     << "p=1";
        QTest::newRow("longest path first") << "https://a.example.com/a/b"
                                            << "a.example.com\tFALSE\t/\tFALSE\t0\troot\t1\n"
                                               "a.example.com\tFALSE\t/a/b\tFALSE\t0\tdeep\t2"
                                            << "deep=2; root=1";
        QTest::newRow("secure over http") << "http://a.example.com/" << "a.example.com\tFALSE\t/\tTRUE\t0\ts\t1"
                                          << QString();
        QTest::newRow("expired") << "https://a.example.com/" << "a.example.com\tFALSE\t/\tFALSE\t1\told\t1"
                                 << QString();
        QTest::newRow("parent domain") << "https://a.example.com/"
                                       << ".example.com\tTRUE\t/\tFALSE\t0\tyes\t1\nexample.com\tFALSE\t/\tFALSE\t0\tno\t2"
                                       << "yes=1";
        QTest::newRow("http only") << "https://a.example.com/" << "#HttpOnly_a.example.com\tFALSE\t/\tFALSE\t0\th\t1"
                                   << "h=1";
    }
    void cookieHeaders() {
        QFETCH(QString, url);
        QFETCH(QString, lines);
        QFETCH(QString, header);
        const QString text = QStringLiteral("# Netscape HTTP Cookie File\n") + lines + QStringLiteral("\n");
        const auto found =
            BrowserDirectRequestVault::cookieHeaderForUrl(text, QUrl(url), Instant(std::chrono::seconds(1'700'000'000)));
        QCOMPARE(found.value_or(QString()), header);
    }

    void headersForTheUrlLayTheScopeOverTheContext() {
        VaultFixture f;
        BrowserDirectRequest request = getWithHeaders(11);
        request.requestHeaderScopes = {{"https://files.example.com", {{"referer", "https://scoped/"}, {"x-token", "t"}}}};
        request.cookiesString = QStringLiteral(" a=1 ");
        QVERIFY(f.write(request));
        const auto context = f.read(11);
        QVERIFY(context);
        QVERIFY(context->originScopedHeaders);
        QCOMPARE(context->cookies, std::optional<QString>("a=1"));
        const HeaderMap headers = context->headersForUrl(QUrl(pageUrl));
        QCOMPARE(headers.value("referer"), QStringLiteral("https://scoped/"));
        QCOMPARE(headers.value("x-token"), QStringLiteral("t"));
        // A scope that names neither the URL nor its origin is refused.
        request.requestHeaderScopes = {{"https://else.example.com", {{"x-token", "t"}}}};
        QVERIFY(!f.write(request));
    }
};

KORVEL_TEST_CLASS(BrowserDirectRequestVaultTest);
#include "tst_browser_direct_request_vault.moc"
