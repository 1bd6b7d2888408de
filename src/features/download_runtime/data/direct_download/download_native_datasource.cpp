#include "features/download_runtime/data/direct_download/download_native_datasource.h"

#include "bridge/engine_api_source.h"
#include "bridge/engine_lib_api.h"
#include "core/utils/bounded_json.h"
#include "core/utils/required_port.h"

#include <QUuid>
#include <nlohmann/json.hpp>

namespace korvel {

namespace {

const QUuid kUrlNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));

std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<QString> quotedMessage(const QString& inner)
{
    try {
        const auto decoded = parseBoundedJson(inner.toUtf8());
        if (decoded.is_string()) {
            const QString text = QString::fromStdString(decoded.get<std::string>());
            if (!text.trimmed().isEmpty())
                return text;
        }
    } catch (const std::exception&) {
    }
    return inner.size() < 2 ? std::nullopt : nonEmpty(inner.mid(1, inner.size() - 2).trimmed());
}

std::optional<QString> failedMessageFromRawStatus(const QString& raw)
{
    const QString t = raw.trimmed();
    if (!t.toLower().startsWith(QStringLiteral("failed(")) || !t.endsWith(QLatin1Char(')')))
        return std::nullopt;
    const qsizetype open = t.indexOf(QLatin1Char('('));
    const qsizetype close = t.size() - 1;
    if (open >= close)
        return std::nullopt;
    const QString inner = t.mid(open + 1, close - open - 1).trimmed();
    if (inner.isEmpty())
        return std::nullopt;
    if (inner.startsWith(QLatin1Char('"')) && inner.endsWith(QLatin1Char('"')))
        return quotedMessage(inner);
    return inner;
}

} // namespace

NativeDownloadProgress NativeDownloadProgress::fromRawStatus(qint64 downloadedBytes, const QString& rawStatus, qint64 totalBytes)
{
    QString status = rawStatus.toLower();
    if (status.startsWith(QStringLiteral("failed(")))
        status = QStringLiteral("failed");
    return {downloadedBytes, totalBytes, status, failedMessageFromRawStatus(rawStatus)};
}

DownloadNativeDataSource::DownloadNativeDataSource(std::shared_ptr<const bridge::EngineApiSource> engine)
    : m_engine(requiredPort(std::move(engine), "DownloadNativeDataSource", "EngineApiSource")) {}

QString DownloadNativeDataSource::generateNativeId(qint64 downloadId, const QString& url, const QString& filename)
{
    const QString key = QString::number(downloadId) + QStringLiteral("::") + url + QStringLiteral("::") + filename;
    return QUuid::createUuidV5(kUrlNamespace, key.toUtf8()).toString(QUuid::WithoutBraces);
}

QCoro::Task<> DownloadNativeDataSource::startDownload(StartRequest request)
{
    bridge::DownloadStartArgs args;
    args.id = request.taskId;
    args.url = request.url;
    args.outputPath = request.outputPath;
    if (request.resumeOffset)
        args.resumeOffset = uint64_t(*request.resumeOffset);
    if (request.maxSpeedBytes && *request.maxSpeedBytes >= 1)
        args.speedLimit = uint64_t(*request.maxSpeedBytes);
    if (request.segments)
        args.segments = uint32_t(*request.segments);
    args.userAgent = request.userAgent;
    args.proxyUrl = request.proxyUrl;
    const bool browserContext = request.cookieHeader || request.headersJson || request.requestMethod || request.requestBodyBase64;
    if (!browserContext) {
        auto start = m_engine->api().downloadStart(args);
        co_await std::move(start);
        co_return;
    }
    bridge::DownloadHeaderArgs headers;
    headers.headersJson = request.headersJson;
    headers.cookieHeader = request.cookieHeader;
    headers.requestMethod = request.requestMethod;
    headers.requestBodyBase64 = request.requestBodyBase64;
    auto start = m_engine->api().downloadStartWithHeaders(args, headers);
    co_await std::move(start);
}

QCoro::Task<NativeDownloadProgress> DownloadNativeDataSource::getProgress(QString taskId)
{
    auto read = m_engine->api().downloadGetProgress(taskId);
    const bridge::DownloadProgressDto dto = co_await std::move(read);
    co_return NativeDownloadProgress::fromRawStatus(qint64(dto.downloadedBytes), dto.status, qint64(dto.totalBytes));
}

QCoro::Task<NativeDownloadProgress> DownloadNativeDataSource::waitForStop(QString taskId)
{
    auto watch = m_engine->api().downloadWatchStop(taskId);
    const bridge::DownloadProgressDto dto = co_await std::move(watch);
    co_return NativeDownloadProgress::fromRawStatus(qint64(dto.downloadedBytes), dto.status, qint64(dto.totalBytes));
}

QCoro::Task<> DownloadNativeDataSource::pauseDownload(QString taskId)
{
    auto call = m_engine->api().downloadPause(taskId);
    co_await std::move(call);
}

QCoro::Task<> DownloadNativeDataSource::resumeDownload(QString taskId)
{
    auto call = m_engine->api().downloadResume(taskId);
    co_await std::move(call);
}

QCoro::Task<> DownloadNativeDataSource::cancelDownload(QString taskId)
{
    auto call = m_engine->api().downloadCancel(taskId);
    co_await std::move(call);
}

QCoro::Task<> DownloadNativeDataSource::cleanupDownload(QString taskId)
{
    try {
        auto call = m_engine->api().downloadCleanup(taskId);
        co_await std::move(call);
    } catch (...) {
        // The record may already be gone; nothing depends on freeing it.
    }
}

} // namespace korvel
