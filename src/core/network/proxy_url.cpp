/*
 * Turns proxy settings into the proxy an operation uses, applies a proxy to a Qt client, and
 * builds geo-bypass arguments. ProxySnapshotResolver reads the settings on each call and leaves a
 * non-empty list to a ProxyRotationService, which remembers whose turn is next. captureProxyRoute
 * asks its source once and keeps the answer, so each capture from a rotating source uses up one
 * turn.
 */
#include "core/network/proxy_url.h"

#include "core/network/network_exceptions.h"
#include "core/utils/required_port.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QRegularExpression>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

void configureHttpClientProxy(QNetworkAccessManager& client, const std::optional<QString>& proxyUrl)
{
    if (!proxyUrl || proxyUrl->trimmed().isEmpty())
        return;
    const auto endpoint = parseProxyEndpoint(*proxyUrl);
    if (!endpoint)
        throw TextFormatException(u"invalid_proxy_url"_s);
    if (endpoint->scheme != "http"_L1)
        throw UnsupportedOperationException(u"http_client_proxy_scheme_unsupported"_s);
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, endpoint->host, quint16(endpoint->port));
    if (endpoint->user) {
        proxy.setUser(*endpoint->user);
        proxy.setPassword(endpoint->password);
    }
    client.setProxy(proxy);
}

ProxyRouteSnapshot captureProxyRoute(ProxySource& source)
{
    return {source.current()};
}

ProxyRotationService::ProxyRotationService(const QStringList& proxies)
{
    for (const QString& proxy : proxies) {
        // normalizeProxyUrl only decides whether an entry is kept; the entry itself is stored as
        // written.
        if (normalizeProxyUrl(proxy))
            m_proxies.append(proxy);
    }
}

std::optional<QString> ProxyRotationService::nextProxy()
{
    if (m_proxies.isEmpty())
        return std::nullopt;
    const QString proxy = m_proxies[m_next];
    m_next = (m_next + 1) % m_proxies.size();
    return proxy;
}

ProxySnapshotResolver::ProxySnapshotResolver(std::shared_ptr<const ProxySettings> settings)
    : m_settings(requiredPort(std::move(settings), "ProxySnapshotResolver", "proxy settings"))
{
}

std::optional<QString> ProxySnapshotResolver::current()
{
    const QStringList list = m_settings->rotationList();
    if (!list.isEmpty()) {
        // Rebuilding resets the turn, so it happens only when the list differs: two usable entries
        // otherwise give first, second, first across calls.
        if (!m_rotation || list != m_rotationSource) {
            m_rotationSource = list;
            m_rotation.emplace(list);
        }
        return m_rotation->nextProxy();
    }
    return normalizeProxyUrl(m_settings->proxyUrl());
}

QStringList ytdlpGeoBypassArgs(const std::optional<QString>& country, bool enabled, Brand brand)
{
    static const QRegularExpression twoLetters(u"^[A-Z]{2}$"_s);
    if (!enabled || !BrandConfig::resolve(brand).offersGeoBypass())
        return {};
    const QString code = country.value_or(QString()).trimmed().toUpper();
    // A country of " us " arrives here as "US" and is passed on; "USA" or no country falls through
    // to the general flag.
    if (twoLetters.match(code).hasMatch())
        return {u"--geo-bypass-country"_s, code};
    return {u"--geo-bypass"_s};
}

} // namespace korvel
