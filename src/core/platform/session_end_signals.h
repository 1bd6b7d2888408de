#pragma once

#include <QObject>
#include <QString>
#include <chrono>

class QSocketNotifier;

namespace korvel {

// The end of the desktop session as this platform tells it: SIGTERM (logout,
// shutdown, `kill`) and SIGHUP (the controlling terminal went away). The
// signal handler only writes a byte to a pipe; the reason is announced once,
// on the thread that owns this object. The orderly end that follows has
// `grace` to finish: a process still there then, or sent a second signal,
// ends as the signal ends it by default, even while its thread is busy.
class SessionEndSignals final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds defaultGrace{15};

    explicit SessionEndSignals(QObject* parent = nullptr, std::chrono::seconds grace = defaultGrace);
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
