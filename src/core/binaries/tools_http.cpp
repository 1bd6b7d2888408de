/*
 * Prepares requests for tool downloads and sorts Qt's network errors into a few kinds, each with a
 * text prefix. Sending the request and reading the reply are left to the caller.
 */
#include "core/binaries/tools_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace korvel {

QNetworkRequest ToolsHttp::request(const QUrl& url) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    // Qt will not follow redirects, so a 3xx reply reaches the caller, who has to handle its
    // target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (tls)
        request.setSslConfiguration(*tls);
    return request;
}

void ToolsHttp::applyProxy() const
{
    if (!proxy)
        return;
    // Changes the manager itself, so it affects later requests of everyone sharing it and belongs
    // before sending. An empty choice leaves the earlier proxy in place.
    if (auto chosen = proxy())
        network->setProxy(*chosen);
}

ToolHttpError::ToolHttpError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
{
}

ToolHttpError toolHttpErrorFor(int networkError, const QString& errorString)
{
    switch (static_cast<QNetworkReply::NetworkError>(networkError)) {
    case QNetworkReply::TimeoutError:
    // Qt reports an aborted reply with this code, including one ended by its transfer timeout, so
    // a deliberate abort also counts as a timeout.
    case QNetworkReply::OperationCanceledError:
        return {ToolHttpError::Kind::timeout, QStringLiteral("TimeoutException: ") + errorString};
    case QNetworkReply::SslHandshakeFailedError:
        return {ToolHttpError::Kind::tls, QStringLiteral("HandshakeException: ") + errorString};
    case QNetworkReply::HostNotFoundError:
        return {ToolHttpError::Kind::network, QStringLiteral("SocketException: Failed host lookup: ") + errorString};
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return {ToolHttpError::Kind::network, QStringLiteral("SocketException: ") + errorString};
    // Catches what is not listed, such as ContentNotFoundError for a 404; NoError would land here
    // too, so call this only for a failed reply.
    default:
        return {ToolHttpError::Kind::client, QStringLiteral("ClientException: ") + errorString};
    }
}

} // namespace korvel
