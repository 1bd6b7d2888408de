/*
 * A small HTTP proxy for tests that can demand Basic credentials, records the URLs it lets through
 * and fetches their paths from a local target server. Each connection collects its request until
 * the header is complete, and then gets either a 407 or the target's answer.
 */
#include "loopback_proxy.h"

#include <QTcpSocket>
#include <QUrl>
#include <httplib.h>

namespace korvel::test {

LoopbackProxy::LoopbackProxy(int targetPort, QByteArray user, QByteArray password)
    : m_targetPort(targetPort)
{
    // An empty user leaves the expected value empty, which turns the credential check off.
    if (!user.isEmpty())
        m_expectedAuthorization = "Basic " + (user + ':' + password).toBase64();
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

quint16 LoopbackProxy::start()
{
    listen(QHostAddress::LocalHost);
    return serverPort();
}

void LoopbackProxy::serve(QTcpSocket* socket)
{
    // A header can arrive in several pieces. The unfinished part is kept on the socket itself, so
    // parallel connections do not mix.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    if (!head.contains("\r\n\r\n")) {
        socket->setProperty("head", head);
        return;
    }
    socket->setProperty("head", QByteArray());
    const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    QByteArray authorization;
    for (const QByteArray& line : lines) {
        if (line.toLower().startsWith("proxy-authorization:"))
            authorization = line.mid(line.indexOf(':') + 1).trimmed();
    }
    if (!m_expectedAuthorization.isEmpty() && authorization != m_expectedAuthorization) {
        ++challenges;
        socket->write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"\"\r\n"
                      "Content-Length: 0\r\n\r\n");
        // The connection stays open and its buffer is already cleared, so the client can retry on
        // it with credentials.
        return;
    }
    const QUrl target(QString::fromLatin1(requestLine.value(1)));
    seen.append(target.toString());
    // This call blocks the proxy's thread, so the target server has to run on another one. No
    // answer becomes a 502.
    httplib::Client client("127.0.0.1", m_targetPort);
    const auto result = client.Get(target.path(QUrl::FullyEncoded).toStdString());
    const int status = result ? result->status : 502;
    const std::string body = result ? result->body : std::string();
    socket->write("HTTP/1.1 " + QByteArray::number(status) + " OK\r\nContent-Length: "
                  + QByteArray::number(qsizetype(body.size())) + "\r\nConnection: close\r\n\r\n"
                  + QByteArray::fromStdString(body));
    socket->disconnectFromHost();
}

} // namespace korvel::test
