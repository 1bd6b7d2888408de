/*
 * Runs the text, URL and JSON scrubbers over tables of inputs and exact expected outputs. Qt Test
 * calls the function ending in _data first and then runs its partner once per row, fetching the
 * columns by name. Many rows come in pairs, one that must be replaced and a similar one that must
 * stay, so loosening or tightening a pattern shows up as a failed row.
 */
#include "core/logging/pii_json_scrubber.h"
#include "core/logging/pii_scrubber.h"
#include "support/test_registry.h"

#include <QTest>
#include <QUrl>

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
        // The header name goes together with its value, so the general bearer rule of the next row
        // must not leave "Authorization:" behind. That rule also has a minimum length: ten
        // characters are replaced, three are not.
        QTest::newRow("authorization header")
            << u"sent Authorization: Bearer abcdefgh12345678"_s << u"sent [AUTH_REDACTED]"_s;
        QTest::newRow("bearer elsewhere") << u"token was bearer abcdefgh12 then"_s << u"token was [TOKEN_REDACTED] then"_s;
        QTest::newRow("short bearer stays") << u"bearer abc"_s << u"bearer abc"_s;
        QTest::newRow("cookie header") << u"Cookie: SID=31d4d96e407aad42; lang=en"_s << u"[COOKIE_REDACTED]"_s;
        // Quotes decide where a secret ends. Inside them the space and comma belong to the value,
        // and the key's own quotes are taken too, which leaves the braces and the comma before the
        // key. Without quotes the comma ends the value.
        QTest::newRow("quoted password") << uR"({"user":1,"password": "p a,ss"})"_s << uR"({"user":1,[SECRET_REDACTED]})"_s;
        QTest::newRow("unquoted secret ends at comma") << u"api_key=abc123,next"_s << u"[SECRET_REDACTED],next"_s;
        QTest::newRow("words after token stay") << u"token verification failed"_s << u"token verification failed"_s;
        QTest::newRow("jwt") << u"got eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.sig"_s << u"got [JWT_REDACTED]"_s;
        QTest::newRow("email") << u"mail jane.doe+x@example.co.uk now"_s << u"mail [EMAIL_REDACTED] now"_s;
        QTest::newRow("url with query") << u"GET https://cdn.example.com/a?token=abc&x=1 failed"_s
                                        << u"GET [URL_REDACTED] failed"_s;
        // A dotted name followed by a slash is enough to count as a link, which is why the
        // framework path in the next row needs to be told apart from a host.
        QTest::newRow("link without scheme") << u"see cdn.example.com/watch/123 now"_s << u"see [URL_REDACTED] now"_s;
        QTest::newRow("framework path stays") << u"at Foo.framework/Versions/A"_s << u"at Foo.framework/Versions/A"_s;
        QTest::newRow("extractor id") << u"[youtube] dQw4w9WgXcQ: Downloading webpage"_s
                                      << u"[youtube] [ID_REDACTED]: Downloading webpage"_s;
        // "Destination" has eleven characters, just like the ID in the row above, so length and
        // position after a bracketed tag cannot decide alone.
        QTest::newRow("tool tag stays") << u"[download] Destination: clip:"_s << u"[download] Destination: clip:"_s;
        QTest::newRow("windows path with spaces") << u"Cannot open C:\\Users\\Jane Doe\\My Videos\\clip one.mp4"_s
                                                  << u"Cannot open [PATH_REDACTED]"_s;
        QTest::newRow("home folder") << u"Cannot create /home/jane/tools/bin"_s << u"Cannot create [PATH_REDACTED]"_s;
        // The match ends after ".local", which reads like a file extension, so the last folder
        // name remains.
        QTest::newRow("path up to its extension") << u"Cannot create /home/jane/.local/share"_s
                                                  << u"Cannot create [PATH_REDACTED]/share"_s;
        QTest::newRow("directory with spaces before a stop mark")
            << u"Cannot open /home/jane/My Videos (OS Error: denied)"_s << u"Cannot open [PATH_REDACTED] (OS Error: denied)"_s;
        QTest::newRow("uuid") << u"job 123e4567-e89b-12d3-a456-426614174000 failed"_s << u"job [UUID_REDACTED] failed"_s;
        QTest::newRow("bare media file") << u"(clip_01.mkv)"_s << u"([MEDIA_REDACTED])"_s;
        // The colon and space before a name with spaces are consumed with it, whereas the bracket
        // in the row above stays.
        QTest::newRow("spaced media name after a delimiter") << u"Error: my holiday clip.mp4"_s << u"Error[MEDIA_REDACTED]"_s;
        QTest::newRow("removable media") << u"Cannot open /run/media/jane/USB/clip"_s << u"Cannot open [PATH_REDACTED]"_s;
        QTest::newRow("runtime folder") << u"socket /run/user/1000/bus"_s << u"socket [PATH_REDACTED]"_s;
        // The quotes around the path are replaced along with it.
        QTest::newRow("root home") << u"wrote '/root/Downloads/x' now"_s << u"wrote [PATH_REDACTED] now"_s;
        // Under /run only the folders that belong to a user, such as media and user above, are
        // replaced.
        QTest::newRow("system run folder stays") << u"pid file /run/lock/x"_s << u"pid file /run/lock/x"_s;
        QTest::newRow("versions stay") << u"yt-dlp 2024.03.10 on 192.168.1.20"_s << u"yt-dlp 2024.03.10 on 192.168.1.20"_s;
    }

    void scrubString()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The namespace is spelled out because the plain name would find this slot, which hides
        // the free function.
        QCOMPARE(korvel::scrubString(text), expected);
    }

    // The word on the second line has 13 characters, long enough to pass as a bearer token, so a
    // match across the line break would change the result. The final newline must survive as well.
    void scrubDiagnosticLogScrubsLineByLine()
    {
        // "bearer" at the end of one line never takes the next line as its token.
        QCOMPARE(scrubDiagnosticLog(u"a bearer\nabcdefgh12345 jane@example.com\n"_s),
                 u"a bearer\nabcdefgh12345 [EMAIL_REDACTED]\n"_s);
    }

    void scrubHttpUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("query, fragment and user dropped")
            << u"https://u:p@api.example.com:8443/a/b?key=secret#f"_s << u"https://api.example.com:8443/a/b"_s;
        QTest::newRow("uuid segment") << u"https://api.example.com/api/v1/crashes/123e4567-e89b-12d3-a456-426614174000?x=1"_s
                                      << u"https://api.example.com/api/v1/crashes/{id}"_s;
        QTest::newRow("email segment") << u"https://h.io/users/jane@example.com"_s << u"https://h.io/users/{email}"_s;
        // With 22 characters this segment is also longer than the one that becomes {token} below,
        // yet the more specific name is expected.
        QTest::newRow("api key segment") << u"https://h.io/k/qzt_abcdefghijklmnop12"_s << u"https://h.io/k/{api_key}"_s;
        QTest::newRow("long opaque token") << u"https://h.io/t/abcdefghijklmnopqrstu"_s << u"https://h.io/t/{token}"_s;
        // Sets the limit for opaque tokens: 21 letters are replaced in the row above, 20 are kept.
        QTest::newRow("twenty characters stay") << u"https://h.io/t/abcdefghijklmnopqrst"_s << u"https://h.io/t/abcdefghijklmnopqrst"_s;
        QTest::newRow("empty segments kept") << u"https://h.io/a//b/"_s << u"https://h.io/a//b/"_s;
        QTest::newRow("no path") << u"https://h.io"_s << u"https://h.io"_s;
        // A path that is only a slash is dropped, while the trailing slash of a longer path stays,
        // as in "/a//b/".
        QTest::newRow("root path") << u"https://h.io/"_s << u"https://h.io"_s;
    }

    void scrubHttpUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(korvel::scrubHttpUrl(QUrl(url)), expected);
    }

    // Case and the separators "-", "_" and space make no difference. Containing "token" is not
    // sufficient, since token_count has to stay readable.
    void sensitiveKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("sensitive");
        QTest::newRow("Set-Cookie") << u"Set-Cookie"_s << true;
        QTest::newRow("api_key") << u"api_key"_s << true;
        QTest::newRow("X-Auth-Token") << u"X-Auth-Token"_s << true;
        QTest::newRow("session id") << u"Session ID"_s << true;
        QTest::newRow("user") << u"user"_s << false;
        QTest::newRow("token count") << u"token_count"_s << false;
    }

    void sensitiveKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, sensitive);
        QCOMPARE(isSensitiveKey(key), sensitive);
    }

    void scrubStructuredJson_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not json is scrubbed whole") << u"{broken jane@example.com"_s << u"{broken [EMAIL_REDACTED]"_s;
        // A sensitive key has its value replaced by a text whatever its type, so the number 7
        // becomes "[REDACTED]". Other texts are scrubbed at any depth shown here, numbers and
        // booleans pass through, and the keys keep their order.
        QTest::newRow("sensitive keys and nested texts")
            << uR"({"token":"abc","api_key":7,"Cookie":"x","n":1.5,"ok":true,"deep":[{"m":"mail jane@example.com"}],"ids":[1,2]})"_s
            << uR"({"token":"[REDACTED]","api_key":"[REDACTED]","Cookie":"[REDACTED]","n":1.5,"ok":true,"deep":[{"m":"mail [EMAIL_REDACTED]"}],"ids":[1,2]})"_s;
        QTest::newRow("null under a sensitive key stays") << uR"({"password":null})"_s << uR"({"password":null})"_s;
        QTest::newRow("a bare text") << uR"("see https://x.io/a?b=1")"_s << uR"("see [URL_REDACTED]")"_s;
    }

    void scrubStructuredJson()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(korvel::scrubStructuredJson(text), expected);
    }

    void pastedSecrets()
    {
        QVERIFY(containsPastedSecret(u"key qzt_abcdefghijklmnop12 here"_s));
        QVERIFY(!containsPastedSecret(u"nothing secret"_s));
        // Removal also tidies the gap: the double space, the tab and the trailing space shrink to
        // one space between the words.
        QCOMPARE(removePastedSecrets(u"write to  jane@example.com\tplease "_s), u"write to please"_s);
        QCOMPARE(removePastedSecrets(u"hello jane@example.com world"_s), u"hello world"_s);
    }
};

KORVEL_TEST_CLASS(PiiScrubberTest);
#include "tst_pii_scrubber.moc"
