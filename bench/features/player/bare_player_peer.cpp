/*
 * Starts an mpv process, steers it with JSON lines over a local socket and reads its CPU time from
 * /proc. The constructor blocks until the clip is loaded or time runs out. Queries and waits all
 * take messages from the one socket through nextMessage, and whatever a call is not looking for is
 * dropped, so an event that arrives during a property query cannot be waited for afterwards.
 */
#include "features/player/bare_player_peer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <unistd.h>

namespace korvel::bench {

namespace {

// Bounds the process start, then connecting and loading together, and also the wait for each
// message in property().
constexpr int startLimitMs = 10000;

} // namespace

BarePlayerPeer::BarePlayerPeer(const QString& clip, const QString& videoOutput, QSize size)
{
    const QString socket = m_folder.filePath(QStringLiteral("ipc"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(QStringLiteral("mpv"),
                    {QStringLiteral("--no-config"), QStringLiteral("--pause"), QStringLiteral("--keep-open=yes"),
                     QStringLiteral("--no-audio"), QStringLiteral("--really-quiet"),
                     QStringLiteral("--input-ipc-server=") + socket, QStringLiteral("--vo=") + videoOutput,
                     QStringLiteral("--geometry=%1x%2+0+0").arg(size.width()).arg(size.height()),
                     QStringLiteral("--no-border"),
                     // The display may have no graphics card, as for the app's
                     // player beside it: a software renderer is taken too.
                     QStringLiteral("--gpu-sw"), clip});
    if (!m_process.waitForStarted(startLimitMs))
        return;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < startLimitMs) {
        // mpv creates the socket some time after it starts, so early attempts fail and are
        // repeated.
        m_socket.connectToServer(socket);
        if (m_socket.waitForConnected(200))
            break;
        QThread::msleep(20);
    }
    // Ready once the file is loaded: its duration is known.
    while (m_socket.state() == QLocalSocket::ConnectedState && waited.elapsed() < startLimitMs) {
        // Gives nothing while mpv answers with an error, as it does before the file is loaded, so
        // the question is asked again.
        const std::optional<QJsonValue> duration = property(QStringLiteral("duration"));
        if (duration && duration->isDouble()) {
            m_ready = true;
            return;
        }
        QThread::msleep(20);
    }
}

BarePlayerPeer::~BarePlayerPeer()
{
    if (m_socket.state() == QLocalSocket::ConnectedState) {
        send(QJsonArray{QStringLiteral("quit")});
        m_socket.flush();
    }
    // Also reached when the socket never connected and no quit was sent: the process is then
    // killed after three seconds, and the second wait collects it.
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished(3000);
}

void BarePlayerPeer::send(const QJsonArray& command)
{
    QJsonObject message{{QStringLiteral("command"), command}, {QStringLiteral("request_id"), m_nextRequest++}};
    m_socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    m_socket.flush();
}

std::optional<QJsonObject> BarePlayerPeer::nextMessage(int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    // Part of a line may arrive first, so this waits again with only the time that is left.
    while (!m_socket.canReadLine()) {
        const qint64 left = limitMs - waited.elapsed();
        if (left <= 0 || !m_socket.waitForReadyRead(int(left)))
            return std::nullopt;
    }
    return QJsonDocument::fromJson(m_socket.readLine()).object();
}

std::optional<QJsonValue> BarePlayerPeer::property(const QString& name)
{
    // Read before send() moves the counter on: with 7 here, the command carries 7 and the next one
    // 8.
    const int request = m_nextRequest;
    send(QJsonArray{QStringLiteral("get_property"), name});
    while (const std::optional<QJsonObject> message = nextMessage(startLimitMs)) {
        // Events carry no request_id and read as 0, which matches no request because numbering
        // starts at 1. Late answers to earlier commands are skipped here too.
        if (message->value(QStringLiteral("request_id")).toInt() != request)
            continue;
        if (message->value(QStringLiteral("error")).toString() != QLatin1String("success"))
            return std::nullopt;
        return message->value(QStringLiteral("data"));
    }
    return std::nullopt;
}

bool BarePlayerPeer::waitForMessage(const std::function<bool(const QJsonObject&)>& wanted, int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < limitMs) {
        // Skipped messages use up the same limit: 400 ms into a limit of 10000, the next wait gets
        // 9600.
        const std::optional<QJsonObject> message = nextMessage(int(limitMs - waited.elapsed()));
        if (!message)
            return false;
        if (wanted(*message))
            return true;
    }
    return false;
}

bool BarePlayerPeer::waitForEvent(const QString& name, int limitMs)
{
    return waitForMessage([&name](const QJsonObject& message) {
        return message.value(QStringLiteral("event")).toString() == name;
    }, limitMs);
}

bool BarePlayerPeer::waitForFlag(const QString& name, int limitMs)
{
    // mpv reports the current value as soon as a property is observed, so a flag that is already
    // true ends the wait too.
    send(QJsonArray{QStringLiteral("observe_property"), m_nextRequest, name});
    return waitForMessage([&name](const QJsonObject& message) {
        return message.value(QStringLiteral("event")).toString() == QLatin1String("property-change") &&
               message.value(QStringLiteral("name")).toString() == name &&
               message.value(QStringLiteral("data")).toBool();
    }, limitMs);
}

double BarePlayerPeer::cpuSeconds() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command's closing parenthesis: utime and stime
    // are the 12th and 13th of them.
    const QByteArray line = stat.readAll();
    // The command may itself hold spaces or parentheses, hence the last one; skipping two
    // characters makes the state letter fields[0].
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    // Clock ticks to seconds: 150 user and 50 system ticks at 100 a second give 2.0.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

} // namespace korvel::bench
