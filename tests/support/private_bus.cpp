/*
 * Starts a dbus-daemon on a configuration written to a temporary folder and takes its address from
 * the first line it prints. The constructor does all the work and returns early on failure,
 * leaving the address empty; the destructor stops the daemon.
 */
#include "support/private_bus.h"

#include "support/ends_with_test.h"

#include <QFile>

namespace korvel::test {

namespace {

// The session bus's own rules, less its service folders and the machine's
// includes.
constexpr char kConfiguration[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateBus::PrivateBus()
{
    const QString configuration = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(configuration);
    if (!m_folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(kConfiguration) < 0)
        return;
    // Closing flushes the buffered text, so the daemon reads a complete configuration.
    file.close();
    endWithTheTest(m_daemon);
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + configuration,
                                                   QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!m_daemon.waitForStarted())
        return;
    // Output may arrive in pieces, so this waits for a whole line; ten seconds without output, or
    // the daemon's exit, ends the loop.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    m_daemon.kill();
    m_daemon.waitForFinished();
}

} // namespace korvel::test
