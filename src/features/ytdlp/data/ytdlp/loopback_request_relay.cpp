/*
 * Sends a browser POST once, keeps the manifest it answers and serves that manifest from a small
 * HTTP server on the loopback address. open() does the upstream half: it posts, discards the
 * request, checks the answer, rebases its references and returns a relay that is already
 * listening. From then on Qt signals drive the relay: accept() registers a connection in
 * m_pending, and answer() gathers its request head there and replies once. Failures upstream or
 * while starting to listen leave open() as exceptions, so a caller never gets a relay without a
 * manifest.
 */
#include "features/ytdlp/data/ytdlp/loopback_request_relay.h"

#include "features/ytdlp/data/ytdlp/manifest_rebase.h"
#include "features/ytdlp/domain/ytdlp_exception.h"

#include <QCoroSignal>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <sodium.h>

namespace korvel {

namespace {

constexpr qsizetype kMaxRequestHeadBytes = 16 * 1024;

[[noreturn]] void refuseRelay(const char* code, const QString& detail) {
    throw YtDlpException(YtDlpErrorType::browserContextRequired,
                         QString::fromLatin1(code) + QStringLiteral(": ") + detail);
}

// A missing or blank proxy address means the application-wide proxy setting, not a forced direct
// connection. An address needs its scheme: "localhost:8080" parses with the scheme "localhost" and
// is refused.
QNetworkProxy proxyOf(const std::optional<QString>& proxyUrl) {
    if (!proxyUrl || proxyUrl->trimmed().isEmpty()) {
        return QNetworkProxy(QNetworkProxy::DefaultProxy);
    }
    const QUrl url(proxyUrl->trimmed());
    const QString scheme = url.scheme().toLower();
    QNetworkProxy::ProxyType type = QNetworkProxy::HttpProxy;
    if (scheme == QLatin1String("socks5") || scheme == QLatin1String("socks5h")) {
        type = QNetworkProxy::Socks5Proxy;
    } else if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        refuseRelay("ONE_SHOT_POST_STREAM_FAILED", QStringLiteral("the proxy cannot carry this request"));
    }
    // Without a port, HTTP proxies get 8080 and SOCKS proxies 1080. Credentials are
    // percent-decoded, so "p%40ss" is passed on as "p@ss".
    return QNetworkProxy(type, url.host(), quint16(url.port(type == QNetworkProxy::HttpProxy ? 8080 : 1080)),
                         url.userName(QUrl::FullyDecoded), url.password(QUrl::FullyDecoded));
}

QNetworkRequest postOf(const AdaptiveOneShotRequest& request,
                       const LoopbackRequestRelay::Upstream& upstream) {
    QNetworkRequest post{QUrl(request.remoteUrl())};
    // A redirect would send the body to wherever the answer points.
    post.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // This limits the time without any transfer, not the whole request: progress starts it again.
    post.setTransferTimeout(int(upstream.timeout.count()));
    post.setHeader(QNetworkRequest::ContentTypeHeader,
                   QByteArrayLiteral("application/x-www-form-urlencoded"));
    if (upstream.userAgent) {
        post.setRawHeader("User-Agent", upstream.userAgent->toUtf8());
    }
    if (upstream.referer) {
        post.setRawHeader("Referer", upstream.referer->toUtf8());
    }
    // These come last because setRawHeader replaces a header of the same name, so a browser header
    // overrides the values set above. The split is at the first colon: "X-A: b:c" gives the name
    // "X-A" and the value "b:c". Lines without a colon, or starting with one, are skipped.
    for (const QString& header : upstream.headers) {
        const qsizetype colon = header.indexOf(QLatin1Char(':'));
        if (colon > 0) {
            post.setRawHeader(header.left(colon).trimmed().toLatin1(),
                              header.mid(colon + 1).trimmed().toUtf8());
        }
    }
    return post;
}

// The extension tells yt-dlp's generic extractor which parser to use.
struct ServedAs {
    QByteArray contentType;
    QByteArray fileName;
};

ServedAs servedAs(AdaptiveManifestHint hint) {
    switch (hint) {
    case AdaptiveManifestHint::hls:
        return {QByteArrayLiteral("application/vnd.apple.mpegurl"), QByteArrayLiteral("manifest.m3u8")};
    case AdaptiveManifestHint::dash:
        return {QByteArrayLiteral("application/dash+xml"), QByteArrayLiteral("manifest.mpd")};
    case AdaptiveManifestHint::f4m:
        return {QByteArrayLiteral("application/f4m+xml"), QByteArrayLiteral("manifest.f4m")};
    }
    return {QByteArrayLiteral("application/octet-stream"), QByteArrayLiteral("manifest")};
}

QByteArray randomToken() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex();
}

QByteArray statusLine(int code, const char* reason) {
    return "HTTP/1.1 " + QByteArray::number(code) + " " + reason + "\r\n";
}

} // namespace

QCoro::Task<std::unique_ptr<LoopbackRequestRelay>>
LoopbackRequestRelay::open(std::shared_ptr<AdaptiveOneShotRequest> request, Upstream upstream) {
    if (!request || request->isDiscarded()) {
        refuseRelay("ONE_SHOT_POST_REPLAY_BLOCKED",
                    QStringLiteral("a request with a body is not sent again"));
    }
    QNetworkAccessManager manager;
    // An unusable proxy throws here, before the POST and before discard(), so the request is not
    // used up.
    manager.setProxy(proxyOf(upstream.proxyUrl));
    // The body and the address are taken before discard(), so the upload and the later rebase do
    // not depend on what the discarded request still holds.
    const QByteArray body = request->body();
    const QUrl remote(request->remoteUrl());
    QNetworkReply* reply = manager.post(postOf(*request, upstream), body);
    // From here on the site has seen the request: it is never sent again.
    request->discard();
    bool tooLarge = false;
    // Nothing is read until the reply ends, so bytesAvailable() is the size received so far.
    // Exactly 8 MiB passes, one byte more aborts. The flag tells this abort from a network
    // failure.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &tooLarge] {
        if (reply->bytesAvailable() > kMaxManifestBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    // A reply that has already finished will not signal again, and waiting for it would never end.
    if (!reply->isFinished()) {
        co_await qCoro(reply, &QNetworkReply::finished);
    }
    // Without an HTTP answer the attribute is empty and the status becomes 0, which is reported
    // below as "no answer". An unfollowed redirect keeps its 3xx status and fails as an HTTP
    // error.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    const QByteArray manifest = tooLarge ? QByteArray() : reply->readAll();
    reply->deleteLater();
    // The upload is over: the one buffer the body shared with it is wiped too.
    sodium_memzero(const_cast<char*>(body.constData()), size_t(body.size()));
    if (status == 429) {
        refuseRelay("HTTP_429_ONE_SHOT_POST", QStringLiteral("the server is rate limiting this request"));
    }
    if (tooLarge) {
        refuseRelay("ONE_SHOT_POST_STREAM_FAILED",
                    QStringLiteral("the answer is larger than a manifest can be"));
    }
    if (status < 200 || status > 299) {
        refuseRelay("ONE_SHOT_POST_STREAM_FAILED", status > 0
                                                       ? QStringLiteral("HTTP Error %1").arg(status)
                                                       : QStringLiteral("no answer (%1)").arg(errorText));
    }
    // A 2xx status alone is not enough: the connection may break inside the body, and a truncated
    // manifest must not be served.
    if (error != QNetworkReply::NoError || manifest.isEmpty()) {
        refuseRelay("ONE_SHOT_POST_STREAM_FAILED",
                    manifest.isEmpty() ? QStringLiteral("the answer is empty") : errorText);
    }
    // The constructor is private, so make_unique cannot call it. If listen() throws, the pointer
    // destroys the relay and the manifest is wiped.
    std::unique_ptr<LoopbackRequestRelay> relay(
        new LoopbackRequestRelay(request->hint(), rebaseManifest(manifest, request->hint(), remote)));
    relay->listen();
    co_return relay;
}

// The path is fixed for the relay's life: a slash, 32 hex digits from 16 random bytes, a slash and
// the file name for the hint.
LoopbackRequestRelay::LoopbackRequestRelay(AdaptiveManifestHint hint, QByteArray manifest)
    : m_hint(hint)
    , m_manifest(std::move(manifest))
    , m_path("/" + randomToken() + "/" + servedAs(hint).fileName) {}

// The accepted sockets are children of the server and go with it. Deleting it here, not in
// QObject's own cleanup, keeps m_pending alive for any disconnected handler that still runs.
LoopbackRequestRelay::~LoopbackRequestRelay() {
    // Connections still open end while the answer they wait on is valid.
    delete m_server;
    // The manifest may carry signed addresses.
    sodium_memzero(m_manifest.data(), size_t(m_manifest.size()));
}

void LoopbackRequestRelay::listen() {
    m_server = new QTcpServer(this);
    // Port 0 lets the system pick a free port, which url() reads back from the server.
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        refuseRelay("ONE_SHOT_POST_STREAM_FAILED",
                    QStringLiteral("no loopback address to serve the answer from"));
    }
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackRequestRelay::accept);
}

QString LoopbackRequestRelay::url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()) + QString::fromLatin1(m_path);
}

void LoopbackRequestRelay::accept() {
    // One newConnection signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_pending.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

// Runs whenever bytes arrive on a connection. An entry in m_pending means it is not answered yet;
// the entry is erased before replying, so later data on the same socket is ignored.
void LoopbackRequestRelay::answer(QTcpSocket* socket) {
    const auto pending = m_pending.find(socket);
    if (pending == m_pending.end()) {
        return;
    }
    QByteArray& head = *pending;
    head += socket->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    // The head may come in pieces, so wait for the blank line that ends it. Past 16384 bytes
    // without one, the code goes on and answers 431.
    if (end < 0 && head.size() <= kMaxRequestHeadBytes) {
        return;
    }
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    // The head is a reference into this entry and dangles after the erase, so the request line is
    // split out of it first.
    m_pending.erase(pending);
    QByteArray response;
    // The whole path must match, so an added query string gives 404. The path is judged before the
    // method: a POST to another path gets 404, to the right one 405.
    const bool known = requestLine.size() == 3 && requestLine.at(1) == m_path;
    const QByteArray method = requestLine.value(0);
    if (end < 0) {
        response = statusLine(431, "Request Header Fields Too Large");
    } else if (!known) {
        response = statusLine(404, "Not Found");
    } else if (method != "GET" && method != "HEAD") {
        response = statusLine(405, "Method Not Allowed");
    } else {
        response = statusLine(200, "OK") + "Content-Type: " + servedAs(m_hint).contentType + "\r\n";
    }
    const bool serving = response.startsWith("HTTP/1.1 200");
    // HEAD gets the Content-Length of the full manifest but no body, and does not count as served.
    const QByteArray payload = serving && method == "GET" ? m_manifest : QByteArray();
    response += "Content-Length: " + QByteArray::number(serving ? m_manifest.size() : 0) +
                "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + payload;
    socket->write(response);
    // The socket closes only after the bytes queued by write() have gone out.
    socket->disconnectFromHost();
    if (serving && method == "GET") {
        ++m_served;
    }
}

} // namespace korvel
