#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTcpServer>

namespace korvel::test {

// A tiny HTTP forward proxy on 127.0.0.1. Every request in absolute form is
// sent on to the local test server, whatever host it names, so clients can
// ask for made-up host names without leaving loopback. With credentials set
// it answers 407 until the request carries them.
class LoopbackProxy final : public QTcpServer {
    Q_OBJECT
public:
    LoopbackProxy(int targetPort, QByteArray user = {}, QByteArray password = {});
    quint16 start();
    // The absolute URLs the proxy was asked for, in order.
    QStringList seen;
    int challenges = 0;

private:
    void serve(class QTcpSocket* socket);

    int m_targetPort;
    QByteArray m_expectedAuthorization;
};

} // namespace korvel::test
