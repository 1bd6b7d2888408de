/*
 * Checks folders on a worker thread and can report the answer to a callback instead of a waiting
 * caller.
 */
#include "features/command_bar/presentation/folder_probe.h"

#include "core/utils/async/detach.h"
#include "core/utils/files/worker.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace korvel {
namespace {

// Takes everything by value, so the coroutine owns it while suspended; the references given to
// probeFolder may be gone by then.
QCoro::Task<> runProbe(FolderExists probe, QString path, std::function<void(bool)> done)
{
    auto task = probe(path);
    const bool exists = co_await std::move(task);
    done(exists);
}

} // namespace

QCoro::Task<bool> folderExistsOnWorker(QString path)
{
    auto check = [path] { return QFileInfo(path).isDir(); };
    auto task = runOnWorker(std::move(check));
    co_return co_await std::move(task);
}

QCoro::Task<bool> folderWritableOnWorker(QString path)
{
    auto check = [path] {
        QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".write-probe-XXXXXX")));
        // isDir comes first, so a missing folder gives false without an attempt to create the
        // file.
        return QFileInfo(path).isDir() && probe.open();
    };
    auto task = runOnWorker(std::move(check));
    co_return co_await std::move(task);
}

void probeFolder(const FolderExists& probe, const QString& path, std::function<void(bool exists)> done,
                 const QObject* context)
{
    detach(runProbe(probe, path, std::move(done)), context);
}

} // namespace korvel
