#pragma once

#include <QChar>
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace korvel {

class TimerSource;

// The studio's output folder as the files page reads and changes it; the
// notifier emits stateChanged() whenever the folder changes. setDir may throw.
struct StudioFolderPort {
    std::function<QString()> dir;
    std::function<QCoro::Task<>(QString)> setDir;
    std::shared_ptr<QObject> notifier;
};

// What the files page needs of the desktop: the folder picker and two looks
// at the disk, each run off the window's thread, and how long such a look
// may take before the folder counts as unusable (a hung mount answers late
// or never).
struct SettingsFolderPorts {
    // The system folder picker, titled, opening at the folder given (the
    // system's default place for none); none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString title, std::optional<QString> start)> pickFolder;
    // Whether a file can be made in the folder.
    std::function<QCoro::Task<bool>(QString folder)> canWrite;
    // Whether the path names an existing folder.
    std::function<QCoro::Task<bool>(QString path)> isFolder;
    std::shared_ptr<TimerSource> timers;
    std::chrono::milliseconds diskLimit{3000};
    // The folder the downloads of this brand are sorted into.
    QString brandFolder;
    QChar separator = QLatin1Char('/');

    // The disk looks of this machine, on a worker.
    static SettingsFolderPorts onDisk(std::shared_ptr<TimerSource> timers, QString brandFolder);
};

} // namespace korvel
