/*
 * Fetches a thumbnail over HTTP and stores it as a local image file named after the download id.
 * copy() follows redirects itself, because each new target must pass the source policy before
 * fetchOnce() connects to the very address that was checked. The body is bounded in size,
 * recognised by its leading bytes and only then written on a worker thread. Refusals and failures
 * both end as nullopt; only failures are logged.
 */
#include "features/downloads/data/thumbnails/thumbnail_remote_copy.h"

#include "core/errors/app_exception.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/worker.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <qcorosignal.h>

namespace korvel {

namespace {
// The longest wait without any sign of the server, not a limit on the whole transfer: headers and
// each arriving chunk restart it.
constexpr int kSilenceMs = 12'000;
constexpr int kMaxRedirects = 5;
const QByteArray kUserAgent = "Mozilla/5.0 Korvel-Thumbnail/1.0";

// An abort finishes the reply inside its own signal, which resumes the
// waiting coroutine there: the reply may only go once that signal returned.
struct LaterDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// One GET without following redirects: the body of a 2xx answer, the target
// of a redirect, or nothing.
struct Answer {
    std::optional<QByteArray> body;
    std::optional<QUrl> redirect;
};

// The request goes to the checked address; the name stays in the Host header
// and is what the server's certificate must match.
QNetworkRequest pinnedRequest(const QUrl& url, const QHostAddress& address) {
    QHostAddress target = address;
    bool mapped = false;
    if (const quint32 v4 = address.toIPv4Address(&mapped); mapped) {
        target = QHostAddress(v4);
    }
    QUrl pinned = url;
    pinned.setHost(target.toString());
    QNetworkRequest request(pinned);
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // The port is added only when the URL states one, giving for instance "example.com:8443".
    if (url.port() != -1) {
        host += ':' + QByteArray::number(url.port());
    }
    request.setRawHeader("Host", host);
    request.setPeerVerifyName(url.host());
    return request;
}

QCoro::Task<Answer> fetchOnce(QNetworkAccessManager* client, QUrl url, QHostAddress address) {
    QNetworkRequest request = pinnedRequest(url, address);
    request.setRawHeader("user-agent", kUserAgent);
    // Automatic redirects would connect to targets the policy has not checked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(client->get(request));
    QByteArray body;
    // Tells our own abort from a network error: both finish the reply with an error, but a refusal
    // yields an empty Answer instead of an exception.
    bool refused = false;
    QTimer silence;
    silence.setSingleShot(true);
    QObject::connect(&silence, &QTimer::timeout, reply.get(), [&] {
        refused = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        silence.start(kSilenceMs);
        const auto length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the limit ends the fetch early. The header may be absent or
        // wrong, so the bytes received are counted as well.
        if (length.isValid() && length.toLongLong() > kMaxThumbnailBytes) {
            refused = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        silence.start(kSilenceMs);
        // Reading at most one byte beyond the limit is enough to detect an oversized body without
        // buffering more of it.
        body += reply->read(kMaxThumbnailBytes + 1 - body.size());
        if (body.size() > kMaxThumbnailBytes) {
            refused = true;
            reply->abort();
        }
    });
    silence.start(kSilenceMs);
    // Waiting for a finished signal that has already been emitted would never resume.
    if (!reply->isFinished()) {
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    }
    silence.stop();
    if (refused) {
        co_return Answer{};
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (status >= 300 && status <= 399 && location.isValid()) {
        // Resolved against the original URL, not the pinned one, so a relative target such as
        // "/b.jpg" keeps the host name rather than the address.
        co_return Answer{std::nullopt, url.resolved(location.toUrl())};
    }
    if (reply->error() != QNetworkReply::NoError) {
        throw AppException::network(reply->errorString());
    }
    if (status < 200 || status > 299) {
        co_return Answer{};
    }
    // Picks up whatever is still buffered when the reply finishes; the limit applies to this rest
    // too.
    body += reply->read(kMaxThumbnailBytes + 1 - body.size());
    if (body.size() > kMaxThumbnailBytes) {
        co_return Answer{};
    }
    co_return Answer{body, std::nullopt};
}
} // namespace

// Goes by content, so neither the URL's suffix nor the declared content type matters. Unrecognised
// data, including an empty body, gives nullopt.
std::optional<QString> thumbnailImageExtension(const QByteArray& b) {
    if (b.size() >= 3 && b.startsWith("\xFF\xD8\xFF")) {
        return QStringLiteral("jpg");
    }
    if (b.size() >= 8 && b.startsWith("\x89PNG")) {
        return QStringLiteral("png");
    }
    // In a WebP file, bytes 4 to 7 hold the RIFF size, so the format name is compared at offset 8.
    if (b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP") {
        return QStringLiteral("webp");
    }
    if (b.size() >= 6 && (b.startsWith("GIF87a") || b.startsWith("GIF89a"))) {
        return QStringLiteral("gif");
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> ThumbnailRemoteCopy::copy(qint64 id, QString url, QStringList ownHosts,
                                                             QString folder) const {
    // Copied into the coroutine before its first suspension, so nothing below needs this object to
    // outlive the call.
    const auto client = this->client;
    const auto policy = this->policy;
    const auto log = this->log;
    QUrl next(url.trimmed(), QUrl::StrictMode);
    std::exception_ptr failure;
    try {
        // Hop 0 is the original URL, so up to six requests are made; a redirect in the sixth
        // answer ends in nullopt.
        for (int hop = 0; hop <= kMaxRedirects; ++hop) {
            auto checking = policy.checkedAddress(next, ownHosts);
            const std::optional<QHostAddress> address = co_await std::move(checking);
            if (!address) {
                co_return std::nullopt;
            }
            auto fetching = fetchOnce(client, next, *address);
            const Answer answer = co_await std::move(fetching);
            if (answer.redirect) {
                next = *answer.redirect;
                continue;
            }
            if (!answer.body) {
                co_return std::nullopt;
            }
            const auto extension = thumbnailImageExtension(*answer.body);
            if (!extension) {
                co_return std::nullopt;
            }
            const QString target = QDir(folder).filePath(QString::number(id) + QLatin1Char('.') + *extension);
            const QByteArray bytes = *answer.body;
            auto writing = runOnWorker([target, bytes] {
                const QString staging = target + QStringLiteral(".part");
                // Clears a staging file left behind by an earlier, interrupted copy.
                QFile::remove(staging);
                DurableWriteOptions options;
                options.mode = 0600;
                options.stagingPath = staging;
                writeFileDurably(target, bytes, options);
            });
            co_await std::move(writing);
            co_return target;
        }
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    if (log) {
        log(LogLevel::debug,
            QStringLiteral("[DownloadThumbnail] remote fetch failed for #%1: ").arg(id) + errorText(failure));
    }
    co_return std::nullopt;
}

} // namespace korvel
