#include "core/logging/pii_scrubber.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::StringLiterals;

class PiiScrubberTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scrubString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain text") << u"HTTP 404 from the catalog"_s << u"HTTP 404 from the catalog"_s;
        QTest::newRow("authorization header")
            << u"sent Authorization: Bearer abcdefgh12345678"_s << u"sent [AUTH_REDACTED]"_s;
        QTest::newRow("bearer elsewhere") << u"token was bearer abcdefgh12 then"_s << u"token was [TOKEN_REDACTED] then"_s;
        QTest::newRow("short bearer stays") << u"bearer abc"_s << u"bearer abc"_s;
        QTest::newRow("cookie header") << u"Cookie: SID=31d4d96e407aad42; lang=en"_s << u"[COOKIE_REDACTED]"_s;
        QTest::newRow("quoted password") << uR"({"user":1,"password": "p a,ss"})"_s << uR"({"user":1,[SECRET_REDACTED]})"_s;
        QTest::newRow("unquoted secret ends at comma") << u"api_key=abc123,next"_s << u"[SECRET_REDACTED],next"_s;
        QTest::newRow("words after token stay") << u"token verification failed"_s << u"token verification failed"_s;
        QTest::newRow("jwt") << u"got eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.sig"_s << u"got [JWT_REDACTED]"_s;
        QTest::newRow("email") << u"mail jane.doe+x@example.co.uk now"_s << u"mail [EMAIL_REDACTED] now"_s;
        QTest::newRow("url with query") << u"GET https://cdn.example.com/a?token=abc&x=1 failed"_s
                                        << u"GET [URL_REDACTED] failed"_s;
        QTest::newRow("link without scheme") << u"see cdn.example.com/watch/123 now"_s << u"see [URL_REDACTED] now"_s;
        QTest::newRow("framework path stays") << u"at Foo.framework/Versions/A"_s << u"at Foo.framework/Versions/A"_s;
        QTest::newRow("extractor id") << u"[youtube] dQw4w9WgXcQ: Downloading webpage"_s
                                      << u"[youtube] [ID_REDACTED]: Downloading webpage"_s;
        QTest::newRow("tool tag stays") << u"[download] Destination: clip:"_s << u"[download] Destination: clip:"_s;
        QTest::newRow("windows path with spaces") << u"Cannot open C:\\Users\\Jane Doe\\My Videos\\clip one.mp4"_s
                                                  << u"Cannot open [PATH_REDACTED]"_s;
        QTest::newRow("home folder") << u"Cannot create /home/jane/tools/bin"_s << u"Cannot create [PATH_REDACTED]"_s;
        QTest::newRow("path up to its extension") << u"Cannot create /home/jane/.local/share"_s
                                                  << u"Cannot create [PATH_REDACTED]/share"_s;
        QTest::newRow("directory with spaces before a stop mark")
            << u"Cannot open /home/jane/My Videos (OS Error: denied)"_s << u"Cannot open [PATH_REDACTED] (OS Error: denied)"_s;
        QTest::newRow("uuid") << u"job 123e4567-e89b-12d3-a456-426614174000 failed"_s << u"job [UUID_REDACTED] failed"_s;
        QTest::newRow("bare media file") << u"(clip_01.mkv)"_s << u"([MEDIA_REDACTED])"_s;
        QTest::newRow("spaced media name after a delimiter") << u"Error: my holiday clip.mp4"_s << u"Error[MEDIA_REDACTED]"_s;
        QTest::newRow("versions stay") << u"yt-dlp 2024.03.10 on 192.168.1.20"_s << u"yt-dlp 2024.03.10 on 192.168.1.20"_s;
    }

    void scrubString()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(korvel::scrubString(text), expected);
    }
};

KORVEL_TEST_CLASS(PiiScrubberTest);
#include "tst_pii_scrubber.moc"
