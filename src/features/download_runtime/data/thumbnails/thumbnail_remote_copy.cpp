/*
 * Fetches a picture under the source policy, names it by what its first bytes show rather than by
 * its address, and writes it on a worker. The copy method wraps these steps and turns an exception
 * into a logged empty result, which lets the caller fall back to a frame of the media file.
 */
#include "features/download_runtime/data/thumbnails/thumbnail_remote_copy.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/worker.h"

#include <QDir>
#include <QFile>

namespace korvel {

namespace {
const QByteArray kUserAgent = "Mozilla/5.0 Korvel-Thumbnail/1.0";
} // namespace

std::optional<QString> thumbnailImageExtension(const QByteArray& b) {
    if (b.size() >= 3 && b.startsWith("\xFF\xD8\xFF")) {
        return QStringLiteral("jpg");
    }
    if (b.size() >= 8 && b.startsWith("\x89PNG")) {
        return QStringLiteral("png");
    }
    // RIFF also opens WAV and AVI files, so bytes 8 to 11 must name the format.
    if (b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP") {
        return QStringLiteral("webp");
    }
    if (b.size() >= 6 && (b.startsWith("GIF87a") || b.startsWith("GIF89a"))) {
        return QStringLiteral("gif");
    }
    return std::nullopt;
}

namespace {

// The picture fetched under the policy and written durably; none when the
// answer is empty or no picture.
QCoro::Task<std::optional<QString>> fetchAndWrite(QNetworkAccessManager* client, ThumbnailSourcePolicy policy,
                                                  qint64 id, QString url, QStringList ownHosts, QString folder) {
    const PinnedFetch fetch{client, policy, kMaxThumbnailBytes, kUserAgent};
    // Strict parsing makes a malformed address invalid instead of repairing it into another one.
    auto fetching = fetch.get(QUrl(url.trimmed(), QUrl::StrictMode), ownHosts);
    const std::optional<QByteArray> body = co_await std::move(fetching);
    if (!body) {
        co_return std::nullopt;
    }
    const auto extension = thumbnailImageExtension(*body);
    if (!extension) {
        co_return std::nullopt;
    }
    const QString target = QDir(folder).filePath(QString::number(id) + QLatin1Char('.') + *extension);
    const QByteArray bytes = *body;
    // The lambda captures copies, so the worker reads nothing from this coroutine's frame.
    auto writing = runOnWorker([target, bytes] {
        // For 12.jpg this is 12.jpg.part. The name still begins with the id and a dot, so
        // deleteThumbnail sweeps up a leftover too.
        const QString staging = target + QStringLiteral(".part");
        QFile::remove(staging);
        DurableWriteOptions options;
        // Octal: the owner may read and write, others get no access.
        options.mode = 0600;
        options.stagingPath = staging;
        writeFileDurably(target, bytes, options);
    });
    co_await std::move(writing);
    co_return target;
}

} // namespace

QCoro::Task<std::optional<QString>> ThumbnailRemoteCopy::copy(qint64 id, QString url, QStringList ownHosts,
                                                             QString folder) const {
    // Copied before the wait, because the coroutine does not keep this object alive.
    const auto log = this->log;
    auto copying = fetchAndWrite(client, policy, id, std::move(url), std::move(ownHosts), std::move(folder));
    const Caught<std::optional<QString>> copied = co_await caught(std::move(copying));
    // Success can still hold no path: an empty answer or unknown bytes end here without a log
    // line.
    if (copied.isSuccess())
        co_return copied.dataOrThrow();
    if (log) {
        log(LogLevel::debug,
            QStringLiteral("[DownloadThumbnail] remote fetch failed for #%1: ").arg(id) + errorText(copied.exceptionOrNull()));
    }
    co_return std::nullopt;
}

} // namespace korvel
