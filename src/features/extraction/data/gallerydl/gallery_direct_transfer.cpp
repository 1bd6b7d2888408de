/*
 * Downloads one resolved media URL over HTTP into a hidden workspace inside the output folder,
 * then moves the file to a free name there. The cookie jar is parsed and filtered for the URL
 * first; then a fetch object driven by Qt signals streams the reply into a partial file and opens
 * a latch that the coroutine waits on. Failures travel up as exceptions until the outermost
 * function turns them into a terminal event and removes what was created. The shared registry
 * holds the abort handles, the cancel marks and the folders already swept, and the marks are
 * checked before a result is used.
 */
#include "features/extraction/data/gallerydl/gallery_direct_transfer.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/network/proxy_url.h"
#include "core/utils/files/file_publication.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/files/stale_temp_sweeper.h"
#include "core/utils/process/latch.h"
#include "features/extraction/data/gallerydl/gallery_dl_output_parser.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <cerrno>
#include <cstdlib>

namespace korvel {

namespace {

constexpr qint64 kMaxCookieJarBytes = 131'072;
constexpr int kMaxCookieLines = 1'024;
constexpr int kMaxCookieNameLength = 256;
constexpr int kMaxCookieValueBytes = 16'384;
constexpr int kMaxPublishCandidates = 10'000;
constexpr int kMaxRedirects = 5;
constexpr int kIdleTimeoutMs = 30'000;
constexpr qint64 kReadChunkBytes = 65'536;
constexpr int kMaxThrottleSleepMs = 250;
const QByteArray kUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                              "Chrome/136.0.0.0 Safari/537.36";
const QString kInvalidJar = QStringLiteral("Invalid cookie jar");
const QString kRequestFailed = QStringLiteral("Direct media request failed");
const QString kDiskFull = QStringLiteral("Disk full. Free up space, then retry the download.");

struct Cookie {
    QString domain;
    bool includeSubdomains = false;
    QString path;
    bool secure = false;
    qint64 expiry = 0;
    QString name;
    QString value;
};

// The characters HTTP allows in a token. Separators such as = and ; are not among them, so a
// cookie name cannot run into its value or the next pair.
bool isTokenCharacter(QChar c) {
    static const QString marks = QStringLiteral("!#$%&'*+-.^_|~`");
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || marks.contains(c);
}

// Only the exact upper-case words are accepted; for anything else the flag keeps its old value and
// the caller rejects the line.
bool readFlag(const QString& text, bool& flag) {
    if (text != QStringLiteral("TRUE") && text != QStringLiteral("FALSE"))
        return false;
    flag = text == QStringLiteral("TRUE");
    return true;
}

// Reads one line of seven tab-separated fields: domain, subdomain flag, path, secure flag, expiry,
// name and value. Any field out of form throws, which rejects the whole jar and not just this
// line.
Cookie parseCookieLine(const QString& line) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() != 7)
        throw DirectDownloadException(kInvalidJar);
    Cookie cookie;
    cookie.domain = fields[0].toLower();
    // Leading dots are dropped, so .Example.com is stored as example.com; whether subdomains match
    // depends on the flag field alone.
    while (cookie.domain.startsWith(QLatin1Char('.')))
        cookie.domain.remove(0, 1);
    bool ok = !cookie.domain.isEmpty() && readFlag(fields[1], cookie.includeSubdomains) &&
              fields[2].startsWith(QLatin1Char('/')) && readFlag(fields[3], cookie.secure);
    cookie.path = fields[2];
    bool numeric = false;
    cookie.expiry = fields[4].toLongLong(&numeric);
    cookie.name = fields[5];
    cookie.value = fields[6];
    ok = ok && numeric && !cookie.name.isEmpty() && cookie.name.size() <= kMaxCookieNameLength &&
         std::all_of(cookie.name.begin(), cookie.name.end(), isTokenCharacter) &&
         cookie.value.toUtf8().size() <= kMaxCookieValueBytes;
    // A semicolon in the value would start a new pair in the Cookie header, and a line break would
    // end the header.
    static const QRegularExpression forbidden(QStringLiteral("[\\r\\n\\t\\x{0};]"));
    if (!ok || cookie.value.contains(forbidden))
        throw DirectDownloadException(kInvalidJar);
    return cookie;
}

QList<Cookie> readCookieJar(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxCookieJarBytes)
        throw DirectDownloadException(kInvalidJar);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DirectDownloadException(kInvalidJar);
    // Reads one byte past the limit, so that a file that grew after the size check above is still
    // noticed.
    const QByteArray bytes = file.read(kMaxCookieJarBytes + 1);
    static const QByteArray header = "# Netscape HTTP Cookie File\n";
    if (bytes.size() > kMaxCookieJarBytes || !bytes.startsWith(header) || bytes.contains('\0'))
        throw DirectDownloadException(kInvalidJar);
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\r|\\n"));
    const QStringList lines = QString::fromUtf8(bytes.mid(header.size())).split(breaks);
    QList<Cookie> cookies;
    int cookieLines = 0;
    for (QString line : lines) {
        if (line.isEmpty())
            continue;
        // This prefix looks like a comment but marks a real cookie. Its 10 characters are cut off
        // and the rest is parsed as usual, so this test has to come before the one for comments.
        if (line.startsWith(QStringLiteral("#HttpOnly_")))
            line.remove(0, 10);
        else if (line.startsWith(QLatin1Char('#')))
            continue;
        if (++cookieLines > kMaxCookieLines)
            throw DirectDownloadException(kInvalidJar);
        cookies.append(parseCookieLine(line));
    }
    return cookies;
}

// Tells whether a cookie may go to this URL by host, path, scheme and expiry. An expiry of 0 marks
// a session cookie, which does not run out here.
bool cookieMatches(const Cookie& cookie, const QUrl& url, qint64 nowSeconds) {
    const QString host = url.host().toLower();
    // The added dot keeps the match on label borders: for example.com with subdomains,
    // cdn.example.com matches and badexample.com does not.
    const bool hostOk = host == cookie.domain ||
                        (cookie.includeSubdomains && host.endsWith(QLatin1Char('.') + cookie.domain));
    QString path = url.path();
    if (path.isEmpty())
        path = QStringLiteral("/");
    // The path has to match up to a slash: /foo covers /foo and /foo/bar but not /foobar. The
    // index is in range because the path starts with the cookie's path and, by then, is longer.
    const bool pathOk = path.startsWith(cookie.path) &&
                        (cookie.path.endsWith(QLatin1Char('/')) || path.size() == cookie.path.size() ||
                         path.at(cookie.path.size()) == QLatin1Char('/'));
    const bool schemeOk = !cookie.secure || url.scheme().toLower() == QStringLiteral("https");
    return hostOk && pathOk && schemeOk && (cookie.expiry == 0 || cookie.expiry > nowSeconds);
}

QString originOf(const QUrl& url) {
    return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') +
           QString::number(url.port(url.scheme().toLower() == QStringLiteral("https") ? 443 : 80));
}

// One GET with manual redirects, streamed into the partial file.
class MediaFetch final {
public:
    using Progress = std::function<void(qint64 received, std::optional<qint64> expected)>;

    MediaFetch(QNetworkAccessManager& client, QFile& file, std::optional<qint64> speedLimit, Progress progress)
        : m_client(client), m_file(file), m_speedLimit(speedLimit), m_progress(std::move(progress)) {}

    // The clock starts once for the whole fetch, so time spent on redirects counts towards the
    // average speed.
    void start(QUrl url, QList<QPair<QByteArray, QByteArray>> headers) {
        m_headers = std::move(headers);
        m_clock.start();
        send(std::move(url));
    }
    void abort() {
        fail(kRequestFailed);
    }
    Latch& done() { return m_done; }
    const std::optional<QString>& failure() const { return m_failure; }
    std::optional<qint64> expected() const { return m_expected; }
    qint64 received() const { return m_received; }

private:
    void send(QUrl url) {
        m_url = std::move(url);
        QNetworkRequest request(m_url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(kIdleTimeoutMs);
        request.setRawHeader("User-Agent", kUserAgent);
        // Sizes are checked against what the server announced, so nothing is decoded on the way.
        request.setRawHeader("Accept-Encoding", "identity");
        for (const auto& [name, value] : m_headers)
            request.setRawHeader(name, value);
        m_reply.reset(m_client.get(request));
        // A bounded buffer makes Qt stop reading from the network while drain pauses; otherwise a
        // throttled download would pile up in memory.
        m_reply->setReadBufferSize(kReadChunkBytes * 4);
        QNetworkReply* reply = m_reply.get();
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this] { checkHead(); });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] { drain(); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [this] { finished(); });
    }

    int status() const { return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }
    bool isRedirect() const { return status() >= 300 && status() < 400; }

    // Judges status and content type once per fetch, from whichever signal comes first. A redirect
    // returns before the mark is set, so the response that follows it is still checked.
    void checkHead() {
        if (m_failure || isRedirect() || m_headChecked)
            return;
        m_headChecked = true;
        if (status() != 200 && status() != 206)
            return fail(QStringLiteral("Media server returned HTTP %1").arg(status()));
        // Cuts parameters off, so "text/html; charset=utf-8" is compared as text/html. Such types
        // usually mean an error or login page in place of the media.
        const QString mime = m_reply->header(QNetworkRequest::ContentTypeHeader)
                                 .toString()
                                 .section(QLatin1Char(';'), 0, 0)
                                 .trimmed()
                                 .toLower();
        if (mime.startsWith(QStringLiteral("text/")) || mime == QStringLiteral("application/json") ||
            mime.endsWith(QStringLiteral("/xml")))
            return fail(QStringLiteral("Media server returned %1 instead of a file").arg(mime));
        // Without a Content-Length the expected size stays empty: no progress is reported and the
        // final size check is skipped.
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            m_expected = length.toLongLong();
    }

    // Moves what has arrived into the file, chunk by chunk. It runs on new data, after a throttle
    // pause and from finished when bytes are left over. The body of a redirect is never written,
    // so the received count covers the final response only.
    void drain() {
        if (m_failure || m_throttled || isRedirect())
            return;
        checkHead();
        // The failure is tested again on each round, because the head check or something called
        // from the progress callback can end the fetch.
        while (!m_failure && m_reply && m_reply->bytesAvailable() > 0) {
            const QByteArray chunk = m_reply->read(kReadChunkBytes);
            if (m_file.write(chunk) != chunk.size())
                return fail(m_file.error() == QFileDevice::ResourceError ? kDiskFull : kRequestFailed);
            m_received += chunk.size();
            m_progress(m_received, m_expected);
            if (throttle())
                return;
        }
        // A finished signal that arrives during a pause is ignored, so the end has to be noticed
        // here, or the waiting coroutine would never wake.
        if (m_reply && m_reply->isFinished())
            finished();
    }

    // Sleeps while the transfer runs ahead of its average speed limit.
    bool throttle() {
        if (!m_speedLimit)
            return false;
        // The time at which this many bytes are due at the limit. At 100,000 bytes per second,
        // 65,536 bytes are due after 655,360 us; if 500,000 us have passed, the pause is 155,360
        // us, rounded up to 156 ms.
        const qint64 dueUs = m_received * 1'000'000 / *m_speedLimit;
        const qint64 elapsedUs = m_clock.nsecsElapsed() / 1000;
        if (elapsedUs >= dueUs)
            return false;
        m_throttled = true;
        const int sleepMs = int(std::min<qint64>((dueUs - elapsedUs + 999) / 1000, kMaxThrottleSleepMs));
        // The reply is the timer's context, so the callback is dropped if the reply is destroyed
        // first.
        QTimer::singleShot(sleepMs, m_reply.get(), [this] {
            m_throttled = false;
            drain();
        });
        return true;
    }

    // Settles the end of a reply. Redirects are handled before anything else, and the fetch is
    // complete only when no bytes are left to read; otherwise drain takes over and calls back
    // here.
    void finished() {
        if (m_failure || m_throttled || m_complete)
            return;
        if (isRedirect())
            return followRedirect();
        if (m_reply->error() != QNetworkReply::NoError)
            return fail(kRequestFailed);
        // A reply without a body may never have signalled readyRead, so the head is checked here
        // at the latest.
        checkHead();
        if (m_failure)
            return;
        if (m_reply->bytesAvailable() > 0)
            return drain();
        // Set before the latch opens, so that a late abort can no longer turn a complete fetch
        // into a failure.
        m_complete = true;
        m_done.open();
    }

    // Follows one redirect or fails. Five hops are allowed and the sixth fails, as do a missing
    // target, a step from https down to http, other schemes and an empty host. A relative target
    // is resolved against the current URL.
    void followRedirect() {
        const QUrl location = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        const QUrl next = m_url.resolved(location);
        const QString scheme = next.scheme().toLower();
        const bool downgrade = m_url.scheme().toLower() == QStringLiteral("https") && scheme == QStringLiteral("http");
        if (++m_redirects > kMaxRedirects || location.isEmpty() || downgrade ||
            (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) || next.host().isEmpty())
            return fail(kRequestFailed);
        // Credentials and the page that asked stay with their own origin.
        if (originOf(next) != originOf(m_url)) {
            static const QList<QByteArray> private_{"cookie", "authorization", "referer"};
            // The headers are removed from the list itself, so they stay away on later hops, even
            // on one that leads back to the first origin.
            m_headers.removeIf([](const auto& header) { return private_.contains(header.first.toLower()); });
        }
        // This runs inside a signal of the old reply, so the reply may only be deleted later, from
        // the event loop.
        m_reply.release()->deleteLater();
        send(next);
    }

    // The first outcome wins: a call after a failure or after completion does nothing. The failure
    // is stored before the latch opens, because the waiter reads it as soon as it wakes.
    void fail(const QString& message) {
        if (m_failure || m_complete)
            return;
        m_failure = message;
        if (m_reply) {
            // abort emits finished on the spot; disconnecting first keeps that from re-entering
            // this object.
            m_reply->disconnect();
            m_reply->abort();
        }
        m_done.open();
    }

    struct ReplyDeleter {
        void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
    };

    QNetworkAccessManager& m_client;
    QFile& m_file;
    std::optional<qint64> m_speedLimit;
    Progress m_progress;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    std::unique_ptr<QNetworkReply, ReplyDeleter> m_reply;
    QUrl m_url;
    QElapsedTimer m_clock;
    Latch m_done;
    std::optional<QString> m_failure;
    std::optional<qint64> m_expected;
    qint64 m_received = 0;
    int m_redirects = 0;
    bool m_headChecked = false;
    bool m_throttled = false;
    bool m_complete = false;
};

// Progress at most once per percent; the first chunk and completion always report.
struct ProgressGate {
    std::optional<double> last;
    // With 1,000 bytes expected, 5 bytes report 0.005 as the first value, 12 bytes are held back
    // as less than a percent more, and 20 bytes report 0.02. An unknown or zero size reports
    // nothing.
    std::optional<double> next(qint64 received, std::optional<qint64> expected) {
        if (!expected || *expected <= 0)
            return std::nullopt;
        const double progress = std::clamp(double(received) / double(*expected), 0.0, 1.0);
        if (last && progress != 1.0 && progress - *last < 0.01)
            return std::nullopt;
        last = progress;
        return progress;
    }
};

QList<QPair<QByteArray, QByteArray>> requestHeaders(const GalleryDirectItemRequest& request,
                                                    const std::optional<QString>& cookie) {
    QList<QPair<QByteArray, QByteArray>> headers;
    // Replaces a header of the same name in any letter case, so later calls win: the item's
    // headers override the defaults, and the jar's cookie goes in last.
    auto set = [&headers](const QByteArray& name, const QByteArray& value) {
        headers.removeIf([&name](const auto& header) { return header.first.toLower() == name.toLower(); });
        headers.append({name, value});
    };
    set("accept", "*/*");
    set("referer", request.referer.toUtf8());
    for (const auto& [name, value] : request.item.headers) {
        if (!GalleryDlOutputParser::isUnsafeForwardHeader(name))
            set(name.toUtf8(), value.toUtf8());
    }
    if (cookie)
        set("cookie", cookie->toUtf8());
    return headers;
}

QString makeWorkspace(const QString& outputDir) {
    QByteArray pattern = QFile::encodeName(QDir(outputDir).filePath(QStringLiteral(".dunvale-gallery-direct-XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        throw FileSystemException(QStringLiteral("Cannot create a transfer workspace"), outputDir,
                                  osErrorFromErrno(QStringLiteral("mkdtemp"), errno));
    return QFile::decodeName(pattern);
}

// A name given by the request is used whole, while the item's own filename loses its last suffix
// first. The check for an empty stem is repeated because sanitizing can leave nothing.
QString displayNameFor(const GalleryDirectItemRequest& request) {
    QString stem = request.outputFilename.trimmed();
    if (stem.isEmpty())
        stem = QFileInfo(request.item.filename.value_or(QStringLiteral("download"))).completeBaseName();
    stem = FileUtils::sanitizeFilename(stem);
    if (stem.isEmpty())
        stem = QStringLiteral("download");
    return stem + QLatin1Char('.') + gallerySafeExtension(request.item.extension);
}

MediaFetch::Progress progressReporter(GalleryDlEventSink sink, QString displayName) {
    // std::function needs a copyable callable; the shared gate makes all copies count from the
    // same last value.
    auto gate = std::make_shared<ProgressGate>();
    return [gate, sink = std::move(sink), displayName](qint64 received, std::optional<qint64> expected) {
        if (const auto progress = gate->next(received, expected))
            sink(GalleryDlProgressUpdate{*progress, displayName, false});
    };
}

// Holds a reference, so it may be called only while the fetch lives. The caller takes the handle
// out of the registry before the fetch goes out of scope.
std::function<void()> aborter(MediaFetch& fetch) {
    return [&fetch] { fetch.abort(); };
}

// Streams the URL into the partial file and returns normally both when it is complete and when it
// was cancelled, so the caller has to check the cancel mark before using the file.
QCoro::Task<> transferOverHttp(GalleryDirectItemRequest request, QUrl url, QString partPath, QString displayName,
                               QString handleKey, GalleryDlEventSink sink,
                               std::shared_ptr<GalleryTransferRegistry> registry) {
    const auto cookie =
        galleryCookieHeaderFor(url, request.cookiesFile, QDateTime::currentSecsSinceEpoch());
    // Client and file are declared before the fetch, which keeps references to both, so they are
    // destroyed after it.
    QNetworkAccessManager client;
    configureHttpClientProxy(client, request.proxyUrl);
    QFile part(partPath);
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DirectDownloadException(kRequestFailed);
    MediaFetch fetch(client, part, request.speedLimitBytes, progressReporter(std::move(sink), displayName));
    // Registered before the start, so that the transfer can be aborted from its first moment.
    registry->handles.insert(handleKey, GalleryTransferRegistry::Handle{partPath, aborter(fetch)});
    fetch.start(url, requestHeaders(request, cookie));
    co_await fetch.done().wait();
    registry->handles.remove(handleKey);
    part.close();
    // Tested before the failure, since an aborted fetch also carries one and would otherwise be
    // reported as an error.
    if (registry->cancelledKeys.contains(handleKey))
        co_return;
    if (fetch.failure())
        throw DirectDownloadException(*fetch.failure());
    if (fetch.received() == 0)
        throw DirectDownloadException(QStringLiteral("Media server returned no data"));
    // A connection that closes early can leave a short file; 900 bytes received of 1,000 announced
    // ends here instead of being published.
    if (fetch.expected() && *fetch.expected() != fetch.received())
        throw DirectDownloadException(QStringLiteral("Incomplete media response (%1 of %2 bytes)")
                                          .arg(fetch.received())
                                          .arg(*fetch.expected()));
}

// Rethrows the stored exception to sort it by type. Direct download errors keep their own text, a
// full disk gets its own message, and the rest share the general one, with the type named in the
// log.
GalleryDlTerminalEvent outcomeOf(std::exception_ptr failure) {
    QString message = kRequestFailed;
    QString type = QStringLiteral("Exception");
    try {
        std::rethrow_exception(failure);
    } catch (const DirectDownloadException& e) {
        message = e.message();
        type = QStringLiteral("DirectDownloadException");
    } catch (const FileSystemException& e) {
        if (e.osError().code == kErrorDiskFull)
            message = kDiskFull;
        type = QStringLiteral("FileSystemException");
    } catch (...) {
    }
    appLogger().warning(QStringLiteral("[gallery-dl] Media transfer or processing failed: %1 (%2)").arg(message, type));
    return GalleryDlDownloadError{message, true};
}

} // namespace

// Drops the first dot only: .JPG gives jpg and tar.gz gives targz, while an empty text, a second
// dot or more than 8 characters give bin. The pattern ends in \z because $ would also accept a
// trailing line break.
QString gallerySafeExtension(const QString& text) {
    QString lowered = text.toLower();
    const int dot = lowered.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        lowered.remove(dot, 1);
    static const QRegularExpression safe(QStringLiteral("^[a-z0-9]{1,8}\\z"));
    return safe.match(lowered).hasMatch() ? lowered : QStringLiteral("bin");
}

// Builds the Cookie header value for one URL, or none without a jar or a match. The whole jar is
// parsed first, so a malformed line throws even if it belongs to another site.
std::optional<QString> galleryCookieHeaderFor(const QUrl& url, const std::optional<QString>& cookiesFile,
                                              qint64 nowSeconds) {
    if (!cookiesFile || cookiesFile->isEmpty())
        return std::nullopt;
    QList<Cookie> cookies = readCookieJar(*cookiesFile);
    cookies.removeIf([&](const Cookie& cookie) { return !cookieMatches(cookie, url, nowSeconds); });
    if (cookies.isEmpty())
        return std::nullopt;
    // Cookies with longer paths go first, so one for /a/b precedes one for /; the stable sort
    // keeps the jar's order among equals.
    std::stable_sort(cookies.begin(), cookies.end(),
                     [](const Cookie& a, const Cookie& b) { return a.path.size() > b.path.size(); });
    QStringList pairs;
    for (const Cookie& cookie : cookies)
        pairs.append(cookie.name + QLatin1Char('=') + cookie.value);
    return pairs.join(QStringLiteral("; "));
}

// Moves the file to the first free name and returns that name. For clip.mp4 it tries clip.mp4,
// then clip (1).mp4 and so on up to clip (9999).mp4, and throws when all are taken.
QCoro::Task<QString> publishGalleryMedia(QString source, QString target) {
    const QFileInfo wanted(target);
    const QString folder = wanted.absolutePath();
    const QString base = wanted.completeBaseName();
    const QString suffix = wanted.suffix().isEmpty() ? QString() : QLatin1Char('.') + wanted.suffix();
    for (int k = 0; k < kMaxPublishCandidates; ++k) {
        const QString candidate =
            k == 0 ? target : QDir(folder).filePath(base + QStringLiteral(" (%1)").arg(k) + suffix);
        // exists follows links and is false for a broken one, so links are tested on their own to
        // count such a name as taken.
        if (QFileInfo(candidate).exists() || QFileInfo(candidate).isSymLink())
            continue;
        auto moving = publishFileWithoutReplacement(source, candidate);
        const Caught<void> moved = co_await caught(std::move(moving));
        // A name another file took meanwhile is passed over; any other failure ends the publication.
        const bool taken = errorIs<FileSystemException>(moved.exceptionOrNull())
            && (QFileInfo(candidate).exists() || QFileInfo(candidate).isSymLink());
        if (moved.isFailure() && !taken)
            std::rethrow_exception(moved.exceptionOrNull());
        if (!taken)
            co_return candidate;
    }
    throw FileSystemException(QStringLiteral("No available download filename"), folder, OsError{});
}

namespace {
// The transfer's own workspace, partial file and handle, as far as it got.
struct DirectTransferMade {
    // The fields are filled in as the steps succeed; an empty one tells the cleanup that its step
    // was not reached.
    QString workspace;
    QString handleKey;
    QString partPath;
};

// Fetches and publishes one item; `made` names what it created, so that the
// caller can clean up whether it succeeds or throws.
QCoro::Task<GalleryDlTerminalEvent> transferDirectItem(GalleryDirectItemRequest request, GalleryDlEventSink sink,
                                                       std::shared_ptr<GalleryTransferRegistry> registry,
                                                       DirectTransferMade& made) {
    const QUrl url(request.item.url);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
        url.host().isEmpty())
        throw DirectDownloadException(QStringLiteral("Invalid resolved media URL"));
    const QString proxyText = request.proxyUrl.value_or(QString()).trimmed();
    // Cleared first, so that only a normalized proxy is ever used. A text that cannot be
    // normalized ends the transfer instead of letting it go out without a proxy.
    request.proxyUrl = std::nullopt;
    if (!proxyText.isEmpty()) {
        request.proxyUrl = normalizeProxyUrl(proxyText);
        if (!request.proxyUrl)
            throw DirectDownloadException(QStringLiteral("Invalid proxy route"));
    }
    auto ensuring = FileUtils::ensureDirectoryExists(request.outputDir);
    co_await std::move(ensuring);
    const QString displayName = displayNameFor(request);
    const QString destination = QDir(request.outputDir).filePath(displayName);
    const QString root = QDir(request.outputDir).absolutePath();
    if (!registry->sweptDirectRoots.contains(root)) {
        registry->sweptDirectRoots.insert(root);
        auto sweeping = StaleCredentialTempSweeper::runGalleryDirect(root);
        co_await std::move(sweeping);
    }
    made.workspace = makeWorkspace(request.outputDir);
    made.partPath = QDir(made.workspace).filePath(QStringLiteral("transfer.") +
                                                  gallerySafeExtension(request.item.extension) + QStringLiteral(".part"));
    // The workspace name is unique, so several items under one process key get separate handles
    // and cancel marks. A path cannot contain the null character, which keeps the two parts apart.
    made.handleKey = request.processKey + QChar(0) + made.workspace;
    const QString proxyScheme = request.proxyUrl ? request.proxyUrl->section(QStringLiteral("://"), 0, 0).toLower()
                                                 : QString();
    // Our HTTP client speaks to http proxies only; the others need the native engine.
    if (proxyScheme == QStringLiteral("https") || proxyScheme == QStringLiteral("socks5"))
        throw DirectDownloadException(QStringLiteral("Configured proxy transport is unavailable"));
    auto transfer = transferOverHttp(request, url, made.partPath, displayName, made.handleKey, sink, registry);
    co_await std::move(transfer);
    // A cancelled transfer returns without throwing; without this check its partial file would be
    // published as a finished download.
    if (registry->cancelledKeys.contains(made.handleKey))
        co_return GalleryDlDownloadCancelled{};
    auto publishing = publishGalleryMedia(made.partPath, destination);
    const QString published = co_await std::move(publishing);
    sink(GalleryDlOutputPublishing{published, std::nullopt});
    co_return GalleryDlDownloadComplete{{published}, std::nullopt, std::nullopt, std::nullopt};
}
} // namespace

// Runs the transfer, catches whatever it throws and cleans up before answering, so a failure of
// the transfer reaches the caller as an event and not as an exception.
QCoro::Task<GalleryDlTerminalEvent> downloadGalleryDirectItem(GalleryDirectItemRequest request,
                                                              GalleryDlEventSink sink,
                                                              std::shared_ptr<GalleryTransferRegistry> registry) {
    // Lives in this coroutine's frame, so the reference given to the transfer stays valid until it
    // has ended and the cleanup can read it.
    DirectTransferMade made;
    auto transferring = transferDirectItem(std::move(request), std::move(sink), registry, made);
    const Caught<GalleryDlTerminalEvent> done = co_await caught(std::move(transferring));
    // A cancel can also surface as an exception from one of the steps, so the mark decides before
    // the error text does. With an empty key the transfer never became cancellable, and the
    // exception counts.
    const GalleryDlTerminalEvent outcome =
        done.isSuccess() ? done.dataOrThrow()
        : registry->cancelledKeys.contains(made.handleKey) && !made.handleKey.isEmpty()
            ? GalleryDlTerminalEvent(GalleryDlDownloadCancelled{})
            : outcomeOf(done.exceptionOrNull());
    if (!made.handleKey.isEmpty()) {
        // Both entries go on every outcome; otherwise marks of ended transfers would pile up in
        // the shared registry.
        registry->handles.remove(made.handleKey);
        registry->cancelledKeys.remove(made.handleKey);
    }
    if (!made.partPath.isEmpty())
        QFile::remove(made.partPath);
    // On success the media has already moved to its final name, so only leftovers are deleted with
    // the workspace.
    if (!made.workspace.isEmpty())
        QDir(made.workspace).removeRecursively();
    co_return outcome;
}

} // namespace korvel
