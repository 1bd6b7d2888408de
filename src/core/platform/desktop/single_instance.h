#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace korvel {

// One running instance per user. The first process listens on a local socket
// named by the application id in the user's runtime folder; a later launch
// connects, hands over its arguments (a link, say) and exits. Only processes
// of the same user are heard, and a message is bounded in size.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;

    // "<runtime folder>/<application id>.sock"; the runtime folder is
    // XDG_RUNTIME_DIR unless given.
    static QString socketPath(const QString& applicationId, QString runtimeFolder = {});

    // Blocking, for use before the event loop runs: true when a running
    // instance took the arguments.
    static bool handOver(const QString& socketPath, const QStringList& arguments, int timeoutMs = 3000);

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Starts listening; a socket left behind by an ended instance is
    // replaced. False when another instance answers on the path or the
    // socket cannot be made.
    bool listen(const QString& socketPath);

Q_SIGNALS:
    // The arguments a later launch handed over.
    void argumentsReceived(const QStringList& arguments);

private:
    void onNewConnection();
    void readMessage(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
};

// The arguments encoded for the socket: a 4-byte big-endian length, then the
// list; none when the message is incomplete, malformed or too large.
QByteArray encodeInstanceMessage(const QStringList& arguments);
std::optional<QStringList> decodeInstanceMessage(const QByteArray& bytes);

} // namespace korvel
