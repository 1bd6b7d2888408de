#include "core/utils/json.h"
#include "features/browser/data/browser_session_cookie_vault.h"
#include "features/browser/domain/browser_format_error.h"
#include "support/manual_clock.h"
#include "support/memory_secrets.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;
using namespace BrowserCredentialSanitizers;

namespace {

const QString intentA = QStringLiteral("intent_0123456789abcdef01234567");
const QString jarHeader = QStringLiteral("# Netscape HTTP Cookie File\n");

QString intentNumber(int n) {
    return QStringLiteral("intent_%1").arg(n, 24, 16, QLatin1Char('0'));
}

QString cookieLine(const QString& domain, const QString& name, const QString& value) {
    return QStringList{domain, "FALSE", "/", "TRUE", "0", name, value}.join(QLatin1Char('\t'));
}

// The merged cookie text, or the code of the refusal.
QString mergeOutcome(const std::optional<QString>& jar, const QString& header, const QString& url) {
    try {
        return mergeCookieHeader(jar, header, QUrl(url));
    } catch (const BrowserFormatError& error) {
        return error.code();
    }
}

struct CookieVaultFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<MemorySecrets> secrets = std::make_shared<MemorySecrets>();
    std::shared_ptr<BrowserSessionCookieVault> vault = std::make_shared<BrowserSessionCookieVault>(secrets, clock);

    bool write(const QString& intent, std::optional<QString> cookies, ScopeEntries scopes = {},
               HeaderEntries headers = {}) {
        return waitTask(vault->write(intent, std::move(cookies), std::move(scopes), std::move(headers)));
    }
    bool writeHeader(const QString& intent) { return write(intent, std::nullopt, {}, {{"authorization", "Bearer t"}}); }
    std::optional<BrowserSessionCredentials> read(const QString& intent) { return waitTask(vault->readCredentials(intent)); }
    bool stored(const QString& intent) const { return secrets->values.contains(BrowserSessionCookieVault::keyPrefix + intent); }
    QStringList indexed() const {
        const Json index = Json::parse(secrets->values.value(BrowserSessionCookieVault::indexKey).toStdString());
        QStringList keys;
        for (const auto& [key, value] : index.items())
            keys << toQString(key);
        return keys;
    }
    void rewriteEntry(const QString& intent, const std::function<void(Json&)>& change) {
        const QString key = BrowserSessionCookieVault::keyPrefix + intent;
        Json entry = Json::parse(secrets->values.value(key).toStdString());
        change(entry);
        secrets->values.insert(key, toQString(entry.dump()));
    }
};

} // namespace

class BrowserSessionCookieVaultTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void netscapeCookieTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("acceptable");
        const QString line = cookieLine("cdn.example.org", "a", "1");
        QTest::newRow("header only") << jarHeader << true;
        QTest::newRow("one cookie") << jarHeader + line + "\n" << true;
        QTest::newRow("http-only cookie, comment and blank line")
            << jarHeader + "#HttpOnly_" + line + "\n# note\n\n" << true;
        QTest::newRow("CR LF lines") << QStringLiteral("# Netscape HTTP Cookie File\n") + line + "\r\n" + line + "\r\n" << true;
        QTest::newRow("no header") << line + "\n" << false;
        QTest::newRow("six fields") << jarHeader + "cdn.example.org\tFALSE\t/\tTRUE\t0\ta\n" << false;
        QTest::newRow("lower-case flag") << jarHeader + "cdn.example.org\ttrue\t/\tTRUE\t0\ta\t1\n" << false;
        QTest::newRow("expiry that is no number") << jarHeader + "cdn.example.org\tFALSE\t/\tTRUE\tsoon\ta\t1\n" << false;
        QTest::newRow("path without slash") << jarHeader + "cdn.example.org\tFALSE\tx\tTRUE\t0\ta\t1\n" << false;
        QTest::newRow("name with a space") << jarHeader + "cdn.example.org\tFALSE\t/\tTRUE\t0\ta b\t1\n" << false;
        QTest::newRow("129 lines") << jarHeader + QString(line + "\n").repeated(128) << true;
        QTest::newRow("130 lines") << jarHeader + QString(line + "\n").repeated(129) << false;
    }
    void netscapeCookieTexts() {
        QFETCH(QString, text);
        QFETCH(bool, acceptable);
        QCOMPARE(isAcceptableNetscapeCookies(text), acceptable);
    }

    void cookieHeadersMergeIntoTheJar_data() {
        QTest::addColumn<QString>("jar");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("outcome");
        const QString https = QStringLiteral("https://Media.Example.org/v/1");
        QTest::newRow("two pairs over https")
            << QString() << "a=1; b=2" << https
            << jarHeader + cookieLine("media.example.org", "a", "1") + "\n" + cookieLine("media.example.org", "b", "2") + "\n";
        QTest::newRow("over http") << QString() << "a=1" << "http://media.example.org/"
                                   << jarHeader + "media.example.org\tFALSE\t/\tFALSE\t0\ta\t1\n";
        QTest::newRow("same name below a dotted domain is replaced")
            << jarHeader + ".example.org\tTRUE\t/\tFALSE\t0\ta\told\n# kept\nother.net\tFALSE\t/\tFALSE\t0\ta\tx\n\n"
            << "a=1" << https
            << jarHeader + "# kept\nother.net\tFALSE\t/\tFALSE\t0\ta\tx\n" + cookieLine("media.example.org", "a", "1") + "\n";
        QTest::newRow("trailing semicolon") << QString() << "a=1;" << https << "cookie_header_invalid";
        QTest::newRow("nameless pair") << QString() << "=1" << https << "cookie_header_invalid";
        QTest::newRow("name twice") << QString() << "a=1; a=2" << https << "cookie_header_invalid";
        QTest::newRow("space in a name") << QString() << "a b=1" << https << "cookie_header_invalid";
        QTest::newRow("empty header") << QString() << "" << https << "cookie_header_invalid";
        QTest::newRow("url with a fragment") << QString() << "a=1" << "https://media.example.org/#x" << "cookie_scope_url_invalid";
        QTest::newRow("ftp url") << QString() << "a=1" << "ftp://media.example.org/" << "cookie_scope_url_invalid";
        QTest::newRow("bad jar") << "cookies" << "a=1" << https << "cookie_jar_invalid";
    }
    void cookieHeadersMergeIntoTheJar() {
        QFETCH(QString, jar);
        QFETCH(QString, header);
        QFETCH(QString, url);
        QFETCH(QString, outcome);
        QCOMPARE(mergeOutcome(jar.isNull() ? std::nullopt : std::optional<QString>(jar), header, url), outcome);
    }

    void aYtDlpRunGetsCookieHeadersAsItsCookieFile() {
        BrowserSessionCredentials credentials;
        credentials.sensitiveHeaders = {{"cookie", "s=1"}, {"authorization", "Bearer t"}};
        credentials.requestHeaderScopes = {{"https://cdn.example.org", {{"cookie", "c=2"}, {"x-a", "1"}}},
                                           {"https://cdn.example.org/v/1", {{"cookie", "d=3"}}}};
        const BrowserSessionCredentials scoped =
            scopeCookieHeaderForYtDlp(credentials, QUrl(QStringLiteral("https://www.example.org/watch")));
        QCOMPARE(*scoped.cookies, jarHeader + cookieLine("www.example.org", "s", "1") + "\n" +
                                      cookieLine("cdn.example.org", "c", "2") + "\n");
        QCOMPARE(scoped.sensitiveHeaders, (HeaderMap{{"authorization", "Bearer t"}}));
        QCOMPARE(scoped.requestHeaderScopes.value("https://cdn.example.org"), (HeaderMap{{"x-a", "1"}}));
        // A cookie file cannot name one URL, so a narrower scope keeps its header.
        QCOMPARE(scoped.requestHeaderScopes.value("https://cdn.example.org/v/1"), (HeaderMap{{"cookie", "d=3"}}));
    }

    void credentialsComeBackSanitised() {
        CookieVaultFixture f;
        const QString cookies = jarHeader + cookieLine("cdn.example.org", "a", "1") + "\n";
        QVERIFY(f.write(intentA, cookies, {{"https://cdn.example.org", {{" X-Token ", " t "}}}},
                        {{" Authorization ", " Bearer t "}}));
        const Json entry = Json::parse(f.secrets->values.value(BrowserSessionCookieVault::keyPrefix + intentA).toStdString());
        QStringList keys;
        for (const auto& [key, value] : entry.items())
            keys << toQString(key);
        QCOMPARE(keys, (QStringList{"createdAt", "cookies", "sensitiveHeaders", "requestHeaderScopes"}));
        const auto read = f.read(intentA);
        QVERIFY(read.has_value());
        QCOMPARE(read->cookies, std::optional<QString>(cookies));
        QCOMPARE(read->sensitiveHeaders, (HeaderMap{{"authorization", "Bearer t"}}));
        QCOMPARE(read->requestHeaderScopes.value("https://cdn.example.org"), (HeaderMap{{"x-token", "t"}}));
        QCOMPARE(f.indexed(), QStringList{intentA});

        waitTask(f.vault->remove(intentA));
        QVERIFY(!f.stored(intentA));
        QVERIFY(f.indexed().isEmpty());
        QCOMPARE(f.read(intentA), std::nullopt);
    }

    void aVaultResetForgetsTheIntentOrSaysItCouldNot() {
        CookieVaultFixture f;
        QVERIFY(f.writeHeader(intentA));
        QVERIFY(waitTask(f.vault->deleteForVaultReset(intentA)));
        QVERIFY(!f.stored(intentA));
        QVERIFY(f.indexed().isEmpty());
        QVERIFY(waitTask(f.vault->deleteForVaultReset(intentA)));
        QVERIFY(!waitTask(f.vault->deleteForVaultReset(QStringLiteral("intent_XYZ"))));

        // An index that cannot be rewritten still holds the intent: not done.
        QVERIFY(f.writeHeader(intentA));
        f.secrets->failWrites = true;
        QVERIFY(!waitTask(f.vault->deleteForVaultReset(intentA)));
        QCOMPARE(f.indexed(), QStringList{intentA});
    }

    void writesThatWouldLoseSomethingStoreNothing_data() {
        QTest::addColumn<QString>("intent");
        QTest::addColumn<QString>("cookies");
        QTest::addColumn<QString>("headerName");
        QTest::addColumn<bool>("stored");
        const QString none = QStringLiteral("<none>");
        QTest::newRow("one header") << intentA << none << "authorization" << true;
        QTest::newRow("upper-case digits") << "intent_0123456789ABCDEF01234567" << none << "authorization" << false;
        QTest::newRow("23 digits") << "intent_0123456789abcdef0123456" << none << "authorization" << false;
        QTest::newRow("nothing to store") << intentA << none << QString() << false;
        QTest::newRow("same header twice") << intentA << none << "Authorization" << false;
        QTest::newRow("empty cookie text") << intentA << QString() << QString() << false;
        QTest::newRow("dropped header") << intentA << none << "host" << false;
    }
    void writesThatWouldLoseSomethingStoreNothing() {
        QFETCH(QString, intent);
        QFETCH(QString, cookies);
        QFETCH(QString, headerName);
        QFETCH(bool, stored);
        CookieVaultFixture f;
        HeaderEntries headers;
        if (!headerName.isEmpty())
            headers.append({headerName, QStringLiteral("Bearer t")});
        if (headerName == QLatin1String("Authorization"))
            headers.append({QStringLiteral("authorization"), QStringLiteral("Bearer u")});
        const auto given = cookies == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(cookies);
        QCOMPARE(f.write(intent, given, {}, headers), stored);
        QCOMPARE(f.secrets->values.isEmpty(), !stored);
        if (stored) {
            const Json entry = Json::parse(f.secrets->values.value(BrowserSessionCookieVault::keyPrefix + intent).toStdString());
            QVERIFY(entry["cookies"].is_null());
            QCOMPARE(entry["requestHeaderScopes"].dump(), std::string("{}"));
        }
    }

    void readingDropsEntriesItCannotTrust_data() {
        QTest::addColumn<qint64>("createdAtShiftMs");
        QTest::addColumn<bool>("extraKey");
        QTest::addColumn<bool>("kept");
        QTest::newRow("fresh") << qint64(0) << false << true;
        QTest::newRow("299 s ahead") << qint64(299'000) << false << true;
        QTest::newRow("301 s ahead") << qint64(301'000) << false << false;
        QTest::newRow("a day and 1 ms old") << qint64(-86'400'001) << false << false;
        QTest::newRow("further key") << qint64(0) << true << false;
    }
    void readingDropsEntriesItCannotTrust() {
        QFETCH(qint64, createdAtShiftMs);
        QFETCH(bool, extraKey);
        QFETCH(bool, kept);
        CookieVaultFixture f;
        QVERIFY(f.writeHeader(intentA));
        f.rewriteEntry(intentA, [&](Json& entry) {
            entry["createdAt"] = entry["createdAt"].get<qint64>() + createdAtShiftMs;
            if (extraKey)
                entry["note"] = "x";
        });
        QCOMPARE(f.read(intentA).has_value(), kept);
        QCOMPARE(f.stored(intentA), kept);
    }

    void aFullIndexEvictsItsOldestIntent() {
        CookieVaultFixture f;
        for (int i = 1; i <= 256; ++i) {
            QVERIFY(f.writeHeader(intentNumber(i)));
            f.clock->advance(std::chrono::milliseconds(1));
        }
        QVERIFY(f.writeHeader(intentNumber(5)));
        QCOMPARE(f.indexed().size(), 256);
        QVERIFY(f.stored(intentNumber(1)));
        QVERIFY(f.writeHeader(intentNumber(257)));
        QCOMPARE(f.indexed().size(), 256);
        QVERIFY(!f.stored(intentNumber(1)));
        QCOMPARE(f.indexed().first(), intentNumber(2));
        // A rewritten intent keeps its place in the index.
        QCOMPARE(f.indexed().at(3), intentNumber(5));
    }

    void anOversizedIndexIsReplaced() {
        CookieVaultFixture f;
        const QString opening = QStringLiteral("{\"%1\":1").arg(intentNumber(9));
        const QString oversized = opening + QString(32'768 - opening.size(), QLatin1Char(' ')) + QLatin1Char('}');
        QCOMPARE(oversized.toUtf8().size(), qsizetype(32'769));
        f.secrets->values.insert(BrowserSessionCookieVault::indexKey, oversized);
        QVERIFY(f.writeHeader(intentA));
        QCOMPARE(f.indexed(), QStringList{intentA});
    }

    void concurrentWritesBothReachTheIndex() {
        CookieVaultFixture f;
        auto second = std::make_shared<BrowserSessionCookieVault>(f.secrets, f.clock);
        const HeaderEntries header{{"authorization", "Bearer t"}};
        auto first = f.vault->write(intentNumber(1), std::nullopt, {}, header);
        auto other = second->write(intentNumber(2), std::nullopt, {}, header);
        QVERIFY(waitTask(std::move(first)));
        QVERIFY(waitTask(std::move(other)));
        QCOMPARE(f.indexed(), (QStringList{intentNumber(1), intentNumber(2)}));
    }

    void aFailedWriteLeavesNoEntry() {
        CookieVaultFixture f;
        f.secrets->failWrites = true;
        QVERIFY(!f.writeHeader(intentA));
        QVERIFY(!f.stored(intentA));
    }

    void thePurgeDropsWhatADayLeftBehind() {
        CookieVaultFixture f;
        QVERIFY(f.writeHeader(intentNumber(1)));
        f.clock->advance(std::chrono::hours(23));
        QVERIFY(f.writeHeader(intentNumber(2)));
        f.clock->advance(std::chrono::hours(2));
        waitTask(f.vault->purgeExpired());
        QVERIFY(!f.stored(intentNumber(1)));
        QVERIFY(f.stored(intentNumber(2)));
        QCOMPARE(f.indexed(), QStringList{intentNumber(2)});
    }
};

KORVEL_TEST_CLASS(BrowserSessionCookieVaultTest);
#include "tst_browser_session_cookie_vault.moc"
