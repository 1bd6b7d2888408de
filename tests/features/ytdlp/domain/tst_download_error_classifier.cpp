/*
 * Pins how tool output, exceptions and system error numbers turn into a DownloadErrorCode, and
 * which of them lead to a sign-in offer. Captured tool outputs and short handwritten messages go
 * through classifyMessage, while failureLineOf is checked both for its exact text and for keeping
 * the code of the full output. Many messages fit more than one rule, so the tables fix the
 * precedence between rules as much as the rules themselves. The tests share no state and can run
 * in any order.
 */
#include "core/utils/files/file_system_exception.h"
#include "features/ytdlp/domain/classifier_rules.h"
#include "features/ytdlp/domain/download_error_classifier.h"
#include "support/source_folder.h"
#include "support/test_registry.h"
#include "../../downloads/domain/enum_compare.h"

#include <QFile>
#include <QTest>

using namespace korvel;
using C = DownloadErrorCode;

namespace {

// Aborts the run when a fixture can't be read. An empty text classifies as unknown, so returning
// one could let a row that expects unknown pass without its file.
QString failureText(const QString& name)
{
    QFile file(test::sourceFolder() + QStringLiteral("/tests/features/ytdlp/domain/failures/") + name
               + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing failure fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table first, and its
// namesake then runs once per row, so the two names must stay paired and each QFETCH must repeat a
// column's name and type.
class DownloadErrorClassifierTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lowerCasing()
    {
        // Holds all 128 ASCII characters, NUL included. Adding the first three gives 131, which
        // leaves a tail of three after stretches of 4, 8, 16 or more, so leftover characters are
        // compared too. The last two texts leave ASCII, and U+0130 lower-cases to two characters,
        // so the result may be longer than its input.
        QString ascii;
        for (char16_t c = 0; c < 0x80; ++c)
            ascii += QChar(c);
        for (const QString& text : {ascii, ascii + ascii.left(3), QStringLiteral("ÄBC Über"), QStringLiteral("AB\u0130")})
            QCOMPARE(classifier::lowerCased(text), text.toLower());
    }

    // Long texts are scanned in several stretches at once; a phrase must be
    // found wherever it falls, across the seams included.
    void phraseAtEveryOffset()
    {
        // The phrase has 17 characters, so a text of 255 tries offsets 0 to 238 and one of 1000
        // tries 0 to 983. Sizes just off a round number put the end of the text at uneven places
        // as well.
        const QString phrase = QStringLiteral("Too Many Requests");
        for (const int size : {255, 256, 1000, 1003}) {
            for (int at = 0; at + phrase.size() <= size; ++at) {
                QString text(size, QLatin1Char('.'));
                // Replaces as many characters as it inserts, so the text keeps its size and the
                // loop bound stays right.
                text.replace(at, phrase.size(), phrase);
                if (DownloadErrorClassifier::classifyMessage(text) != C::rateLimited)
                    QFAIL(qPrintable(QStringLiteral("missed at %1 of %2").arg(at).arg(size)));
            }
        }
    }

    // Outputs captured from the real tools against a closed port, a ".invalid"
    // host, a 404 and a 429 from a local server, and a full 64 KiB tmpfs.
    void realToolFailures_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<C>("code");
        QTest::newRow("yt-dlp refused") << "ytdlp_refused" << C::connectionRefused;
        // A host name that doesn't resolve shares its code with a refused connection;
        // networkOffline is for texts such as "Network is unreachable".
        QTest::newRow("yt-dlp unresolvable") << "ytdlp_dns" << C::connectionRefused;
        QTest::newRow("yt-dlp 404") << "ytdlp_404" << C::videoNotFound;
        QTest::newRow("yt-dlp 429") << "ytdlp_429" << C::rateLimited;
        QTest::newRow("yt-dlp disk full") << "ytdlp_full" << C::diskFull;
        QTest::newRow("gallery-dl refused") << "gdl_refused" << C::connectionRefused;
        QTest::newRow("gallery-dl unresolvable") << "gdl_dns" << C::connectionRefused;
        // gallery-dl prints a bare "'404 Not Found' for '<url>'", which no rule names.
        QTest::newRow("gallery-dl 404") << "gdl_404" << C::unknown;
        QTest::newRow("gallery-dl 429") << "gdl_429" << C::rateLimited;
        QTest::newRow("gallery-dl disk full") << "gdl_full" << C::diskFull;
        QTest::newRow("ffmpeg refused") << "ffmpeg_refused" << C::connectionRefused;
        QTest::newRow("ffmpeg unresolvable") << "ffmpeg_dns" << C::connectionRefused;
        QTest::newRow("ffmpeg 404") << "ffmpeg_404" << C::videoNotFound;
        QTest::newRow("ffmpeg 429") << "ffmpeg_429" << C::rateLimited;
        QTest::newRow("ffmpeg disk full") << "ffmpeg_full" << C::diskFull;
    }
    void realToolFailures()
    {
        QFETCH(QString, fixture);
        QFETCH(C, code);
        const QString output = failureText(fixture);
        // The shortened failure line must give the same code as the full output, so a change to
        // failureLineOf that drops the deciding phrase fails here even if the rules are untouched.
        KORVEL_COMPARE_ENUM(DownloadErrorClassifier::classifyMessage(output), code);
        KORVEL_COMPARE_ENUM(DownloadErrorClassifier::classifyMessage(DownloadErrorClassifier::failureLineOf(output)),
                            code);
    }

    // Each expected code tells which rule wins. When a rule is added or moved, a failing row shows
    // the message it now takes from another rule.
    void orderedRules_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<C>("code");
        QTest::newRow("pot token anywhere") << "x YOUTUBE_POT_UNAVAILABLE: no provider" << C::potUnavailable;
        // Also contains the format phrase that alone gives formatUnavailable further down, so the
        // token rule has to come first.
        QTest::newRow("pot required") << "PO Token was not provided; Requested format is not available"
                                      << C::potUnavailable;
        QTest::newRow("media step exit") << "Media packaging failed (exit -9)" << C::ffmpegError;
        QTest::newRow("403 prefix") << "HTTP_403_FORBIDDEN: denied" << C::accessDenied;
        // The 403 prefix settles on accessDenied only if the rest of the message names no better
        // reason; here the channel text wins.
        QTest::newRow("403 prefix members")
            << "HTTP_403_FORBIDDEN: Join this channel to get access" << C::membershipRequired;
        // The prefix carries the status: 404 has its own code, 418 falls to contentUnavailable and
        // 503 to serverError. The match is case-sensitive, so "http_404" gives unknown.
        QTest::newRow("native 404") << "HTTP_404: gone" << C::videoNotFound;
        QTest::newRow("native 418") << "HTTP_418: teapot" << C::contentUnavailable;
        QTest::newRow("native 503") << "HTTP_503: busy" << C::serverError;
        QTest::newRow("native lower case") << "http_404: gone" << C::unknown;
        // This marker counts only at the start of the message, unlike the token marker above,
        // which is found anywhere.
        QTest::newRow("incomplete prefix") << "INCOMPLETE_RESPONSE: cut" << C::networkTimeout;
        QTest::newRow("incomplete inside") << "got INCOMPLETE_RESPONSE: cut" << C::unknown;
        // Contains 429 but must not end as rateLimited, so it is decided ahead of the general rate
        // limit rule.
        QTest::newRow("one-shot 429") << "HTTP_429_ONE_SHOT_POST: x" << C::browserContextRequired;
        QTest::newRow("circuit breaker") << "Circuit breaker open for youtube" << C::circuitBreakerOpen;
        // A full disk outranks a timeout, although the timeout comes first in the text.
        QTest::newRow("timed out and disk full") << "timed out; No space left on device" << C::diskFull;
        // The word "timeout" in an echoed command line is an option, not a failure, and must not
        // hide the 429 below it.
        QTest::newRow("echoed timeout option then 429")
            << "yt-dlp --socket-timeout 30 URL\nERROR: HTTP Error 429: Too Many Requests" << C::rateLimited;
        // Text inside a URL or a quoted path is ignored. Otherwise a title or folder name
        // containing "premium" could pass for the reason of the failure.
        QTest::newRow("phrase inside url") << "failed at https://example.com/premium/watch" << C::unknown;
        QTest::newRow("phrase inside echoed path") << "failed, path = '/home/u/premium clips'" << C::unknown;
        QTest::newRow("os error access denied")
            << "FileSystemException: Cannot open file, path = '/x' (OS Error: Access is denied, errno = 5)"
            << C::permissionDenied;
        // The number decides when the words say nothing. An unlisted number such as 999 decides
        // nothing, and the phrase after it is used instead.
        QTest::newRow("os error errno 112") << "FileSystemException: write (OS Error: odd, errno = 112)"
                                            << C::diskFull;
        QTest::newRow("os error other errno") << "FileSystemException: write (OS Error: odd, errno = 999) timed out"
                                              << C::networkTimeout;
        QTest::newRow("winerror 32") << "Failed: [WinError 32] The process cannot access the file"
                                     << C::permissionDenied;
        QTest::newRow("errno 28 text") << "[Errno 28] No space left on device" << C::diskFull;
        // Number 13 is enough without any known wording, while 18 maps to no code and "boom" adds
        // nothing, which leaves unknown.
        QTest::newRow("python errno 13 alone") << "OSError: [Errno 13] boom" << C::permissionDenied;
        QTest::newRow("python errno 18 alone") << "OSError: [Errno 18] boom" << C::unknown;
        // The [youtube] tag turns the bare refusal into serverError, whatever its letter case. A
        // stated country wins over that, and the same sentence without the tag stays unknown.
        QTest::newRow("youtube bare refusal") << "[youtube] abc: This Video Is Not Available" << C::serverError;
        QTest::newRow("youtube refusal country")
            << "[youtube] abc: This video is not available in your country" << C::geoRestricted;
        QTest::newRow("bare refusal") << "This video is not available" << C::unknown;
        // What follows the capture limit notice is still searched for a rate limit or a login
        // reason. A path phrase there doesn't count, though the same words alone give pathNotFound
        // in the "path" row.
        QTest::newRow("capture limit")
            << "Process output exceeded the 1048576-byte capture limit: HTTP Error 429" << C::rateLimited;
        QTest::newRow("capture limit alone")
            << "Process output exceeded the 1048576-byte capture limit: private video missing" << C::loginRequired;
        QTest::newRow("capture limit then path")
            << "Process output exceeded the 1048576-byte capture limit: no such file or directory" << C::unknown;
        QTest::newRow("session expired") << "YOUTUBE_SESSION_EXPIRED: rotate" << C::loginRequired;
        QTest::newRow("js runtime") << "n challenge solving failed" << C::jsRuntimeUnavailable;
        QTest::newRow("cookie db") << "Could not copy Chrome cookie database" << C::cookieDbLocked;
        QTest::newRow("bot wall") << "Sign in to confirm you're not a bot" << C::botWall;
        QTest::newRow("tiktok transient") << "[TikTok] Unexpected response from webpage request" << C::botWall;
        QTest::newRow("ssl") << "CERTIFICATE_VERIFY_FAILED" << C::sslError;
        QTest::newRow("process exception") << "ProcessException: yt-dlp failed to start" << C::ytdlpBinaryMissing;
        // The number is found even when a line break separates it from the exception's name.
        QTest::newRow("socket timeout errno")
            << "SocketException: read failed\n(OS Error: x, errno = 110)" << C::networkTimeout;
        QTest::newRow("semaphore timeout") << "错误：信号灯超时" << C::networkTimeout;
        // These socket numbers count with or without the WinError brackets. A lost connection
        // (10054) shares the code of a refused one (10061), while 10051 means offline.
        QTest::newRow("wsa refused") << "error 10061 from host" << C::connectionRefused;
        QTest::newRow("wsa lost") << "[WinError 10054] closed" << C::connectionRefused;
        QTest::newRow("wsa down") << "[WinError 10051] unreachable" << C::networkOffline;
        QTest::newRow("offline") << "Network is unreachable" << C::networkOffline;
        QTest::newRow("partial read") << "1024 bytes read, 10 more expected; giving up after 10 retries"
                                      << C::networkTimeout;
        QTest::newRow("gateway") << "HTTP Error 503: busy" << C::serverError;
        // A bare 503 could be any number, so it needs wording such as "HTTP Error" beside it
        // before it counts as a server error.
        QTest::newRow("gateway without context") << "code 503" << C::unknown;
        QTest::newRow("500 phrase") << "status 500" << C::serverError;
        QTest::newRow("members") << "This video is available to members only" << C::membershipRequired;
        QTest::newRow("login colon") << "Login required: cookies" << C::loginRequired;
        QTest::newRow("403") << "HTTP Error 403: Forbidden" << C::accessDenied;
        QTest::newRow("facebook") << "[facebook] Cannot parse data; please log in" << C::loginRequired;
        QTest::newRow("age") << "Confirm your age" << C::ageRestricted;
        QTest::newRow("geo") << "not available in your country" << C::geoRestricted;
        // DRM must stand as a word of its own: the full stop ends it here, but the letters after
        // it in "drmatic" rule out a match.
        QTest::newRow("drm word") << "stream uses DRM." << C::contentUnavailable;
        QTest::newRow("drm inside word") << "drmatic" << C::unknown;
        QTest::newRow("format") << "Requested format is not available" << C::formatUnavailable;
        QTest::newRow("not found") << "Unsupported URL: x" << C::videoNotFound;
        QTest::newRow("extractor") << "Unable to extract uploader id" << C::extractorOutdated;
        QTest::newRow("pyinstaller") << "[PYI-1234:ERROR] decompression failed" << C::ytdlpBinaryMissing;
        QTest::newRow("exec format") << "Exec format error" << C::binaryNotAvailable;
        QTest::newRow("permission") << "Permission denied" << C::permissionDenied;
        QTest::newRow("path") << "No such file or directory" << C::pathNotFound;
        QTest::newRow("ffmpeg") << "Postprocessing: Conversion failed!" << C::ffmpegError;
        QTest::newRow("engine os error disk") << "write failed (os error 112)" << C::diskFull;
        // Neither an empty text nor raw bytes may match a rule. The length 4 is given explicitly
        // in the next row because its first byte is NUL, where a length-less constructor would
        // stop.
        QTest::newRow("empty") << "" << C::unknown;
        QTest::newRow("binary") << QString::fromLatin1(QByteArray("\x00\x01\xff\xfe", 4)) << C::unknown;
    }
    void orderedRules()
    {
        QFETCH(QString, message);
        QFETCH(C, code);
        KORVEL_COMPARE_ENUM(DownloadErrorClassifier::classifyMessage(message), code);
    }

    void hugeTextIsClassified()
    {
        // Four Mi characters without a line break come before the only telling line, so the scan
        // has to reach the very end of the text.
        QString huge(4 * 1024 * 1024, QLatin1Char('x'));
        huge += QStringLiteral("\nERROR: HTTP Error 429");
        KORVEL_COMPARE_ENUM(DownloadErrorClassifier::classifyMessage(huge), C::rateLimited);
    }

    void fileSystemCodes_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<std::optional<C>>("code");
        // The same number can mean different things on each system, so the flag selects the table.
        // An unlisted number gives no value rather than unknown, which keeps "no answer" apart
        // from an answer.
        QTest::newRow("win 32") << 32 << true << std::optional<C>(C::permissionDenied);
        QTest::newRow("win 206") << 206 << true << std::optional<C>(C::pathNotFound);
        QTest::newRow("win 39") << 39 << true << std::optional<C>(C::diskFull);
        QTest::newRow("posix 30") << 30 << false << std::optional<C>(C::permissionDenied);
        QTest::newRow("posix 63") << 63 << false << std::optional<C>(C::pathNotFound);
        QTest::newRow("posix 122") << 122 << false << std::optional<C>(C::diskFull);
        QTest::newRow("posix 18") << 18 << false << std::optional<C>();
    }
    void fileSystemCodes()
    {
        QFETCH(int, number);
        QFETCH(bool, windows);
        QFETCH(std::optional<C>, code);
        QCOMPARE(DownloadErrorClassifier::fileSystemErrorCodeFor(number, windows), code);
        QCOMPARE(DownloadErrorClassifier::fileSystemErrorCodeFor(std::nullopt, windows), std::optional<C>());
    }

    void classifiesFileSystemExceptionsByNumber()
    {
        // ENOSPC reaches callers as the host's disk-full number, whatever the text says.
        const FileSystemException full(QStringLiteral("write"), QStringLiteral("/x"), osErrorFromErrno("write", ENOSPC));
        KORVEL_COMPARE_ENUM(DownloadErrorClassifier::classify(full), C::diskFull);
        // With an empty system text, only the number 3 can lead to the code. The exception pointer
        // form must look inside and find the same number, and an exception without one, as in the
        // last check, is judged by its message.
        const FileSystemException missing(QStringLiteral("open"), QStringLiteral("/x"), OsError{QString(), 3});
        KORVEL_COMPARE_ENUM(DownloadErrorClassifier::classify(std::make_exception_ptr(missing)), C::pathNotFound);
        KORVEL_COMPARE_ENUM(DownloadErrorClassifier::classify(std::make_exception_ptr(std::runtime_error("timed out"))),
                            C::networkTimeout);
    }

    void failureLines_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("line");
        // Without an error line the whole output is kept, but cleaned: the carriage return becomes
        // a space, the quoted path is emptied and the address becomes <url>.
        QTest::newRow("no error line") << "a\r\nb 'C:/x/y' https://h/p" << "a \nb '' <url>";
        // A bare "ERROR:" takes the next non-blank line as its reason. The row after it shows the
        // exception: a following line that is an error itself stands alone.
        QTest::newRow("bare error then reason") << "WARNING: x\nERROR:\n\n  video gone\n" << "ERROR: video gone";
        QTest::newRow("bare error then error") << "ERROR:\nERROR: second" << "ERROR: second";
        // The last error normally stands alone, but "unable to continue" gives no reason, so the
        // error before it is kept as well. The first one is dropped.
        QTest::newRow("unable to continue") << "ERROR: first\nERROR: second\nERROR: unable to continue"
                                            << "ERROR: second\nERROR: unable to continue";
        // For an ffmpeg failure the three nearest context lines are kept. Progress lines (frame=,
        // size=) are skipped and not counted, so ctx4, ctx3 and ctx2 remain and ctx0 and ctx1 are
        // dropped. The context is put first, which moves the early error behind it.
        QTest::newRow("ffmpeg context")
            << "ctx0\nctx1\nERROR: early\nctx2\nframe=  10 fps=1\nctx3\nsize=  1kB\nctx4\n"
               "ERROR: Postprocessing: ffmpeg exited with code 1"
            << "ctx2\nctx3\nctx4\nERROR: early\nERROR: Postprocessing: ffmpeg exited with code 1";
    }
    void failureLines()
    {
        QFETCH(QString, output);
        QFETCH(QString, line);
        QCOMPARE(DownloadErrorClassifier::failureLineOf(output), line);
    }

    void signInPredicates()
    {
        using D = DownloadErrorClassifier;
        // The two predicates differ on purpose-built cases: a bot wall gets the button but no
        // login offer. With the last argument false, even loginRequired gets neither.
        QVERIFY(D::offersSignInButton(C::botWall, {}, true));
        QVERIFY(!D::shouldOfferLogin(C::botWall, {}, true));
        QVERIFY(!D::offersSignInButton(C::loginRequired, {}, false));
        QVERIFY(!D::shouldOfferLogin(C::loginRequired, {}, false));
        // A vague code such as unknown lets the message decide, whereas networkTimeout below
        // refuses the button despite the same phrase.
        QVERIFY(D::shouldOfferLogin(C::unknown, QStringLiteral("Cannot parse data"), true));
        QVERIFY(D::offersSignInButton(C::serverError, QStringLiteral("TikTok: Unable to extract universal data for rehydration"), true));
        QVERIFY(!D::offersSignInButton(C::networkTimeout, QStringLiteral("cannot parse data"), true));
        QVERIFY(D::isAuthResolvableAfterLogin(C::cookieDbLocked, {}));
        QVERIFY(!D::isAuthResolvableAfterLogin(C::rateLimited, {}));
        QVERIFY(D::isYouTubeSessionExpired(QStringLiteral("YouTube: cookies are no longer valid, likely rotated in the browser")));
        QVERIFY(D::isMembershipRequired(QStringLiteral("MEMBERS-ONLY content")));
        // The refusal is ambiguous only while no reason follows it; "it was removed" settles the
        // matter.
        QVERIFY(D::isAmbiguousYoutubeUnavailable(QStringLiteral("This video is not available")));
        QVERIFY(!D::isAmbiguousYoutubeUnavailable(QStringLiteral("This video is not available, it was removed")));
    }
};

KORVEL_TEST_CLASS(DownloadErrorClassifierTest);
#include "tst_download_error_classifier.moc"
