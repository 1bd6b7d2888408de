// A run of the application that crashes: it records its session as running,
// installs the crash handler and then raises SIGSEGV.
#include "core/platform/timer_source.h"
#include "core/services/diagnostics/native_crash_handler.h"
#include "core/services/session/session_marker.h"

#include <QCoreApplication>
#include <QDir>
#include <csignal>
#include <unistd.h>

using namespace korvel;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString support = QString::fromLocal8Bit(argv[1]);
    SessionMarker marker({std::make_shared<SystemClock>(), std::make_shared<QtTimerSource>(),
                          [] { return static_cast<qint64>(::getpid()); }});
    marker.start(QStringLiteral("2.3.4"), QStringLiteral("77"), support, QDir(support).filePath(QStringLiteral("stamps")),
                 QStringLiteral("com.korvel.app"));
    if (!installNativeCrashHandler(support))
        return 3;
    ::raise(SIGSEGV);
    return 4;
}
