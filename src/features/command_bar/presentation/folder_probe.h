#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <qcorotask.h>

namespace korvel {

// Whether a directory exists at a path.
using FolderExists = std::function<QCoro::Task<bool>(QString path)>;

// Asks on a pool thread.
QCoro::Task<bool> folderExistsOnWorker(QString path);

// Whether a file can be made in the folder: one is created and removed, on a pool thread.
QCoro::Task<bool> folderWritableOnWorker(QString path);

// Runs the probe without waiting and hands its answer to `done`; a probe
// that fails leaves `done` uncalled.
void probeFolder(const FolderExists& probe, const QString& path, std::function<void(bool exists)> done,
                 const QObject* context);

} // namespace korvel
