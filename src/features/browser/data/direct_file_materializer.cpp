#include "features/browser/data/direct_file_materializer.h"

#include "core/logging/app_logger.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/json_fields.h"
#include "core/utils/url/platform_detector.h"
#include "features/browser/data/browser_direct_request_vault.h"
#include "features/browser/data/direct_file_downloads.h"
#include "features/browser/data/download_inbox_credentials.h"
#include "features/browser/domain/browser_format_error.h"

#include <stdexcept>

namespace korvel::browser {

namespace {

QString trimmedText(const Json& request, const char* member) {
    return JsonFields::textOr(request, member).trimmed();
}

const Json& directRequestMember(const Json& request, const char* member) {
    static const Json none;
    if (!request.is_object())
        return none;
    const auto found = request.find(member);
    return found == request.end() ? none : *found;
}

// The plain headers overridden by the sensitive ones, then held to the
// sanitiser's rules; what it drops goes silently.
HeaderMap requestHeaders(const Json& request, const HeaderMap& sensitive) {
    HeaderEntries merged = DownloadInboxCredentials::plainHeadersForPayload(directRequestMember(request, "headers"));
    for (auto it = sensitive.cbegin(); it != sensitive.cend(); ++it) {
        merged.removeIf([&](const auto& entry) { return entry.first.compare(it.key(), Qt::CaseInsensitive) == 0; });
        merged.append({it.key(), it.value()});
    }
    return BrowserCredentialSanitizers::sanitizeSensitiveHeaders(merged);
}

} // namespace

DirectFileMaterializer::DirectFileMaterializer(std::shared_ptr<DirectFileDownloads> downloads,
                                               std::shared_ptr<BrowserDirectRequestVault> vault,
                                               std::shared_ptr<const Clock> clock, QString logPrefix)
    : m_downloads(std::move(downloads))
    , m_vault(std::move(vault))
    , m_clock(std::move(clock))
    , m_logPrefix(std::move(logPrefix)) {
    if (!m_downloads || !m_vault || !m_clock)
        throw std::invalid_argument("DirectFileMaterializer needs its downloads, vault and clock");
}

QCoro::Task<bool> DirectFileMaterializer::materialize(Json request, OnQueued onQueued) {
    const std::shared_ptr<DirectFileMaterializer> self = shared_from_this();
    const QString url = trimmedText(request, "url");
    if (!DirectFileRequest::isSafeDirectUrl(url))
        throw BrowserFormatError(QStringLiteral("invalid direct download URL"));
    const QString pageUrl = trimmedText(request, "pageUrl");
    if (!pageUrl.isEmpty() && !DirectFileRequest::isSafeDirectUrl(pageUrl))
        throw BrowserFormatError(QStringLiteral("invalid direct page URL"));
    const QString filename = DirectFileRequest::directFilenameForPayload(request);
    const QString title = trimmedText(request, "title");
    const std::optional<DirectMediaType> mediaType = DirectFileRequest::directMediaTypeForFilename(filename);
    const QString platform = name(PlatformDetector::detectPlatform(pageUrl.isEmpty() ? url : pageUrl));

    // Every check of the browser's context comes before the row exists.
    const std::optional<BrowserSensitiveRequest> post =
        DownloadInboxCredentials::sensitiveRequestForPayload(directRequestMember(request, "sensitiveRequest"));
    const HeaderMap sensitive =
        DownloadInboxCredentials::sensitiveHeadersForPayload(directRequestMember(request, "sensitiveHeaders"));
    const Json& cookies = directRequestMember(request, "cookies");
    DownloadInboxCredentials::validateCookieContextExclusivity(cookies, post.has_value(), sensitive);
    const HeaderMap headers = requestHeaders(request, sensitive);
    const std::optional<QString> rawCookie =
        DirectFileRequest::directCookieHeaderForUrl(cookies, url, m_clock->now());
    const std::optional<QString> cookie = BrowserDirectRequestVault::sanitizeCookieHeader(rawCookie);
    if (rawCookie && !cookie)
        throw BrowserFormatError(QStringLiteral("invalid direct cookie header"));

    const QString saveFolder = co_await m_downloads->saveFolderFor(platform, mediaType);
    DirectFileRow row;
    row.url = url;
    row.filename = co_await FileUtils::getUniqueFilename(saveFolder, filename);
    row.savePath = saveFolder;
    row.platform = platform;
    row.title = m_downloads->titleFor(mediaType, platform, title);
    row.sourceUrl = pageUrl;
    row.oneShotPost = post.has_value();
    const qint64 id = (co_await m_downloads->create(std::move(row))).dataOrThrow();

    if (!headers.isEmpty() || cookie || post) {
        BrowserDirectRequest context;
        context.downloadId = id;
        context.url = url;
        context.headers = BrowserCredentialSanitizers::asEntries(headers);
        context.cookiesString = cookie;
        if (post) {
            context.requestMethod = post->method;
            context.bodyBase64 = post->bodyBase64;
        }
        if (!co_await m_vault->write(std::move(context))) {
            if (!co_await m_downloads->remove(id))
                appLogger().warning(m_logPrefix + QStringLiteral(" failed to roll back direct row ") +
                                    QString::number(id));
            throw std::runtime_error("direct_request_context_not_persisted");
        }
    }

    co_await onQueued();
    if (m_downloads->autoStart())
        co_await startRow(id, post.has_value());
    else
        appLogger().info(m_logPrefix + QStringLiteral(" direct file queued"));
    co_return true;
}

QCoro::Task<> DirectFileMaterializer::startRow(qint64 id, bool oneShotPost) {
    const std::shared_ptr<DirectFileMaterializer> self = shared_from_this();
    const Result<std::monostate> started = co_await m_downloads->start(id);
    if (!started.isFailure()) {
        appLogger().info(m_logPrefix + QStringLiteral(" direct file started"));
        co_return;
    }
    appLogger().warning(m_logPrefix + QStringLiteral(" direct file queued but start failed"));
    // The body was handed out once; the row cannot be started again as it stands.
    if (oneShotPost)
        co_await m_downloads->fail(id, started.exceptionOrNull());
}

} // namespace korvel::browser
