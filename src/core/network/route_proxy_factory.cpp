/*
 * Translates a route text into the proxy list that Qt asks for. The route function is called for
 * each query, so a changed route needs no new factory. Entries keep the order of the text, and
 * those of an unknown kind are skipped.
 */
#include "core/network/route_proxy_factory.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

RouteProxyFactory::RouteProxyFactory(Route route, Credentials credentials)
    : m_route(std::move(route))
    , m_credentials(std::move(credentials))
{
}

QList<QNetworkProxy> RouteProxyFactory::queryProxy(const QNetworkProxyQuery& query)
{
    return proxiesOfRoute(m_route(query.url()), m_credentials);
}

QList<QNetworkProxy> RouteProxyFactory::proxiesOfRoute(const QString& route, const Credentials& credentials)
{
    QList<QNetworkProxy> proxies;
    for (const QString& entry : route.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = entry.trimmed();
        if (trimmed == "DIRECT"_L1) {
            proxies.append(QNetworkProxy(QNetworkProxy::NoProxy));
            continue;
        }
        if (!trimmed.startsWith("PROXY "_L1))
            continue;
        const QString address = trimmed.mid(6).trimmed();
        // Splitting at the last colon keeps IPv6 hosts whole: "[::1]:8080" gives port 8080 and,
        // once the brackets are off, host "::1".
        const qsizetype colon = address.lastIndexOf(u':');
        QString host = address.left(colon);
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
        QNetworkProxy proxy(QNetworkProxy::HttpProxy, host, quint16(address.mid(colon + 1).toUInt()));
        if (credentials) {
            if (const auto pair = credentials(address)) {
                proxy.setUser(pair->first);
                proxy.setPassword(pair->second);
            }
        }
        proxies.append(proxy);
    }
    // An empty or wholly unknown route means a direct connection, so the answer has at least one
    // entry.
    if (proxies.isEmpty())
        proxies.append(QNetworkProxy(QNetworkProxy::NoProxy));
    return proxies;
}

} // namespace korvel
