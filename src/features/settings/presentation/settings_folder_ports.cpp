/*
 * Fills in the folder ports that look at this machine's disk: the write probe goes to FileUtils,
 * the folder look to a worker. pickFolder stays empty here and has to be set before it is called.
 */
#include "features/settings/presentation/settings_folder_ports.h"

#include "core/utils/files/file_utils.h"
#include "core/utils/files/worker.h"

#include <QFileInfo>

namespace korvel {

SettingsFolderPorts SettingsFolderPorts::onDisk(std::shared_ptr<TimerSource> timers, QString brandFolder)
{
    SettingsFolderPorts ports;
    ports.canWrite = [](QString folder) { return FileUtils::canWriteToDirectory(std::move(folder)); };
    ports.isFolder = [](QString path) -> QCoro::Task<bool> {
        // Captured by value, so the worker has its own copy of the path.
        auto isDir = [path] { return QFileInfo(path).isDir(); };
        auto looking = runOnWorker(std::move(isDir));
        co_return co_await std::move(looking);
    };
    ports.timers = std::move(timers);
    ports.brandFolder = std::move(brandFolder);
    return ports;
}

} // namespace korvel
