/*
 * Builds the set of web hosts the search asks, starting from the services' own defaults and
 * letting a stored JSON text replace them one by one. Each replacement passes a scheme and host
 * check before it is assigned, so a rejected entry leaves its default in place without affecting
 * its neighbours.
 */
#include "features/youtube_search/data/search_endpoints.h"

#include "core/logging/app_logger.h"
#include "core/utils/bounded_json.h"
#include "core/utils/json_fields.h"
#include "features/youtube_search/data/youtube_charts_service.h"
#include "features/youtube_search/data/youtube_suggest_service.h"

#include <QHostAddress>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// HTTPS is accepted for any named host, plain HTTP only for "localhost" or a loopback IP address.
// Another host name over HTTP does not parse as an address, and a null QHostAddress is not
// loopback, so it is refused.
bool isPermittedEndpoint(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https"_s)
        return true;
    return scheme == u"http"_s && (url.host() == u"localhost"_s || QHostAddress(url.host()).isLoopback());
}

void take(const Json& object, const char* key, QUrl& endpoint) {
    const std::optional<QString> text = JsonLenient::optionalText(object, key);
    if (!text)
        return;
    // Strict parsing makes a malformed text an invalid URL, which the check below refuses, where a
    // tolerant parse might repair it.
    const QUrl url(text->trimmed(), QUrl::StrictMode);
    if (isPermittedEndpoint(url)) {
        endpoint = url;
        return;
    }
    appLogger().warning(
        u"The search endpoint \"%1\" is neither HTTPS nor local; the public one is used"_s.arg(
            QString::fromLatin1(key)));
}

} // namespace

SearchEndpoints SearchEndpoints::defaults() {
    const YouTubeChartsService::Origins& charts = YouTubeChartsService::defaultOrigins();
    return SearchEndpoints{YouTubeSuggestService::defaultOrigin(), charts.charts, charts.trace};
}

SearchEndpoints SearchEndpoints::fromPreference(const std::optional<QString>& stored) {
    SearchEndpoints endpoints = defaults();
    if (!stored || stored->trimmed().isEmpty())
        return endpoints;
    try {
        // The parse and the object check come before the first take, so when either throws the
        // endpoints are still the untouched defaults.
        const Json value = parseBoundedJson(stored->toUtf8());
        if (!value.is_object())
            throw std::invalid_argument("not an object");
        take(value, "suggest", endpoints.suggest);
        take(value, "charts", endpoints.charts);
        take(value, "trace", endpoints.trace);
    } catch (const std::exception&) {
        appLogger().warning(
            u"The search endpoints preference is no JSON object; the public hosts are used"_s);
    }
    return endpoints;
}

} // namespace korvel
