#include "core/binaries/binary_downloader.h"

#include "core/binaries/tool_archive.h"
#include "core/binaries/tool_bundle.h"
#include "core/binaries/tool_digest_check.h"
#include "core/binaries/tools_folder.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/worker.h"
#include "core/platform/timer_source.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <qcorosignal.h>

namespace korvel {

// A request that failed before its body: a message and whether to retry it.
struct BinaryDownloader::FetchFailure final : std::runtime_error {
    FetchFailure(const QString& message, bool transient)
        : std::runtime_error(message.toStdString())
        , transient(transient)
    {
    }
    QString message() const { return QString::fromUtf8(what()); }
    bool transient;
};

namespace {
constexpr qint64 copyChunk = 1 << 20;
constexpr int maxRedirects = 10;

// The listener cancelled: the work ends without another event.
class Cancelled final : public std::runtime_error {
public:
    Cancelled()
        : std::runtime_error("cancelled")
    {
    }
};

void throwIfCancelled(const ProcessCancellation& cancellation)
{
    if (cancellation.isCompleted())
        throw Cancelled();
}

// A body that failed after its head; transient like a network error.
class BodyError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString boundedReason(const std::optional<QString>& message)
{
    if (!message || message->trimmed().isEmpty())
        return QStringLiteral("unknown error");
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    QString text = QString(*message).replace(breaks, QStringLiteral(" ")).trimmed();
    if (text.size() > 220)
        text = text.left(217) + QStringLiteral("...");
    return text;
}

bool isResumable(const BinaryInfo& info) { return info.sha256AfterSigning.size() >= 12; }

bool isTransientText(const QString& text)
{
    const QString lower = text.toLower();
    return !lower.contains(QLatin1String("certificate")) && !lower.contains(QLatin1String("handshake"));
}

QString wordedError(const QString& text, const QString& tool)
{
    const QString lower = text.toLower();
    for (const char* phrase : {"certificate_verify_failed", "handshakeexception", "bad certificate", "tlsexception"}) {
        if (lower.contains(QLatin1String(phrase)))
            return QStringLiteral("SSL certificate verification failed for %1. This is often caused by antivirus SSL "
                                  "scanning or corporate proxy.")
                .arg(tool);
    }
    for (const char* phrase : {"socketexception", "failed host lookup", "network is unreachable"}) {
        if (lower.contains(QLatin1String(phrase)))
            return QStringLiteral("Network error downloading %1. Check your internet connection.").arg(tool);
    }
    if (lower.contains(QLatin1String("timeout")) || lower.contains(QLatin1String("timed out")))
        return QStringLiteral("Download timed out for %1. Server may be slow — try again.").arg(tool);
    return text;
}

QString hostOf(const QString& url)
{
    const QString host = QUrl(url).host();
    return host.isEmpty() ? url : host;
}

void removeIfPresent(const QString& path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

void makeExecutable(const QString& path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ReadOwner
                                    | QFileDevice::ExeGroup | QFileDevice::ReadGroup | QFileDevice::ExeOther
                                    | QFileDevice::ReadOther);
}

// Unpacks one entry of the archive as an executable at `target`; the check's
// refusal when it has one.
QCoro::Task<std::optional<QString>> unpackEntry(QString archive, QString target, QString entry, VerifyHook verify)
{
    auto extraction = runOnWorker([archive, target, entry] { extractArchiveEntry(archive, target, entry); });
    co_await std::move(extraction);
    makeExecutable(target);
    if (!verify)
        co_return std::nullopt;
    auto verifying = verify(target);
    co_return co_await std::move(verifying);
}
} // namespace

BinaryDownloader::BinaryDownloader(Options options)
    : m_options(std::move(options))
{
}

QString BinaryDownloader::partialFileName(const BinaryInfo& info, const QString& url)
{
    const QString stem = executableName(info.type) + archiveExtensionOf(url);
    if (!isResumable(info))
        return stem + QStringLiteral(".download");
    return stem + QLatin1Char('.') + info.sha256AfterSigning.toLower().left(12) + QStringLiteral(".download");
}

QCoro::Task<void> BinaryDownloader::download(BinaryInfo info, QString binDir, VerifyHook verify, ProgressSink listener,
                                             std::shared_ptr<ProcessCancellation> cancellation)
{
    if (!cancellation)
        cancellation = ProcessCancellation::create();
    const ProgressSink sink = [listener, cancellation](const BinaryDownloadProgress& event) {
        if (!cancellation->isCompleted())
            listener(event);
    };
    sink(BinaryDownloadProgress::starting());
    const QStringList candidates = info.allUrls();
    const auto pauses = candidates.size() == 1 ? m_options.retryPauses : std::vector<std::chrono::milliseconds>{};
    const QString tool = displayName(info.type);
    QStringList records;
    for (qsizetype index = 0; index < candidates.size(); ++index) {
        const QString& url = candidates[index];
        CandidateOutcome outcome;
        bool completed = false;
        bool sawError = false;
        std::optional<QString> lastError;
        auto forward = [&](const BinaryDownloadProgress& event) {
            switch (event.status) {
            case BinaryDownloadStatus::starting:
                break;
            case BinaryDownloadStatus::error:
                sawError = true;
                lastError = event.message.value_or(QStringLiteral("unknown error"));
                break;
            case BinaryDownloadStatus::completed:
                completed = true;
                sink(event);
                break;
            default:
                sink(event);
            }
        };
        const ProgressSink candidateSink = forward;
        co_await downloadCandidate(url, info, outcome, pauses, binDir, verify, candidateSink, cancellation);
        if (completed)
            co_return;
        cleanupFailedCandidate(info, url, binDir, outcome);
        if (cancellation->isCompleted())
            co_return;
        if (candidates.size() == 1) {
            sink(BinaryDownloadProgress::error(sawError ? *lastError : QStringLiteral("Unknown binary download error.")));
            co_return;
        }
        const QString host = QUrl(url).host();
        records << QStringLiteral("%1) %2: %3")
                       .arg(index + 1)
                       .arg(host.isEmpty() ? QStringLiteral("mirror %1").arg(index + 1) : host, boundedReason(lastError));
        if (index + 1 < candidates.size())
            qDebug().noquote() << QStringLiteral("⚠️ [BinaryDownloader] %1: candidate %2/%3 failed; trying next mirror")
                                      .arg(tool)
                                      .arg(index + 1)
                                      .arg(candidates.size());
    }
    sink(BinaryDownloadProgress::error(
        QStringLiteral("All %1 mirror(s) failed for %2: %3. Check your connection or retry when the providers are reachable.")
            .arg(candidates.size())
            .arg(tool, records.join(QStringLiteral("; ")))));
}

QCoro::Task<void> BinaryDownloader::downloadCandidate(QString url, BinaryInfo info, CandidateOutcome& outcome,
                                                      std::vector<std::chrono::milliseconds> pauses, QString binDir,
                                                      VerifyHook verify, ProgressSink sink, Cancellation cancellation)
{
    const QString tool = displayName(info.type);
    sink(BinaryDownloadProgress::starting());
    QDir().mkpath(binDir);
    const QString partialName = partialFileName(info, url);
    const QString partial = QDir(binDir).filePath(partialName);
    const bool resumable = isResumable(info);

    const QString stalePrefix = executableName(info.type) + archiveExtensionOf(url);
    for (const QFileInfo& entry : QDir(binDir).entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString name = entry.fileName();
        if (name.startsWith(stalePrefix) && name.endsWith(QLatin1String(".download"))
            && !(resumable && name == partialName))
            QFile::remove(entry.absoluteFilePath());
    }

    std::optional<QString> failure;
    try {
        co_await fetchToFile(url, partial, resumable, pauses, sink, cancellation);
    } catch (const Cancelled&) {
        // What arrived so far serves the next download of the same build.
        outcome.keepPartial = resumable;
        co_return;
    } catch (const FetchFailure& error) {
        outcome.keepPartial = resumable && !pauses.empty() && error.transient;
        sink(BinaryDownloadProgress::error(QStringLiteral("Request failed for %1: %2.").arg(tool, error.message())));
        co_return;
    } catch (const BodyError& error) {
        outcome.keepPartial = resumable && !pauses.empty();
        failure = QString::fromUtf8(error.what());
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure) {
        try {
            const qint64 length = QFileInfo(partial).size();
            if (info.size && length != *info.size) {
                QFile::remove(partial);
                sink(BinaryDownloadProgress::error(
                    QStringLiteral("Size verification failed for %1. Manifest expected %2 bytes, downloaded %3 bytes.")
                        .arg(tool)
                        .arg(*info.size)
                        .arg(length)));
                co_return;
            }
            const QString expected = info.sha256AfterSigning.toLower();
            const std::optional<QString> hashed = co_await fileSha256(partial);
            if (!hashed)
                throw std::runtime_error(("Cannot read " + partial).toStdString());
            const QString digest = *hashed;
            if (digest != expected) {
                QFile::remove(partial);
                sink(BinaryDownloadProgress::error(
                    QStringLiteral("Integrity verification failed for %1. Pinned SHA-256 expected %2, downloaded file "
                                   "hashed to %3. This indicates either CDN compromise or that the pinned hash is out "
                                   "of date — refuse the binary and report.")
                        .arg(tool, expected, digest)));
                co_return;
            }
            qDebug().noquote() << QStringLiteral("🔐 [BinaryDownloader] %1 SHA-256 verified against pinned manifest").arg(tool);
            if (cancellation->isCompleted()) {
                outcome.keepPartial = resumable;
                co_return;
            }
            co_await install(info, partial, binDir, verify, sink);
            co_return;
        } catch (const std::exception& error) {
            removeIfPresent(partial);
            failure = QString::fromUtf8(error.what());
        }
    }
    sink(BinaryDownloadProgress::error(wordedError(*failure, tool)));
}

QCoro::Task<void> BinaryDownloader::install(BinaryInfo info, QString partial,
                                            QString binDir, VerifyHook verify, ProgressSink sink)
{
    const QString finalPath = ToolFiles::program(binDir, info.type);
    auto refuse = [&](const QString& reason, const QStringList& extra) {
        for (const QString& path : extra)
            removeIfPresent(path);
        removeIfPresent(partial);
        sink(BinaryDownloadProgress::error(reason));
    };
    if (info.isArchive && info.bundleExecutable) {
        sink(BinaryDownloadProgress::extracting());
        const auto clock = m_options.clock ? m_options.clock : std::make_shared<SystemClock>();
        auto installing = installBundle(partial, binDir, info.type, verify, clock, m_options.timers);
        const Caught<QString> installed = co_await caught(std::move(installing));
        removeIfPresent(partial);
        const std::optional<BundleRejected> rejection = errorAs<BundleRejected>(installed.exceptionOrNull());
        if (installed.isFailure() && !rejection)
            std::rethrow_exception(installed.exceptionOrNull());
        sink(rejection ? BinaryDownloadProgress::error(rejection->message()) : BinaryDownloadProgress::completed());
        co_return;
    }
    if (!info.isArchive) {
        makeExecutable(partial);
        if (verify) {
            auto verifying = verify(partial);
            if (auto refusal = co_await std::move(verifying)) {
                refuse(*refusal, {});
                co_return;
            }
        }
        installFileAtomically(partial, finalPath);
        sink(BinaryDownloadProgress::completed());
        co_return;
    }

    sink(BinaryDownloadProgress::extracting());
    const QString pending = ToolFiles::pending(finalPath);
    removeIfPresent(pending);
    const QString entry = info.archiveEntry.value_or(executableName(info.type));
    auto unpacking = unpackEntry(partial, pending, entry, verify);
    if (const std::optional<QString> refusal = co_await std::move(unpacking)) {
        refuse(*refusal, {pending});
        co_return;
    }
    if (info.type != BinaryType::ffmpeg) {
        installFileAtomically(pending, finalPath);
        QFile::remove(partial);
        sink(BinaryDownloadProgress::completed());
        co_return;
    }

    const QString ffprobeFinal = ToolFiles::ffprobeBeside(finalPath);
    const QString ffprobePending = ToolFiles::pending(ffprobeFinal);
    removeIfPresent(ffprobePending);
    static const QRegularExpression ffmpegTail(QStringLiteral("ffmpeg(\\.exe)?$"));
    const QString ffprobeEntry = QString(entry).replace(ffmpegTail, ffprobeExecutableName());
    auto companion = unpackEntry(partial, ffprobePending, ffprobeEntry, verify);
    const Caught<std::optional<QString>> unpacked = co_await caught(std::move(companion));
    if (unpacked.isFailure()) {
        removeIfPresent(ffprobePending);
        removeIfPresent(pending);
        std::rethrow_exception(unpacked.exceptionOrNull());
    }
    if (const std::optional<QString>& refusal = unpacked.dataOrThrow()) {
        refuse(QStringLiteral("Bad state: ") + *refusal, {pending, ffprobePending});
        co_return;
    }
    installPairAtomically(pending, ffprobePending, finalPath, ffprobeFinal);
    QFile::remove(partial);
    sink(BinaryDownloadProgress::completed());
}

void BinaryDownloader::cleanupFailedCandidate(const BinaryInfo& info, const QString& url, const QString& binDir,
                                              const CandidateOutcome& outcome)
{
    const QString partial = QDir(binDir).filePath(partialFileName(info, url));
    const bool keep = outcome.keepPartial && QFileInfo(partial).size() > 0;
    QStringList doomed;
    if (!keep)
        doomed << partial;
    const QString finalPath = ToolFiles::program(binDir, info.type);
    doomed << ToolFiles::pending(finalPath);
    if (info.type == BinaryType::ffmpeg)
        doomed << ToolFiles::pending(ToolFiles::ffprobeBeside(finalPath));
    for (const QString& path : doomed) {
        QFile file(path);
        if (file.exists() && !file.remove())
            qDebug().noquote() << QStringLiteral("⚠️ [BinaryDownloader] Could not clean failed candidate artifact %1: %2")
                                      .arg(path, file.errorString());
    }
}

QCoro::Task<void> BinaryDownloader::fetchToFile(QString url, QString partial, bool resume,
                                                std::vector<std::chrono::milliseconds> pauses,
                                                ProgressSink sink, Cancellation cancellation)
{
    const Lifetime life(m_scope);
    for (size_t attempt = 0;; ++attempt) {
        auto fetching = fetchAttempt(url, partial, resume, sink, cancellation);
        const Caught<void> fetched = co_await caught(std::move(fetching));
        if (fetched.isSuccess())
            co_return;
        const std::exception_ptr failure = fetched.exceptionOrNull();
        // A failed request says whether it may pass; a broken body always may.
        const std::optional<FetchFailure> request = errorAs<FetchFailure>(failure);
        const bool retryable = request ? request->transient : errorIs<BodyError>(failure);
        if (!retryable || attempt >= pauses.size())
            std::rethrow_exception(failure);
        const QString reason = QString::fromUtf8(errorAs<std::runtime_error>(failure)->what());
        qDebug().noquote() << QStringLiteral("⚠️ [BinaryDownloader] attempt %1 for %2 failed (%3); retrying")
                                  .arg(attempt + 1)
                                  .arg(hostOf(url), reason);
        auto pausing = m_options.timers->delay(pauses[attempt]);
        co_await std::move(pausing);
        if (!life)
            throw Cancelled();
        throwIfCancelled(*cancellation);
    }
}

QCoro::Task<void> BinaryDownloader::copyLocalFile(QString url, QString partial, ProgressSink sink)
{
    const QString source = QUrl(url).toLocalFile();
    if (!QFileInfo(source).isFile())
        throw FetchFailure(QStringLiteral("Cannot read %1").arg(source), false);
    auto copy = runOnWorker([source, partial] {
        QFile input(source);
        QFile output(partial);
        if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(("Cannot copy " + source + " to " + partial).toStdString());
        while (!input.atEnd()) {
            const QByteArray chunk = input.read(copyChunk);
            if (chunk.isEmpty() || output.write(chunk) != chunk.size())
                throw std::runtime_error(("Cannot copy " + source + " to " + partial).toStdString());
        }
    });
    co_await std::move(copy);
    const qint64 size = QFileInfo(partial).size();
    sink(BinaryDownloadProgress::downloading(size, size));
}

QCoro::Task<QUrl> BinaryDownloader::resolveRedirects(QUrl url)
{
    for (int hop = 0; hop < maxRedirects; ++hop) {
        m_options.http.applyProxy();
        std::unique_ptr<QNetworkReply> reply(m_options.http.network->head(m_options.http.request(url)));
        bool timedOut = false;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, reply.get(), [&] {
            timedOut = true;
            reply->abort();
        });
        limit.start(m_options.redirectLimit);
        if (!reply->isFinished())
            co_await qCoro(reply.get(), &QNetworkReply::finished);
        if (timedOut)
            throw FetchFailure(QStringLiteral("timeout"), true);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray location = reply->rawHeader("location");
        if (status == 0 && reply->error() != QNetworkReply::NoError) {
            const ToolHttpError error = toolHttpErrorFor(reply->error(), reply->errorString());
            throw FetchFailure(error.message(), isTransientText(error.message()));
        }
        const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        if (!redirect || location.isEmpty())
            co_return url;
        const QString target = QString::fromUtf8(location);
        url = target.startsWith(QLatin1Char('/')) ? QUrl(url.scheme() + QStringLiteral("://") + url.authority() + target)
                                                  : QUrl(target);
    }
    co_return url;
}

QCoro::Task<void> BinaryDownloader::fetchAttempt(QString url, QString partial, bool resume, ProgressSink sink,
                                                 Cancellation cancellation)
{
    const Lifetime life(m_scope);
    throwIfCancelled(*cancellation);
    if (QUrl(url).isLocalFile()) {
        co_await copyLocalFile(url, partial, sink);
        co_return;
    }
    const qint64 offset = resume && QFileInfo::exists(partial) ? QFileInfo(partial).size() : 0;
    const QUrl resolved = co_await resolveRedirects(QUrl(url));
    // A downloader that went away leaves the partial file as it was, like a cancel.
    if (!life)
        throw Cancelled();
    throwIfCancelled(*cancellation);

    QNetworkRequest request = m_options.http.request(resolved);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (offset > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + "-");
    m_options.http.applyProxy();
    std::unique_ptr<QNetworkReply> reply(m_options.http.network->get(request));
    QNetworkReply* raw = reply.get();

    enum class Stop { none, headTimeout, stalled, writeFailed, cancelled };
    Stop stop = Stop::none;
    bool accepted = false;
    bool headSeen = false;
    qint64 downloaded = 0;
    qint64 total = 0;
    int status = 0;
    QString writeError;
    QFile file(partial);
    QTimer head;
    QTimer stall;
    head.setSingleShot(true);
    stall.setSingleShot(true);
    QObject::connect(&head, &QTimer::timeout, raw, [&] {
        stop = Stop::headTimeout;
        raw->abort();
    });
    QObject::connect(&stall, &QTimer::timeout, raw, [&] {
        stop = Stop::stalled;
        raw->abort();
    });
    const QMetaObject::Connection onCancel =
        QObject::connect(cancellation.get(), &ProcessCancellation::completed, raw, [raw, &stop] {
            stop = Stop::cancelled;
            raw->abort();
        });
    auto onHead = [&] {
        if (headSeen)
            return;
        const QVariant code = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!code.isValid())
            return;
        headSeen = true;
        head.stop();
        status = code.toInt();
        bool resumed = false;
        if (offset > 0 && status == 206) {
            static const QRegularExpression startPattern(QStringLiteral("^bytes (\\d+)-"));
            const auto match = startPattern.match(QString::fromLatin1(raw->rawHeader("content-range")).trimmed());
            resumed = match.hasMatch() && match.captured(1).toLongLong() == offset;
        }
        if (status != 200 && !resumed)
            return;
        const qint64 base = resumed ? offset : 0;
        if (!file.open(resumed ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate))) {
            writeError = file.errorString();
            stop = Stop::writeFailed;
            raw->abort();
            return;
        }
        accepted = true;
        downloaded = base;
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        total = length.isValid() ? length.toLongLong() + base : 0;
        stall.start(m_options.stallLimit);
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, onHead);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [&] {
        onHead();
        if (!accepted) {
            raw->readAll();
            return;
        }
        stall.start(m_options.stallLimit);
        const QByteArray chunk = raw->readAll();
        if (file.write(chunk) != chunk.size()) {
            writeError = file.errorString();
            stop = Stop::writeFailed;
            raw->abort();
            return;
        }
        downloaded += chunk.size();
        sink(BinaryDownloadProgress::downloading(downloaded, total));
    });
    head.start(m_options.headLimit);
    if (!raw->isFinished())
        co_await qCoro(raw, &QNetworkReply::finished);
    if (!life)
        throw Cancelled();
    head.stop();
    stall.stop();
    QObject::disconnect(onCancel);
    onHead();
    if (accepted && stop == Stop::none && raw->bytesAvailable() > 0) {
        const QByteArray rest = raw->readAll();
        if (file.write(rest) == rest.size()) {
            downloaded += rest.size();
            sink(BinaryDownloadProgress::downloading(downloaded, total));
        }
    }
    if (file.isOpen()) {
        file.flush();
        file.close();
    }

    switch (stop) {
    case Stop::cancelled:
        throw Cancelled();
    case Stop::headTimeout:
        throw FetchFailure(QStringLiteral("timeout"), true);
    case Stop::stalled:
        throw BodyError("TimeoutException: Binary download stalled for " + std::to_string(m_options.stallLimit.count() / 1000)
                        + " seconds.");
    case Stop::writeFailed:
        throw std::runtime_error(("Cannot write " + partial + ": " + writeError).toStdString());
    case Stop::none:
        break;
    }
    if (!headSeen) {
        const ToolHttpError error = toolHttpErrorFor(raw->error(), raw->errorString());
        throw FetchFailure(error.message(), isTransientText(error.message()));
    }
    if (!accepted) {
        if (status == 206 || status == 416) {
            QFile::remove(partial);
            throw FetchFailure(QStringLiteral("HTTP %1").arg(status), true);
        }
        throw FetchFailure(QStringLiteral("HTTP %1").arg(status), status == 408 || status == 429 || status >= 500);
    }
    if (raw->error() != QNetworkReply::NoError || (total > 0 && downloaded < total))
        throw BodyError(QStringLiteral("HttpException: Connection closed after %1 of %2 bytes, uri=%3")
                            .arg(downloaded)
                            .arg(total)
                            .arg(url)
                            .toStdString());
}

} // namespace korvel
