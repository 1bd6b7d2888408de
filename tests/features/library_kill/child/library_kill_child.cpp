// One library change on a home the test prepared, run in a process of its
// own so that the kill switch can end it at a chosen call; "recover" is
// the start after the kill. Arguments: <home> <change>.
#include "core/database/app_database.h"
#include "features/library/data/library_discovery.h"
#include "features/library/data/library_folder_deletion.h"
#include "features/library/data/library_media_move.h"
#include "features/library/data/library_recovery_service.h"
#include "features/library/data/library_repository.h"
#include "features/library/data/library_work_queue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <optional>
#include <qcorotask.h>

using namespace korvel;

namespace {

// Yields 0 when the change succeeded and 3 when it reported a failure. Both strings are taken by
// value, so the coroutine's frame keeps them across every suspension.
QCoro::Task<int> runChange(QString home, QString change)
{
    const auto db = std::make_shared<AppDatabase>(QDir(home).filePath(QStringLiteral("library.db")));
    // One queue is handed to the repository and to the services that take one, so their work is
    // coordinated in one place.
    const auto queue = std::make_shared<LibraryWorkQueue>();
    const auto repository = std::make_shared<LibraryRepositoryImpl>(db, queue);
    const QString root = QDir(home).filePath(QStringLiteral("Library"));
    // Calls count for the switch from here on, past the database's opening.
    auto collecting = repository->getCollections();
    const QList<LibraryCollection> collections = (co_await std::move(collecting)).dataOrThrow();
    // Opening for writing creates the file, and its existence is the signal; nothing is written to
    // it. Without the variable the change runs unannounced.
    if (const QByteArray armed = qgetenv("KORVEL_LIBRARY_ARM"); !armed.isEmpty())
        QFile(QString::fromLocal8Bit(armed)).open(QIODevice::WriteOnly);
    // The name must be among the collections read at the start, because the search result is
    // dereferenced directly.
    const auto named = [&](const QString& name) {
        return *std::find_if(collections.begin(), collections.end(), [&](const LibraryCollection& c) { return c.name == name; });
    };
    bool ok = true;
    if (change == QLatin1String("downloads")) {
        auto moving = repository->moveCompletedDownloads(named(QStringLiteral("Music")).id, {1, 2, 3}, root);
        ok = (co_await std::move(moving)).isSuccess();
    } else if (change == QLatin1String("rename")) {
        auto renaming = repository->renameCollection(named(QStringLiteral("Trips")).id, root, QStringLiteral("Journeys"));
        ok = (co_await std::move(renaming)).isSuccess();
    } else if (change == QLatin1String("loose")) {
        LibraryMediaItem item;
        item.id = QStringLiteral("media_loose");
        item.filename = QStringLiteral("a.mp3");
        item.path = QString::fromLocal8Bit(qgetenv("KORVEL_LOOSE_FOLDER"));
        LibraryMediaMoveService service(db, repository, queue, {});
        auto moving = service.move(named(QStringLiteral("Music")).id, {item}, root);
        ok = (co_await std::move(moving)).isSuccess();
    } else if (change == QLatin1String("delete")) {
        LibraryFolderDeletionService deletion(db, repository, queue);
        auto deleting = deletion.deleteFolder(named(QStringLiteral("Old")), root, LibraryFolderDeleteMode::deleteContents);
        ok = (co_await std::move(deleting)).isSuccess();
    } else if (change == QLatin1String("recover")) {
        // What a start does, then what the library screens do on opening.
        LibraryFileOperationRecoveryService recovery(db);
        // Each step is awaited before the next begins, so reconcile sees the folders after both
        // recoveries. The branch leaves ok as it is; its counts go to standard output.
        auto recovering = recovery.recover(root);
        const LibraryRecoveryReport report = co_await std::move(recovering);
        std::printf("Library recovery: %d recovered, %d discarded, %d unresolved\n", report.recovered,
                    report.discarded, report.unresolved);
        LibraryFolderDeletionService deletion(db, repository, queue);
        auto pending = deletion.recoverPendingDelete();
        co_await std::move(pending);
        LibraryDiscoveryService discovery(db, queue);
        auto reconciling = discovery.reconcile(root);
        co_await std::move(reconciling);
    }
    // Awaited after a failed change as well, so the database is closed before the exit code is
    // returned.
    auto closing = db->close();
    co_await std::move(closing);
    co_return ok ? 0 : 3;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    // Stays 1 unless runChange delivers its 0 or 3; 2 is kept for a wrong number of arguments.
    int code = 1;
    // Lives in main, so the task outlasts the timer callback that fills it.
    std::optional<QCoro::Task<>> task;
    // Waits for the event loop to start, because an exit call made before exec would have no
    // effect.
    QTimer::singleShot(0, &app, [&] {
        // Captures nothing: the closure is a temporary that is gone once the coroutine first
        // suspends, whereas parameters live in its frame. The reference points to code, which
        // outlives exec.
        task.emplace([](int& out, QString home, QString change) -> QCoro::Task<> {
            auto running = runChange(std::move(home), std::move(change));
            out = co_await std::move(running);
            // Only ends the event loop; the process reports code, not this 0.
            QCoreApplication::exit(0);
        }(code, QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])));
    });
    app.exec();
    return code;
}
