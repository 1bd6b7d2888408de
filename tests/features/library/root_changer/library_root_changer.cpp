// library_root_changer <database> <folder>: copies the library of the
// database's confirmed root into the folder, or finishes a copy left
// pending towards it. Prints the failure's message and ends with 1 when
// the change fails.
#include "core/database/app_database.h"
#include "core/errors/app_exception.h"
#include "features/library/data/library_root_service.h"

#include <QCoreApplication>
#include <QTextStream>
#include <qcorotask.h>

using namespace korvel;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        QTextStream(stderr) << "usage: library_root_changer <database> <folder>\n";
        return 2;
    }
    const auto database = std::make_shared<AppDatabase>(arguments.at(1));
    const LibraryRootService roots(database, std::nullopt);
    const auto changed = QCoro::waitFor(roots.changeRoot(true, arguments.at(2)));
    QCoro::waitFor(database->close());
    if (changed.isFailure()) {
        QTextStream(stderr) << errorText(changed.exceptionOrNull()) << '\n';
        return 1;
    }
    return 0;
}
