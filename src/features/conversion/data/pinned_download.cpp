/*
 * Tries the sources in order, writing each to the same part file, and stops at the first whose
 * content passes. fetchOne does one transfer, enforces the upper size bound while bytes arrive and
 * returns a failure as text. fetchPinned then applies the lower bound and the digest, logs what
 * went wrong and clears the part file before the next source.
 */
#include "features/conversion/data/pinned_download.h"

#include "core/binaries/tool_digest_check.h"
#include "core/logging/app_logger.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <memory>

namespace korvel {

namespace {

// One source into the part file; the reason it failed, none when the body
// arrived whole.
QCoro::Task<std::optional<QString>> fetchOne(ToolsHttp http, PinnedDownload download, QString url,
                                             QString partPath, std::function<void(double)> progress) {
    // Truncated on open, so bytes of an earlier source never mix with this one's.
    QFile part(partPath);
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return QStringLiteral("cannot write ") + partPath + QStringLiteral(": ") + part.errorString();
    QNetworkRequest request = http.request(QUrl(url));
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(8);
    request.setTransferTimeout(int(download.receiveTimeout.count()));
    http.applyProxy();
    const std::unique_ptr<QNetworkReply> reply(http.network->get(request));
    // Without a bound, Qt's network thread keeps reading a body that arrives
    // faster than it parses, and hands nothing on until the socket runs dry:
    // an endless body from a fast source then grew the process by gigabytes
    // before the size bound below could see a byte of it.
    reply->setReadBufferSize(1 << 20);
    std::optional<QString> failure;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        // Read even after a failure, so that late bytes are drained and dropped.
        const QByteArray bytes = reply->readAll();
        if (failure)
            return;
        // Checked before the write: with a bound of 10 bytes and 8 in the file, a chunk of 3 is
        // refused and the file stays at 8.
        if (part.size() + bytes.size() > download.maxBytes)
            failure = QStringLiteral("larger than %1 bytes").arg(download.maxBytes);
        else if (part.write(bytes) != bytes.size())
            failure = QStringLiteral("cannot write: ") + part.errorString();
        // Aborting finishes the reply, which ends the wait below.
        if (failure)
            reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(), [&](qint64 received, qint64 total) {
        if (total > 0 && progress)
            progress(double(received) / double(total));
    });
    // A reply that has already finished will not send the signal again, so waiting for it then
    // would never end.
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    // Closing flushes the buffer; the caller measures and hashes the file by its path.
    part.close();
    // Our own reason comes first: after an abort the reply itself tells only of a cancelled
    // operation.
    if (failure)
        co_return failure;
    if (reply->error() != QNetworkReply::NoError)
        co_return reply->errorString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200)
        co_return QStringLiteral("HTTP %1").arg(status);
    co_return std::nullopt;
}

} // namespace

QCoro::Task<bool> fetchPinned(ToolsHttp http, PinnedDownload download, QString partPath,
                              std::function<void(double)> progress) {
    // A SHA-256 in hex has 64 digits; any other length stops the fetch before the first request.
    if (download.requireDigest && download.sha256.size() != 64) {
        appLogger().error(download.logTag + QStringLiteral(" No pinned digest is configured; nothing is downloaded"));
        co_return false;
    }
    for (const QString& url : download.urls) {
        appLogger().info(download.logTag + QStringLiteral(" Downloading engine from ") + url);
        std::optional<QString> failure = co_await fetchOne(http, download, url, partPath, progress);
        if (!failure) {
            const qint64 size = QFileInfo(partPath).size();
            std::optional<QString> digest;
            if (download.requireDigest)
                digest = co_await fileSha256(partPath);
            // Size is judged before the digest, so a short body is logged by its length.
            if (size < download.minBytes)
                failure = QStringLiteral("only %1 bytes").arg(size);
            else if (download.requireDigest && (!digest || digest->compare(download.sha256, Qt::CaseInsensitive) != 0))
                failure = QStringLiteral("the digest is not the pinned one");
        }
        if (!failure)
            co_return true;
        appLogger().debug(download.logTag + QStringLiteral(" Download failed from ") + url + QStringLiteral(": ") +
                          *failure);
        QFile::remove(partPath);
    }
    co_return false;
}

} // namespace korvel
