#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace korvel {

// The end of the desktop session as this platform tells it: SIGTERM (logout,
// shutdown, `kill`) and SIGHUP (the controlling terminal went away). The
// signal handler only writes a byte to a pipe; the reason is announced once,
// on the thread that owns this object.
class SessionEndSignals final : public QObject {
    Q_OBJECT
public:
    explicit SessionEndSignals(QObject* parent = nullptr);
    ~SessionEndSignals() override;

Q_SIGNALS:
    // "sigterm" or "sighup"; announced for the first signal only.
    void sessionEnding(const QString& reason);

private:
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
    bool m_announced = false;
};

} // namespace korvel
