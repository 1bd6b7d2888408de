/*
 * Builds two network managers and one ToolProxy, each on first use, and keeps them until the
 * process ends. useAppProxy changes the address held by ToolProxy and adds to the credentials map.
 * Factories from newToolsProxyFactory read both at query time, so a manager that already has one
 * follows later changes.
 */
#include "core/network/shared_http_client.h"

#include "core/network/route_proxy_factory.h"
#include "core/network/system_proxy_settings.h"
#include "core/network/tool_proxy.h"

#include <QMap>
#include <QNetworkAccessManager>
#include <mutex>

namespace korvel {

namespace {

// Credentials registered for the application proxy by "host:port"; earlier
// ones stay registered.
QMap<QString, std::pair<QString, QString>>& appProxyCredentials()
{
    static QMap<QString, std::pair<QString, QString>> credentials;
    return credentials;
}

void applyCommonSettings(QNetworkAccessManager& client)
{
    // The 20 seconds limit a stall in which no bytes move, not the length of the whole transfer.
    client.setTransferTimeout(20'000);
    // Finished replies are not deleted by the manager, so the code that starts a request must
    // delete its reply.
    client.setAutoDeleteReplies(false);
}

} // namespace

QNetworkAccessManager& SharedHttpClient::instance()
{
    // The static makes the lambda run once. The manager belongs to the thread of the first call,
    // and Qt requires its use on that thread.
    static QNetworkAccessManager* client = [] {
        auto* manager = new QNetworkAccessManager();
        applyCommonSettings(*manager);
        manager->setProxyFactory(new RouteProxyFactory(
            [](const QUrl& url) { return environmentProxyChoice(url, processEnvironment()); }));
        return manager;
    }();
    return *client;
}

ToolProxy& SharedHttpClient::toolProxy()
{
    static ToolProxy* proxy = new ToolProxy(ToolProxy::Hooks{}, std::make_shared<SystemClock>());
    return *proxy;
}

QNetworkAccessManager& SharedHttpClient::tools()
{
    static QNetworkAccessManager* client = [] {
        auto* manager = new QNetworkAccessManager();
        applyCommonSettings(*manager);
        manager->setProxyFactory(newToolsProxyFactory());
        return manager;
    }();
    return *client;
}

QNetworkProxyFactory* SharedHttpClient::newToolsProxyFactory()
{
    return new RouteProxyFactory([](const QUrl& url) { return toolProxy().findProxy(url); },
                                 [](const QString& address) -> std::optional<std::pair<QString, QString>> {
                                     const auto& credentials = appProxyCredentials();
                                     // Found only when the route names the proxy with the same
                                     // text useAppProxy stored as key, which is the parsed
                                     // address.
                                     const auto it = credentials.constFind(address);
                                     return it == credentials.constEnd() ? std::nullopt : std::optional(*it);
                                 });
}

void SharedHttpClient::useAppProxy(const std::optional<QString>& proxyUrl)
{
    const auto proxy = AppProxy::parse(proxyUrl);
    toolProxy().setAppProxyAddress(proxy ? std::optional(proxy->address()) : std::nullopt);
    if (proxy && proxy->credentials)
        appProxyCredentials().insert(proxy->address(), *proxy->credentials);
}

} // namespace korvel
