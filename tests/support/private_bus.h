#pragma once

#include <QProcess>
#include <QString>

namespace korvel::test {

// A D-Bus daemon of the test's own, so services can be faked without
// touching the user's session or the system bus.
class PrivateBus final {
public:
    PrivateBus();
    ~PrivateBus();
    // Empty when the daemon could not start.
    const QString& address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

} // namespace korvel::test
