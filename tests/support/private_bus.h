#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace korvel::test {

// A D-Bus daemon of the test's own, so services can be faked without
// touching the user's session or the system bus. Its configuration names no
// service folders: a service the machine has installed (a notification
// server, a keyring) is never started by activation nor listed as
// activatable, so the packages of the machine cannot change a result.
class PrivateBus final {
public:
    PrivateBus();
    ~PrivateBus();
    // Empty when the daemon could not start.
    const QString& address() const { return m_address; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

} // namespace korvel::test
