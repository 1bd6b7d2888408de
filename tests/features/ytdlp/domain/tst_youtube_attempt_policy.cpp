/*
 * Pins the rules that choose how YouTube is tried: which clients and sign-in mode come first, when
 * a failure switches the mode, and which failures may be retried later. A policy comes from the
 * built-in defaults or from checked remote JSON and produces attempts. Each attempt has a hashed
 * execution key, and its receipt lets a later run tell whether its first attempt would be the
 * same. The remaining tests cover the HLS format selector, the stored form of a receipt and the
 * retry rules by download method.
 */
#include "features/ytdlp/domain/youtube_attempt_policy.h"
#include "features/downloads/domain/enum_compare.h"
#include "support/test_registry.h"

#include <QCryptographicHash>
#include <QTest>

using namespace korvel;
using Code = DownloadErrorCode;

namespace {

// Builds the expected key apart from the policy code: the lines are joined by newlines, hashed
// with SHA-256 and written as hex. A change in their order, spelling or number therefore changes
// the key, and receipts stored earlier stop matching.
QString keyOf(const QStringList& lines)
{
    return QString::fromLatin1(QCryptographicHash::hash(lines.join('\n').toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

class YouTubeAttemptPolicyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void remotePolicy_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("valid");
        // %1 is the revision, %2 and %3 are the client lists, and %4 takes extra members with
        // their leading comma. The values are raw JSON, so a quoted "3" arrives as text and 3 as a
        // number.
        const QString base = R"({"revision":%1,"anonymous_first":false,"pot_when_authenticated":false,)"
                             R"("anonymous":%2,"authenticated":%3%4})";
        QTest::newRow("valid") << base.arg("3", "[]", R"(["tv"])", "") << true;
        // A revision has to be a whole number above zero; this row and the next two each break one
        // part of that.
        QTest::newRow("revision 0") << base.arg("0", "[]", "[]", "") << false;
        QTest::newRow("revision text") << base.arg(R"("3")", "[]", "[]", "") << false;
        QTest::newRow("revision fraction") << base.arg("3.5", "[]", "[]", "") << false;
        QTest::newRow("repeated client") << base.arg("3", R"(["ios","ios"])", "[]", "") << false;
        // The client lists have separate rules: a name can be refused for signed-in use even when
        // it is written correctly.
        QTest::newRow("anonymous-only client") << base.arg("3", "[]", R"(["ios"])", "") << false;
        QTest::newRow("hls text") << base.arg("3", "[]", "[]", R"(,"hls_fallback_enabled":"yes")") << false;
        // Null counts as if the member were absent, while a value of the wrong type rejects the
        // whole policy.
        QTest::newRow("hls null") << base.arg("3", "[]", "[]", R"(,"hls_fallback_enabled":null)") << true;
        QTest::newRow("missing authenticated")
            << R"({"revision":3,"anonymous_first":true,"pot_when_authenticated":true,"anonymous":[]})" << false;
        QTest::newRow("truncated") << R"({"revision":3,"anonymous_first":tr)" << false;
        QTest::newRow("array") << "[1]" << false;
    }

    void remotePolicy()
    {
        QFETCH(QString, json);
        QFETCH(bool, valid);
        const auto policy = YouTubeAttemptPolicy::tryFromRemoteJson(YouTubePolicySource::remoteStale, json, "2025.1");
        QCOMPARE(policy.has_value(), valid);
        if (!policy)
            return;
        QCOMPARE(wireValue(policy->source), "remote_stale");
        // The accepted rows carry an empty anonymous list, which yields this default pair rather
        // than no clients. They set no HLS flag either, so the fallback is on by default.
        QCOMPARE(policy->anonymousClients, (QStringList{"default", "web_embedded"}));
        QVERIFY(policy->allowsHlsFallback);
        // Remote text can't claim the built-in source, even when the JSON itself is valid.
        QVERIFY(!YouTubeAttemptPolicy::tryFromRemoteJson(YouTubePolicySource::builtin, json, "2025.1"));
    }

    void initialAttemptAndKeys()
    {
        const auto policy = YouTubeAttemptPolicy::builtin("2025.1");
        const auto anonymous = policy.initialAttempt(false);
        KORVEL_COMPARE_ENUM(anonymous.authMode, YouTubeAuthMode::anonymous);
        QCOMPARE(anonymous.clients, (QStringList{"default", "web_embedded"}));
        QVERIFY(!anonymous.usesPoToken);
        QCOMPARE(anonymous.executionKey,
                 keyOf({"execution-key-schema-v2", "2025.1", "anonymous", "false", "default,web_embedded", "false"}));

        // The hint is matched without regard to spaces around it or letter case, and makes the
        // first attempt authenticated with a PO token. The key then gets one more line after the
        // token flag, so attempts with and without a token never share one.
        const auto gated = policy.initialAttempt(false, QStringLiteral("  NEEDS_AUTH "));
        KORVEL_COMPARE_ENUM(gated.authMode, YouTubeAuthMode::authenticated);
        QVERIFY(gated.usesPoToken && gated.allowCookieSnapshot);
        QCOMPARE(gated.executionKey, keyOf({"execution-key-schema-v2", "2025.1", "authenticated", "false",
                                            "default,web_embedded", "true", "2.0.0"}));

        QVERIFY(policy.initialAttempt(true).executionKey != anonymous.executionKey);
        auto revised = policy;
        // The revision is not part of the key, so a receipt survives a policy update that leaves
        // the attempt unchanged. The release is part of it, so the receipt from 2025.1 fails
        // against 2025.2. A missing receipt matches nothing.
        revised.revision = 7;
        QCOMPARE(revised.initialAttempt(false).executionKey, anonymous.executionKey);
        QVERIFY(revised.receiptMatchesInitialAttempt(std::nullopt, anonymous.receipt()));
        QVERIFY(!YouTubeAttemptPolicy::builtin("2025.2").receiptMatchesInitialAttempt(std::nullopt,
                                                                                      anonymous.receipt()));
        QVERIFY(!policy.receiptMatchesInitialAttempt(std::nullopt, std::nullopt));

        // The fallback adds web_safari to the clients and extra lines to the key, which keeps it
        // apart from an ordinary attempt with the same sign-in mode.
        const auto hls = policy.hlsFallbackAttempt(false, YouTubeAuthMode::authenticated, false);
        QVERIFY(!hls.usesPoToken);
        QCOMPARE(hls.stageIndex, 2);
        QCOMPARE(hls.executionKey, keyOf({"execution-key-schema-v2", "2025.1", "authenticated", "false",
                                          "default,web_embedded,web_safari", "false", "hls", "false"}));
    }

    void retryAfter_data()
    {
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<Code>("code");
        QTest::addColumn<bool>("cookies");
        QTest::addColumn<qint64>("partial");
        QTest::addColumn<bool>("switches");
        // Switching needs a failure that the other mode may cure. Membership also needs cookies,
        // age restriction doesn't, and a missing format switches only away from the authenticated
        // mode. One byte of media data already rules a switch out, as the third row shows.
        QTest::newRow("membership with cookies") << false << Code::membershipRequired << true << qint64(0) << true;
        QTest::newRow("membership without") << false << Code::membershipRequired << false << qint64(0) << false;
        QTest::newRow("after media data") << false << Code::loginRequired << true << qint64(1) << false;
        QTest::newRow("age restricted") << false << Code::ageRestricted << false << qint64(0) << true;
        QTest::newRow("anonymous format") << false << Code::formatUnavailable << false << qint64(0) << false;
        QTest::newRow("authenticated format") << true << Code::formatUnavailable << false << qint64(0) << true;
        QTest::newRow("authenticated login") << true << Code::loginRequired << true << qint64(0) << false;
    }

    void retryAfter()
    {
        QFETCH(bool, authenticated);
        QFETCH(Code, code);
        QFETCH(bool, cookies);
        QFETCH(qint64, partial);
        QFETCH(bool, switches);
        auto policy = YouTubeAttemptPolicy::builtin("x");
        // Sets the mode of the first attempt, so one table covers switches in both directions.
        policy.startsAnonymous = !authenticated;
        const auto first = policy.initialAttempt(true);
        const auto retry = policy.retryAfter(first, code, cookies, partial);
        QCOMPARE(retry.has_value(), switches);
        if (!retry)
            return;
        QVERIFY(retry->authMode != first.authMode);
        QVERIFY(retry->requireWebViewSnapshot);
        QCOMPARE(retry->stageIndex, 1);
        // A switch happens once: an attempt that is itself a retry gets no further one, and
        // neither does a recovery attempt. Without this, two modes that both fail could alternate
        // forever.
        QVERIFY(!policy.retryAfter(*retry, Code::accessDenied, true));
        QVERIFY(!policy.retryAfter(policy.recoveryAttempt(first.authMode, false), Code::accessDenied, true));
    }

    void hlsSelector()
    {
        // The tail ends in the "best" alternative, so a height filter added after it limits that
        // choice, while bestaudio before the slash gets none.
        const QString tail = "+bestaudio[protocol^=m3u8]/best[protocol^=m3u8]";
        // With the first flag set, heights are upper limits. Of 1080, 480 and 720 the last one
        // given wins, so the filter is <=720; in the next check only 480 is given and is used.
        QCOMPARE(YouTubeAttemptPolicy::hlsFormatSelector(true, false, 1080, 480, 720),
                 "bestvideo[protocol^=m3u8][height<=720]" + tail + "[height<=720]");
        QCOMPARE(YouTubeAttemptPolicy::hlsFormatSelector(true, false, std::nullopt, 480, std::nullopt),
                 "bestvideo[protocol^=m3u8][height<=480]" + tail + "[height<=480]");
        // A height of 0 means no limit, so no filter is written.
        QCOMPARE(YouTubeAttemptPolicy::hlsFormatSelector(true, false, 0, std::nullopt, std::nullopt),
                 "bestvideo[protocol^=m3u8]" + tail);
        // With the first flag off, the height must match exactly, hence "=" in place of "<=".
        // Having no height at all is then an error, except for audio only, which needs none.
        QCOMPARE(YouTubeAttemptPolicy::hlsFormatSelector(false, false, 720, std::nullopt, std::nullopt),
                 "bestvideo[protocol^=m3u8][height=720]" + tail + "[height=720]");
        QVERIFY_THROWS_EXCEPTION(std::logic_error, YouTubeAttemptPolicy::hlsFormatSelector(
                                                       false, false, std::nullopt, std::nullopt, std::nullopt));
        QCOMPARE(YouTubeAttemptPolicy::hlsFormatSelector(false, true, std::nullopt, std::nullopt, std::nullopt),
                 "bestaudio[protocol^=m3u8]/best[protocol^=m3u8]");
    }

    void receiptJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid")
            << R"({"authMode":"authenticated","executionKey":"k","policyRevision":2,"policySource":"remote_fresh"})"
            << true;
        QTest::newRow("mode case")
            << R"({"authMode":"Anonymous","executionKey":"k","policyRevision":2,"policySource":"builtin"})" << false;
        QTest::newRow("empty key")
            << R"({"authMode":"anonymous","executionKey":"","policyRevision":2,"policySource":"builtin"})" << false;
        // 2.0 equals 2 in value but is stored as a real number, and the receipt accepts only an
        // integer.
        QTest::newRow("revision real")
            << R"({"authMode":"anonymous","executionKey":"k","policyRevision":2.0,"policySource":"builtin"})" << false;
        QTest::newRow("source")
            << R"({"authMode":"anonymous","executionKey":"k","policyRevision":2,"policySource":"remote"})" << false;
    }

    void receiptJson()
    {
        QFETCH(QString, json);
        QFETCH(bool, valid);
        const Json value = Json::parse(json.toStdString());
        const auto receipt = YouTubeExtractionReceipt::tryFromJson(value);
        QCOMPARE(receipt.has_value(), valid);
        // Writing the receipt back must give the same text, so a member added, dropped or stored
        // with another type shows up here.
        if (receipt)
            QCOMPARE(receipt->toJson().dump(), value.dump());
    }

    void scheduledRetry_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<Code>("code");
        QTest::addColumn<bool>("youTube");
        QTest::addColumn<bool>("allowed");
        // A rate limit on YouTube stops scheduled retries for yt-dlp, but not on other sites. The
        // gallerydl row shows that a YouTube block of this kind depends on the method too.
        QTest::newRow("ytdlp rate limit youtube") << "ytdlp" << Code::rateLimited << true << false;
        QTest::newRow("ytdlp rate limit other") << "ytdlp" << Code::rateLimited << false << true;
        QTest::newRow("gallerydl bot wall") << "gallerydl" << Code::botWall << true << true;
        // The method is compared without outer spaces or letter case. A one-time post may not be
        // repeated even after a timeout, which the next row allows for another method.
        QTest::newRow("post once") << " YTDLP_POST_ONCE" << Code::networkTimeout << false << false;
        QTest::newRow("ytdlp timeout") << "ytdlp_web" << Code::networkTimeout << true << true;
        QTest::newRow("not retryable") << "direct" << Code::loginRequired << false << false;
    }

    void scheduledRetry()
    {
        QFETCH(QString, method);
        QFETCH(Code, code);
        QFETCH(bool, youTube);
        QFETCH(bool, allowed);
        QCOMPARE(YtDlpProcessPolicy::allowsScheduledRetry(method, code, false, youTube), allowed);
        // With the third argument true, no row may be retried, including those allowed above.
        QVERIFY(!YtDlpProcessPolicy::allowsScheduledRetry(method, code, true, youTube));
        // Either the site name or the address is enough to mark a row as YouTube, so a row missing
        // one of them is still recognised.
        QVERIFY(YtDlpProcessPolicy::isYouTubeRow(" YouTube ", ""));
        QVERIFY(YtDlpProcessPolicy::isYouTubeRow("", "https://www.youtube.com/watch?v=abcdefghijk"));
        QVERIFY(!YtDlpProcessPolicy::isYouTubeRow("vimeo", "https://vimeo.com/1"));
    }
};

KORVEL_TEST_CLASS(YouTubeAttemptPolicyTest);
#include "tst_youtube_attempt_policy.moc"
