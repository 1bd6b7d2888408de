#include "core/platform/desktop/single_instance.h"

#include <QCoreApplication>

// argv: the socket path, then the arguments to hand over.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    if (arguments.isEmpty())
        return 2;
    const QString socket = arguments.takeFirst();
    return korvel::SingleInstance::handOver(socket, arguments) ? 0 : 2;
}
