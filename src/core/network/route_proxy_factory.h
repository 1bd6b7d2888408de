#pragma once

#include <QMap>
#include <QNetworkProxyFactory>
#include <functional>

namespace korvel {

// Answers the platform client's proxy question from a route text ("PROXY
// host:port; DIRECT"). The client uses the first entry of the answer.
class RouteProxyFactory final : public QNetworkProxyFactory {
public:
    using Route = std::function<QString(const QUrl&)>;
    // Credentials by "host:port".
    using Credentials = std::function<std::optional<std::pair<QString, QString>>(const QString& address)>;

    RouteProxyFactory(Route route, Credentials credentials = {});
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override;

    static QList<QNetworkProxy> proxiesOfRoute(const QString& route, const Credentials& credentials = {});

private:
    Route m_route;
    Credentials m_credentials;
};

} // namespace korvel
