/*
 * Lets one process receive the arguments of later launches over a local socket. handOver is the
 * sending half and blocks its caller; listen, onNewConnection and readMessage are the receiving
 * half, driven by socket signals once listen has succeeded. A message goes from
 * encodeInstanceMessage through the socket to readMessage, which waits until it is whole, decodes
 * it, answers with one byte and then emits argumentsReceived.
 */
#include "core/platform/desktop/single_instance.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace korvel {
namespace {

const QByteArray kAcknowledgement = QByteArrayLiteral("1");

// Whether the connected peer runs as this user.
bool peerIsSameUser(QLocalSocket* socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The kernel supplies the peer's user id, not the peer itself. A query that fails counts as
    // another user.
    if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::getuid();
}

} // namespace

// An empty list has a 4-byte payload (its count), so the message is 8 bytes; the list "ab" has 4 +
// 4 + 4 = 12 payload bytes and a message of 16.
QByteArray encodeInstanceMessage(const QStringList& arguments)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    // Fixed, and the same in the decoder, so that both processes read the format alike even on
    // different Qt releases.
    stream.setVersion(QDataStream::Qt_6_4);
    stream << arguments;
    QByteArray message(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(payload.size()), message.data());
    return message + payload;
}

std::optional<QStringList> decodeInstanceMessage(const QByteArray& bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(bytes.constData());
    // The size must match exactly: both a short message and one with bytes left over are refused.
    if (length > SingleInstance::kMaxMessageBytes || bytes.size() != 4 + static_cast<qsizetype>(length))
        return std::nullopt;
    QDataStream stream(bytes.mid(4));
    stream.setVersion(QDataStream::Qt_6_4);
    QStringList arguments;
    stream >> arguments;
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return std::nullopt;
    return arguments;
}

QString SingleInstance::socketPath(const QString& applicationId, QString runtimeFolder)
{
    if (runtimeFolder.isEmpty())
        runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(runtimeFolder).filePath(applicationId + QStringLiteral(".sock"));
}

// Each wait gets the full timeout, so the default of 3000 can add up to about 9 seconds over
// connecting, writing and the answer.
bool SingleInstance::handOver(const QString& socketPath, const QStringList& arguments, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(encodeInstanceMessage(arguments));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running instance answers once it has the whole message.
    while (socket.bytesAvailable() < kAcknowledgement.size())
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    return socket.read(kAcknowledgement.size()) == kAcknowledgement;
}

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent)
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::listen(const QString& socketPath)
{
    QDir().mkpath(QFileInfo(socketPath).absolutePath());
    // The server replaces a socket file in place, so an instance that
    // answers on the path is asked first; a file nobody answers on is what
    // an ended instance left.
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    if (probe.waitForConnected(500))
        return false;
    QLocalServer::removeServer(socketPath);
    auto* server = new QLocalServer(this);
    // Has to be set before listen, which applies it to the socket file.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Connected ahead of the user check, so a refused socket is freed as well when abort
        // disconnects it.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        // Bytes may have come before readyRead was connected, and no further signal would announce
        // them.
        readMessage(socket);
    }
}

void SingleInstance::readMessage(QLocalSocket* socket)
{
    if (socket->property("handled").toBool())
        return;
    if (socket->bytesAvailable() > 4 + kMaxMessageBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4)
        return;
    // Peeking leaves the length in the buffer, so a message that comes in pieces is measured
    // afresh on each call: of 16 bytes, the first 10 stay unread until the other 6 arrive.
    const QByteArray head = socket->peek(4);
    const quint32 length = qFromBigEndian<quint32>(head.constData());
    if (length > kMaxMessageBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + static_cast<qint64>(length))
        return;
    const auto arguments = decodeInstanceMessage(socket->read(4 + length));
    // Set before answering, so later signals from this socket cannot deliver a second message.
    socket->setProperty("handled", true);
    if (!arguments) {
        socket->abort();
        return;
    }
    // The answer goes out before the signal, so the waiting launch is not held up by what the
    // receivers do.
    socket->write(kAcknowledgement);
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT argumentsReceived(*arguments);
}

} // namespace korvel
