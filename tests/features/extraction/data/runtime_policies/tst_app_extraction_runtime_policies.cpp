/*
 * Feeds yt-dlp failure texts to the runtime policies and checks that a stamped page context can be
 * read back from the referer holder they share with the downloads. Each text goes through four
 * separate readers, so a row carries four expected values. In the stamping cases the referer,
 * title and thumbnail are looked up in the holder itself, and only the manifest question is put to
 * the policies.
 */
#include "../../../downloads/domain/enum_compare.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/extraction/data/runtime_policies/app_extraction_runtime_policies.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

// These declarations let the enum and the two optionals travel as columns of test data. The macro
// has to stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(DownloadErrorCode)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)

// The application's runtime policies over real yt-dlp failure texts, and the
// page contexts they stamp into the shared referer holder.
class AppExtractionRuntimePoliciesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsFailureTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DownloadErrorCode>("code");
        QTest::addColumn<bool>("membership");
        QTest::addColumn<std::optional<int>>("status");
        QTest::addColumn<std::optional<QString>>("protocol");
        using C = DownloadErrorCode;
        // A column accepts only values of its exact type, so a bare std::nullopt would not do. The
        // same holds for the numbers and protocol names below, which are wrapped in their optional
        // type.
        const std::optional<int> noStatus;
        const std::optional<QString> noProtocol;
        QTest::newRow("members only") << "ERROR: [youtube] abc: Join this channel to get access to "
                                         "members-only content like this video, "
                                         "and other exclusive perks."
                                      << C::membershipRequired << true << noStatus << noProtocol;
        // The words "HTTP Error 404" give two results: the status 404 and the protocol "http".
        QTest::newRow("not found") << "ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found"
                                   << C::videoNotFound << false << std::optional<int>(404)
                                   << std::optional<QString>("http");
        QTest::newRow("rate limited")
            << "ERROR: [youtube] abc: HTTP Error 429: Too Many Requests" << C::rateLimited << false
            << std::optional<int>(429) << std::optional<QString>("http");
        // This text also contains "HTTP Error", but the protocol named in it takes precedence over
        // "http". A 410 counts as not found, just like the 404 above.
        QTest::newRow("hls fragment")
            << "ERROR: Error in m3u8_native fragment 3 (HTTP Error 410: Gone)" << C::videoNotFound << false
            << std::optional<int>(410) << std::optional<QString>("m3u8_native");
        // A text that matches nothing is still a valid input: the code is unknown, and status and
        // protocol stay empty.
        QTest::newRow("no rule") << "ERROR: something odd" << C::unknown << false << noStatus << noProtocol;
    }
    void readsFailureTexts() {
        QFETCH(QString, text);
        QFETCH(DownloadErrorCode, code);
        const AppExtractionRuntimePolicies policies(std::make_shared<DownloadRefererHolder>());
        KORVEL_COMPARE_ENUM(policies.classifyMessage(text), code);
        // QTEST compares with the named column of the current row, so these expected values need
        // no QFETCH.
        QTEST(policies.isMembershipRequired(text), "membership");
        QTEST(policies.extractHttpStatusCode(text), "status");
        QTEST(policies.extractFormatProtocol(text), "protocol");
    }

    // A stamped page is what the downloads read back as referer; a manifest
    // is known as one only when it was stamped so.
    void stampsThePageIntoTheReferers_data() {
        QTest::addColumn<QString>("mediaUrl");
        QTest::addColumn<bool>("adaptive");
        // The ending of the URL plays no part in the answer. What decides is the flag passed when
        // the page is stamped.
        QTest::newRow("hls manifest") << "https://cdn.example.test/live/index.m3u8" << true;
        QTest::newRow("plain file") << "https://cdn.example.test/media/clip.mp4" << false;
    }
    void stampsThePageIntoTheReferers() {
        QFETCH(QString, mediaUrl);
        QFETCH(bool, adaptive);
        const auto referers = std::make_shared<DownloadRefererHolder>();
        AppExtractionRuntimePolicies policies(referers);
        // Asked before stamping, this is false even for the address ending in .m3u8, so the result
        // at the end of the test can only come from the stamp.
        QVERIFY(!policies.isHlsManifest(mediaUrl));
        policies.stampPageContext(mediaUrl, "https://news.example.test/story", QStringLiteral("A story"),
                                  QStringLiteral("https://news.example.test/cover.jpg"), adaptive);
        // The media URL is the key for all three lookups, and it must be the same text that was
        // stamped.
        QCOMPARE(referers->lookup(mediaUrl), std::optional<QString>("https://news.example.test/story"));
        QCOMPARE(referers->lookupTitle(mediaUrl), std::optional<QString>("A story"));
        QCOMPARE(referers->lookupThumbnail(mediaUrl),
                 std::optional<QString>("https://news.example.test/cover.jpg"));
        QCOMPARE(policies.isHlsManifest(mediaUrl), adaptive);
    }

    // A missing holder is refused by the constructor, so policies without one cannot come into
    // being.
    void requiresTheRefererHolder() {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AppExtractionRuntimePolicies(nullptr));
    }
};

KORVEL_TEST_CLASS(AppExtractionRuntimePoliciesTest);
#include "tst_app_extraction_runtime_policies.moc"
