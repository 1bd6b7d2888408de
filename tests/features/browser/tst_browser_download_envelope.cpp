#include "features/browser/domain/browser_download_envelope.h"
#include "features/browser/domain/browser_format_error.h"
#include "support/browser_envelope_json.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;

namespace {

// The code an envelope is refused with, or "" when it is accepted.
QString refusalOf(const Json& envelope) {
    try {
        BrowserDownloadEnvelope::fromJson(envelope);
        return {};
    } catch (const BrowserFormatError& error) {
        return error.code();
    }
}

} // namespace

class BrowserDownloadEnvelopeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void validation_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("code");
        const auto row = [](const char* name, const char* base, const char* changes, const char* code) {
            QTest::newRow(name) << QString::fromLatin1(base) << QString::fromLatin1(changes) << QString::fromLatin1(code);
        };
        row("direct", "direct", "[]", "");
        row("ytdlp on youtube", "ytdlp", "[]", "");
        row("ytdlp on youtube's mobile site", "ytdlp", "[[\"/recipe/sourceUrl\", \"https://m.youtube.com/watch?v=abcdefghijk\"]]", "");
        row("resolved with separate audio", "resolved", "[]", "");
        row("extra envelope key", "direct", "[[\"/extra\", 1]]", "envelope_shape_invalid");
        row("intent key missing", "direct", "[[\"/intent/catalogRevision\"]]", "intent_shape_invalid");
        row("wrong type", "direct", "[[\"/intent/type\", \"Intent\"]]", "intent_identity_invalid");
        row("upper-case intent id", "direct", "[[\"/intent/intentId\", \"intent_0123456789ABCDEF01234567\"]]", "intent_identity_invalid");
        row("23 digits", "direct", "[[\"/intent/intentId\", \"intent_0123456789abcdef0123456\"]]", "intent_identity_invalid");
        row("25 digits", "direct", "[[\"/intent/intentId\", \"intent_0123456789abcdef012345678\"]]", "intent_identity_invalid");
        row("trailing line feed", "direct", "[[\"/intent/intentId\", \"intent_0123456789abcdef01234567\\n\"]]", "intent_identity_invalid");
        row("revision 0", "direct", "[[\"/intent/catalogRevision\", 0]]", "intent_identity_invalid");
        row("revision 1000001", "direct", "[[\"/intent/catalogRevision\", 1000001]]", "intent_identity_invalid");
        row("revision with a fraction", "direct", "[[\"/intent/catalogRevision\", 7.5]]", "intent_identity_invalid");
        row("selection key unknown", "direct", "[[\"/intent/selection/quality\", \"hd\"]]", "selection_shape_invalid");
        row("audio mode with a video option", "direct", "[[\"/intent/selection/mode\", \"audio\"]]", "selection_policy_invalid");
        row("audio mode with a null video option", "direct",
            "[[\"/intent/selection/mode\", \"audio\"], [\"/intent/selection/videoOptionId\", null], [\"/intent/selection/container\", \"m4a\"]]", "");
        row("container in capitals", "direct", "[[\"/intent/selection/container\", \"MP4\"]]", "selection_policy_invalid");
        row("17 audio options", "direct",
            "[[\"/intent/selection/audioOptionIds\", [\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\",\"j\",\"k\",\"l\",\"m\",\"n\",\"o\",\"p\",\"q\"]]]",
            "audio_options_invalid");
        row("repeated audio option", "direct", "[[\"/intent/selection/audioOptionIds\", [\"a\", \"a\"]]]", "audio_options_invalid");
        row("trim of nothing", "direct",
            "[[\"/intent/selection/trim\", {\"startMs\": 5, \"endMs\": 5, \"accuracy\": \"fast\"}]]", "trim_invalid");
        row("trim to the last millisecond of a week", "direct",
            "[[\"/intent/selection/trim\", {\"startMs\": 0, \"endMs\": 604800000, \"accuracy\": \"exact\"}]]", "");
        row("trim past a week", "direct",
            "[[\"/intent/selection/trim\", {\"startMs\": 0, \"endMs\": 604800001, \"accuracy\": \"exact\"}]]", "trim_invalid");
        row("repeated capability", "direct",
            "[[\"/intent/recipeCompatibility/requiredDownloaderCapabilities\", [\"x\", \"x\"]]]", "recipe_compatibility_invalid");
        row("analyzer version with plus and hyphen", "direct",
            "[[\"/intent/recipeCompatibility/analyzerVersion\", \"2.0.1+build-7\"]]", "");
        row("analyzer version led by a hyphen", "direct",
            "[[\"/intent/recipeCompatibility/analyzerVersion\", \"-2\"]]", "recipe_compatibility_invalid");
        row("dash on schema 1", "direct", "[[\"/recipe/kind\", \"dash\"], [\"/recipe/videoFormatId\", \"v1\"]]", "recipe_compatibility_invalid");
        row("direct on schema 2", "direct", "[[\"/intent/recipeCompatibility/recipeSchema\", 2]]", "recipe_compatibility_invalid");
        row("recipe key unknown", "direct", "[[\"/recipe/cookies\", \"a=1\"]]", "recipe_shape_invalid");
        row("cookie header", "direct", "[[\"/recipe/headers\", {\"Cookie\": \"a=1\"}]]", "recipe_headers_invalid");
        row("same header twice", "direct", "[[\"/recipe/headers\", {\"Referer\": \"a\", \"referer\": \"b\"}]]", "recipe_headers_invalid");
        row("header value with CR", "direct", "[[\"/recipe/headers\", {\"accept\": \"a\\rb\"}]]", "recipe_headers_invalid");
        row("unknown kind", "direct", "[[\"/recipe/kind\", \"torrent\"]]", "recipe_invalid");
        row("ytdlp with a header", "ytdlp", "[[\"/recipe/headers\", {\"accept\": \"*/*\"}]]", "recipe_headers_invalid");
        row("ytdlp over http", "ytdlp", "[[\"/recipe/sourceUrl\", \"http://www.youtube.com/watch?v=abcdefghijk\"]]", "recipe_invalid");
        row("ytdlp on another host", "ytdlp", "[[\"/recipe/sourceUrl\", \"https://video.example.org/watch?v=1\"]]", "recipe_invalid");
        row("direct with a youtube page", "direct", "[[\"/recipe/pageUrl\", \"https://www.youtube.com/watch?v=abcdefghijk\"]]", "recipe_invalid");
        row("source with a fragment", "direct", "[[\"/recipe/sourceUrl\", \"https://cdn.example.org/clip.mp4#t=1\"]]", "recipe_invalid");
        row("source with user information", "direct", "[[\"/recipe/sourceUrl\", \"https://me:pw@cdn.example.org/clip.mp4\"]]", "recipe_invalid");
        row("empty page", "direct", "[[\"/recipe/pageUrl\", \"\"]]", "");
        row("page on ftp", "direct", "[[\"/recipe/pageUrl\", \"ftp://blog.example.org/post\"]]", "recipe_page_invalid");
        row("blank title", "direct", "[[\"/recipe/title\", \" \"]]", "recipe_invalid");
        row("null media type", "direct", "[[\"/recipe/mimeType\", null]]", "");
        row("media type with parameters", "direct", "[[\"/recipe/mimeType\", \"video/mp4; codecs=avc1\"]]", "recipe_invalid");
        row("format id on a direct file", "direct", "[[\"/recipe/videoFormatId\", \"137\"]]", "recipe_format_invalid");
        row("resolved without the audio media type", "resolved", "[[\"/recipe/audioMimeType\"]]", "recipe_format_invalid");
        row("resolved with two audio ids", "resolved", "[[\"/recipe/audioFormatIds\", [\"140\", \"251\"]]]", "recipe_format_invalid");
        row("resolved with an empty audio type and no audio stream", "resolved",
            "[[\"/recipe/audioSourceUrls\"], [\"/recipe/audioMimeType\", \"\"]]", "recipe_format_invalid");
    }
    void validation() {
        QFETCH(QString, base);
        QFETCH(QString, changes);
        QFETCH(QString, code);
        QCOMPARE(refusalOf(browserEnvelopeJson(base, changes)), code);
    }

    // A header's name counts into the same budget as its value.
    void headerNamesShareTheValueBudget() {
        Json envelope = directEnvelopeJson();
        envelope["recipe"]["headers"] = Json{{"accept", std::string(16'378, 'a')}};
        QCOMPARE(refusalOf(envelope), QString());
        envelope["recipe"]["headers"] = Json{{"accept", std::string(16'379, 'a')}};
        QCOMPARE(refusalOf(envelope), QStringLiteral("recipe_headers_invalid"));
    }

    // What survives validation is what downstream reads.
    void theEntityKeepsTheCheckedValues() {
        const BrowserDownloadEnvelope envelope = BrowserDownloadEnvelope::fromJson(directEnvelopeJson());
        QCOMPARE(envelope.intentId, QStringLiteral("intent_0123456789abcdef01234567"));
        QCOMPARE(envelope.handoffVersion, 2);
        QCOMPARE(envelope.recipe.title, std::optional<QString>(QStringLiteral("Clip")));
        QCOMPARE(envelope.recipe.headers.value(QStringLiteral("referer")), QStringLiteral("https://blog.example.org/post"));
        QVERIFY(!envelope.recipe.headers.contains(QStringLiteral("Referer")));

        Json noPage = directEnvelopeJson();
        noPage["recipe"]["pageUrl"] = "";
        noPage["recipe"]["mimeType"] = nullptr;
        const BrowserDownloadEnvelope plain = BrowserDownloadEnvelope::fromJson(noPage, std::nullopt, 3);
        QCOMPARE(plain.recipe.pageUrl, std::nullopt);
        QCOMPARE(plain.recipe.mimeType, QString());
        QCOMPARE(plain.handoffVersion, 3);
    }

    // The size rule counts the compact UTF-8 text, both ends included.
    void anEnvelopeOfExactly32KiBPasses() {
        Json envelope = directEnvelopeJson();
        envelope["recipe"]["headers"] = Json::object();
        envelope["recipe"]["sourceUrl"] = "https://cdn.example.org/clip.mp4?pad=" + std::string(16'000, 'p');
        const auto withUserAgent = [&envelope](qsizetype length) {
            Json sized = envelope;
            sized["recipe"]["headers"]["user-agent"] = std::string(size_t(length), 'u');
            return sized;
        };
        const qsizetype fill = 32'768 - qsizetype(withUserAgent(0).dump().size());
        QVERIFY(fill > 0 && fill < 16'374);
        QCOMPARE(qsizetype(withUserAgent(fill).dump().size()), qsizetype(32'768));
        QCOMPARE(refusalOf(withUserAgent(fill)), QString());
        QCOMPARE(refusalOf(withUserAgent(fill + 1)), QStringLiteral("envelope_size_invalid"));

        // Encoded text is measured on its bytes, before it is parsed: two
        // megabytes of brackets are refused without reaching the parser.
        const auto refusalOfBytes = [](const QByteArray& bytes) {
            try {
                BrowserDownloadEnvelope::fromBytes(bytes);
                return QString();
            } catch (const BrowserFormatError& error) {
                return error.code();
            }
        };
        QCOMPARE(refusalOfBytes(QByteArray::fromStdString(withUserAgent(fill).dump())), QString());
        QCOMPARE(refusalOfBytes(QByteArray::fromStdString(withUserAgent(fill + 1).dump())),
                 QStringLiteral("envelope_size_invalid"));
        QCOMPARE(refusalOfBytes(QByteArray(2 << 20, '[')), QStringLiteral("envelope_size_invalid"));
        QCOMPARE(refusalOfBytes(QByteArray(10'000, '[')), QStringLiteral("envelope_not_object"));
    }

    void theInboxObjectIsCheckedFirst_data() {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("handoffId");
        QTest::addColumn<QString>("code");
        QTest::newRow("accepted") << "[]" << "handoff_1" << "";
        QTest::newRow("legacy key") << "[[\"/sensitiveRequest\", {}]]" << "handoff_1" << "handoff_shape_invalid";
        QTest::newRow("version 4") << "[[\"/v\", 4]]" << "handoff_1" << "handoff_version_invalid";
        QTest::newRow("id in other letter case") << "[]" << "Handoff_1" << "handoff_identity_invalid";
        QTest::newRow("bad intent after a good handoff") << "[[\"/intent/type\", \"x\"]]" << "handoff_1"
                                                         << "intent_identity_invalid";
    }
    void theInboxObjectIsCheckedFirst() {
        QFETCH(QString, changes);
        QFETCH(QString, handoffId);
        QFETCH(QString, code);
        Json inbox = directEnvelopeJson();
        inbox["v"] = 3;
        inbox["id"] = "handoff_1";
        inbox["cookies"] = "kept for the inbox handler";
        inbox = withChanges(inbox, changes);
        QString refusal;
        try {
            QCOMPARE(BrowserDownloadEnvelope::fromInboxJson(inbox, handoffId).handoffVersion, 3);
        } catch (const BrowserFormatError& error) {
            refusal = error.code();
        }
        QCOMPARE(refusal, code);
    }
};

KORVEL_TEST_CLASS(BrowserDownloadEnvelopeTest);
#include "tst_browser_download_envelope.moc"
