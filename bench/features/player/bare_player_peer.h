#pragma once

#include <QJsonValue>
#include <QLocalSocket>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

namespace korvel::bench {

// The bare media player the benchmarks compare against: `mpv --no-config`
// on the same clip, paused at its start and driven over its IPC socket, so
// its numbers carry none of this application's set-up.
class BarePlayerPeer {
public:
    // `videoOutput` is "gpu" (a window of `size` on the same display) or
    // "null" (decoding alone).
    BarePlayerPeer(const QString& clip, const QString& videoOutput, QSize size);
    ~BarePlayerPeer();

    // False when mpv did not start or its socket never answered.
    bool ready() const { return m_ready; }
    std::optional<QJsonValue> property(const QString& name);
    // Sends a command without waiting for its answer.
    void send(const QJsonArray& command);
    // Waits for the next event of that name; false after `limitMs`.
    bool waitForEvent(const QString& name, int limitMs);
    // Waits until a flag property turns true; false after `limitMs`.
    bool waitForFlag(const QString& name, int limitMs);
    // User and system time of the whole process so far.
    double cpuSeconds() const;

private:
    // The next message from the socket; none after `limitMs`.
    std::optional<QJsonObject> nextMessage(int limitMs);
    // The next message the test accepts; none after `limitMs`.
    bool waitForMessage(const std::function<bool(const QJsonObject&)>& wanted, int limitMs);

    QTemporaryDir m_folder;
    QProcess m_process;
    QLocalSocket m_socket;
    int m_nextRequest = 1;
    bool m_ready = false;
};

} // namespace korvel::bench
