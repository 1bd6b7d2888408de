#include "features/browser/data/legacy_inbox_route.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/json_fields.h"
#include "core/utils/url/web_origin.h"
#include "features/browser/domain/browser_format_error.h"

#include <QUrl>
#include <stdexcept>

namespace korvel::browser {

namespace {

const QStringList& nativeSiteDomains() {
    static const QStringList domains{
        QStringLiteral("youtube.com"),   QStringLiteral("youtu.be"),       QStringLiteral("tiktok.com"),
        QStringLiteral("facebook.com"),  QStringLiteral("fb.watch"),       QStringLiteral("instagram.com"),
        QStringLiteral("twitter.com"),   QStringLiteral("x.com"),          QStringLiteral("dailymotion.com"),
        QStringLiteral("vimeo.com"),     QStringLiteral("twitch.tv"),      QStringLiteral("bilibili.com"),
        QStringLiteral("douyin.com")};
    return domains;
}

QString hostOf(const QString& url) {
    return QUrl(url).host().toLower();
}

bool hostOnDomain(const QString& host, const QString& domain) {
    return host == domain || host.endsWith(u'.' + domain);
}

bool isAdaptive(const QString& kind) {
    return kind == QLatin1String("hls") || kind == QLatin1String("dash") || kind == QLatin1String("f4m");
}

// An http(s) URL with a host, no user information and no fragment.
bool hasOrigin(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty() && !url.hasFragment();
}

// A text member, its fallback when absent or null; another type throws.
QString textMember(const Json& request, const char* key, const QString& fallback = {}) {
    const Json* value = JsonFields::member(request, key);
    if (!value)
        return fallback;
    if (!value->is_string())
        throw std::invalid_argument(std::string("legacy request member is not text: ") + key);
    return jsonString(*value);
}

void overlay(HeaderMap& headers, const HeaderMap& over) {
    for (auto it = over.cbegin(); it != over.cend(); ++it) {
        headers.removeIf([&](const auto& kept) { return kept.key().compare(it.key(), Qt::CaseInsensitive) == 0; });
        headers.insert(it.key(), it.value());
    }
}

struct LegacyContext {
    HeaderMap sensitive;
    HeaderScopes scopes;
    std::optional<BrowserSensitiveRequest> post;
    std::optional<QString> cookies;
    HeaderMap merged;
};

LegacyContext readContext(const Json& request, const QString& url, const QString& page, const QString& kind,
                          bool withOrigin) {
    LegacyContext context;
    context.sensitive =
        DownloadInboxCredentials::sensitiveHeadersForPayload(JsonLenient::memberOrNull(request, "sensitiveHeaders"));
    context.scopes = DownloadInboxCredentials::requestHeaderScopesForPayload(
        JsonLenient::memberOrNull(request, "requestHeaderScopes"));
    context.post =
        DownloadInboxCredentials::sensitiveRequestForPayload(JsonLenient::memberOrNull(request, "sensitiveRequest"));
    if (context.post && !isAdaptive(kind))
        throw BrowserFormatError(QStringLiteral("sensitive_request_kind_invalid"));
    LegacyInboxRoute::validateLegacyRequestHeaderScopes(url, kind, context.sensitive, context.scopes);
    const Json& cookies = JsonLenient::memberOrNull(request, "cookies");
    DownloadInboxCredentials::validateCookieContextExclusivity(cookies, context.post.has_value(), context.sensitive,
                                                               context.scopes);
    if (!LegacyInboxRoute::isYoutube(page) && !LegacyInboxRoute::isYoutube(url))
        context.cookies = DownloadInboxCredentials::netscapeCookies(cookies);
    if (withOrigin) {
        const BrowserSessionCredentials scoped = BrowserCredentialSanitizers::scopeCookieHeaderForYtDlp(
            {context.cookies, context.sensitive, context.scopes}, QUrl(url));
        context.cookies = scoped.cookies;
        context.sensitive = scoped.sensitiveHeaders;
        context.scopes = scoped.requestHeaderScopes;
    }
    for (const auto& [name, value] :
         DownloadInboxCredentials::plainHeadersForPayload(JsonLenient::memberOrNull(request, "headers")))
        overlay(context.merged, {{name, value}});
    if (withOrigin)
        overlay(context.merged, BrowserCredentialSanitizers::requestHeadersForUrl(context.scopes, QUrl(url)));
    overlay(context.merged, context.sensitive);
    return context;
}

} // namespace

LegacyInboxRoute::LegacyInboxRoute(std::shared_ptr<LegacyInboxDownloads> downloads)
    : m_downloads(std::move(downloads)) {
    if (!m_downloads)
        throw std::invalid_argument("LegacyInboxRoute needs its downloads");
}

bool LegacyInboxRoute::isYtdlpNativeSite(const QString& url) {
    const QString host = hostOf(url);
    if (host.isEmpty())
        return false;
    return std::any_of(nativeSiteDomains().cbegin(), nativeSiteDomains().cend(),
                       [&](const QString& domain) { return hostOnDomain(host, domain); });
}

bool LegacyInboxRoute::isYoutube(const QString& url) {
    const QString host = hostOf(url);
    return hostOnDomain(host, QStringLiteral("youtube.com")) || host == QLatin1String("youtu.be");
}

bool LegacyInboxRoute::isSpecificVideoPage(const QString& url) {
    const QString path = QUrl(url).path().toLower();
    if (path.endsWith(QLatin1String(".html")) || path.endsWith(QLatin1String(".htm")))
        return true;
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    return !segments.isEmpty() && segments.last().size() >= 20;
}

QString LegacyInboxRoute::legacyTargetForPayload(const QString& url, const QString& pageUrl, const QString& kind) {
    if (isAdaptive(kind) || isYtdlpNativeSite(pageUrl) || isYtdlpNativeSite(url) || pageUrl.isEmpty())
        return url;
    if (pageUrl != QLatin1String("about:blank") && isSpecificVideoPage(pageUrl))
        return pageUrl;
    return url;
}

void LegacyInboxRoute::validateLegacyRequestHeaderScopes(const QString& url, const QString& kind,
                                                         const HeaderMap& sensitiveHeaders,
                                                         const HeaderScopes& scopes) {
    if (!sensitiveHeaders.isEmpty() && !scopes.isEmpty())
        throw BrowserFormatError(QStringLiteral("request_header_context_conflict"));
    if (scopes.isEmpty())
        return;
    if (!isAdaptive(kind))
        throw BrowserFormatError(QStringLiteral("request_header_scope_kind_invalid"));
    const QUrl parsed(url);
    if (!hasOrigin(parsed) || !(scopes.contains(webOrigin(parsed)) || scopes.contains(url)))
        throw BrowserFormatError(QStringLiteral("request_header_scope_source_invalid"));
}

QCoro::Task<> LegacyInboxRoute::handle(DownloadInboxHandling handling) {
    const std::shared_ptr<LegacyInboxRoute> self = shared_from_this();
    const Json& request = handling.request();
    const QString& prefix = handling.logPrefix();
    const QString url = textMember(request, "url");
    if (url.isEmpty()) {
        appLogger().warning(prefix + QStringLiteral(" inbox ") + handling.handoffId() +
                            QStringLiteral(" has empty url"));
        co_await handling.acknowledge(QStringLiteral("rejected"), QStringLiteral("download_url_missing"));
        co_await handling.complete();
        co_return;
    }
    const QString page = textMember(request, "pageUrl");
    const QString title = textMember(request, "title");
    const QString kind = textMember(request, "kind", QStringLiteral("page"));
    const bool withOrigin = hasOrigin(QUrl(url));

    std::optional<LegacyContext> context;
    try {
        context = readContext(request, url, page, kind, withOrigin);
    } catch (const BrowserFormatError&) {
    }
    if (!context) {
        appLogger().warning(prefix + QStringLiteral(" legacy header validation failed"));
        co_await handling.acknowledge(QStringLiteral("rejected"), QStringLiteral("sensitive_headers_invalid"));
        co_await handling.complete();
        co_return;
    }
    co_await handling.acknowledge(QStringLiteral("processing"), QStringLiteral("extraction_started"));
    const bool carriesRequest = !context->sensitive.isEmpty() || !context->scopes.isEmpty() || context->post;
    if (carriesRequest && !withOrigin) {
        co_await handling.acknowledge(QStringLiteral("rejected"), QStringLiteral("sensitive_header_scope_invalid"));
        co_await handling.complete();
        co_return;
    }

    LegacyInboxDownload download;
    download.target = legacyTargetForPayload(url, page, kind);
    download.title = title;
    download.kind = kind;
    download.headers = context->merged;
    download.scopes = context->scopes;
    download.post = context->post;
    download.cookies = context->cookies;
    if (context->post || !(isYtdlpNativeSite(page) || isYtdlpNativeSite(url))) {
        const bool pageIsReferer = !page.isEmpty() && page != QLatin1String("about:blank");
        LegacyPageContext pageContext{pageIsReferer ? page : download.target,
                                      title.isEmpty() ? std::nullopt : std::optional(title),
                                      context->merged.isEmpty() ? std::nullopt : std::optional(context->merged),
                                      std::nullopt};
        if (!context->scopes.isEmpty())
            pageContext.headersByOrigin = context->scopes;
        else if (!context->sensitive.isEmpty() || context->post)
            pageContext.headersByOrigin = HeaderScopes{{webOrigin(QUrl(url)), context->merged}};
        download.context = std::move(pageContext);
    }
    const Json& cookies = JsonLenient::memberOrNull(request, "cookies");
    appLogger().info(prefix + QStringLiteral(" credentials prepared cookies=") +
                     QString::number(cookies.is_array() ? cookies.size() : 0));
    auto starting = m_downloads->start(std::move(download));
    const Caught<void> started = co_await caught(std::move(starting));
    if (started.isFailure())
        appLogger().error(prefix + QStringLiteral(" failed for ") + handling.handoffId());
    co_await handling.complete();
}

} // namespace korvel::browser
